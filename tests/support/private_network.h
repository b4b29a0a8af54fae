// Network tests never touch the machine's own network: they move their
// process into a network namespace of its own, with only the loopback
// device, brought up, and a broadcast route over it; and they talk to game
// servers and a master server of their own, on loopback addresses.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "platform/p_wait.h"

namespace test_support {

#if defined(_WIN32)

// A Windows program cannot make a network namespace: the test launcher
// (tools/windows/wine-run.sh --private-network) starts it inside one, with
// a Wine server of its own there, and says so in the environment. Empty
// when it did, else the reason the test must be skipped.
inline const std::string &EnterPrivateNetwork() {
    static const std::string reason = [] {
        const char *inside = std::getenv("QUILLANE_TEST_PRIVATE_NETWORK");
        if (inside != nullptr && std::string(inside) == "1") {
            return std::string();
        }
        return std::string("not started in a private network namespace (run it through "
                           "tools/windows/wine-run.sh --private-network)");
    }();
    return reason;
}

// Whether the wait object (a socket's or the name lookups') is ready within
// `timeout_ms` (0: at once).
inline bool Ready(P_WaitObject object, int timeout_ms = 0) {
    return WaitForSingleObject(object, static_cast<DWORD>(timeout_ms)) == WAIT_OBJECT_0;
}

using SocketHandle = SOCKET;
inline constexpr SocketHandle NO_SOCKET = INVALID_SOCKET;
inline void CloseSocket(SocketHandle s) {
    closesocket(s);
}
inline int PollSockets(pollfd *fds, size_t count, int timeout_ms) {
    return WSAPoll(fds, static_cast<ULONG>(count), timeout_ms);
}
// Windows Sockets, started once for the test's own sockets.
inline void StartSockets() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}
inline constexpr int SOCKET_FLAGS = 0;

// Wine binds a UDP socket bound to a loopback address to the loopback
// device's wildcard address instead, so that what it sends leaves from
// 127.0.0.1 whatever loopback address it was given.
inline bool LoopbackSendersShareAHost() {
    static const bool wine =
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

#else

// Whether the wait object (a socket's or the name lookups') is ready within
// `timeout_ms` (0: at once).
inline bool Ready(P_WaitObject object, int timeout_ms = 0) {
    pollfd p{object, POLLIN, 0};
    return poll(&p, 1, timeout_ms) > 0;
}

using SocketHandle = int;
inline constexpr SocketHandle NO_SOCKET = -1;
inline void CloseSocket(SocketHandle s) {
    close(s);
}
inline int PollSockets(pollfd *fds, size_t count, int timeout_ms) {
    return poll(fds, count, timeout_ms);
}
inline void StartSockets() {}
inline constexpr int SOCKET_FLAGS = SOCK_CLOEXEC;

inline bool LoopbackSendersShareAHost() {
    return false;
}

// Brings the loopback device up and, when asked, routes 255.255.255.255
// over it. Empty on success, else why not.
inline std::string SetUpLoopback(bool broadcast_route) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        return std::string("socket: ") + strerror(errno);
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    std::string failure;
    if (ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
        failure = std::string("SIOCGIFFLAGS: ") + strerror(errno);
    }
    request.ifr_flags |= IFF_UP | IFF_RUNNING;
    if (failure.empty() && ioctl(fd, SIOCSIFFLAGS, &request) != 0) {
        failure = std::string("SIOCSIFFLAGS: ") + strerror(errno);
    }
    if (failure.empty() && broadcast_route) {
        rtentry route{};
        auto set = [](sockaddr *where, in_addr_t host) {
            auto *in = reinterpret_cast<sockaddr_in *>(where);
            in->sin_family = AF_INET;
            in->sin_addr.s_addr = host;
        };
        set(&route.rt_dst, htonl(INADDR_BROADCAST));
        set(&route.rt_genmask, htonl(INADDR_BROADCAST));
        route.rt_flags = RTF_UP | RTF_HOST;
        char device[] = "lo";
        route.rt_dev = device;
        if (ioctl(fd, SIOCADDRT, &route) != 0 && errno != EEXIST) {
            failure = std::string("SIOCADDRT: ") + strerror(errno);
        }
    }
    close(fd);
    return failure;
}

// Moves the calling process into a fresh network namespace (loopback up,
// broadcast route unless told otherwise). Empty on success, else the reason
// the test must be skipped.
inline std::string EnterNewNetwork(bool broadcast_route = true) {
    if (unshare(CLONE_NEWNET) != 0) {
        return std::string("no private network namespace (unshare -n: ") + strerror(errno) +
               "; run as root)";
    }
    return SetUpLoopback(broadcast_route);
}

// The same, once per process: the program's socket is opened once and
// stays in the namespace it was opened in.
inline const std::string &EnterPrivateNetwork() {
    static const std::string reason = EnterNewNetwork(true);
    return reason;
}

// Gives this process a mount namespace of its own (once), in which files
// can stand in for system files. Empty on success, else why not.
inline const std::string &PrivateMounts() {
    static const std::string reason = [] {
        if (unshare(CLONE_NEWNS) != 0) {
            return std::string("no private mount namespace: ") + strerror(errno);
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return std::string("making mounts private: ") + strerror(errno);
        }
        return std::string();
    }();
    return reason;
}

// In the private mount namespace, `file` stands for `system_file` (such as
// /etc/hosts or /etc/resolv.conf). Empty on success, else why not.
inline std::string BindFile(const std::string &file, const char *system_file) {
    if (const std::string &why = PrivateMounts(); !why.empty()) {
        return why;
    }
    if (mount(file.c_str(), system_file, nullptr, MS_BIND, nullptr) != 0) {
        return std::string("bind-mounting over ") + system_file + ": " + strerror(errno);
    }
    return "";
}

inline std::string BindHostsFile(const std::string &hosts_file) {
    return BindFile(hosts_file, "/etc/hosts");
}

#endif

// The loopback host of the test's n-th peer (from 1: 127.0.0.2, 127.0.0.3,
// ...), as its datagrams show it; where every loopback sender shows as
// 127.0.0.1, all peers are 127.0.0.1, told apart by their ports.
inline std::string PeerHost(int n) {
    return LoopbackSendersShareAHost() ? "127.0.0.1" : "127.0.0." + std::to_string(n + 1);
}

// A UDP socket bound to host:port (network tests only bind loopback or,
// inside their namespace, the wildcard address).
class UdpSocket {
  public:
    explicit UdpSocket(const char *host = "127.0.0.1", int port = 0, bool reuse = false) {
        StartSockets();
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCKET_FLAGS, 0);
        const int on = 1;
        if (reuse) {
            setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char *>(&on),
                       sizeof(on));
        }
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, host, &local.sin_addr);
        ok_ = bind(fd_, reinterpret_cast<sockaddr *>(&local), sizeof(local)) == 0;
        socklen_t len = sizeof(local);
        getsockname(fd_, reinterpret_cast<sockaddr *>(&local), &len);
        port_ = ntohs(local.sin_port);
    }
    ~UdpSocket() { CloseSocket(fd_); }
    UdpSocket(const UdpSocket &) = delete;
    UdpSocket &operator=(const UdpSocket &) = delete;

    bool ok() const { return ok_; }
    // The address a peer's list shows for datagrams from this socket, bound
    // to `host`: no port when it is 2342.
    std::string Shown(const std::string &host) const {
        return port_ == 2342 ? host : host + ":" + std::to_string(port_);
    }
    int port() const { return port_; }
    SocketHandle fd() const { return fd_; }

    bool SendTo(const sockaddr_in &to, const std::string &bytes) const {
        return sendto(fd_, bytes.data(), static_cast<int>(bytes.size()), 0,
                      reinterpret_cast<const sockaddr *>(&to),
                      sizeof(to)) == static_cast<int>(bytes.size());
    }
    // One datagram if one arrives within `timeout_ms`.
    bool Receive(std::string *bytes, sockaddr_in *from, int timeout_ms) const {
        pollfd p{fd_, POLLIN, 0};
        if (PollSockets(&p, 1, timeout_ms) <= 0) {
            return false;
        }
        std::vector<char> buffer(65536);
        socklen_t len = sizeof(*from);
        const auto got = recvfrom(fd_, buffer.data(), static_cast<int>(buffer.size()), 0,
                                  reinterpret_cast<sockaddr *>(from), &len);
        if (got < 0) {
            return false;
        }
        bytes->assign(buffer.data(), static_cast<size_t>(got));
        return true;
    }

  private:
    SocketHandle fd_ = NO_SOCKET;
    int port_ = 0;
    bool ok_ = false;
};

// The socket the n-th of several servers sharing the port 2342 answers
// from: a host of its own on port 2342, so that its answers show without a
// port; where loopback senders share a host, the first answers from 2342
// and the others from ports of their own. With `shown`, the address a list
// shows for it.
inline std::unique_ptr<UdpSocket> AnswerSocket(int n, std::string *shown) {
    const int port = LoopbackSendersShareAHost() && n > 1 ? 0 : 2342;
    auto socket = std::make_unique<UdpSocket>(PeerHost(n).c_str(), port, true);
    *shown = socket->Shown(PeerHost(n));
    return socket;
}

inline sockaddr_in Endpoint(const char *host, int port) {
    StartSockets();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, host, &to.sin_addr);
    return to;
}

// The wire form of the query protocol.
inline std::string U16(unsigned int value) {
    return std::string{static_cast<char>((value >> 8) & 0xff), static_cast<char>(value & 0xff)};
}

inline std::string Text(const std::string &text) {
    return text + std::string(1, '\0');
}

// A server's answer: type 14 and its record.
inline std::string ServerReply(const std::string &description, int game_running = 0,
                               int players = 0, int limit = 4, int mode = 2, int variant = 0) {
    std::string reply = U16(14) + Text("2.3.0");
    for (int value : {game_running, players, limit, mode, variant}) {
        reply += static_cast<char>(value);
    }
    return reply + Text(description);
}

// A master server's list: type 3 and the address texts.
inline std::string MasterList(const std::vector<std::string> &entries) {
    std::string list = U16(3);
    for (const std::string &entry : entries) {
        list += Text(entry);
    }
    return list;
}

} // namespace test_support
