#include "platform/p_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <mswsock.h>
#include <windows.h>

#include "platform/p_charset.h"

namespace {

P_SocketError ErrorOf(int code) {
    switch (code) {
    case WSAEWOULDBLOCK:
    case WSA_IO_PENDING:
        return P_SocketError::would_block;
    case WSAEINTR:
        return P_SocketError::interrupted;
    case WSAECONNRESET:
    case WSAECONNREFUSED:
        return P_SocketError::refused;
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
    case WSAENETDOWN:
    case WSAEHOSTDOWN:
    case WSAENETRESET:
        return P_SocketError::unreachable;
    case WSAEACCES:
        return P_SocketError::not_allowed;
    case WSAEINVAL:
    case WSAEADDRNOTAVAIL:
    case WSAEADDRINUSE:
    case WSAEDESTADDRREQ:
    case WSAEAFNOSUPPORT:
        return P_SocketError::bad_address;
    case WSAEMSGSIZE:
        return P_SocketError::too_big;
    case WSAENOBUFS:
    case WSAEMFILE:
    case WSA_NOT_ENOUGH_MEMORY:
        return P_SocketError::no_resources;
    default:
        return P_SocketError::other;
    }
}

bool Fail(P_SocketFailure *failure, int code = WSAGetLastError()) {
    if (failure != nullptr) {
        failure->code = code;
        failure->error = ErrorOf(code);
    }
    return false;
}

sockaddr_in AddressOf(P_Endpoint endpoint) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = endpoint.host;
    address.sin_port = endpoint.port;
    return address;
}

SOCKET SocketOf(intptr_t value) {
    return static_cast<SOCKET>(value);
}

// Windows Sockets is started once and stays started until the process ends,
// as the sockets themselves do. 0, or why it could not be started.
int StartResult() {
    static const int result = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    return result;
}

} // namespace

bool P_StartNetwork() {
    return StartResult() == 0;
}

P_UdpSocket::~P_UdpSocket() {
    Close();
}

bool P_UdpSocket::Open(P_Endpoint local, P_SocketFailure *failure) {
    Close();
    if (const int result = StartResult(); result != 0) {
        return Fail(failure, result);
    }
    // Not inherited: a game started from the tool must not hold the port.
    const SOCKET s =
        WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) {
        return Fail(failure);
    }
    const BOOL on = TRUE;
    setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char *>(&on), sizeof(on));
    // Room for a burst of answers to a broadcast.
    const int buffer_size = 1 << 20;
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char *>(&buffer_size),
               sizeof(buffer_size));
    // Windows reports an earlier datagram's "port unreachable" at the next
    // receive of an unconnected socket, where other systems do not: that
    // receive would fail although answers may be waiting behind it.
    BOOL report_resets = FALSE;
    DWORD returned = 0;
    WSAIoctl(s, SIO_UDP_CONNRESET, &report_resets, sizeof(report_resets), nullptr, 0, &returned,
             nullptr, nullptr);
    const sockaddr_in address = AddressOf(local);
    if (bind(s, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        Fail(failure);
        closesocket(s);
        return false;
    }
    // The event is set while a datagram waits; tying the socket to it also
    // makes the socket non-blocking.
    WSAEVENT event = WSACreateEvent();
    if (event == WSA_INVALID_EVENT || WSAEventSelect(s, event, FD_READ | FD_CLOSE) != 0) {
        Fail(failure);
        if (event != WSA_INVALID_EVENT) {
            WSACloseEvent(event);
        }
        closesocket(s);
        return false;
    }
    socket_ = static_cast<intptr_t>(s);
    event_ = event;
    return true;
}

bool P_UdpSocket::IsOpen() const {
    return socket_ != -1;
}

void P_UdpSocket::Close() {
    if (IsOpen()) {
        closesocket(SocketOf(socket_));
        WSACloseEvent(static_cast<WSAEVENT>(event_));
    }
    socket_ = -1;
    event_ = P_NO_WAIT_OBJECT;
}

bool P_UdpSocket::SendTo(const void *data, size_t size, P_Endpoint to,
                         P_SocketFailure *failure) const {
    const sockaddr_in address = AddressOf(to);
    const int sent =
        sendto(SocketOf(socket_), static_cast<const char *>(data), static_cast<int>(size), 0,
               reinterpret_cast<const sockaddr *>(&address), sizeof(address));
    return sent != SOCKET_ERROR ? true : Fail(failure);
}

long P_UdpSocket::ReceiveFrom(void *buffer, size_t capacity, P_Endpoint *from,
                              P_SocketFailure *failure) const {
    auto receive = [&](int *code) -> long {
        sockaddr_in address{};
        int length = sizeof(address);
        const int got =
            recvfrom(SocketOf(socket_), static_cast<char *>(buffer), static_cast<int>(capacity), 0,
                     reinterpret_cast<sockaddr *>(&address), &length);
        *code = got == SOCKET_ERROR ? WSAGetLastError() : 0;
        // A datagram larger than the buffer fills it and is reported; it is
        // taken cut, as other systems hand it.
        if (got == SOCKET_ERROR && *code != WSAEMSGSIZE) {
            return -1;
        }
        from->host = address.sin_addr.s_addr;
        from->port = address.sin_port;
        return got == SOCKET_ERROR ? static_cast<long>(capacity) : static_cast<long>(got);
    };
    int code = 0;
    long got = receive(&code);
    if (got < 0 && code == WSAEWOULDBLOCK) {
        // Nothing waits: the event is cleared, so that the wait sleeps until
        // the next datagram sets it. One that came just before the clearing
        // is taken by the second look (each receive asks the system to set
        // the event again for what comes after it).
        WSAResetEvent(static_cast<WSAEVENT>(event_));
        got = receive(&code);
    }
    if (got < 0) {
        Fail(failure, code);
    }
    return got;
}

P_Endpoint P_UdpSocket::Local() const {
    sockaddr_in address{};
    int length = sizeof(address);
    getsockname(SocketOf(socket_), reinterpret_cast<sockaddr *>(&address), &length);
    return P_Endpoint{address.sin_addr.s_addr, address.sin_port};
}

P_WaitObject P_UdpSocket::WaitObject() const {
    return event_;
}

std::string P_SocketErrorText(const P_SocketFailure &failure) {
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(failure.code), 0, reinterpret_cast<wchar_t *>(&text), 0,
        nullptr);
    std::wstring wide = length > 0 && text != nullptr ? std::wstring(text, length) : L"";
    if (text != nullptr) {
        LocalFree(text);
    }
    // The system's messages end with a line break.
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ')) {
        wide.pop_back();
    }
    if (wide.empty()) {
        return "Windows Sockets error " + std::to_string(failure.code);
    }
    return P_WideToUtf8(wide);
}

bool P_ParseIPv4(const char *text, uint32_t *host) {
    P_StartNetwork();
    in_addr parsed{};
    if (inet_pton(AF_INET, text, &parsed) != 1) {
        return false;
    }
    *host = parsed.s_addr;
    return true;
}
