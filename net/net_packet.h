// Growable packet buffers with big-endian (network byte order) reads and
// writes. Record and data come from zone memory.
#pragma once

#include <cstdint>

struct NetPacket {
    uint8_t *data;
    uint32_t len;      // valid bytes; writes append here
    uint32_t capacity; // size of data
    uint32_t pos;      // read position
};

// A new packet with room for `initial_size` bytes (256 when 0).
NetPacket *NET_PacketCreate(int initial_size);
void NET_PacketDestroy(NetPacket *packet);

// Writes append at `len` and never fail.
void NET_PacketPutU8(NetPacket *packet, unsigned int value);
void NET_PacketPutU16(NetPacket *packet, unsigned int value);
void NET_PacketPutU32(NetPacket *packet, unsigned int value);
void NET_PacketPutText(NetPacket *packet, const char *text);

// Reads at `pos`: 1 on success; 0 when the packet holds too few bytes, in
// which case nothing is stored and `pos` stays.
int NET_PacketGetU8(NetPacket *packet, unsigned int *value);
int NET_PacketGetU16(NetPacket *packet, unsigned int *value);
int NET_PacketGetU32(NetPacket *packet, unsigned int *value);
int NET_PacketGetS8(NetPacket *packet, signed int *value);
int NET_PacketGetS16(NetPacket *packet, signed int *value);
// The NUL-terminated text at `pos`, pointing into the packet's data, or
// null. A text without its NUL byte moves `pos` to the end, so that every
// later read fails too.
const char *NET_PacketGetText(NetPacket *packet);
