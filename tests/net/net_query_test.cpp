// The query engine against game servers and a master server of the test's
// own, over real UDP sockets inside a private network namespace, with a
// clock the test moves: the timing of sends, resends and give-ups, what is
// accepted and what is dropped, master lists, name lookups in the
// background and bounded growth.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/z_zone.h"
#include "net/net_io.h"
#include "net/net_query.h"
#include "net/net_resolve.h"
#include "net/net_sdl.h"
// Before the other helpers: its sockets header must come before windows.h.
#include "support/private_network.h"
#include "support/master_server.h"
#include "support/test_support.h"

namespace {

using test_support::Endpoint;
using test_support::MasterList;
using test_support::ServerReply;
using test_support::U16;
using test_support::UdpSocket;

// The clock the engine reads; every test starts far ahead of the last one,
// so that the engine's time of its last send always lies in the past.
uint32_t fake_now = 1000;
uint32_t FakeClock() {
    return fake_now;
}

// Name lookups answered by the test: after `checks` more checks, with the
// host or a failure.
struct FakeName {
    int checks = 0;
    bool resolves = true;
    std::string host;
};
std::map<std::string, FakeName> fake_names;
int FakeLookup(const char *name, uint32_t *address) {
    auto found = fake_names.find(name);
    if (found == fake_names.end()) {
        return -1;
    }
    if (found->second.checks > 0) {
        --found->second.checks;
        return 0;
    }
    if (!found->second.resolves) {
        return -1;
    }
    inet_pton(AF_INET, found->second.host.c_str(), address);
    return 1;
}

struct Row {
    std::string address;
    int ping;
    std::string description;
    int game_running, players, limit, mode, variant;
};

void AddRow(NetAddress *address, ServerInfo *info, int ping, void *data) {
    static_cast<std::vector<Row> *>(data)->push_back(
        {NET_AddressText(address), ping, info->description_text, info->game_running,
         info->player_count, info->player_limit, info->mode, info->variant});
}

// A game server: answers every query (after a delay on the test's clock),
// or stays silent, and notes when queries arrived.
struct FakeServer {
    std::unique_ptr<UdpSocket> listen;
    UdpSocket *reply_from = nullptr; // null: reply from the listening socket
    std::string reply;
    bool answers = true;
    uint32_t delay = 0;
    std::vector<uint32_t> queries;
    std::vector<std::pair<uint32_t, sockaddr_in>> due;

    FakeServer(const char *host, int port, bool reuse = false)
        : listen(std::make_unique<UdpSocket>(host, port, reuse)) {}
};

class QueryEngine : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string &why = test_support::EnterPrivateNetwork(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        fake_now += 100000;
        start_ = fake_now;
        NET_SetQueryClock(FakeClock);
        NET_SetNameLookupHook(FakeLookup);
        fake_names.clear();
    }
    void TearDown() override {
        NET_SetQueryClock(nullptr);
        NET_SetNameLookupHook(nullptr);
        test_support::ClearMasterServer();
    }

    uint32_t TotalSends() const {
        uint32_t sends = 0;
        for (int i = 0; i < NET_QueryTargetCount(); ++i) {
            sends += NET_QueryTargetAt(i)->send_count;
        }
        return sends;
    }

    // Takes what arrived at the servers and sends the answers that are due.
    // Returns whether any answer went out.
    bool Serve(bool sent) {
        if (sent) {
            // Let a query just sent reach its servers.
            std::vector<pollfd> fds;
            for (FakeServer *s : servers_) {
                fds.push_back({s->listen->fd(), POLLIN, 0});
            }
            if (!fds.empty() && test_support::PollSockets(fds.data(), fds.size(), 100) > 0) {
                test_support::PollSockets(fds.data(), fds.size(), 5);
            }
        }
        bool replied = false;
        for (FakeServer *s : servers_) {
            std::string bytes;
            sockaddr_in from{};
            while (s->listen->Receive(&bytes, &from, 0)) {
                s->queries.push_back(fake_now);
                if (s->answers) {
                    s->due.emplace_back(fake_now + s->delay, from);
                }
            }
            for (size_t i = 0; i < s->due.size();) {
                if (s->due[i].first <= fake_now) {
                    (s->reply_from != nullptr ? s->reply_from : s->listen.get())
                        ->SendTo(s->due[i].second, s->reply);
                    s->due.erase(s->due.begin() + static_cast<long>(i));
                    replied = true;
                } else {
                    ++i;
                }
            }
        }
        return replied;
    }

    // Waits until the engine's socket has something to read.
    static void AwaitArrival() { test_support::Ready(NET_QueryWaitObject(), 2000); }

    // Polls, serving and moving the clock by `step` ms, until the search
    // ends or `limit` ms have passed; gives the time it ended (0 if not).
    uint32_t Run(uint32_t limit, uint32_t step = 1) {
        const uint32_t until = fake_now + limit;
        while (fake_now < until) {
            const uint32_t before = TotalSends();
            const int running = NET_PollQueries(AddRow, &rows_);
            if (!running) {
                return fake_now;
            }
            if (Serve(TotalSends() != before)) {
                AwaitArrival();
            }
            fake_now += step;
        }
        return 0;
    }

    // Sends from `socket` to the engine and lets it arrive.
    static void SendToEngine(const UdpSocket &socket, const std::string &bytes) {
        ASSERT_TRUE(socket.SendTo(Endpoint("127.0.0.1", NET_SDL_LocalPort()), bytes));
        AwaitArrival();
    }

    void UseMaster(const FakeServer &master) {
        test_support::SetMasterServer("127.0.0.1:" + std::to_string(master.listen->port()));
    }

    // Starts a search through a master that takes the query but sends no
    // list, and runs the engine until the master has been asked; the test
    // then sends the list itself.
    void AskSilentMaster(FakeServer &master) {
        master.answers = false;
        UseMaster(master);
        servers_ = {&master};
        ASSERT_EQ(NET_StartMasterSearch(), 1);
        while (master.queries.empty()) {
            ASSERT_EQ(Run(1), 0u);
        }
    }

    uint32_t start_ = 0;
    std::vector<FakeServer *> servers_;
    std::vector<Row> rows_;
};

TEST_F(QueryEngine, LanSearchNobodyAnswersThreeBroadcastsThenEnds) {
    FakeServer listener("0.0.0.0", NET_DEFAULT_PORT, true);
    listener.answers = false;
    servers_ = {&listener};
    ASSERT_EQ(NET_StartLanSearch(), 1);
    // A main loop that waits learns when the engine is next due: now, then
    // when the broadcast is to be repeated.
    EXPECT_EQ(NET_QueryNextDeadline(), 0);
    NET_PollQueries(AddRow, &rows_);
    Serve(true);
    EXPECT_EQ(NET_QueryNextDeadline(), 2001);
    fake_now += 1000;
    EXPECT_EQ(NET_QueryNextDeadline(), 1001);
    fake_now -= 1000;
    EXPECT_NE(NET_QueryWaitObject(), P_NO_WAIT_OBJECT);
    const uint32_t end = Run(10000);
    EXPECT_EQ(listener.queries, (std::vector<uint32_t>{start_, start_ + 2001, start_ + 4002}));
    EXPECT_EQ(end, start_ + 6003);
    EXPECT_TRUE(rows_.empty());
    // The search is over: nothing is due any more.
    EXPECT_EQ(NET_QueryNextDeadline(), -1);
    EXPECT_EQ(NET_PollQueries(AddRow, &rows_), 0);
}

TEST_F(QueryEngine, LanSearchListsEachServerOnceWithItsPing) {
    // Two servers share the port; each answers from an address of its own.
    FakeServer first("0.0.0.0", NET_DEFAULT_PORT, true);
    FakeServer second("0.0.0.0", NET_DEFAULT_PORT, true);
    std::string first_shown, second_shown;
    const auto first_out = test_support::AnswerSocket(1, &first_shown);
    const auto second_out = test_support::AnswerSocket(2, &second_shown);
    first.reply_from = first_out.get();
    first.reply = ServerReply("first server", 0, 2, 8, 2, 0);
    first.delay = 30;
    second.reply_from = second_out.get();
    second.reply = ServerReply("second server", 1, 0, 4, 1, 6);
    second.delay = 120;
    servers_ = {&first, &second};
    ASSERT_EQ(NET_StartLanSearch(), 1);
    // Both answer every broadcast, and the search still lasts its 6 s.
    EXPECT_EQ(Run(10000), start_ + 6003);
    EXPECT_EQ(first.queries.size(), 3u);
    ASSERT_EQ(rows_.size(), 2u);
    EXPECT_EQ(rows_[0].address, first_shown);
    // Answers are taken at the poll after they were sent: 1 ms later.
    EXPECT_EQ(rows_[0].ping, 31);
    EXPECT_EQ(rows_[0].description, "first server");
    EXPECT_EQ(rows_[0].players, 2);
    EXPECT_EQ(rows_[0].limit, 8);
    EXPECT_EQ(rows_[1].address, second_shown);
    EXPECT_EQ(rows_[1].ping, 121);
    EXPECT_EQ(rows_[1].description, "second server");
    EXPECT_EQ(rows_[1].game_running, 1);
    EXPECT_EQ(rows_[1].mode, 1);
    EXPECT_EQ(rows_[1].variant, 6);
}

TEST_F(QueryEngine, MasterListsAreTaken) {
    struct Case {
        std::string name;
        std::vector<std::string> entries; // "A" and "B" stand for the two servers
        std::vector<std::string> rows;
    };
    const std::string host_a = test_support::PeerHost(1), host_b = test_support::PeerHost(2);
    FakeServer a(host_a.c_str(), 0), b(host_b.c_str(), 0);
    a.reply = ServerReply("server a");
    b.reply = ServerReply("server b");
    const std::string at_a = a.listen->Shown(host_a);
    const std::string at_b = b.listen->Shown(host_b);
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"two servers", {"A", "B"}, {at_a, at_b}},
        {"a duplicate", {"A", "A", "B", "A"}, {at_a, at_b}},
        {"rejected entries",
         {":0", "127.0.0.5:0", "0.0.0.0", "0.0.0.0:5000", "255.255.255.255", "255.255.255.255:2342",
          "224.0.0.1", "239.255.255.250:1900", "", ":", "nowhere.test", "A"},
         {at_a}},
        {"a name resolved in the background", {"name-of-b.test:B"}, {at_b}},
    };
    fake_names["nowhere.test"] = {3, false, ""};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake_names["name-of-b.test"] = {20, true, host_b};
        FakeServer master("127.0.0.1", 0);
        std::vector<std::string> entries;
        for (std::string e : c.entries) {
            if (e == "A") {
                e = at_a;
            } else if (e == "B") {
                e = at_b;
            } else if (e == "name-of-b.test:B") {
                e = "name-of-b.test:" + std::to_string(b.listen->port());
            }
            entries.push_back(e);
        }
        master.reply = MasterList(entries);
        UseMaster(master);
        servers_ = {&master, &a, &b};
        rows_.clear();
        a.queries.clear();
        b.queries.clear();
        fake_now += 10000;
        ASSERT_EQ(NET_StartMasterSearch(), 1);
        const uint32_t began = fake_now;
        const uint32_t end = Run(20000);
        ASSERT_NE(end, 0u);
        std::vector<std::string> listed;
        for (const Row &row : rows_) {
            listed.push_back(row.address);
        }
        EXPECT_EQ(listed, c.rows);
        EXPECT_EQ(NET_QueryTargetCount(), 1 + static_cast<int>(c.rows.size()));
        // Everyone answered: the search ends without waiting for silence.
        EXPECT_LT(end - began, 1000u);
        EXPECT_LE(a.queries.size(), 1u);
        if (!a.queries.empty() && !b.queries.empty()) {
            EXPECT_GE(b.queries[0] - a.queries[0], 50u);
        }
    }
}

TEST_F(QueryEngine, RealResolverTakesNamesFromTheHostsFile) {
    NET_SetNameLookupHook(nullptr);
    FakeServer server("127.0.0.1", 0);
    server.reply = ServerReply("by name");
    FakeServer master("127.0.0.1", 0);
    master.reply = MasterList({"localhost:" + std::to_string(server.listen->port())});
    UseMaster(master);
    servers_ = {&master, &server};
    ASSERT_EQ(NET_StartMasterSearch(), 1);
    // Real lookups finish in real time: move the clock slowly.
    for (int i = 0; i < 5000 && NET_PollQueries(AddRow, &rows_); ++i) {
        const uint32_t before = TotalSends();
        if (Serve(TotalSends() != before)) {
            AwaitArrival();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++fake_now;
    }
    ASSERT_EQ(rows_.size(), 1u);
    EXPECT_EQ(rows_[0].description, "by name");
}

TEST_F(QueryEngine, SilentTargetsAreAskedThreeTimesThenGivenUpAndLateAnswersCount) {
    FakeServer silent(test_support::PeerHost(1).c_str(), 0);
    silent.answers = false;
    silent.reply = ServerReply("late");
    FakeServer master("127.0.0.1", 0);
    master.reply = MasterList({silent.listen->Shown(test_support::PeerHost(1))});
    UseMaster(master);
    servers_ = {&master, &silent};
    ASSERT_EQ(NET_StartMasterSearch(), 1);
    const uint32_t end = Run(20000);
    ASSERT_EQ(silent.queries.size(), 3u);
    EXPECT_EQ(silent.queries[1] - silent.queries[0], 2001u);
    EXPECT_EQ(silent.queries[2] - silent.queries[1], 2001u);
    EXPECT_EQ(end, silent.queries[2] + 2001);
    ASSERT_EQ(NET_QueryTargetCount(), 2);
    EXPECT_EQ(NET_QueryTargetAt(1)->status, STATUS_GAVE_UP);
    // The answer comes after all: it is still taken, timed from the last
    // query.
    fake_now += 500;
    SendToEngine(*silent.listen, silent.reply);
    EXPECT_EQ(NET_PollQueries(AddRow, &rows_), 0);
    ASSERT_EQ(rows_.size(), 1u);
    EXPECT_EQ(rows_[0].ping, static_cast<int>(fake_now - silent.queries[2]));
    EXPECT_EQ(NET_QueryTargetAt(1)->status, STATUS_REPLIED);
}

TEST_F(QueryEngine, SilentMasterIsGivenUpWithAMessage) {
    FakeServer master("127.0.0.1", 0);
    master.answers = false;
    UseMaster(master);
    servers_ = {&master};
    testing::internal::CaptureStderr();
    ASSERT_EQ(NET_StartMasterSearch(), 1);
    const uint32_t end = Run(20000);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(master.queries.size(), 3u);
    EXPECT_EQ(end, start_ + 6003);
    EXPECT_EQ(err, "NET_MasterQuery: no response from master server.\n");
}

TEST_F(QueryEngine, UnresolvableMasterEndsTheSearchWithAWarning) {
    struct Case {
        std::string address;
        int started;
    };
    fake_names["master.test"] = {5, false, ""};
    const std::vector<Case> cases = {
        {"master.test:2342", 1},     {"127.0.0.1:0", 0}, {"127.0.0.1:abc", 0},
        {"255.255.255.255:2342", 0}, {":2342", 0},
    };
    for (const Case &c : cases) {
        test_support::SetMasterServer(c.address);
        testing::internal::CaptureStderr();
        EXPECT_EQ(NET_StartMasterSearch(), c.started) << c.address;
        EXPECT_NE(Run(1000), 0u) << c.address;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Warning: Failed to resolve address for master server: " + c.address + "\n");
        EXPECT_EQ(NET_QueryTargetCount(), 0);
    }
}

TEST_F(QueryEngine, OnlyAnswersToQueriesAreTaken) {
    FakeServer a(test_support::PeerHost(1).c_str(), 0), b(test_support::PeerHost(2).c_str(), 0);
    a.answers = b.answers = false;
    FakeServer master("127.0.0.1", 0);
    master.reply = MasterList(
        {a.listen->Shown(test_support::PeerHost(1)), b.listen->Shown(test_support::PeerHost(2))});
    UseMaster(master);
    servers_ = {&master, &a, &b};
    ASSERT_EQ(NET_StartMasterSearch(), 1);
    // Run until A has been asked; the clock then stands still, so B waits.
    while (a.queries.empty()) {
        ASSERT_EQ(Run(1), 0u);
    }
    ASSERT_EQ(NET_QueryTargetAt(2)->status, STATUS_WAITING_TO_SEND);
    UdpSocket stranger(test_support::PeerHost(8).c_str());
    const std::vector<std::pair<const UdpSocket *, std::string>> dropped = {
        {b.listen.get(), ServerReply("never asked")},      // not sent to yet
        {master.listen.get(), ServerReply("from master")}, // type 14 from the master
        {a.listen.get(), MasterList({"127.0.0.7"})},       // type 3 from a server
        {&stranger, ServerReply("stranger")},              // no target, no broadcast
    };
    for (const auto &[from, bytes] : dropped) {
        SendToEngine(*from, bytes);
        EXPECT_EQ(NET_PollQueries(AddRow, &rows_), 1);
    }
    EXPECT_TRUE(rows_.empty());
    EXPECT_EQ(NET_QueryTargetCount(), 3);
    EXPECT_EQ(NET_QueryTargetAt(1)->status, STATUS_AWAITING_REPLY);
    EXPECT_EQ(NET_QueryTargetAt(2)->status, STATUS_WAITING_TO_SEND);
}

TEST_F(QueryEngine, MalformedRepliesAreDropped) {
    FakeServer a(test_support::PeerHost(1).c_str(), 0);
    a.answers = false;
    FakeServer master("127.0.0.1", 0);
    master.reply = MasterList({a.listen->Shown(test_support::PeerHost(1))});
    UseMaster(master);
    servers_ = {&master, &a};
    ASSERT_EQ(NET_StartMasterSearch(), 1);
    while (a.queries.empty()) {
        ASSERT_EQ(Run(1), 0u);
    }
    const std::string good = ServerReply("good");
    const std::vector<std::string> malformed = {
        "",
        std::string(1, '\0'),
        U16(13),
        U16(15) + good.substr(2),
        U16(14),
        U16(14) + "2.3.0",                        // version without its NUL
        good.substr(0, 2 + 6 + 3),                // numbers cut short
        good.substr(0, good.size() - 1),          // description without its NUL
        U16(14) + std::string(70000 / 2, 'x'),    // long, no NUL
        U16(3) + test_support::Text("127.0.0.1"), // a list from a server
    };
    for (const std::string &bytes : malformed) {
        if (bytes.size() > 65507) {
            continue;
        }
        SendToEngine(*a.listen, bytes);
        EXPECT_EQ(NET_PollQueries(AddRow, &rows_), 1) << bytes.size();
    }
    EXPECT_TRUE(rows_.empty());
    EXPECT_EQ(NET_QueryTargetAt(1)->status, STATUS_AWAITING_REPLY);
    // Bytes behind the description are ignored.
    SendToEngine(*a.listen, good + "trailing");
    EXPECT_EQ(NET_PollQueries(AddRow, &rows_), 0);
    ASSERT_EQ(rows_.size(), 1u);
    EXPECT_EQ(rows_[0].description, "good");
}

TEST_F(QueryEngine, RepliesQueuedFromAnEarlierSearchAreDiscarded) {
    FakeServer listener("0.0.0.0", NET_DEFAULT_PORT, true);
    listener.answers = false;
    servers_ = {&listener};
    ASSERT_EQ(NET_StartLanSearch(), 1);
    Run(10);
    UdpSocket old_server("127.0.0.4");
    SendToEngine(old_server, ServerReply("from before"));
    // The new search starts with the old answer still queued.
    ASSERT_EQ(NET_StartLanSearch(), 1);
    Run(100);
    EXPECT_TRUE(rows_.empty());
    EXPECT_EQ(NET_QueryTargetCount(), 1);
}

TEST_F(QueryEngine, GrowthIsBounded) {
    // Two list datagrams of 700 servers each, far beyond 1500 bytes: all of
    // the first is taken, and the second up to the bound.
    std::vector<std::string> first, second;
    for (int i = 0; i < 700; ++i) {
        first.push_back("10.2." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1) +
                        ":2342");
        second.push_back("10.3." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1) +
                         ":2342");
    }
    FakeServer master("127.0.0.1", 0);
    ASSERT_NO_FATAL_FAILURE(AskSilentMaster(master));
    const std::string list = MasterList(first);
    ASSERT_GT(list.size(), 9000u);
    SendToEngine(*master.listen, list);
    NET_PollQueries(AddRow, &rows_);
    EXPECT_EQ(NET_QueryTargetCount(), 701);
    SendToEngine(*master.listen, MasterList(second));
    NET_PollQueries(AddRow, &rows_);
    EXPECT_EQ(NET_QueryTargetCount(), QUERY_MAX_TARGETS);

    // A flood from ports that are no target leaves memory as it was.
    auto blocks = [] {
        int count = 0;
        for (const ZoneBlock *b = Z_NewestBlock(ZONE_TAG_STATIC); b != nullptr; b = b->older) {
            ++count;
        }
        return count;
    };
    const int before = blocks();
    for (int round = 0; round < 20; ++round) {
        std::vector<std::unique_ptr<UdpSocket>> senders;
        for (int i = 0; i < 50; ++i) {
            senders.push_back(std::make_unique<UdpSocket>("127.0.0.8"));
            SendToEngine(*senders.back(), ServerReply("flood"));
        }
        for (int i = 0; i < 50; ++i) {
            NET_PollQueries(AddRow, &rows_);
        }
    }
    EXPECT_EQ(blocks(), before);
    EXPECT_EQ(NET_QueryTargetCount(), QUERY_MAX_TARGETS);
    EXPECT_TRUE(rows_.empty());
}

TEST_F(QueryEngine, LookupsOfAnEndedSearchAreDropped) {
    FakeServer server("127.0.0.2", 0);
    server.reply = ServerReply("slow");
    FakeServer master("127.0.0.1", 0);
    master.reply = MasterList({"slow.test:" + std::to_string(server.listen->port())});
    fake_names["slow.test"] = {200, true, "127.0.0.2"};
    UseMaster(master);
    servers_ = {&master, &server};
    ASSERT_EQ(NET_StartMasterSearch(), 1);
    // The list arrived, the lookup runs: the search is not over.
    EXPECT_EQ(Run(100), 0u);
    EXPECT_EQ(NET_QueryTargetCount(), 1);
    EXPECT_EQ(NET_QueryTargetAt(0)->status, STATUS_REPLIED);
    EXPECT_GE(NET_QueryNextDeadline(), 0);
    // A new search replaces it before the name resolves.
    ASSERT_EQ(NET_StartLanSearch(), 1);
    servers_ = {&master};
    Run(7000);
    EXPECT_EQ(NET_QueryTargetCount(), 1);
    EXPECT_TRUE(server.queries.empty());
    EXPECT_TRUE(rows_.empty());
}

} // namespace

namespace {

TEST_F(QueryEngine, RejectedListEntriesLeaveMemoryFlat) {
    FakeServer master("127.0.0.1", 0);
    ASSERT_NO_FATAL_FAILURE(AskSilentMaster(master));
    auto blocks = [] {
        int count = 0;
        for (const ZoneBlock *b = Z_NewestBlock(ZONE_TAG_STATIC); b != nullptr; b = b->older) {
            ++count;
        }
        return count;
    };
    const int before = blocks();
    // Lists of entries that can never be asked, each host new: none of them
    // may stay behind in memory.
    int n = 0;
    for (int round = 0; round < 4; ++round) {
        std::vector<std::string> entries;
        for (int i = 0; i < 1000; ++i, ++n) {
            const std::string host =
                "10.9." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1);
            const char *suffixes[] = {":0", ":99999", ":2342x", ":-1", ":"};
            entries.push_back(host + suffixes[n % 5]);
        }
        entries.push_back("224.1.2." + std::to_string(round + 1));
        entries.push_back("0.0.0.0:" + std::to_string(1000 + round));
        SendToEngine(*master.listen, MasterList(entries));
        NET_PollQueries(AddRow, &rows_);
    }
    EXPECT_EQ(blocks(), before);
    EXPECT_EQ(NET_QueryTargetCount(), 1);
}

} // namespace

namespace {

int ZoneBlocks() {
    int count = 0;
    for (const ZoneBlock *b = Z_NewestBlock(ZONE_TAG_STATIC); b != nullptr; b = b->older) {
        ++count;
    }
    return count;
}

TEST_F(QueryEngine, APollTakesTheWaitingDatagramsUpToItsBound) {
    FakeServer listener("0.0.0.0", NET_DEFAULT_PORT, true);
    listener.answers = false;
    servers_ = {&listener};
    ASSERT_EQ(NET_StartLanSearch(), 1);
    ASSERT_EQ(Run(1), 0u); // the broadcast went out
    const int count = QUERY_RECEIVE_BATCH + 44;
    std::vector<std::unique_ptr<UdpSocket>> senders;
    for (int i = 0; i < count; ++i) {
        senders.push_back(std::make_unique<UdpSocket>("127.0.0.8"));
        ASSERT_TRUE(senders.back()->SendTo(Endpoint("127.0.0.1", NET_SDL_LocalPort()),
                                           ServerReply("burst")));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Each answer is timed as it is read: the clock moves between polls.
    fake_now += 7;
    const int first_ping = static_cast<int>(fake_now - start_);
    EXPECT_EQ(NET_PollQueries(AddRow, &rows_), 1);
    EXPECT_EQ(rows_.size(), static_cast<size_t>(QUERY_RECEIVE_BATCH));
    fake_now += 5;
    EXPECT_EQ(NET_PollQueries(AddRow, &rows_), 1);
    ASSERT_EQ(rows_.size(), static_cast<size_t>(count));
    EXPECT_EQ(rows_.front().ping, first_ping);
    EXPECT_EQ(rows_.back().ping, first_ping + 5);
}

TEST_F(QueryEngine, ASearchGivesBackTheAddressesOfTheOneBefore) {
    FakeServer listener("0.0.0.0", NET_DEFAULT_PORT, true);
    listener.answers = false;
    servers_ = {&listener};
    ASSERT_EQ(NET_StartLanSearch(), 1);
    const int before = ZoneBlocks();
    for (int round = 0; round < 6; ++round) {
        fake_now += 100; // the broadcast may go out at once
        ASSERT_EQ(NET_StartLanSearch(), 1);
        ASSERT_EQ(Run(1), 0u);
        // Answers from senders never seen before, each interned.
        std::vector<std::unique_ptr<UdpSocket>> senders;
        for (int i = 0; i < 40; ++i) {
            senders.push_back(std::make_unique<UdpSocket>("127.0.0.8"));
            SendToEngine(*senders.back(), ServerReply("fresh"));
        }
        rows_.clear();
        for (int i = 0; i < 10 && rows_.size() < 40; ++i) {
            NET_PollQueries(AddRow, &rows_);
        }
        ASSERT_EQ(rows_.size(), 40u);
        EXPECT_GT(ZoneBlocks(), before);
    }
    ASSERT_EQ(NET_StartLanSearch(), 1);
    EXPECT_EQ(ZoneBlocks(), before);
}

TEST_F(QueryEngine, NamesWaitForTheirTurnAndTakeNoPlaceInTheList) {
    // Thousands of names that never resolve, then a server by number.
    FakeServer server(test_support::PeerHost(1).c_str(), 0);
    server.reply = ServerReply("behind the names");
    FakeServer master("127.0.0.1", 0);
    ASSERT_NO_FATAL_FAILURE(AskSilentMaster(master));
    std::vector<std::string> entries;
    for (int i = 0; i < 3000; ++i) {
        entries.push_back("n" + std::to_string(i) + ".t");
        fake_names[entries.back()] = {1 << 30, false, ""};
    }
    entries.push_back(server.listen->Shown(test_support::PeerHost(1)));
    SendToEngine(*master.listen, MasterList(entries));
    servers_ = {&master, &server};
    EXPECT_EQ(Run(500), 0u);
    ASSERT_EQ(rows_.size(), 1u);
    EXPECT_EQ(rows_[0].description, "behind the names");
    EXPECT_EQ(NET_QueryNotListed(), 0);
    // At most 64 of the names were ever asked about.
    int asked = 0;
    for (const std::string &name : entries) {
        asked += name.back() == 't' && fake_names[name].checks < (1 << 30) ? 1 : 0;
    }
    EXPECT_EQ(asked, QUERY_MAX_LOOKUPS);
}

TEST_F(QueryEngine, AFullListCountsTheServersLeftOut) {
    FakeServer master("127.0.0.1", 0);
    ASSERT_NO_FATAL_FAILURE(AskSilentMaster(master));
    std::vector<std::string> entries;
    for (int i = 0; i < QUERY_MAX_TARGETS + 9; ++i) {
        entries.push_back("10.4." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1));
    }
    // A name past the limit is not looked up at all; a duplicate is no
    // server left out.
    entries.push_back("late.t");
    entries.push_back(entries.front());
    fake_names["late.t"] = {0, true, "127.0.0.9"};
    SendToEngine(*master.listen, MasterList(entries));
    NET_PollQueries(AddRow, &rows_);
    EXPECT_EQ(NET_QueryTargetCount(), QUERY_MAX_TARGETS);
    // The master is a target: 1023 servers are listed; ten numbers and the
    // name are left out.
    EXPECT_EQ(NET_QueryNotListed(), 10 + 1);
    ASSERT_EQ(NET_StartLanSearch(), 1);
    EXPECT_EQ(NET_QueryNotListed(), 0);
}

} // namespace
