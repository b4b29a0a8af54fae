// UDP over IPv4 through the system's sockets, the same on every system:
// non-blocking sockets that may broadcast, one set of errors, and an object
// a main loop can wait on until a datagram arrives. Hosts and ports are in
// network byte order throughout, as they travel.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/p_wait.h"

// The errors of both systems' socket calls, as the callers tell them apart.
enum class P_SocketError {
    none,
    would_block,  // nothing waiting, or no room to send: try again later
    interrupted,  // a signal came first
    refused,      // an earlier datagram found no one listening at its port
    unreachable,  // no route to the host or its network, or the network is down
    not_allowed,  // a broadcast without the permission, or a firewall's refusal
    bad_address,  // port 0, or an address that cannot be sent to or bound
    too_big,      // the datagram is larger than the system sends
    no_resources, // no buffer space, no more sockets
    other,
};

// An IPv4 host and port, both in network byte order.
struct P_Endpoint {
    uint32_t host = 0;
    uint16_t port = 0;
};

inline constexpr uint32_t P_BROADCAST_HOST = 0xffffffffu;

// Network byte order from the host's and back (the same swap both ways).
constexpr uint16_t P_NetOrder16(uint16_t value) {
    if constexpr (std::endian::native == std::endian::big) {
        return value;
    }
    return static_cast<uint16_t>((value << 8) | (value >> 8));
}
constexpr uint32_t P_NetOrder32(uint32_t value) {
    if constexpr (std::endian::native == std::endian::big) {
        return value;
    }
    return (value << 24) | ((value & 0xff00u) << 8) | ((value >> 8) & 0xff00u) | (value >> 24);
}

// Why a call failed: the error, and the system's own code for it (an errno
// value, or a Windows Sockets error), which P_SocketErrorText describes.
struct P_SocketFailure {
    P_SocketError error = P_SocketError::none;
    int code = 0;
};

// A UDP socket, closed with the object. Every call returns at once.
class P_UdpSocket {
  public:
    P_UdpSocket() = default;
    ~P_UdpSocket();
    P_UdpSocket(const P_UdpSocket &) = delete;
    P_UdpSocket &operator=(const P_UdpSocket &) = delete;

    // Opens a socket bound to `local` (host 0: every address of the machine;
    // port 0: any free port), allowed to broadcast, with room for a burst of
    // datagrams. Starts the system's socket library on first use. False, with
    // the error, when it cannot be had.
    bool Open(P_Endpoint local, P_SocketFailure *failure = nullptr);
    bool IsOpen() const;
    void Close();

    // Sends the bytes as one datagram. False, with the reason, when the
    // system refused it.
    bool SendTo(const void *data, size_t size, P_Endpoint to, P_SocketFailure *failure) const;
    // Takes the next datagram waiting, up to `capacity` bytes, with its
    // sender: its size, or -1 with the reason (P_SocketError::would_block
    // when nothing waits). A datagram longer than `capacity` is cut.
    long ReceiveFrom(void *buffer, size_t capacity, P_Endpoint *from,
                     P_SocketFailure *failure) const;

    // The address and port the socket is bound to.
    P_Endpoint Local() const;

    // Ready while a datagram waits: a descriptor that polls readable, or an
    // event handle that is set until a receive finds nothing waiting.
    P_WaitObject WaitObject() const;

  private:
    intptr_t socket_ = -1;
    P_WaitObject event_ = P_NO_WAIT_OBJECT;
};

// Starts the system's socket library (Windows Sockets) once for the rest of
// the process; true where it runs (or there is none to start). Sockets and
// name lookups start it themselves.
bool P_StartNetwork();

// The system's text for a failure, in UTF-8.
std::string P_SocketErrorText(const P_SocketFailure &failure);

// Reads a dotted quad ("192.168.0.7") into a host in network byte order;
// false for anything else.
bool P_ParseIPv4(const char *text, uint32_t *host);
