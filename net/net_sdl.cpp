#include "net/net_sdl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "common/i_system.h"
#include "common/m_port.h"
#include "common/m_misc.h"
#include "common/z_zone.h"
#include "net/net_packet.h"
#include "platform/p_resolve.h"
#include "platform/p_socket.h"

#if !defined(_WIN32)
#include <SDL/SDL_net.h>
#endif

NetModule net_sdl_module = {
    NET_SDL_InitClient,  NET_SDL_InitServer,  NET_SDL_SendPacket,    NET_SDL_RecvPacket,
    NET_SDL_AddressText, NET_SDL_FreeAddress, NET_SDL_LookupAddress,
};

namespace {

bool initialised = false;
P_UdpSocket &udp_socket = *new P_UdpSocket(); // open until the process ends
int port = NET_DEFAULT_PORT;

// The largest UDP datagram, so that nothing that arrives is cut.
constexpr size_t RECEIVE_SIZE = 65536;
uint8_t *receive_buffer = nullptr;

// An address's handle: the host and port, both in network order.
using Endpoint = P_Endpoint;

// The interned addresses by host and port.
std::unordered_map<uint64_t, NetAddress *> *address_table = nullptr;

// The sender of the latest datagram when it is no interned address.
Endpoint passing_ip;
NetAddress passing_address = {&net_sdl_module, &passing_ip};

// The reason of the latest send or receive failure that was reported, so
// that a run of the same failure is reported once.
int reported_send_error = 0;
int reported_recv_error = 0;

uint64_t Key(const Endpoint &ip) {
    return (static_cast<uint64_t>(ip.host) << 16) | ip.port;
}

const Endpoint &IpOf(const NetAddress *address) {
    return *static_cast<const Endpoint *>(address->handle);
}

NetAddress *Intern(const Endpoint &ip) {
    if (address_table == nullptr) {
        address_table = new std::unordered_map<uint64_t, NetAddress *>();
    }
    auto found = address_table->find(Key(ip));
    if (found != address_table->end()) {
        return found->second;
    }
    // The record and the IPv4 address behind it in one block.
    constexpr size_t offset =
        (sizeof(NetAddress) + alignof(Endpoint) - 1) / alignof(Endpoint) * alignof(Endpoint);
    auto *block =
        static_cast<char *>(Z_Malloc(offset + sizeof(Endpoint), ZONE_TAG_STATIC, nullptr));
    auto *address = reinterpret_cast<NetAddress *>(block);
    auto *copy = reinterpret_cast<Endpoint *>(block + offset);
    *copy = ip;
    address->module = &net_sdl_module;
    address->handle = copy;
    address_table->emplace(Key(ip), address);
    return address;
}

NetAddress *Known(const Endpoint &ip) {
    if (address_table == nullptr) {
        return nullptr;
    }
    auto found = address_table->find(Key(ip));
    return found != address_table->end() ? found->second : nullptr;
}

bool Init(bool server) {
    if (initialised) {
        return true;
    }
#if !defined(_WIN32)
    // SDL_net starts with the transport; its result is not looked at, since
    // the socket below says whether the network can be used. The Windows
    // build has no SDL_net: its names go to the platform's resolver.
    SDLNet_Init();
#endif
    // "-port" was checked at start-up; 0 means it was not given.
    if (const int option = M_PortOption(); option != 0) {
        port = option;
    }
    const P_Endpoint local{0, server ? P_NetOrder16(static_cast<uint16_t>(port)) : uint16_t{0}};
    if (!udp_socket.Open(local)) {
        if (server) {
            I_Error("NET_SDL_InitServer: Unable to bind to port %i", port);
        }
        I_Error("NET_SDL_InitClient: Unable to open a socket!");
    }
    receive_buffer = static_cast<uint8_t *>(std::malloc(RECEIVE_SIZE));
    if (receive_buffer == nullptr) {
        I_Error("NET_SDL_InitClient: out of memory");
    }
    initialised = true;
    return true;
}

} // namespace

int NET_SDL_InitClient() {
    return Init(false) ? 1 : 0;
}

int NET_SDL_InitServer() {
    return Init(true) ? 1 : 0;
}

void NET_SDL_SendPacket(NetAddress *address, NetPacket *packet) {
    const P_Endpoint to =
        address == &net_broadcast_addr
            ? P_Endpoint{P_BROADCAST_HOST, P_NetOrder16(static_cast<uint16_t>(port))}
            : IpOf(address);
    P_SocketFailure failure;
    if (udp_socket.SendTo(packet->data, packet->len, to, &failure)) {
        reported_send_error = 0;
        return;
    }
    // Not fatal: an offline machine, a missing broadcast route or port 0
    // refuse the send; the query counts as sent and simply gets no answer.
    if (failure.code != reported_send_error) {
        reported_send_error = failure.code;
        std::fprintf(stderr, "NET_SDL_SendPacket: Error transmitting packet: %s\n",
                     P_SocketErrorText(failure).c_str());
    }
}

int NET_SDL_RecvPacket(NetAddress **address, NetPacket **packet) {
    if (!udp_socket.IsOpen()) {
        return 0;
    }
    P_Endpoint from;
    P_SocketFailure failure;
    const long got = udp_socket.ReceiveFrom(receive_buffer, RECEIVE_SIZE, &from, &failure);
    if (got < 0) {
        // Nothing waiting, or an error left behind by the network (such as
        // an unreachable port): never fatal.
        if (failure.error != P_SocketError::would_block &&
            failure.error != P_SocketError::interrupted && failure.code != reported_recv_error) {
            reported_recv_error = failure.code;
            std::fprintf(stderr, "NET_SDL_RecvPacket: Error receiving packet: %s\n",
                         P_SocketErrorText(failure).c_str());
        }
        return 0;
    }
    reported_recv_error = 0;
    NetPacket *received = NET_PacketCreate(static_cast<int>(got));
    if (got > 0) {
        std::memcpy(received->data, receive_buffer, static_cast<size_t>(got));
    }
    received->len = static_cast<uint32_t>(got);
    NetAddress *known = Known(from);
    if (known == nullptr) {
        passing_ip = from;
        known = &passing_address;
    }
    *address = known;
    *packet = received;
    return 1;
}

void NET_SDL_AddressText(NetAddress *address, char *buffer, int buffer_size) {
    if (buffer_size <= 0) {
        return;
    }
    const Endpoint &ip = IpOf(address);
    const auto *octets = reinterpret_cast<const uint8_t *>(&ip.host);
    const auto size = static_cast<size_t>(buffer_size);
    M_FormatBounded(buffer, size, "%i.%i.%i.%i", octets[0], octets[1], octets[2], octets[3]);
    const int host_port = P_NetOrder16(ip.port);
    if (host_port != NET_DEFAULT_PORT) {
        char port_text[10];
        M_FormatBounded(port_text, sizeof(port_text), ":%i", host_port);
        M_BoundedAppend(buffer, port_text, size);
    }
}

void NET_SDL_FreeAddress(NetAddress *address) {
    if (address_table == nullptr || address == &passing_address) {
        I_Error("NET_SDL_FreeAddress: Attempted to remove an unused address!");
    }
    auto found = address_table->find(Key(IpOf(address)));
    if (found == address_table->end() || found->second != address) {
        I_Error("NET_SDL_FreeAddress: Attempted to remove an unused address!");
    }
    address_table->erase(found);
    Z_Free(address);
}

NetAddress *NET_SDL_LookupAddress(const char *text) {
    std::string host = text;
    int lookup_port = port;
    if (const size_t colon = host.find(':'); colon != std::string::npos) {
        lookup_port = std::atoi(host.c_str() + colon + 1);
        host.resize(colon);
    }
    // A dotted quad is read as it is; a name may wait for the name server.
    Endpoint ip;
#if defined(_WIN32)
    if (!P_ParseIPv4(host.c_str(), &ip.host) && !P_ResolveIPv4(host.c_str(), &ip.host)) {
        return nullptr;
    }
    ip.port = P_NetOrder16(static_cast<uint16_t>(lookup_port));
#else
    // SDL_net reads a dotted quad itself and hands host and port over in
    // network order, as the table keeps them.
    ::IPaddress resolved;
    if (SDLNet_ResolveHost(&resolved, host.c_str(), static_cast<uint16_t>(lookup_port)) != 0) {
        return nullptr;
    }
    ip.host = resolved.host;
    ip.port = resolved.port;
#endif
    return Intern(ip);
}

P_WaitObject NET_SDL_WaitObject() {
    return udp_socket.WaitObject();
}

int NET_SDL_LocalPort() {
    return udp_socket.IsOpen() ? P_NetOrder16(udp_socket.Local().port) : 0;
}

int NET_SDL_Port() {
    return port;
}

int NET_SDL_IsInterned(const NetAddress *address) {
    if (address == nullptr || address->module != &net_sdl_module || address == &passing_address) {
        return 0;
    }
    return Known(IpOf(address)) == address ? 1 : 0;
}
