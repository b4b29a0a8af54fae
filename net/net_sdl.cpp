#include "net/net_sdl.h"

#include <SDL/SDL_net.h>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>

#include "common/i_system.h"
#include "common/m_port.h"
#include "common/m_misc.h"
#include "common/z_zone.h"
#include "net/net_packet.h"

NetModule net_sdl_module = {
    NET_SDL_InitClient,  NET_SDL_InitServer,  NET_SDL_SendPacket,    NET_SDL_RecvPacket,
    NET_SDL_AddressText, NET_SDL_FreeAddress, NET_SDL_LookupAddress,
};

namespace {

bool initialised = false;
int socket_fd = -1;
int port = NET_DEFAULT_PORT;

// The largest UDP datagram, so that nothing that arrives is cut.
constexpr size_t RECEIVE_SIZE = 65536;
uint8_t *receive_buffer = nullptr;

// The interned addresses by host and port (both in network order).
std::unordered_map<uint64_t, NetAddress *> *address_table = nullptr;

// The sender of the latest datagram when it is no interned address.
IPaddress passing_ip;
NetAddress passing_address = {&net_sdl_module, &passing_ip};

// The reason of the latest send or receive failure that was reported, so
// that a run of the same failure is reported once.
int reported_send_errno = 0;
int reported_recv_errno = 0;

uint64_t Key(const IPaddress &ip) {
    return (static_cast<uint64_t>(ip.host) << 16) | ip.port;
}

const IPaddress &IpOf(const NetAddress *address) {
    return *static_cast<const IPaddress *>(address->handle);
}

NetAddress *Intern(const IPaddress &ip) {
    if (address_table == nullptr) {
        address_table = new std::unordered_map<uint64_t, NetAddress *>();
    }
    auto found = address_table->find(Key(ip));
    if (found != address_table->end()) {
        return found->second;
    }
    // The record and the IPv4 address behind it in one block.
    constexpr size_t offset =
        (sizeof(NetAddress) + alignof(IPaddress) - 1) / alignof(IPaddress) * alignof(IPaddress);
    auto *block =
        static_cast<char *>(Z_Malloc(offset + sizeof(IPaddress), ZONE_TAG_STATIC, nullptr));
    auto *address = reinterpret_cast<NetAddress *>(block);
    auto *copy = reinterpret_cast<IPaddress *>(block + offset);
    *copy = ip;
    address->module = &net_sdl_module;
    address->handle = copy;
    address_table->emplace(Key(ip), address);
    return address;
}

NetAddress *Known(const IPaddress &ip) {
    if (address_table == nullptr) {
        return nullptr;
    }
    auto found = address_table->find(Key(ip));
    return found != address_table->end() ? found->second : nullptr;
}

int OpenSocket(uint16_t bind_port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
    // Room for a burst of answers to a broadcast.
    const int buffer_size = 1 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer_size, sizeof(buffer_size));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(bind_port);
    if (bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof(local)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool Init(bool server) {
    if (initialised) {
        return true;
    }
    // "-port" was checked at start-up; 0 means it was not given.
    if (const int option = M_PortOption(); option != 0) {
        port = option;
    }
    SDLNet_Init();
    socket_fd = OpenSocket(server ? static_cast<uint16_t>(port) : 0);
    if (socket_fd < 0) {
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
    sockaddr_in to{};
    to.sin_family = AF_INET;
    if (address == &net_broadcast_addr) {
        to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        to.sin_port = htons(static_cast<uint16_t>(port));
    } else {
        to.sin_addr.s_addr = IpOf(address).host;
        to.sin_port = IpOf(address).port;
    }
    const ssize_t sent = sendto(socket_fd, packet->data, packet->len, 0,
                                reinterpret_cast<sockaddr *>(&to), sizeof(to));
    if (sent >= 0) {
        reported_send_errno = 0;
        return;
    }
    // Not fatal: an offline machine, a missing broadcast route or port 0
    // refuse the send; the query counts as sent and simply gets no answer.
    if (errno != reported_send_errno) {
        reported_send_errno = errno;
        std::fprintf(stderr, "NET_SDL_SendPacket: Error transmitting packet: %s\n",
                     std::strerror(errno));
    }
}

int NET_SDL_RecvPacket(NetAddress **address, NetPacket **packet) {
    if (socket_fd < 0) {
        return 0;
    }
    sockaddr_in from{};
    socklen_t from_len = sizeof(from);
    const ssize_t got = recvfrom(socket_fd, receive_buffer, RECEIVE_SIZE, MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr *>(&from), &from_len);
    if (got < 0) {
        // Nothing waiting, or an error left behind by the network (such as
        // an unreachable port): never fatal.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR &&
            errno != reported_recv_errno) {
            reported_recv_errno = errno;
            std::fprintf(stderr, "NET_SDL_RecvPacket: Error receiving packet: %s\n",
                         std::strerror(errno));
        }
        return 0;
    }
    reported_recv_errno = 0;
    NetPacket *received = NET_PacketCreate(static_cast<int>(got));
    if (got > 0) {
        std::memcpy(received->data, receive_buffer, static_cast<size_t>(got));
    }
    received->len = static_cast<uint32_t>(got);
    IPaddress ip;
    ip.host = from.sin_addr.s_addr;
    ip.port = from.sin_port;
    NetAddress *known = Known(ip);
    if (known == nullptr) {
        passing_ip = ip;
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
    const IPaddress &ip = IpOf(address);
    const auto *octets = reinterpret_cast<const uint8_t *>(&ip.host);
    const auto size = static_cast<size_t>(buffer_size);
    M_FormatBounded(buffer, size, "%i.%i.%i.%i", octets[0], octets[1], octets[2], octets[3]);
    const int host_port = ntohs(ip.port);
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
    IPaddress ip;
    if (SDLNet_ResolveHost(&ip, host.c_str(), static_cast<uint16_t>(lookup_port)) != 0) {
        return nullptr;
    }
    return Intern(ip);
}

int NET_SDL_SocketDescriptor() {
    return socket_fd;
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
