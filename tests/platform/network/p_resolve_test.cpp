// The system's name lookups inside a private network namespace, where only
// the hosts file answers and a name server cannot be reached: the blocking
// lookup, and lookups in the background, more at once than run at once,
// each making the wait object ready when it finishes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/p_resolve.h"
#include "platform/p_socket.h"
#include "support/private_network.h"

namespace {

using test_support::Ready;

#define NEED_PRIVATE_NETWORK()                                                                     \
    do {                                                                                           \
        if (const std::string &why = test_support::EnterPrivateNetwork(); !why.empty())            \
            GTEST_SKIP() << why;                                                                   \
    } while (0)

struct Case {
    std::string name;
    bool resolves;
    uint32_t host; // in host order
};

// Names the hosts file knows, dotted quads, and a name nobody can know.
std::vector<Case> Cases(int quads) {
    std::vector<Case> cases = {{"localhost", true, 0x7f000001}, {"no-such-host.invalid", false, 0}};
    for (int i = 1; i <= quads; ++i) {
        cases.push_back({"127.0.3." + std::to_string(i), true, 0x7f000300u + i});
    }
    return cases;
}

TEST(NameLookups, TheBlockingLookupReadsNamesAndDottedQuads) {
    NEED_PRIVATE_NETWORK();
    for (const Case &c : Cases(2)) {
        uint32_t host = 0;
        EXPECT_EQ(P_ResolveIPv4(c.name.c_str(), &host), c.resolves) << c.name;
        if (c.resolves) {
            EXPECT_EQ(P_NetOrder32(host), c.host) << c.name;
        }
    }
}

TEST(NameLookups, BackgroundLookupsFinishEachWakingTheWait) {
    NEED_PRIVATE_NETWORK();
    // More than run at once, so that some wait their turn.
    const std::vector<Case> cases = Cases(40);
    std::vector<P_NameLookup *> lookups;
    for (const Case &c : cases) {
        lookups.push_back(P_StartNameLookup(c.name.c_str()));
        ASSERT_NE(lookups.back(), nullptr) << c.name;
        EXPECT_TRUE(P_NameLookupSignals(lookups.back())) << c.name;
    }
    const P_WaitObject finished = P_NameLookupWaitObject();
    ASSERT_NE(finished, P_NO_WAIT_OBJECT);
    std::vector<int> results(cases.size(), 0);
    size_t done = 0;
    for (int wake = 0; done < cases.size() && wake < 1000; ++wake) {
        // Every wake follows a lookup that finished.
        ASSERT_TRUE(Ready(finished, 10000)) << done << " of " << cases.size() << " finished";
        P_ClearNameLookupWaitObject();
        for (size_t i = 0; i < cases.size(); ++i) {
            uint32_t host = 0;
            if (results[i] != 0 || (results[i] = P_CheckNameLookup(lookups[i], &host)) == 0) {
                continue;
            }
            ++done;
            EXPECT_EQ(results[i], cases[i].resolves ? 1 : -1) << cases[i].name;
            if (results[i] == 1) {
                EXPECT_EQ(P_NetOrder32(host), cases[i].host) << cases[i].name;
            }
            P_FreeNameLookup(lookups[i]);
        }
    }
    EXPECT_EQ(done, cases.size());
}

TEST(NameLookups, LookupsCalledOffAllFinish) {
    NEED_PRIVATE_NETWORK();
    std::vector<P_NameLookup *> lookups;
    for (const Case &c : Cases(40)) {
        lookups.push_back(P_StartNameLookup(c.name.c_str()));
        ASSERT_NE(lookups.back(), nullptr);
    }
    for (P_NameLookup *lookup : lookups) {
        P_CancelNameLookup(lookup);
    }
    // Those not begun have failed at once (without waking the wait), those
    // running finish as they would and wake it; each can then be freed.
    size_t done = 0;
    for (int wake = 0; wake < 1000; ++wake) {
        P_ClearNameLookupWaitObject();
        for (P_NameLookup *&lookup : lookups) {
            uint32_t host = 0;
            if (lookup != nullptr && P_CheckNameLookup(lookup, &host) != 0) {
                P_FreeNameLookup(lookup);
                lookup = nullptr;
                ++done;
            }
        }
        if (done == lookups.size()) {
            break;
        }
        ASSERT_TRUE(Ready(P_NameLookupWaitObject(), 10000)) << done << " finished";
    }
    EXPECT_EQ(done, lookups.size());
}

} // namespace
