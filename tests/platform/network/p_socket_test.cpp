// The socket layer against the system's own sockets on loopback, inside a
// private network namespace (under Wine, one the launcher made, with a Wine
// server of its own in it): whole datagrams both ways with their senders,
// the wait object ready exactly while datagrams wait, broadcasts, and the
// failures of both systems told as one set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/p_socket.h"
#include "support/private_network.h"

namespace {

using test_support::Endpoint;
using test_support::Ready;
using test_support::UdpSocket;

#define NEED_PRIVATE_NETWORK()                                                                     \
    do {                                                                                           \
        if (const std::string &why = test_support::EnterPrivateNetwork(); !why.empty())            \
            GTEST_SKIP() << why;                                                                   \
    } while (0)

constexpr uint32_t LOOPBACK = 0x7f000001; // 127.0.0.1

P_Endpoint Loopback(int port) {
    return P_Endpoint{P_NetOrder32(LOOPBACK), P_NetOrder16(static_cast<uint16_t>(port))};
}

int PortOf(const P_UdpSocket &socket) {
    return P_NetOrder16(socket.Local().port);
}

// The next datagram, waiting for it through the socket's wait object.
std::string ReceiveSoon(const P_UdpSocket &socket, P_Endpoint *from) {
    std::vector<char> buffer(65536);
    EXPECT_TRUE(Ready(socket.WaitObject(), 5000));
    P_SocketFailure failure;
    const long got = socket.ReceiveFrom(buffer.data(), buffer.size(), from, &failure);
    EXPECT_GE(got, 0) << P_SocketErrorText(failure);
    return got >= 0 ? std::string(buffer.data(), static_cast<size_t>(got)) : std::string();
}

// Receives until nothing waits: true if that ended with would_block.
bool ReceiveAll(const P_UdpSocket &socket) {
    char buffer[64];
    P_Endpoint from;
    P_SocketFailure failure;
    for (int i = 0; i < 1000; ++i) {
        if (socket.ReceiveFrom(buffer, sizeof(buffer), &from, &failure) < 0) {
            return failure.error == P_SocketError::would_block;
        }
    }
    return false;
}

TEST(UdpSocket, DatagramsOfEverySizeTravelWholeBothWaysWithTheirSenders) {
    NEED_PRIVATE_NETWORK();
    P_UdpSocket socket;
    P_SocketFailure failure;
    ASSERT_TRUE(socket.Open(Loopback(0), &failure)) << P_SocketErrorText(failure);
    ASSERT_NE(PortOf(socket), 0);
    EXPECT_EQ(socket.Local().host, P_NetOrder32(LOOPBACK));
    UdpSocket peer("127.0.0.1");
    for (size_t size : {size_t{0}, size_t{1}, size_t{1500}, size_t{65507}}) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<char>(i * 7 + 1);
        }
        ASSERT_TRUE(peer.SendTo(Endpoint("127.0.0.1", PortOf(socket)), bytes)) << size;
        P_Endpoint from;
        EXPECT_EQ(ReceiveSoon(socket, &from), bytes) << size;
        EXPECT_EQ(from.host, P_NetOrder32(LOOPBACK)) << size;
        EXPECT_EQ(P_NetOrder16(from.port), peer.port()) << size;

        ASSERT_TRUE(socket.SendTo(bytes.data(), bytes.size(), Loopback(peer.port()), &failure))
            << size << ": " << P_SocketErrorText(failure);
        std::string echoed;
        sockaddr_in sender{};
        ASSERT_TRUE(peer.Receive(&echoed, &sender, 5000)) << size;
        EXPECT_EQ(echoed, bytes) << size;
        EXPECT_EQ(P_NetOrder16(sender.sin_port), PortOf(socket)) << size;
    }
}

TEST(UdpSocket, TheWaitObjectIsReadyWhileDatagramsWaitAndSleepsOnceTheyAreTaken) {
    NEED_PRIVATE_NETWORK();
    P_UdpSocket socket;
    ASSERT_TRUE(socket.Open(Loopback(0)));
    EXPECT_FALSE(Ready(socket.WaitObject()));
    EXPECT_TRUE(ReceiveAll(socket));
    EXPECT_FALSE(Ready(socket.WaitObject()));

    UdpSocket peer("127.0.0.1");
    for (int round = 0; round < 3; ++round) {
        for (const char *bytes : {"one", "two", "three"}) {
            ASSERT_TRUE(peer.SendTo(Endpoint("127.0.0.1", PortOf(socket)), bytes));
        }
        // Taking one of several leaves the object ready for the rest.
        P_Endpoint from;
        EXPECT_EQ(ReceiveSoon(socket, &from), "one") << round;
        EXPECT_TRUE(Ready(socket.WaitObject(), 5000)) << round;
        EXPECT_TRUE(ReceiveAll(socket)) << round;
        // Once a receive has found nothing, the wait sleeps...
        EXPECT_FALSE(Ready(socket.WaitObject(), 50)) << round;
        // ...until the next datagram comes.
        ASSERT_TRUE(peer.SendTo(Endpoint("127.0.0.1", PortOf(socket)), "next"));
        EXPECT_EQ(ReceiveSoon(socket, &from), "next") << round;
        EXPECT_TRUE(ReceiveAll(socket)) << round;
    }
}

TEST(UdpSocket, ADatagramLongerThanTheBufferIsTakenCut) {
    NEED_PRIVATE_NETWORK();
    P_UdpSocket socket;
    ASSERT_TRUE(socket.Open(Loopback(0)));
    UdpSocket peer("127.0.0.1");
    ASSERT_TRUE(peer.SendTo(Endpoint("127.0.0.1", PortOf(socket)), "0123456789"));
    ASSERT_TRUE(peer.SendTo(Endpoint("127.0.0.1", PortOf(socket)), "after"));
    ASSERT_TRUE(Ready(socket.WaitObject(), 5000));
    char buffer[4];
    P_Endpoint from;
    P_SocketFailure failure;
    ASSERT_EQ(socket.ReceiveFrom(buffer, sizeof(buffer), &from, &failure), 4)
        << P_SocketErrorText(failure);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(P_NetOrder16(from.port), peer.port());
    // The rest of it is gone; the next datagram is whole.
    EXPECT_EQ(ReceiveSoon(socket, &from), "after");
}

TEST(UdpSocket, BroadcastsReachWhoListensOnThePort) {
    NEED_PRIVATE_NETWORK();
    P_UdpSocket socket;
    ASSERT_TRUE(socket.Open(P_Endpoint{}));
    UdpSocket listener("0.0.0.0");
    P_SocketFailure failure;
    ASSERT_TRUE(socket.SendTo(
        "\0\15", 2, P_Endpoint{P_BROADCAST_HOST, P_NetOrder16(listener.port())}, &failure))
        << P_SocketErrorText(failure);
    std::string bytes;
    sockaddr_in from{};
    ASSERT_TRUE(listener.Receive(&bytes, &from, 5000));
    EXPECT_EQ(bytes, std::string("\0\15", 2));
    EXPECT_EQ(P_NetOrder16(from.sin_port), PortOf(socket));
}

TEST(UdpSocket, FailuresAreToldAsOneSetOfErrorsWithTheSystemsText) {
    NEED_PRIVATE_NETWORK();
    P_UdpSocket socket;
    ASSERT_TRUE(socket.Open(P_Endpoint{}));
    struct Case {
        const char *name;
        P_Endpoint to;
        P_SocketError error;
    };
    const std::vector<Case> cases = {
        {"port 0", Loopback(0), P_SocketError::bad_address},
        // The namespace has a route to loopback and to the broadcast only.
        {"no route", P_Endpoint{P_NetOrder32(0x0a090909), P_NetOrder16(2342)},
         P_SocketError::unreachable},
    };
    for (const Case &c : cases) {
        P_SocketFailure failure;
        EXPECT_FALSE(socket.SendTo("x", 1, c.to, &failure)) << c.name;
        EXPECT_EQ(failure.error, c.error) << c.name << ": code " << failure.code;
        EXPECT_NE(failure.code, 0) << c.name;
        EXPECT_FALSE(P_SocketErrorText(failure).empty()) << c.name;
    }

    // A port already bound cannot be bound again.
    P_UdpSocket second;
    P_SocketFailure failure;
    EXPECT_FALSE(second.Open(socket.Local(), &failure));
    EXPECT_EQ(failure.error, P_SocketError::bad_address) << failure.code;
    EXPECT_FALSE(second.IsOpen());
}

TEST(UdpSocket, ADatagramToAPortNobodyListensOnSpoilsNoLaterReceive) {
    NEED_PRIVATE_NETWORK();
    P_UdpSocket socket;
    ASSERT_TRUE(socket.Open(Loopback(0)));
    int closed_port = 0;
    {
        UdpSocket gone("127.0.0.1");
        closed_port = gone.port();
    }
    P_SocketFailure failure;
    ASSERT_TRUE(socket.SendTo("x", 1, Loopback(closed_port), &failure))
        << P_SocketErrorText(failure);
    // The system's "port unreachable" is not handed to the receive, which
    // finds nothing, and then the answer of a server that does listen.
    EXPECT_FALSE(Ready(socket.WaitObject(), 200));
    EXPECT_TRUE(ReceiveAll(socket));
    UdpSocket server("127.0.0.1");
    ASSERT_TRUE(server.SendTo(Endpoint("127.0.0.1", PortOf(socket)), "answer"));
    P_Endpoint from;
    EXPECT_EQ(ReceiveSoon(socket, &from), "answer");
}

TEST(UdpSocket, AClosedSocketHasNoWaitObject) {
    NEED_PRIVATE_NETWORK();
    P_UdpSocket socket;
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(socket.WaitObject(), P_NO_WAIT_OBJECT);
    ASSERT_TRUE(socket.Open(Loopback(0)));
    EXPECT_NE(socket.WaitObject(), P_NO_WAIT_OBJECT);
    socket.Close();
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(socket.WaitObject(), P_NO_WAIT_OBJECT);
}

TEST(ParseIPv4, DottedQuadsOnly) {
    struct Case {
        const char *text;
        bool ok;
        uint32_t host; // in host order
    };
    const std::vector<Case> cases = {
        {"192.168.0.7", true, 0xc0a80007},
        {"255.255.255.255", true, 0xffffffff},
        {"0.0.0.0", true, 0},
        {"127.0.0.1", true, LOOPBACK},
        {"", false, 0},
        {"1.2.3", false, 0},
        {"256.1.1.1", false, 0},
        {"1.2.3.4:2342", false, 0},
        {"a.b.c.d", false, 0},
        {"localhost", false, 0},
    };
    for (const Case &c : cases) {
        uint32_t host = 0;
        EXPECT_EQ(P_ParseIPv4(c.text, &host), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(P_NetOrder32(host), c.host) << c.text;
            // The first byte in memory is the first number of the text.
            EXPECT_EQ(*reinterpret_cast<const uint8_t *>(&host), c.host >> 24) << c.text;
        }
    }
}

} // namespace
