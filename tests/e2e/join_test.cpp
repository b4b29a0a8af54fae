// Joining a network game, with the real program under its own X server,
// inside a private network namespace where the test runs the game servers
// and the master server: searches on the local network and through the
// master, picking servers, connecting with F10, and surviving a hostile
// network.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

#include "e2e/session.h"
#include "support/private_network.h"

namespace {

using test_support::Endpoint;
using test_support::MasterList;
using test_support::ServerReply;
using test_support::UdpSocket;

// The keys from the main menu to the join window and on to its searches.
const std::vector<std::string> to_join = {"Down", "Down", "Down", "Down",  "Down",
                                          "Down", "Down", "Down", "Return"};
const std::vector<std::string> find_internet = {"Down", "Return"};
const std::vector<std::string> find_lan = {"Down", "Down", "Return"};

// From the main menu, once it is up, to the join window.
testing::AssertionResult OpenJoinWindow(e2e::Session &s) {
    if (!s.WaitFor("Join a Network Game")) {
        return testing::AssertionFailure() << "no main menu\n" << s.Report();
    }
    s.Keys(to_join);
    if (!s.WaitFor("Join multiplayer game")) {
        return testing::AssertionFailure() << "no join window\n" << s.Report();
    }
    return testing::AssertionSuccess();
}

// Game servers and a master server, answering from a thread of their own.
class FakeNetwork {
  public:
    struct Server {
        std::unique_ptr<UdpSocket> listen;
        std::unique_ptr<UdpSocket> reply_from;
        std::string reply;
    };

    ~FakeNetwork() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    // A server on the broadcast port that answers from its own address.
    void AddLanServer(const char *host, const std::string &reply, int port = 2342,
                      int reply_port = 2342) {
        Server s;
        s.listen = std::make_unique<UdpSocket>("0.0.0.0", port, true);
        s.reply_from = std::make_unique<UdpSocket>(host, reply_port, true);
        s.reply = reply;
        servers_.push_back(std::move(s));
    }
    // A server on its own address and a free port; gives "host:port".
    std::string AddServer(const char *host, const std::string &reply) {
        Server s;
        s.listen = std::make_unique<UdpSocket>(host, 0);
        s.reply = reply;
        const std::string at = std::string(host) + ":" + std::to_string(s.listen->port());
        servers_.push_back(std::move(s));
        return at;
    }
    // The master server on 127.0.0.1; gives its port. After its list it can
    // flood the asker with random datagrams from many ports.
    int SetMaster(const std::vector<std::string> &entries, int flood = 0) {
        master_ = std::make_unique<UdpSocket>("127.0.0.1", 0);
        master_list_ = MasterList(entries);
        flood_ = flood;
        return master_->port();
    }
    void Start() {
        thread_ = std::thread([this] { Serve(); });
    }
    int flooded() const { return flooded_; }

  private:
    void Serve() {
        std::mt19937 random(1234);
        while (!stop_) {
            std::vector<pollfd> fds;
            for (const Server &s : servers_) {
                fds.push_back({s.listen->fd(), POLLIN, 0});
            }
            if (master_) {
                fds.push_back({master_->fd(), POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), 50) <= 0) {
                continue;
            }
            std::string bytes;
            sockaddr_in from{};
            for (const Server &s : servers_) {
                while (s.listen->Receive(&bytes, &from, 0)) {
                    (s.reply_from ? s.reply_from.get() : s.listen.get())->SendTo(from, s.reply);
                }
            }
            while (master_ && master_->Receive(&bytes, &from, 0)) {
                master_->SendTo(from, master_list_);
                for (int i = 0; i < flood_ && !stop_; ++i) {
                    UdpSocket sender("127.0.0.1");
                    std::string noise(random() % 600, '\0');
                    for (char &c : noise) {
                        c = static_cast<char>(random());
                    }
                    // Some of it looks like answers.
                    if (i % 3 == 0) {
                        noise =
                            ServerReply(noise.substr(0, 50), 0, 1, 4, random() % 5, random() % 10);
                    }
                    sender.SendTo(from, noise);
                    ++flooded_;
                }
            }
        }
    }

    std::vector<Server> servers_;
    std::unique_ptr<UdpSocket> master_;
    std::string master_list_;
    int flood_ = 0;
    std::atomic<int> flooded_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Every test process enters its own network namespace; with a hosts file,
// also a mount namespace in which it stands for /etc/hosts.
#define NEED_PRIVATE_NETWORK()                                                                     \
    do {                                                                                           \
        if (const std::string &why = test_support::EnterPrivateNetwork(); !why.empty())            \
            GTEST_SKIP() << why;                                                                   \
    } while (0)

// Points this namespace's name lookups at 127.0.0.53 (with localhost
// still known), through files written in `dir` and bound over the system's;
// empty, or why that cannot be done here.
std::string UseNameServerOn53(const test_support::TempDir &dir) {
    test_support::WriteFile(dir / "hosts", "127.0.0.1 localhost\n");
    test_support::WriteFile(dir / "resolv.conf", "nameserver 127.0.0.53\n");
    for (const char *file : {"hosts", "resolv.conf"}) {
        if (std::string why = test_support::BindFile(
                dir / file, file == std::string("hosts") ? "/etc/hosts" : "/etc/resolv.conf");
            !why.empty()) {
            return why;
        }
    }
    return {};
}

TEST(JoinWindow, LanSearchListsTwoServersWithPingsAndDescriptions) {
    NEED_PRIVATE_NETWORK();
    FakeNetwork net;
    net.AddLanServer("127.0.0.2", ServerReply("The first server"));
    net.AddLanServer("127.0.0.3", ServerReply(std::string("Line\nfeed\x01 and \xff byte")));
    net.Start();
    e2e::Session s;
    s.Start();
    ASSERT_TRUE(OpenJoinWindow(s));
    s.Keys(find_lan);
    ASSERT_TRUE(s.WaitFor("Find LAN server")) << s.Report();
    ASSERT_TRUE(s.WaitFor("The first server")) << s.Report();
    ASSERT_TRUE(s.WaitFor("Line feed  and ? byte")) << s.Report();
    const std::string screen = s.Screen();
    EXPECT_NE(screen.find("127.0.0.2"), std::string::npos) << screen;
    EXPECT_NE(screen.find("127.0.0.3"), std::string::npos) << screen;
    EXPECT_NE(screen.find("ms "), std::string::npos) << screen;
    // The search ends with both listed and nothing more.
    std::this_thread::sleep_for(std::chrono::seconds(7));
    EXPECT_EQ(s.Screen().find("No servers found."), std::string::npos) << s.Report();
    EXPECT_TRUE(s.Running());
}

TEST(JoinWindow, NobodyAnsweringEndsWithNoServersFound) {
    NEED_PRIVATE_NETWORK();
    e2e::Session s;
    s.Start();
    ASSERT_TRUE(OpenJoinWindow(s));
    s.Keys(find_lan);
    ASSERT_TRUE(s.WaitFor("Find LAN server")) << s.Report();
    ASSERT_TRUE(s.WaitFor("No servers found.")) << s.Report();
    // The build's own master name never resolves: nothing found either.
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Find LAN server", false)) << s.Report();
    s.Keys({"Up", "Return"});
    ASSERT_TRUE(s.WaitFor("Find internet server")) << s.Report();
    ASSERT_TRUE(s.WaitFor("No servers found.")) << s.Report();
    EXPECT_NE(s.Err().find("Warning: Failed to resolve address for master server: "
                           "master.invalid:2342\n"),
              std::string::npos)
        << s.Report();
}

TEST(JoinWindow, InternetSearchAsksTheMasterByName) {
    NEED_PRIVATE_NETWORK();
    test_support::TempDir dir;
    test_support::WriteFile(dir / "hosts", "127.0.0.1 localhost\n127.0.0.1 master.quillane.test\n");
    if (const std::string why = test_support::BindHostsFile(dir / "hosts"); !why.empty()) {
        GTEST_SKIP() << why;
    }
    FakeNetwork net;
    const std::string a = net.AddServer("127.0.0.2", ServerReply("Listed first"));
    const std::string b = net.AddServer("127.0.0.3", ServerReply("Listed second"));
    const int master = net.SetMaster({a, b, a, ":0", "0.0.0.0:2342", "nowhere.invalid"});
    net.Start();
    e2e::Session s;
    s.SetEnv("QUILLANE_MASTER_SERVER=master.quillane.test:" + std::to_string(master));
    s.Start();
    ASSERT_TRUE(OpenJoinWindow(s));
    s.Keys(find_internet);
    ASSERT_TRUE(s.WaitFor("Find internet server")) << s.Report();
    ASSERT_TRUE(s.WaitFor("Listed first")) << s.Report();
    ASSERT_TRUE(s.WaitFor("Listed second")) << s.Report();
    const std::string screen = s.Screen();
    EXPECT_NE(screen.find(a), std::string::npos) << screen;
    EXPECT_NE(screen.find(b), std::string::npos) << screen;
    EXPECT_EQ(s.Err().find("master server"), std::string::npos) << s.Report();
}

TEST(JoinWindow, ASilentNameServerNeverFreezesTheWindow) {
    NEED_PRIVATE_NETWORK();
    // A name server that takes every question and never answers.
    UdpSocket silent("127.0.0.53", 53);
    ASSERT_TRUE(silent.ok());
    test_support::TempDir dir;
    if (const std::string why = UseNameServerOn53(dir); !why.empty()) {
        GTEST_SKIP() << why;
    }
    FakeNetwork net;
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back("server" + std::to_string(i) + ".silent.test");
    }
    const int master = net.SetMaster(names);
    net.Start();
    for (const std::string &master_name :
         {std::string("master.silent.test:2342"), "127.0.0.1:" + std::to_string(master)}) {
        SCOPED_TRACE(master_name);
        e2e::Session s;
        s.SetEnv("QUILLANE_MASTER_SERVER=" + master_name);
        s.Start();
        ASSERT_TRUE(OpenJoinWindow(s));
        // The list comes up and answers keys while the lookups hang (the
        // master's name, or the 20 names of its list).
        s.Keys(find_internet);
        ASSERT_TRUE(s.WaitFor("Find internet server")) << s.Report();
        std::string bytes;
        sockaddr_in from{};
        ASSERT_TRUE(silent.Receive(&bytes, &from, 10000)) << "no lookup reached the name server";
        // Keys still work: the list closes and opens again.
        s.Keys({"Escape"});
        ASSERT_TRUE(s.WaitFor("Find internet server", false)) << s.Report();
        s.Keys({"Return"});
        ASSERT_TRUE(s.WaitFor("Find internet server")) << s.Report();
        // The lookups are still running behind the open list: the resolver
        // asks again (after its time-out) while the list is on screen, which
        // a lookup that held the window up could never do. Nothing was found
        // meanwhile, and the search is not over.
        while (silent.Receive(&bytes, &from, 0)) {
        }
        EXPECT_TRUE(silent.Receive(&bytes, &from, 15000)) << "no lookup ran behind the list";
        EXPECT_NE(s.Screen().find("Find internet server"), std::string::npos) << s.Report();
        EXPECT_EQ(s.Screen().find("No servers found."), std::string::npos) << s.Report();
        while (silent.Receive(&bytes, &from, 0)) {
        }
    }
}

TEST(JoinWindow, PickingServers) {
    NEED_PRIVATE_NETWORK();
    struct Case {
        std::string name;
        std::string reply;
        std::vector<std::string> expected;
        bool list_stays;
    };
    const std::vector<Case> cases = {
        {"a game in progress",
         ServerReply("Busy server", 1, 3, 4),
         {"Cannot connect to server", "Gameplay is already in progress", "on this server."},
         true},
        {"a game that is not installed",
         ServerReply("Other game", 0, 2, 4, 3, 6),
         {"The game on this server seems to be:", "Sarvane",
          "but the IWAD file sarvane.wad is not found!"},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeNetwork net;
        net.AddLanServer("127.0.0.2", c.reply);
        net.Start();
        e2e::Session s;
        s.Start();
        ASSERT_TRUE(OpenJoinWindow(s));
        s.Keys(find_lan);
        ASSERT_TRUE(s.WaitFor("127.0.0.2")) << s.Report();
        s.Keys({"Return"});
        for (const std::string &text : c.expected) {
            ASSERT_TRUE(s.WaitFor(text)) << text << "\n" << s.Report();
        }
        s.Keys({"Escape"});
        ASSERT_TRUE(s.WaitFor(c.expected[0], false)) << s.Report();
        EXPECT_EQ(s.WaitFor("Find LAN server"), c.list_stays) << s.Report();
        if (!c.list_stays) {
            // The address was taken over all the same.
            EXPECT_NE(s.Screen().find("Connect to address: 127.0.0.2"), std::string::npos)
                << s.Report();
        }
    }
}

TEST(JoinWindow, F10ConnectsTheGameToThePickedServer) {
    NEED_PRIVATE_NETWORK();
    struct Case {
        std::vector<std::string> args;
        int listen_port, reply_port;
        std::string shown, connect;
    };
    const std::vector<Case> cases = {
        {{}, 2342, 2342, "127.0.0.2", "-connect 127.0.0.2"},
        {{}, 2342, 2350, "127.0.0.2:2350", "-connect 127.0.0.2:2350"},
        // With "-port" a bare address would mean that port: the one where the
        // server answered is written.
        {{"-port", "2343"}, 2343, 2342, "127.0.0.2", "-connect 127.0.0.2:2342"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.connect);
        FakeNetwork net;
        net.AddLanServer("127.0.0.2", ServerReply("Open server"), c.listen_port, c.reply_port);
        net.Start();
        e2e::Session s;
        s.Start(c.args);
        ASSERT_TRUE(s.WaitFor("Join a Network Game")) << s.Report();
        s.Keys({"F10"});
        s.Keys(to_join);
        ASSERT_TRUE(s.WaitFor("Join multiplayer game")) << s.Report();
        // Without an address F10 only asks for one.
        s.Keys({"F10"});
        ASSERT_TRUE(s.WaitFor("Please enter a server address")) << s.Report();
        s.Keys({"Escape"});
        ASSERT_TRUE(s.WaitFor("Please enter a server address", false)) << s.Report();
        s.Keys(find_lan);
        ASSERT_TRUE(s.WaitFor("Open server")) << s.Report();
        ASSERT_NE(s.Screen().find(c.shown + " "), std::string::npos) << s.Report();
        s.Keys({"Return"});
        ASSERT_TRUE(s.WaitFor("Find LAN server", false)) << s.Report();
        s.Keys({"F10"});
        ASSERT_EQ(s.Wait(), 0) << s.Report();
        const std::string rsp = test_support::ReadFile(s.record() / "rsp");
        EXPECT_EQ(rsp.find(c.connect + "\n"), 0u) << rsp;
        EXPECT_NE(rsp.find("-iwad vorl.wad\n"), std::string::npos) << rsp;
    }
}

TEST(JoinWindow, SurvivesAHostileMasterAndAFlood) {
    NEED_PRIVATE_NETWORK();
    FakeNetwork net;
    const std::string real = net.AddServer("127.0.0.2", ServerReply("Still listed"));
    std::vector<std::string> entries;
    for (int i = 0; i < 200; ++i) {
        entries.push_back(i % 2 ? ":0" : "127.0.0." + std::to_string(i % 250 + 3) + ":0");
    }
    entries.push_back(real);
    const int master = net.SetMaster(entries, 3000);
    net.Start();
    e2e::Session s;
    s.SetEnv("QUILLANE_MASTER_SERVER=127.0.0.1:" + std::to_string(master));
    s.Start();
    ASSERT_TRUE(OpenJoinWindow(s));
    s.Keys(find_internet);
    ASSERT_TRUE(s.WaitFor("Still listed")) << s.Report();
    for (int i = 0; i < 500 && net.flooded() < 3000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(s.Running()) << s.Report();
    // Still answering keys.
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Find internet server", false)) << s.Report();
    EXPECT_NE(s.Screen().find("Join multiplayer game"), std::string::npos) << s.Report();
}

TEST(JoinWindow, ThousandsOfSilentNamesLeaveRoomForTheServerAfterThem) {
    NEED_PRIVATE_NETWORK();
    UdpSocket silent("127.0.0.53", 53);
    ASSERT_TRUE(silent.ok());
    test_support::TempDir dir;
    if (const std::string why = UseNameServerOn53(dir); !why.empty()) {
        GTEST_SKIP() << why;
    }
    FakeNetwork net;
    const std::string live = net.AddServer("127.0.0.2", ServerReply("After the names"));
    std::vector<std::string> entries;
    for (int i = 0; i < 3000; ++i) {
        entries.push_back("s" + std::to_string(i) + ".t");
    }
    entries.push_back(live);
    const int master = net.SetMaster(entries);
    net.Start();
    e2e::Session s;
    s.SetEnv("QUILLANE_MASTER_SERVER=127.0.0.1:" + std::to_string(master));
    s.Start();
    ASSERT_TRUE(OpenJoinWindow(s));
    s.Keys(find_internet);
    ASSERT_TRUE(s.WaitFor("After the names")) << s.Report();
    EXPECT_NE(s.Screen().find(live), std::string::npos) << s.Report();
    EXPECT_EQ(s.Screen().find("No servers found."), std::string::npos) << s.Report();
    EXPECT_EQ(s.Screen().find("not listed"), std::string::npos) << s.Report();
}

TEST(JoinWindow, AListPastTheLimitSaysHowManyWereNotListed) {
    NEED_PRIVATE_NETWORK();
    FakeNetwork net;
    const std::string live = net.AddServer("127.0.0.2", ServerReply("First of many"));
    // With the master, 1024 targets: 1023 servers are listed.
    std::vector<std::string> entries = {live};
    for (int i = 0; i < 1029; ++i) {
        entries.push_back("127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1));
    }
    const int master = net.SetMaster(entries);
    net.Start();
    e2e::Session s;
    s.SetEnv("QUILLANE_MASTER_SERVER=127.0.0.1:" + std::to_string(master));
    s.Start();
    ASSERT_TRUE(OpenJoinWindow(s));
    s.Keys(find_internet);
    ASSERT_TRUE(s.WaitFor("First of many")) << s.Report();
    ASSERT_TRUE(s.WaitFor("7 servers were not listed.")) << s.Report();
    // The line stands under the list, inside the window.
    const std::string screen = s.Screen();
    EXPECT_LT(screen.find("First of many"), screen.find("7 servers were not listed.")) << screen;
}

} // namespace
