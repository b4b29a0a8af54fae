/*
 * Wraps a non-blocking IPv4 UDP socket and turns errno values into the shared error kinds. Open
 * publishes the descriptor only once it is bound, and the same descriptor then serves for sending,
 * receiving and waiting. Failing calls report through Fail, which reads errno and so has to run
 * before anything else can change it.
 */
#include "platform/p_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

P_SocketError ErrorOf(int code) {
    switch (code) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where both names have the same value, a second case label for it would not compile.
    case EWOULDBLOCK:
#endif
        return P_SocketError::would_block;
    case EINTR:
        return P_SocketError::interrupted;
    case ECONNREFUSED:
        return P_SocketError::refused;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
        return P_SocketError::unreachable;
    case EACCES:
    case EPERM:
        return P_SocketError::not_allowed;
    case EINVAL:
    case EADDRNOTAVAIL:
    case EADDRINUSE:
    case EDESTADDRREQ:
        return P_SocketError::bad_address;
    case EMSGSIZE:
        return P_SocketError::too_big;
    case ENOBUFS:
    case ENOMEM:
    case EMFILE:
    case ENFILE:
        return P_SocketError::no_resources;
    default:
        return P_SocketError::other;
    }
}

// Returns false in every case, so that a caller can report and return in one statement. A null
// `failure` drops the details.
bool Fail(P_SocketFailure *failure) {
    if (failure != nullptr) {
        failure->code = errno;
        failure->error = ErrorOf(errno);
    }
    return false;
}

sockaddr_in AddressOf(P_Endpoint endpoint) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = endpoint.host;
    // No swap here: the endpoint already holds both values in network byte order.
    address.sin_port = endpoint.port;
    return address;
}

} // namespace

bool P_StartNetwork() {
    return true;
}

P_UdpSocket::~P_UdpSocket() {
    Close();
}

bool P_UdpSocket::Open(P_Endpoint local, P_SocketFailure *failure) {
    // Opening again drops the earlier socket first, so a failed Open leaves the object closed.
    Close();
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return Fail(failure);
    }
    const int on = 1;
    // Without this option, a send to a broadcast address is refused with EACCES, which is reported
    // as not_allowed.
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
    // Room for a burst of answers to a broadcast.
    const int buffer_size = 1 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer_size, sizeof(buffer_size));
    const sockaddr_in address = AddressOf(local);
    if (bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        // Records errno before close, which could overwrite it.
        Fail(failure);
        close(fd);
        return false;
    }
    socket_ = fd;
    event_ = fd;
    return true;
}

bool P_UdpSocket::IsOpen() const {
    return socket_ >= 0;
}

void P_UdpSocket::Close() {
    if (socket_ >= 0) {
        close(static_cast<int>(socket_));
    }
    // Back to -1, so that closing twice, or destroying after a Close, does not close a descriptor
    // number that has since been given to something else.
    socket_ = -1;
    event_ = P_NO_WAIT_OBJECT;
}

bool P_UdpSocket::SendTo(const void *data, size_t size, P_Endpoint to,
                         P_SocketFailure *failure) const {
    const sockaddr_in address = AddressOf(to);
    const ssize_t sent = sendto(static_cast<int>(socket_), data, size, 0,
                                reinterpret_cast<const sockaddr *>(&address), sizeof(address));
    // Zero counts as success, since an empty datagram sends 0 bytes.
    return sent >= 0 ? true : Fail(failure);
}

long P_UdpSocket::ReceiveFrom(void *buffer, size_t capacity, P_Endpoint *from,
                              P_SocketFailure *failure) const {
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    const ssize_t got = recvfrom(static_cast<int>(socket_), buffer, capacity, MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr *>(&address), &length);
    // Only a negative result is a failure: 0 is an empty datagram, not the end of a stream. `from`
    // is written on success alone and must not be null.
    if (got < 0) {
        Fail(failure);
        return -1;
    }
    from->host = address.sin_addr.s_addr;
    from->port = address.sin_port;
    return static_cast<long>(got);
}

P_Endpoint P_UdpSocket::Local() const {
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    // After an Open with port 0 this tells which port the system chose. On a closed socket the
    // call fails and the zeroed address gives host 0, port 0.
    getsockname(static_cast<int>(socket_), reinterpret_cast<sockaddr *>(&address), &length);
    return P_Endpoint{address.sin_addr.s_addr, address.sin_port};
}

P_WaitObject P_UdpSocket::WaitObject() const {
    return event_;
}

std::string P_SocketErrorText(const P_SocketFailure &failure) {
    return std::strerror(failure.code);
}

bool P_ParseIPv4(const char *text, uint32_t *host) {
    in_addr parsed{};
    // inet_pton gives 1 only for a full four-part address, so "10.1" is refused and `host` stays
    // as it was.
    if (inet_pton(AF_INET, text, &parsed) != 1) {
        return false;
    }
    *host = parsed.s_addr;
    return true;
}
