/*
 * Keeps a packet as one growing zone block with separate write and read positions. Writes reserve
 * room and append at the end; reads check the remaining bytes before they move on, so a short
 * packet makes a read fail without consuming anything. The signed reads are built on the unsigned
 * ones.
 */
#include "net/net_packet.h"

#include <cstring>

#include "common/z_zone.h"

namespace {

// Doubles the capacity until `extra` more bytes fit.
void Reserve(NetPacket *packet, uint32_t extra) {
    // Must not be 0, which doubling would never raise; NET_PacketCreate sees to that. With
    // capacity 10 and 9 bytes used, a 4-byte write needs 13 and gets 20.
    uint32_t capacity = packet->capacity;
    while (capacity < packet->len + extra) {
        capacity *= 2;
    }
    if (capacity == packet->capacity) {
        return;
    }
    auto *data =
        static_cast<uint8_t *>(Z_Malloc(static_cast<int>(capacity), ZONE_TAG_STATIC, nullptr));
    if (packet->len > 0) {
        std::memcpy(data, packet->data, packet->len);
    }
    // Freed only after the copy. Texts that NET_PacketGetText returned earlier pointed into this
    // block and are no longer valid.
    Z_Free(packet->data);
    packet->data = data;
    packet->capacity = capacity;
}

// The first test keeps the unsigned subtraction from wrapping round to a huge count.
bool HasBytes(const NetPacket *packet, uint32_t count) {
    return packet->pos <= packet->len && packet->len - packet->pos >= count;
}

} // namespace

NetPacket *NET_PacketCreate(int initial_size) {
    if (initial_size <= 0) {
        initial_size = 256;
    }
    auto *packet = static_cast<NetPacket *>(Z_Malloc(sizeof(NetPacket), ZONE_TAG_STATIC, nullptr));
    packet->data = static_cast<uint8_t *>(Z_Malloc(initial_size, ZONE_TAG_STATIC, nullptr));
    packet->capacity = static_cast<uint32_t>(initial_size);
    packet->len = 0;
    packet->pos = 0;
    return packet;
}

void NET_PacketDestroy(NetPacket *packet) {
    if (packet == nullptr) {
        return;
    }
    // The data goes first, since its pointer is read from the record.
    Z_Free(packet->data);
    Z_Free(packet);
}

void NET_PacketPutU8(NetPacket *packet, unsigned int value) {
    Reserve(packet, 1);
    packet->data[packet->len++] = static_cast<uint8_t>(value);
}

// High byte first: 0x1234 is stored as 0x12, 0x34. Bits above the low 16 are dropped.
void NET_PacketPutU16(NetPacket *packet, unsigned int value) {
    Reserve(packet, 2);
    packet->data[packet->len++] = static_cast<uint8_t>(value >> 8);
    packet->data[packet->len++] = static_cast<uint8_t>(value);
}

void NET_PacketPutU32(NetPacket *packet, unsigned int value) {
    Reserve(packet, 4);
    for (int shift = 24; shift >= 0; shift -= 8) {
        packet->data[packet->len++] = static_cast<uint8_t>(value >> shift);
    }
}

void NET_PacketPutText(NetPacket *packet, const char *text) {
    // Counts the NUL as well, which NET_PacketGetText needs to find the end.
    const auto size = static_cast<uint32_t>(std::strlen(text) + 1);
    Reserve(packet, size);
    std::memcpy(packet->data + packet->len, text, size);
    packet->len += size;
}

int NET_PacketGetU8(NetPacket *packet, unsigned int *value) {
    if (!HasBytes(packet, 1)) {
        return 0;
    }
    *value = packet->data[packet->pos++];
    return 1;
}

int NET_PacketGetU16(NetPacket *packet, unsigned int *value) {
    if (!HasBytes(packet, 2)) {
        return 0;
    }
    const uint8_t *p = packet->data + packet->pos;
    *value = (static_cast<unsigned int>(p[0]) << 8) | p[1];
    packet->pos += 2;
    return 1;
}

int NET_PacketGetU32(NetPacket *packet, unsigned int *value) {
    if (!HasBytes(packet, 4)) {
        return 0;
    }
    const uint8_t *p = packet->data + packet->pos;
    *value = (static_cast<unsigned int>(p[0]) << 24) | (static_cast<unsigned int>(p[1]) << 16) |
             (static_cast<unsigned int>(p[2]) << 8) | p[3];
    packet->pos += 4;
    return 1;
}

// Reinterprets the byte as two's complement, so 0xFF reads as -1.
int NET_PacketGetS8(NetPacket *packet, signed int *value) {
    unsigned int raw = 0;
    if (!NET_PacketGetU8(packet, &raw)) {
        return 0;
    }
    *value = static_cast<int8_t>(raw);
    return 1;
}

// The 16-bit counterpart: 0xFFFE reads as -2.
int NET_PacketGetS16(NetPacket *packet, signed int *value) {
    unsigned int raw = 0;
    if (!NET_PacketGetU16(packet, &raw)) {
        return 0;
    }
    *value = static_cast<int16_t>(raw);
    return 1;
}

// The result lives only as long as the packet's current data block. An empty text is a valid
// result and consumes its one NUL byte, unlike the null that ends a list of texts.
const char *NET_PacketGetText(NetPacket *packet) {
    if (packet->pos >= packet->len) {
        return nullptr;
    }
    const uint8_t *start = packet->data + packet->pos;
    // The search stops at len, because bytes beyond it were never written.
    const void *nul = std::memchr(start, 0, packet->len - packet->pos);
    if (nul == nullptr) {
        packet->pos = packet->len;
        return nullptr;
    }
    packet->pos = static_cast<uint32_t>(static_cast<const uint8_t *>(nul) - packet->data) + 1;
    return reinterpret_cast<const char *>(start);
}
