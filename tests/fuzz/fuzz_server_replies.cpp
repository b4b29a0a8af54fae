// Feeds arbitrary datagrams to the query engine as answers of the master
// server, of listed servers and of strangers, through a transport that
// stands in for the network (no socket, no name lookups), and checks what
// the engine hands on: every reported server is a target that was asked,
// reported once, with a record read from inside its datagram.
#include <arpa/inet.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>

#include "net/net_io.h"
#include "net/net_packet.h"
#include "net/net_query.h"
#include "net/net_resolve.h"

namespace {

struct StubIp {
    uint32_t host;
    uint16_t port;
};

int StubInit() {
    return 1;
}
void StubSend(NetAddress *, NetPacket *) {}

// The addresses handed out, kept until the engine gives them back (or, for
// the ones only the test made, until the next input).
std::map<uint64_t, NetAddress *> &interned = *new std::map<uint64_t, NetAddress *>();
std::deque<std::pair<NetAddress *, std::string>> arriving;
NetModule stub_module = {};

NetAddress *Intern(uint32_t host, uint16_t port) {
    const uint64_t key = (static_cast<uint64_t>(host) << 16) | port;
    auto found = interned.find(key);
    if (found != interned.end())
        return found->second;
    auto *address = new NetAddress{&stub_module, new StubIp{host, port}};
    interned.emplace(key, address);
    return address;
}

void FreeAll() {
    for (auto &[key, address] : interned) {
        delete static_cast<StubIp *>(address->handle);
        delete address;
    }
    interned.clear();
}

int StubRecv(NetAddress **address, NetPacket **packet) {
    if (arriving.empty())
        return 0;
    const auto &[from, bytes] = arriving.front();
    NetPacket *p = NET_PacketCreate(static_cast<int>(bytes.size()));
    for (unsigned char c : bytes)
        NET_PacketPutU8(p, c);
    *address = from;
    *packet = p;
    arriving.pop_front();
    return 1;
}

void StubText(NetAddress *address, char *buffer, int size) {
    const auto *ip = static_cast<const StubIp *>(address->handle);
    const auto *o = reinterpret_cast<const uint8_t *>(&ip->host);
    if (ip->port == 2342)
        snprintf(buffer, static_cast<size_t>(size), "%u.%u.%u.%u", o[0], o[1], o[2], o[3]);
    else
        snprintf(buffer, static_cast<size_t>(size), "%u.%u.%u.%u:%u", o[0], o[1], o[2], o[3],
                 ip->port);
}

// The engine gives back the addresses of a search when the next starts.
void StubFree(NetAddress *address) {
    const auto *ip = static_cast<const StubIp *>(address->handle);
    interned.erase((static_cast<uint64_t>(ip->host) << 16) | ip->port);
    delete ip;
    delete address;
}

// Dotted quads only: no name is ever looked up.
NetAddress *StubLookup(const char *text) {
    std::string host = text;
    int port = 2342;
    if (const size_t colon = host.find(':'); colon != std::string::npos) {
        port = atoi(host.c_str() + colon + 1);
        host.resize(colon);
    }
    in_addr parsed{};
    if (inet_pton(AF_INET, host.c_str(), &parsed) != 1)
        return nullptr;
    return Intern(parsed.s_addr, static_cast<uint16_t>(port));
}

// Names: those beginning with 'a' resolve after a few checks, the rest fail.
int StubNames(const char *name, uint32_t *host) {
    if (name[0] != 'a')
        return -1;
    static int checks = 0;
    if (++checks % 3 != 0)
        return 0;
    *host = htonl(0x0a000000u | static_cast<uint32_t>(strlen(name)));
    return 1;
}

uint32_t now = 0;
uint32_t Clock() {
    return now;
}

std::set<const NetAddress *> reported;

void Reported(NetAddress *address, ServerInfo *info, int ping, void *) {
    if (!reported.insert(address).second)
        abort(); // reported twice
    if (ping < 0 || info->description_text == nullptr || info->version_text == nullptr)
        abort();
    (void)strlen(info->description_text);
    (void)strlen(info->version_text);
}

} // namespace

// Input: a first byte choosing the search, then datagrams, each a byte
// choosing the sender (the master, the n-th target, or a stranger), a byte
// of time passing, two bytes of length and the bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = false;
    if (!ready) {
        stub_module = {StubInit, StubInit, StubSend, StubRecv, StubText, StubFree, StubLookup};
        NetContext *context = NET_ContextCreate();
        NET_AddModule(context, &stub_module);
        NET_UseQueryContext(context);
        NET_SetQueryClock(Clock);
        NET_SetNameLookupHook(StubNames);
        setenv("QUILLANE_MASTER_SERVER", "10.0.0.1:2342", 1);
        ready = true;
    }
    if (size < 1)
        return 0;
    arriving.clear();
    reported.clear();
    // The engine's addresses go back first, then those only the test made.
    NET_ResetQueries();
    FreeAll();
    now += 100000;
    if (data[0] & 1)
        NET_StartLanSearch();
    else
        NET_StartMasterSearch();
    NetAddress *master = StubLookup("10.0.0.1:2342");
    size_t at = 1;
    for (int round = 0; round < 64 && at + 4 <= size; ++round) {
        const uint8_t who = data[at];
        now += data[at + 1] * 10u;
        const size_t length = std::min<size_t>((data[at + 2] << 8) | data[at + 3], size - at - 4);
        std::string bytes(reinterpret_cast<const char *>(data + at + 4), length);
        at += 4 + length;
        NetAddress *from = nullptr;
        const int targets = NET_QueryTargetCount();
        if (who == 0)
            from = master;
        else if (who < 128 && targets > 0)
            from = NET_QueryTargetAt(who % targets)->address;
        if (from == nullptr)
            from = Intern(htonl(0x0b000000u | who), static_cast<uint16_t>(2342 + who));
        arriving.emplace_back(from, bytes);
        for (int i = 0; i < 3; ++i)
            NET_PollQueries(Reported, nullptr);
        if (NET_QueryTargetCount() > QUERY_MAX_TARGETS)
            abort();
    }
    // Every reported server is a replied game server target.
    for (int i = 0; i < NET_QueryTargetCount(); ++i) {
        const QueryTarget *t = NET_QueryTargetAt(i);
        if (reported.count(t->address) !=
            (t->kind == KIND_GAME_SERVER && t->status == STATUS_REPLIED ? 1u : 0u))
            abort();
    }
    return 0;
}
