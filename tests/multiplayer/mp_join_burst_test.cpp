// The server list under a burst of answers far larger than one poll takes:
// the real main loop serves a key typed during the burst before the burst
// is over. The answers come through a transport of the test's own that
// always has another datagram, so the burst is as long as the test wants.
#include "multiplayer/mp_join.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "glyphdeck/gd_editing_support.h"
#include "glyphdeck/glyphdeck.h"
#include "net/net_io.h"
#include "net/net_packet.h"
#include "net/net_query.h"

namespace {

constexpr int BURST = 5000;
constexpr int KEY_AT = 300; // the datagram during whose reading the key is typed

// The burst begins with the broadcast: nothing is waiting before it.
bool asked = false;
int delivered = 0;
int delivered_at_key = -1;
NetModule burst_module = {};
// The sender of the latest datagram, until the engine interns it.
std::string passing_text;
NetAddress passing = {&burst_module, &passing_text};
std::map<std::string, NetAddress *> interned;

int BurstInit() {
    return 1;
}
void BurstSend(NetAddress *, NetPacket *) {
    asked = true;
}

// Every call has the answer of one more server, from an address of its own.
int BurstRecv(NetAddress **address, NetPacket **packet) {
    if (!asked || delivered >= BURST) {
        return 0;
    }
    ++delivered;
    if (delivered == KEY_AT) {
        gdtest::PushKey(SDLK_ESCAPE);
    }
    char text[32];
    std::snprintf(text, sizeof(text), "10.9.%d.%d:%d", delivered / 250, delivered % 250 + 1,
                  3000 + delivered);
    passing_text = text;
    NetPacket *p = NET_PacketCreate(64);
    NET_PacketPutU16(p, PT_SERVER_REPLY);
    NET_PacketPutText(p, "2.3.0");
    for (int value : {0, 1, 8, 2, 0}) {
        NET_PacketPutU8(p, static_cast<unsigned int>(value));
    }
    NET_PacketPutText(p, "in the burst");
    *address = &passing;
    *packet = p;
    return 1;
}

void BurstText(NetAddress *address, char *buffer, int size) {
    std::snprintf(buffer, static_cast<size_t>(size), "%s",
                  static_cast<const std::string *>(address->handle)->c_str());
}

void BurstFree(NetAddress *address) {
    auto *text = static_cast<std::string *>(address->handle);
    interned.erase(*text);
    delete text;
    delete address;
}

NetAddress *BurstLookup(const char *text) {
    auto found = interned.find(text);
    if (found != interned.end()) {
        return found->second;
    }
    auto *address = new NetAddress{&burst_module, new std::string(text)};
    interned.emplace(text, address);
    return address;
}

int SeeKey(Window *, int key, void *) {
    if (key == KEY_ESC) {
        delivered_at_key = delivered;
    }
    return 0; // the window's own Escape closes it
}

class ServerListBurst : public gdtest::ToolkitTest {
  protected:
    void TearDown() override {
        // Later tests of this process get the real transport again.
        NET_ResetQueries();
        NET_UseQueryContext(nullptr);
        ToolkitTest::TearDown();
    }
};

TEST_F(ServerListBurst, AKeyTypedDuringABurstIsServedBeforeTheBurstEnds) {
    burst_module = {BurstInit, BurstInit, BurstSend, BurstRecv, BurstText, BurstFree, BurstLookup};
    NetContext *context = NET_ContextCreate();
    NET_AddModule(context, &burst_module);
    NET_UseQueryContext(context);
    ASSERT_EQ(NET_StartLanSearch(), 1);
    MP_OpenServerList("Find LAN server");
    GD_HookWindowKeys(GD_TopWindow(), SeeKey, nullptr);
    GD_RunLoop();
    // The key came during the second batch and was served right after it:
    // the rest of the burst was still waiting.
    ASSERT_GE(delivered_at_key, KEY_AT);
    EXPECT_LE(delivered_at_key, 2 * QUERY_RECEIVE_BATCH);
    EXPECT_LT(delivered, BURST);
    EXPECT_EQ(MP_ServerRowCount(), delivered_at_key);
    EXPECT_EQ(GD_TopWindow(), nullptr);
}

} // namespace
