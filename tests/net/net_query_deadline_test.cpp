// The query engine's deadlines, with a clock the test moves: a main loop
// that sleeps until the engine's next deadline, a datagram on its socket or
// a finished name lookup sends the same queries at the same moments as one
// that polls every millisecond, lists the same servers with their exact
// pings, and ends the search at the same time; in a small fraction of the
// polls. Real sockets inside a private network namespace.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/net_io.h"
#include "net/net_query.h"
#include "net/net_resolve.h"
#include "net/net_sdl.h"
// Before the other helpers: its sockets header must come before windows.h.
#include "support/private_network.h"
#include "support/master_server.h"

namespace {

using test_support::MasterList;
using test_support::ServerReply;
using test_support::UdpSocket;

uint32_t fake_now = 5000;
uint32_t FakeClock() {
    return fake_now;
}

// Names the test's hook resolves after a number of checks.
struct FakeName {
    int checks;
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
    inet_pton(AF_INET, found->second.host.c_str(), address);
    return 1;
}

// A server of the test: answers queries from its n-th one on (0: never),
// each after a delay on the test's clock, and notes when queries came.
struct Server {
    std::unique_ptr<UdpSocket> listen;
    std::unique_ptr<UdpSocket> reply_from; // none: reply from `listen`
    std::string reply;
    int answers_from = 1;
    uint32_t delay = 0;
    std::vector<uint32_t> queries;
    std::vector<std::pair<uint32_t, sockaddr_in>> due;

    std::string Address() const { return "127.0.0.1:" + std::to_string(listen->port()); }
};

// The servers of one case and how its search starts.
struct World {
    std::vector<std::unique_ptr<Server>> servers;
    std::function<void()> prepare; // names, environment
    std::function<int()> start;
    // The delay each listed server answers after, where the addresses are
    // known only once the servers are made.
    std::map<std::string, int> pings;

    Server &Add(const char *host, int port, bool reuse = false) {
        servers.push_back(std::make_unique<Server>());
        servers.back()->listen = std::make_unique<UdpSocket>(host, port, reuse);
        return *servers.back();
    }

    // Takes what reached the servers and sends the answers that are due.
    bool Serve(bool sent, uint32_t start_ms) {
        if (sent) {
            std::vector<pollfd> fds;
            for (auto &s : servers) {
                fds.push_back({s->listen->fd(), POLLIN, 0});
            }
            if (test_support::PollSockets(fds.data(), fds.size(), 200) > 0) {
                test_support::PollSockets(fds.data(), fds.size(), 5);
            }
        }
        bool replied = false;
        for (auto &s : servers) {
            std::string bytes;
            sockaddr_in from{};
            while (s->listen->Receive(&bytes, &from, 0)) {
                s->queries.push_back(fake_now - start_ms);
                const int nth = static_cast<int>(s->queries.size());
                if (s->answers_from > 0 && nth >= s->answers_from) {
                    s->due.emplace_back(fake_now + s->delay, from);
                }
            }
            for (size_t i = 0; i < s->due.size();) {
                if (s->due[i].first <= fake_now) {
                    (s->reply_from ? *s->reply_from : *s->listen)
                        .SendTo(s->due[i].second, s->reply);
                    s->due.erase(s->due.begin() + static_cast<long>(i));
                    replied = true;
                } else {
                    ++i;
                }
            }
        }
        return replied;
    }

    uint32_t NextReplyDue() const {
        uint32_t next = UINT32_MAX;
        for (const auto &s : servers) {
            for (const auto &d : s->due) {
                next = std::min(next, d.first);
            }
        }
        return next;
    }

    void Reset() {
        for (auto &s : servers) {
            s->queries.clear();
            s->due.clear();
            std::string bytes;
            sockaddr_in from{};
            while (s->listen->Receive(&bytes, &from, 0)) {
            }
        }
        if (prepare) {
            prepare();
        }
    }
};

struct Row {
    std::string address;
    int ping;
};

void AddRow(NetAddress *address, ServerInfo *, int ping, void *data) {
    static_cast<std::vector<Row> *>(data)->push_back({NET_AddressText(address), ping});
}

struct Outcome {
    std::vector<std::vector<uint32_t>> queries; // per server, from the start
    std::vector<Row> rows;
    uint32_t end = 0; // from the start; 0: did not end
    int polls = 0;
};

uint32_t TotalSends() {
    uint32_t sends = 0;
    for (int i = 0; i < NET_QueryTargetCount(); ++i) {
        sends += NET_QueryTargetAt(i)->send_count;
    }
    return sends;
}

// One search. The ticking loop polls at every millisecond. The sleeping
// loop polls at once while the engine's socket has a datagram, and
// otherwise moves the clock to the engine's next deadline or to the moment
// a server answers, whichever comes first: what a loop blocked in poll()
// on the socket with the deadline as its time-out sees.
Outcome Drive(World &world, bool sleeping) {
    world.Reset();
    fake_now += 100000;
    const uint32_t start = fake_now;
    Outcome out;
    EXPECT_EQ(world.start(), 1);
    while (fake_now - start < 30000 && out.polls < 100000) {
        ++out.polls;
        const uint32_t before = TotalSends();
        if (!NET_PollQueries(AddRow, &out.rows)) {
            out.end = fake_now - start;
            break;
        }
        if (world.Serve(TotalSends() != before, start)) {
            test_support::Ready(NET_QueryWaitObject(), 2000); // let the answer arrive
        }
        if (!sleeping) {
            ++fake_now;
            continue;
        }
        if (test_support::Ready(NET_QueryWaitObject())) {
            continue;
        }
        const int due = NET_QueryNextDeadline();
        uint32_t next = world.NextReplyDue();
        if (due >= 0 && fake_now + static_cast<uint32_t>(due) < next) {
            next = fake_now + static_cast<uint32_t>(due);
        }
        if (next == UINT32_MAX) {
            ADD_FAILURE() << "nothing due while the search runs";
            break;
        }
        fake_now = next;
    }
    for (const auto &s : world.servers) {
        out.queries.push_back(s->queries);
    }
    return out;
}

class QueryDeadlines : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string &why = test_support::EnterPrivateNetwork(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        NET_SetQueryClock(FakeClock);
        NET_SetNameLookupHook(FakeLookup);
    }
    void TearDown() override {
        NET_SetQueryClock(nullptr);
        NET_SetNameLookupHook(nullptr);
        test_support::ClearMasterServer();
    }
};

// A master server of the world, listing the given servers (by address, or
// by a name the hook resolves), answering after `delay`.
Server &AddMaster(World &world, const std::vector<std::string> &entries, uint32_t delay,
                  const char *master_name = nullptr) {
    Server &master = world.Add("127.0.0.1", 0);
    master.reply = MasterList(entries);
    master.delay = delay;
    const std::string port = std::to_string(master.listen->port());
    const std::string text = (master_name ? std::string(master_name) : "127.0.0.1") + ":" + port;
    auto earlier = world.prepare;
    world.prepare = [earlier, text] {
        if (earlier) {
            earlier();
        }
        test_support::SetMasterServer(text);
    };
    world.start = NET_StartMasterSearch;
    return master;
}

TEST_F(QueryDeadlines, SleepingUntilDueSendsAndListsAsTheTickingLoopDoes) {
    struct Case {
        const char *name;
        std::function<void(World &)> build;
        std::map<std::string, int> pings; // the delay each listed server answers after
    };
    const std::vector<Case> cases = {
        {"LAN, nobody answers",
         [](World &w) {
             w.Add("0.0.0.0", NET_DEFAULT_PORT, true).answers_from = 0;
             w.start = NET_StartLanSearch;
         },
         {}},
        {"LAN, two servers answer",
         [](World &w) {
             for (int n : {1, 2}) {
                 Server &s = w.Add("0.0.0.0", NET_DEFAULT_PORT, true);
                 std::string shown;
                 s.reply_from = test_support::AnswerSocket(n, &shown);
                 s.reply = ServerReply(shown);
                 s.delay = n == 1 ? 30 : 120;
                 w.pings[shown] = static_cast<int>(s.delay);
             }
             w.start = NET_StartLanSearch;
         },
         {}},
        {"a master lists four servers: quick, answering its second query, silent, slow",
         [](World &w) {
             std::vector<std::string> entries;
             const uint32_t delays[] = {15, 400, 0, 1500};
             for (int i = 0; i < 4; ++i) {
                 Server &s = w.Add("127.0.0.1", 0);
                 s.reply = ServerReply("server");
                 s.delay = delays[i];
                 s.answers_from = i == 1 ? 2 : (i == 2 ? 0 : 1);
                 entries.push_back(s.Address());
             }
             AddMaster(w, entries, 5);
         },
         {}}, // its pings in numbers: the next test
        {"a silent master", [](World &w) { AddMaster(w, {}, 0).answers_from = 0; }, {}},
        {"names that the resolver answers after some checks",
         [](World &w) {
             Server &a = w.Add("127.0.0.1", 0);
             a.reply = ServerReply("by name");
             a.delay = 7;
             Server &b = w.Add("127.0.0.1", 0);
             b.reply = ServerReply("by number");
             b.delay = 9;
             const std::string a_port = std::to_string(a.listen->port());
             AddMaster(w, {"name-of-a.test:" + a_port, b.Address()}, 3, "master.test");
             auto earlier = w.prepare;
             w.prepare = [earlier] {
                 earlier();
                 fake_names["master.test"] = {6, "127.0.0.1"};
                 fake_names["name-of-a.test"] = {4, "127.0.0.1"};
             };
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        c.build(world);
        const Outcome ticking = Drive(world, false);
        const Outcome sleeping = Drive(world, true);

        ASSERT_NE(ticking.end, 0u);
        ASSERT_NE(sleeping.end, 0u);
        EXPECT_EQ(sleeping.queries, ticking.queries);
        ASSERT_EQ(sleeping.rows.size(), ticking.rows.size());
        for (size_t i = 0; i < sleeping.rows.size(); ++i) {
            EXPECT_EQ(sleeping.rows[i].address, ticking.rows[i].address);
            // The ticking loop sees an answer at its next tick; the sleeping
            // one when it arrives.
            EXPECT_EQ(sleeping.rows[i].ping + 1, ticking.rows[i].ping) << sleeping.rows[i].address;
        }
        std::map<std::string, int> pings = c.pings;
        pings.insert(world.pings.begin(), world.pings.end());
        for (const auto &[address, delay] : pings) {
            bool listed = false;
            for (const Row &row : sleeping.rows) {
                if (row.address == address) {
                    EXPECT_EQ(row.ping, delay) << address;
                    listed = true;
                }
            }
            EXPECT_TRUE(listed) << address;
        }
        EXPECT_LE(ticking.end - sleeping.end, 1u);
        // A handful of polls per send, answer and lookup check, where the
        // ticking loop polls thousands of times.
        EXPECT_LE(sleeping.polls, 30) << ticking.polls << " polls ticking";
    }
}

TEST_F(QueryDeadlines, AServerListedByTheMasterIsPingedExactly) {
    // The case above in numbers: queries 50 ms apart, pings as answered.
    World world;
    std::vector<std::string> entries;
    for (uint32_t delay : {15u, 250u, 60u}) {
        Server &s = world.Add("127.0.0.1", 0);
        s.reply = ServerReply("server");
        s.delay = delay;
        entries.push_back(s.Address());
    }
    AddMaster(world, entries, 5);
    const Outcome out = Drive(world, true);
    ASSERT_EQ(out.rows.size(), 3u);
    std::map<std::string, int> pings;
    for (const Row &row : out.rows) {
        pings[row.address] = row.ping;
    }
    EXPECT_EQ(pings[entries[0]], 15);
    EXPECT_EQ(pings[entries[1]], 250);
    EXPECT_EQ(pings[entries[2]], 60);
    // The master was asked at once; its list came 5 ms later; the servers
    // were asked one every 50 ms from then on.
    ASSERT_EQ(out.queries[3].size(), 1u);
    EXPECT_EQ(out.queries[3][0], 0u);
    ASSERT_EQ(out.queries[0].size(), 1u);
    EXPECT_EQ(out.queries[0][0], 50u);
    EXPECT_EQ(out.queries[1][0], 100u);
    EXPECT_EQ(out.queries[2][0], 150u);
    EXPECT_EQ(out.end, 350u); // the slow one's answer ends it
}

TEST_F(QueryDeadlines, AFinishedLookupMakesItsWaitObjectReady) {
    NET_SetNameLookupHook(nullptr); // the system's resolver, from the hosts file
    Server master;
    master.listen = std::make_unique<UdpSocket>("127.0.0.1", 0);
    test_support::SetMasterServer("localhost:" + std::to_string(master.listen->port()));
    fake_now += 100000;
    ASSERT_EQ(NET_StartMasterSearch(), 1);
    EXPECT_EQ(NET_QueryTargetCount(), 0);
    // Nothing is due: the loop may sleep until the lookup says it is done.
    EXPECT_EQ(NET_QueryNextDeadline(), -1);
    const P_WaitObject finished = NET_QueryLookupWaitObject();
    ASSERT_NE(finished, P_NO_WAIT_OBJECT);
    ASSERT_TRUE(test_support::Ready(finished, 10000));
    // The next poll takes the master's address and asks it at once.
    EXPECT_EQ(NET_PollQueries(AddRow, nullptr), 1);
    ASSERT_EQ(NET_QueryTargetCount(), 1);
    EXPECT_EQ(NET_QueryTargetAt(0)->send_count, 1u);
    std::string bytes;
    sockaddr_in from{};
    EXPECT_TRUE(master.listen->Receive(&bytes, &from, 2000));
    EXPECT_EQ(bytes, test_support::U16(PT_MASTER_LIST_REQUEST));
    // Drained by that poll; the next deadline is the resend.
    EXPECT_FALSE(test_support::Ready(finished));
    EXPECT_EQ(NET_QueryNextDeadline(), 2001);
}

} // namespace
