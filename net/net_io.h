// Network contexts, transport modules and their addresses.
#pragma once

#include <cstddef>

struct NetPacket;
struct NetAddress;

// A transport: seven operations in this slot order.
struct NetModule {
    int (*init_client)();
    int (*init_server)();
    void (*send_packet)(NetAddress *address, NetPacket *packet);
    int (*recv_packet)(NetAddress **address, NetPacket **packet);
    void (*address_text)(NetAddress *address, char *buffer, int buffer_size);
    void (*free_address)(NetAddress *address);
    NetAddress *(*lookup_address)(const char *text);
};

// An address belongs to the module that made it; `handle` is module data.
struct NetAddress {
    NetModule *module;
    void *handle;
};

inline constexpr int NET_MAX_MODULES = 16;

struct NetContext {
    NetModule *modules[NET_MAX_MODULES];
    int num_modules;
};

// The one broadcast address: only its identity is used; handing it to
// send_packet asks for a broadcast.
extern NetAddress net_broadcast_addr;

NetContext *NET_ContextCreate();
// Appends a module; a seventeenth is a fatal error.
void NET_AddModule(NetContext *context, NetModule *module);
// The first module's address for the text, or null.
NetAddress *NET_ContextLookup(NetContext *context, const char *text);
// Broadcasts the packet through every module.
void NET_ContextBroadcast(NetContext *context, NetPacket *packet);
// At most one packet from the first module that has one: 1, else 0. The
// caller owns the packet.
int NET_ContextReceive(NetContext *context, NetAddress **address, NetPacket **packet);
void NET_AddressSend(NetAddress *address, NetPacket *packet);
// The address as text, in one buffer that the next call overwrites.
const char *NET_AddressText(NetAddress *address);
