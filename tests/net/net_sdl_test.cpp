// The UDP transport, over real sockets inside a private network namespace:
// address texts and identity, "-port", whole datagrams of any size, senders
// that are never interned, and sends that fail without ending the program.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/m_argv.h"
#include "common/z_zone.h"
#include "net/net_io.h"
#include "net/net_packet.h"
#include "net/net_sdl.h"
#include "support/args.h"
#include "support/private_network.h"
#include "support/test_support.h"

namespace {

using test_support::Endpoint;
using test_support::UdpSocket;

#define NEED_PRIVATE_NETWORK()                                                                     \
    do {                                                                                           \
        if (const std::string &why = test_support::EnterPrivateNetwork(); !why.empty())            \
            GTEST_SKIP() << why;                                                                   \
    } while (0)

// Tests that set the transport up in a child of their own need a process in
// which it was not set up yet (ctest runs every test in a process of its
// own).
#define NEED_FRESH_TRANSPORT()                                                                     \
    do {                                                                                           \
        if (NET_SDL_LocalPort() != 0)                                                              \
            GTEST_SKIP() << "the transport is already set up in this process; run this test "      \
                            "alone";                                                               \
    } while (0)

int ZoneBlocks() {
    int count = 0;
    for (const ZoneBlock *b = Z_NewestBlock(ZONE_TAG_STATIC); b != nullptr; b = b->older) {
        ++count;
    }
    return count;
}

// Receives what the transport has within a generous time.
bool ReceiveSoon(NetAddress **from, NetPacket **packet) {
    for (int i = 0; i < 5000; ++i) {
        if (NET_SDL_RecvPacket(from, packet)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(NetSdl, AddressTexts) {
    struct Case {
        const char *lookup, *text;
    };
    const std::vector<Case> cases = {
        {"10.0.0.1", "10.0.0.1"},
        {"10.0.0.1:2342", "10.0.0.1"},
        {"10.0.0.1:2343", "10.0.0.1:2343"},
        {"10.0.0.1:abc", "10.0.0.1:0"},
        {"10.0.0.1:70000", "10.0.0.1:4464"},
        {"255.255.255.254:65535", "255.255.255.254:65535"},
    };
    for (const Case &c : cases) {
        NetAddress *address = NET_SDL_LookupAddress(c.lookup);
        ASSERT_NE(address, nullptr) << c.lookup;
        EXPECT_STREQ(NET_AddressText(address), c.text) << c.lookup;
    }
    // A small buffer cuts the text.
    char small[6];
    NET_SDL_AddressText(NET_SDL_LookupAddress("10.0.0.1:2343"), small, sizeof(small));
    EXPECT_STREQ(small, "10.0.");
}

TEST(NetSdl, OneHostAndPortIsOneAddress) {
    NEED_PRIVATE_NETWORK();
    ASSERT_EQ(NET_SDL_InitClient(), 1);
    EXPECT_EQ(NET_SDL_LookupAddress("192.168.0.7"), NET_SDL_LookupAddress("192.168.0.7:2342"));
    EXPECT_NE(NET_SDL_LookupAddress("192.168.0.7"), NET_SDL_LookupAddress("192.168.0.7:2343"));
    // Many addresses later the first ones keep their identity.
    std::vector<NetAddress *> first;
    for (int i = 0; i < 40; ++i) {
        first.push_back(NET_SDL_LookupAddress(("10.1.0." + std::to_string(i)).c_str()));
    }
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(NET_SDL_LookupAddress(("10.1.0." + std::to_string(i) + ":2342").c_str()),
                  first[static_cast<size_t>(i)]);
    }

    // A datagram from a looked-up host and port arrives from that object.
    UdpSocket server("127.0.0.1");
    NetAddress *known =
        NET_SDL_LookupAddress(("127.0.0.1:" + std::to_string(server.port())).c_str());
    ASSERT_TRUE(server.SendTo(Endpoint("127.0.0.1", NET_SDL_LocalPort()), "x"));
    NetAddress *from = nullptr;
    NetPacket *packet = nullptr;
    ASSERT_TRUE(ReceiveSoon(&from, &packet));
    EXPECT_EQ(from, known);
    EXPECT_TRUE(NET_SDL_IsInterned(from));
    NET_PacketDestroy(packet);
}

TEST(NetSdl, DatagramsArriveWhole) {
    NEED_PRIVATE_NETWORK();
    ASSERT_EQ(NET_SDL_InitClient(), 1);
    UdpSocket server("127.0.0.1");
    for (size_t size : {size_t{0}, size_t{1}, size_t{1500}, size_t{3000}, size_t{65507}}) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<char>(i * 7);
        }
        ASSERT_TRUE(server.SendTo(Endpoint("127.0.0.1", NET_SDL_LocalPort()), bytes)) << size;
        NetAddress *from = nullptr;
        NetPacket *packet = nullptr;
        ASSERT_TRUE(ReceiveSoon(&from, &packet)) << size;
        EXPECT_EQ(std::string(reinterpret_cast<char *>(packet->data), packet->len), bytes);
        EXPECT_EQ(packet->capacity, size == 0 ? 256u : size);
        EXPECT_STREQ(NET_AddressText(from), ("127.0.0.1:" + std::to_string(server.port())).c_str());
        NET_PacketDestroy(packet);
    }
}

TEST(NetSdl, SendersAreNotInternedByReceiving) {
    NEED_PRIVATE_NETWORK();
    ASSERT_EQ(NET_SDL_InitClient(), 1);
    // Warm up: one datagram through, so that lazily made state exists.
    {
        UdpSocket s("127.0.0.1");
        s.SendTo(Endpoint("127.0.0.1", NET_SDL_LocalPort()), "w");
        NetAddress *from = nullptr;
        NetPacket *packet = nullptr;
        ASSERT_TRUE(ReceiveSoon(&from, &packet));
        NET_PacketDestroy(packet);
    }
    const int before = ZoneBlocks();
    for (int round = 0; round < 10; ++round) {
        std::vector<std::unique_ptr<UdpSocket>> senders;
        for (int i = 0; i < 50; ++i) {
            senders.push_back(std::make_unique<UdpSocket>(test_support::PeerHost(8).c_str()));
            senders.back()->SendTo(Endpoint("127.0.0.1", NET_SDL_LocalPort()), "flood");
        }
        for (int i = 0; i < 50; ++i) {
            NetAddress *from = nullptr;
            NetPacket *packet = nullptr;
            ASSERT_TRUE(ReceiveSoon(&from, &packet));
            EXPECT_FALSE(NET_SDL_IsInterned(from));
            EXPECT_EQ(std::string(NET_AddressText(from)).rfind(test_support::PeerHost(8) + ":", 0),
                      0u)
                << NET_AddressText(from);
            NET_PacketDestroy(packet);
        }
    }
    EXPECT_EQ(ZoneBlocks(), before);
}

TEST(NetSdl, PortOptionChangesTheDefaultPortButNotTheText) {
    NEED_FRESH_TRANSPORT();
    NEED_PRIVATE_NETWORK();
    const test_support::Args args({"quillane-setup", "-port", "2343"});
    ASSERT_EQ(NET_SDL_InitClient(), 1);
    EXPECT_EQ(NET_SDL_Port(), 2343);
    EXPECT_STREQ(NET_AddressText(NET_SDL_LookupAddress("10.0.0.1")), "10.0.0.1:2343");
    EXPECT_STREQ(NET_AddressText(NET_SDL_LookupAddress("10.0.0.1:2342")), "10.0.0.1");
}

// Three sends that fail one way: one report on standard error, and the
// program goes on; after a send that works, the failure is reported again.
void ExpectReportedOnce(NetAddress *to, const char *name) {
    NetPacket *packet = NET_PacketCreate(10);
    NET_PacketPutU16(packet, 13);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        NET_SDL_SendPacket(to, packet);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string line = "NET_SDL_SendPacket: Error transmitting packet: ";
    EXPECT_EQ(err.find(line), 0u) << name << ": " << err;
    EXPECT_GT(err.size(), line.size() + 1) << name << ": no reason given";
    EXPECT_EQ(err.find(line, 1), std::string::npos) << name << ": reported twice: " << err;
    UdpSocket listener("127.0.0.1");
    NET_SDL_SendPacket(
        NET_SDL_LookupAddress(("127.0.0.1:" + std::to_string(listener.port())).c_str()), packet);
    NET_PacketDestroy(packet);
}

TEST(NetSdl, FailedSendsAreReportedOnceAndNotFatal) {
    NEED_FRESH_TRANSPORT();
    NEED_PRIVATE_NETWORK();
    ASSERT_EQ(NET_SDL_InitClient(), 1);
    struct Case {
        const char *name;
        const char *target;
    };
    // The namespace routes loopback and the broadcast only.
    const std::vector<Case> cases = {
        {"port 0", "127.0.0.1:0"},
        {"no route", "10.9.9.9"},
        {"port 0 again", "127.0.0.1:0"},
    };
    for (const Case &c : cases) {
        ExpectReportedOnce(NET_SDL_LookupAddress(c.target), c.name);
    }
}

#if !defined(_WIN32)
// Only a namespace of its own lacks the broadcast route, and a Windows
// program cannot make one: under Wine every test program's namespace has
// that route.
TEST(NetSdl, ABroadcastWithoutARouteIsReportedOnceAndNotFatal) {
    NEED_FRESH_TRANSPORT();
    constexpr int NO_NAMESPACE = 2;
    const int status = test_support::RunInChild([] {
        if (!test_support::EnterNewNetwork(false).empty()) {
            _exit(NO_NAMESPACE);
        }
        NET_SDL_InitClient();
        ExpectReportedOnce(&net_broadcast_addr, "broadcast");
        _exit(testing::Test::HasFailure() ? 1 : 0);
    });
    if (status == NO_NAMESPACE) {
        GTEST_SKIP() << "no private network namespace";
    }
    EXPECT_EQ(status, 0);
}
#endif

} // namespace
