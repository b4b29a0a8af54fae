/*
 * Spreads network calls over the transport modules of a context and hands addressed traffic to the
 * module that owns the address. Lookup and receive try modules in the order they were added and
 * stop at the first success, while a broadcast goes to every one.
 */
#include "net/net_io.h"

#include "common/i_system.h"
#include "common/z_zone.h"

// Has no module, so it must go out through NET_ContextBroadcast; NET_AddressSend would follow the
// null pointer.
NetAddress net_broadcast_addr = {nullptr, nullptr};

NetContext *NET_ContextCreate() {
    auto *context =
        static_cast<NetContext *>(Z_Malloc(sizeof(NetContext), ZONE_TAG_STATIC, nullptr));
    context->num_modules = 0;
    return context;
}

void NET_AddModule(NetContext *context, NetModule *module) {
    if (context->num_modules >= NET_MAX_MODULES) {
        I_Error("NET_AddModule: No more modules for context");
    }
    context->modules[context->num_modules++] = module;
}

NetAddress *NET_ContextLookup(NetContext *context, const char *text) {
    for (int i = 0; i < context->num_modules; ++i) {
        NetAddress *address = context->modules[i]->lookup_address(text);
        if (address != nullptr) {
            return address;
        }
    }
    return nullptr;
}

void NET_ContextBroadcast(NetContext *context, NetPacket *packet) {
    for (int i = 0; i < context->num_modules; ++i) {
        context->modules[i]->send_packet(&net_broadcast_addr, packet);
    }
}

int NET_ContextReceive(NetContext *context, NetAddress **address, NetPacket **packet) {
    for (int i = 0; i < context->num_modules; ++i) {
        if (context->modules[i]->recv_packet(address, packet)) {
            return 1;
        }
    }
    return 0;
}

void NET_AddressSend(NetAddress *address, NetPacket *packet) {
    address->module->send_packet(address, packet);
}

const char *NET_AddressText(NetAddress *address) {
    static char buffer[128];
    // Emptied first, so that a module that writes nothing yields an empty text and not the
    // previous address.
    buffer[0] = '\0';
    address->module->address_text(address, buffer, sizeof(buffer) - 1);
    return buffer;
}
