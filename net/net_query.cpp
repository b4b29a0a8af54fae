#include "net/net_query.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/i_timer.h"
#include "net/net_io.h"
#include "net/net_packet.h"
#include "net/net_resolve.h"
#include "net/net_sdl.h"

#ifndef QUILLANE_MASTER_SERVER_ADDRESS
#define QUILLANE_MASTER_SERVER_ADDRESS "master.invalid:2342"
#endif

namespace {

// A host name being resolved in the background for a search.
struct PendingLookup {
    NameLookup *lookup;
    uint64_t search;  // the search that asked; results of others are dropped
    bool for_master;  // the master server itself, else an entry of its list
    std::string port; // the port text behind the colon
    bool has_port;    // whether the text named a port
    std::string text; // the whole address text, for messages
};

struct QueryEngine {
    NetContext *context = nullptr;
    std::vector<QueryTarget> targets;
    // Target index by address; the broadcast target has none.
    std::unordered_map<const NetAddress *, size_t> index;
    int broadcast_index = -1;
    uint32_t last_send_ms = 0;
    bool ever_sent = false;
    uint64_t search = 0;
    // Lookups of every search until they finish (their memory must live
    // that long); those of the current search keep it running.
    std::vector<PendingLookup> lookups;
    int current_lookups = 0;
    uint32_t (*clock)() = I_ElapsedMs;
};

// Lives until the process ends (lookups still running keep their memory).
QueryEngine &engine = *new QueryEngine();

uint32_t Now() {
    return engine.clock();
}

// Master server address: "host" or "host:port", the port 2342 unless named.
struct HostPort {
    std::string host;
    std::string port;
    bool has_port = false;
};

HostPort SplitAddress(const char *text) {
    HostPort result;
    result.host = text;
    if (const size_t colon = result.host.find(':'); colon != std::string::npos) {
        result.port = result.host.substr(colon + 1);
        result.has_port = true;
        result.host.resize(colon);
    }
    return result;
}

std::string DottedQuad(uint32_t host) {
    const auto *octets = reinterpret_cast<const uint8_t *>(&host);
    char text[16];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", octets[0], octets[1], octets[2], octets[3]);
    return text;
}

bool IsNumericHost(const std::string &host, uint32_t *address) {
    in_addr parsed{};
    if (inet_pton(AF_INET, host.c_str(), &parsed) != 1)
        return false;
    *address = parsed.s_addr;
    return true;
}

// Whether a query can be sent to the address at all: no port 0, no
// "any" or broadcast host, no multicast group.
bool IsQueryable(NetAddress *address) {
    const char *text = NET_AddressText(address);
    unsigned int a = 0, b = 0, c = 0, d = 0, port = NET_DEFAULT_PORT;
    int used = 0;
    if (std::sscanf(text, "%u.%u.%u.%u%n", &a, &b, &c, &d, &used) != 4)
        return false;
    if (text[used] == ':' && std::sscanf(text + used + 1, "%u", &port) != 1)
        return false;
    if (port == 0 || (a == 0 && b == 0 && c == 0 && d == 0))
        return false;
    if (a == 255 && b == 255 && c == 255 && d == 255)
        return false;
    return a < 224 || a > 239;
}

// The port named behind a colon: plain digits from 1 to 65535, else 0.
int PortNumber(const std::string &text) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value > 0 && value < 65536 ? static_cast<int>(value) : 0;
}

// Whether a host (in network order) can be asked at all: not "any", not
// broadcast, no multicast group.
bool IsQueryableHost(uint32_t host) {
    const uint32_t value = ntohl(host);
    const uint32_t first = value >> 24;
    return value != 0 && value != 0xffffffffu && (first < 224 || first > 239);
}

int TargetIndexOf(const NetAddress *address) {
    if (address == nullptr)
        return engine.broadcast_index;
    auto found = engine.index.find(address);
    return found != engine.index.end() ? static_cast<int>(found->second) : -1;
}

QueryTarget &Append(NetAddress *address, QueryTargetKind kind) {
    QueryTarget target{};
    target.address = address;
    target.kind = kind;
    target.status = STATUS_WAITING_TO_SEND;
    engine.targets.push_back(target);
    const size_t at = engine.targets.size() - 1;
    if (address != nullptr)
        engine.index.emplace(address, at);
    else
        engine.broadcast_index = static_cast<int>(at);
    return engine.targets[at];
}

bool HasRoom() {
    return static_cast<int>(engine.targets.size()) + engine.current_lookups < QUERY_MAX_TARGETS;
}

void WarnMaster(const char *text) {
    std::fprintf(stderr, "Warning: Failed to resolve address for master server: %s\n", text);
}

// Adds the resolved master server, or warns.
void AddMaster(uint32_t host, const HostPort &where, const char *text) {
    const int port = where.has_port ? PortNumber(where.port) : NET_DEFAULT_PORT;
    NetAddress *address = nullptr;
    if (port != 0) {
        const std::string numeric = DottedQuad(host) + ":" + std::to_string(port);
        address = NET_ContextLookup(engine.context, numeric.c_str());
    }
    if (address == nullptr || !IsQueryable(address)) {
        WarnMaster(text);
        return;
    }
    if (TargetIndexOf(address) < 0)
        Append(address, KIND_MASTER);
}

// Adds a server of the master's list, given its resolved host.
void AddListed(uint32_t host, const std::string &port, bool has_port) {
    if (!HasRoom())
        return;
    // Checked before the lookup: every address looked up stays in the
    // address table, so one that can never be asked must not get there.
    if (!IsQueryableHost(host) || (has_port && PortNumber(port) == 0))
        return;
    std::string numeric = DottedQuad(host);
    if (has_port)
        numeric += ":" + port;
    NetAddress *address = NET_ContextLookup(engine.context, numeric.c_str());
    if (address == nullptr || !IsQueryable(address))
        return;
    if (TargetIndexOf(address) < 0)
        Append(address, KIND_GAME_SERVER);
}

void StartLookup(const HostPort &where, bool for_master, const char *text) {
    PendingLookup pending;
    pending.lookup = NET_StartNameLookup(where.host.c_str());
    pending.search = engine.search;
    pending.for_master = for_master;
    pending.port = where.port;
    pending.has_port = where.has_port;
    pending.text = text;
    engine.lookups.push_back(std::move(pending));
    ++engine.current_lookups;
}

// Takes the results of finished lookups; those of ended searches are only
// freed.
void CollectLookups() {
    NET_DrainNameLookupDescriptor();
    for (size_t i = 0; i < engine.lookups.size();) {
        PendingLookup &pending = engine.lookups[i];
        uint32_t host = 0;
        const int result = NET_CheckNameLookup(pending.lookup, &host);
        if (result == 0) {
            ++i;
            continue;
        }
        PendingLookup done = std::move(pending);
        engine.lookups.erase(engine.lookups.begin() + static_cast<long>(i));
        NET_FreeNameLookup(done.lookup);
        if (done.search != engine.search)
            continue;
        --engine.current_lookups;
        HostPort where;
        where.port = done.port;
        where.has_port = done.has_port;
        if (done.for_master) {
            if (result == 1)
                AddMaster(host, where, done.text.c_str());
            else
                WarnMaster(done.text.c_str());
        } else if (result == 1) {
            AddListed(host, done.port, done.has_port);
        }
    }
}

// One address text of the master's list.
void TakeListEntry(const char *text) {
    if (!HasRoom())
        return;
    const HostPort where = SplitAddress(text);
    if (where.host.empty() || where.host.size() > 253 ||
        (where.has_port && PortNumber(where.port) == 0))
        return;
    uint32_t host = 0;
    if (IsNumericHost(where.host, &host))
        AddListed(host, where.port, where.has_port);
    else
        StartLookup(where, false, text);
}

void SendMasterRequest(NetAddress *address) {
    NetPacket *packet = NET_PacketCreate(10);
    NET_PacketPutU16(packet, PT_MASTER_LIST_REQUEST);
    NET_AddressSend(address, packet);
    NET_PacketDestroy(packet);
}

void GiveUpSilent() {
    const uint32_t now = Now();
    for (QueryTarget &target : engine.targets) {
        if (target.status == STATUS_AWAITING_REPLY && target.send_count >= QUERY_MAX_SENDS &&
            now - target.sent_at_ms > QUERY_RESEND_MS) {
            target.status = STATUS_GAVE_UP;
            if (target.kind == KIND_MASTER)
                std::fprintf(stderr, "NET_MasterQuery: no response from master server.\n");
        }
    }
}

bool SendDue(uint32_t now) {
    return !engine.ever_sent || now - engine.last_send_ms > QUERY_SEND_SPACING_MS - 1;
}

void SendOne() {
    const uint32_t now = Now();
    if (!SendDue(now))
        return;
    for (QueryTarget &target : engine.targets) {
        const bool due =
            target.status == STATUS_WAITING_TO_SEND ||
            (target.status == STATUS_AWAITING_REPLY && target.send_count < QUERY_MAX_SENDS &&
             now - target.sent_at_ms > QUERY_RESEND_MS);
        if (!due)
            continue;
        switch (target.kind) {
        case KIND_MASTER:
            SendMasterRequest(target.address);
            break;
        case KIND_GAME_SERVER:
            NET_SendServerQuery(target.address);
            break;
        case KIND_LAN_BROADCAST:
            NET_SendServerQuery(nullptr);
            break;
        }
        ++target.send_count;
        target.status = STATUS_AWAITING_REPLY;
        target.sent_at_ms = now;
        engine.last_send_ms = now;
        engine.ever_sent = true;
        return;
    }
}

void HandleMasterList(int master, NetPacket *packet) {
    if (engine.targets[static_cast<size_t>(master)].status == STATUS_WAITING_TO_SEND)
        return; // never asked
    unsigned int type = 0;
    if (!NET_PacketGetU16(packet, &type) || type != PT_MASTER_LIST_REPLY)
        return;
    while (const char *text = NET_PacketGetText(packet))
        TakeListEntry(text);
    engine.targets[static_cast<size_t>(master)].status = STATUS_REPLIED;
}

void HandleServerReply(NetAddress *sender, NetPacket *packet, ServerReplyCallback callback,
                       void *user_data) {
    unsigned int type = 0;
    ServerInfo info{};
    if (!NET_PacketGetU16(packet, &type) || type != PT_SERVER_REPLY ||
        !NET_ReadServerInfo(packet, &info))
        return;
    int at = TargetIndexOf(sender);
    if (at < 0) {
        // Only an answer to the broadcast is taken from a host that is no
        // target; it becomes one, timed from the latest broadcast.
        const int broadcast = engine.broadcast_index;
        if (broadcast < 0 ||
            engine.targets[static_cast<size_t>(broadcast)].status != STATUS_AWAITING_REPLY ||
            !HasRoom())
            return;
        const uint32_t sent_at = engine.targets[static_cast<size_t>(broadcast)].sent_at_ms;
        // The passing address of an unknown sender becomes an interned one;
        // the text names the port unless it is 2342.
        std::string text = NET_AddressText(sender);
        if (text.find(':') == std::string::npos)
            text += ":" + std::to_string(NET_DEFAULT_PORT);
        NetAddress *interned = NET_ContextLookup(engine.context, text.c_str());
        if (interned == nullptr)
            return;
        sender = interned;
        at = TargetIndexOf(sender);
        if (at < 0) {
            QueryTarget &target = Append(sender, KIND_GAME_SERVER);
            target.status = STATUS_AWAITING_REPLY;
            target.sent_at_ms = sent_at;
            at = static_cast<int>(engine.targets.size() - 1);
        }
    }
    QueryTarget &target = engine.targets[static_cast<size_t>(at)];
    if (target.kind != KIND_GAME_SERVER || target.status == STATUS_REPLIED ||
        target.status == STATUS_WAITING_TO_SEND)
        return;
    target.status = STATUS_REPLIED;
    target.info = info;
    target.ping_ms = static_cast<int32_t>(Now() - target.sent_at_ms);
    if (callback != nullptr)
        callback(sender, &target.info, target.ping_ms, user_data);
    // The texts die with the packet.
    QueryTarget &after = engine.targets[static_cast<size_t>(at)];
    after.info.version_text = nullptr;
    after.info.description_text = nullptr;
}

void ReceiveOne(ServerReplyCallback callback, void *user_data) {
    NetAddress *sender = nullptr;
    NetPacket *packet = nullptr;
    if (!NET_ContextReceive(engine.context, &sender, &packet))
        return;
    const int at = TargetIndexOf(sender);
    if (at >= 0 && engine.targets[static_cast<size_t>(at)].kind == KIND_MASTER)
        HandleMasterList(at, packet);
    else
        HandleServerReply(sender, packet, callback, user_data);
    NET_PacketDestroy(packet);
}

bool SearchRunning() {
    if (engine.current_lookups > 0)
        return true;
    for (const QueryTarget &target : engine.targets) {
        if (target.status == STATUS_WAITING_TO_SEND || target.status == STATUS_AWAITING_REPLY)
            return true;
    }
    return false;
}

} // namespace

void NET_SetQueryClock(uint32_t (*clock)()) {
    engine.clock = clock != nullptr ? clock : I_ElapsedMs;
}

void NET_UseQueryContext(NetContext *context) {
    engine.context = context;
}

const char *NET_MasterServerAddress() {
    const char *env = std::getenv("QUILLANE_MASTER_SERVER");
    if (env != nullptr && env[0] != '\0')
        return env;
    return QUILLANE_MASTER_SERVER_ADDRESS;
}

void NET_ResetQueries() {
    if (engine.context == nullptr) {
        engine.context = NET_ContextCreate();
        NET_AddModule(engine.context, &net_sdl_module);
    }
    for (int i = 0; i < engine.context->num_modules; ++i)
        engine.context->modules[i]->init_client();
    engine.targets.clear();
    engine.index.clear();
    engine.broadcast_index = -1;
    // Lookups of the previous search finish on their own and are then
    // dropped; those not yet begun are called off.
    ++engine.search;
    engine.current_lookups = 0;
    for (PendingLookup &pending : engine.lookups)
        NET_CancelNameLookup(pending.lookup);
    // Those that have finished (or were called off) are freed now.
    CollectLookups();
    // Answers still queued for the previous search are not this one's.
    NetAddress *sender = nullptr;
    NetPacket *packet = nullptr;
    for (int i = 0; i < 65536 && NET_ContextReceive(engine.context, &sender, &packet); ++i)
        NET_PacketDestroy(packet);
}

int NET_StartLanSearch() {
    NET_ResetQueries();
    Append(nullptr, KIND_LAN_BROADCAST);
    return 1;
}

int NET_StartMasterSearch() {
    NET_ResetQueries();
    const char *text = NET_MasterServerAddress();
    const HostPort where = SplitAddress(text);
    if (where.host.empty()) {
        WarnMaster(text);
        return 0;
    }
    uint32_t host = 0;
    if (IsNumericHost(where.host, &host)) {
        AddMaster(host, where, text);
        return engine.targets.empty() ? 0 : 1;
    }
    StartLookup(where, true, text);
    return 1;
}

int NET_PollQueries(ServerReplyCallback callback, void *user_data) {
    if (engine.context == nullptr)
        return 0;
    CollectLookups();
    GiveUpSilent();
    SendOne();
    ReceiveOne(callback, user_data);
    return SearchRunning() ? 1 : 0;
}

QueryTarget *NET_FindTarget(NetAddress *address, int add) {
    int at = TargetIndexOf(address);
    if (at < 0) {
        if (!add)
            return nullptr;
        Append(address, address != nullptr ? KIND_GAME_SERVER : KIND_LAN_BROADCAST);
        at = static_cast<int>(engine.targets.size() - 1);
    }
    return &engine.targets[static_cast<size_t>(at)];
}

void NET_SendServerQuery(NetAddress *address) {
    NetPacket *packet = NET_PacketCreate(10);
    NET_PacketPutU16(packet, PT_SERVER_QUERY);
    if (address != nullptr)
        NET_AddressSend(address, packet);
    else
        NET_ContextBroadcast(engine.context, packet);
    NET_PacketDestroy(packet);
}

int NET_ReadServerInfo(NetPacket *packet, ServerInfo *info) {
    unsigned int value = 0;
    if ((info->version_text = NET_PacketGetText(packet)) == nullptr)
        return 0;
    int32_t *numbers[] = {&info->game_running, &info->player_count, &info->player_limit,
                          &info->mode, &info->variant};
    for (int32_t *number : numbers) {
        if (!NET_PacketGetU8(packet, &value))
            return 0;
        *number = static_cast<int32_t>(value);
    }
    return (info->description_text = NET_PacketGetText(packet)) != nullptr ? 1 : 0;
}

int NET_QuerySocket() {
    return NET_SDL_SocketDescriptor();
}

int NET_QueryLookupDescriptor() {
    return NET_NameLookupDescriptor();
}

int NET_QueryNextDeadline() {
    if (engine.context == nullptr)
        return -1;
    const uint32_t now = Now();
    long best = -1;
    auto consider = [&best](long wait) {
        if (wait < 0)
            wait = 0;
        if (best < 0 || wait < best)
            best = wait;
    };
    // A lookup that signals wakes the loop through its descriptor; one that
    // cannot is checked at every millisecond, as a tick would.
    for (const PendingLookup &pending : engine.lookups) {
        if (pending.search == engine.search && !NET_NameLookupSignals(pending.lookup)) {
            consider(1);
            break;
        }
    }
    const long spacing = engine.ever_sent ? static_cast<long>(QUERY_SEND_SPACING_MS) -
                                                static_cast<long>(now - engine.last_send_ms)
                                          : 0;
    for (const QueryTarget &target : engine.targets) {
        const long silence =
            static_cast<long>(QUERY_RESEND_MS + 1) - static_cast<long>(now - target.sent_at_ms);
        if (target.status == STATUS_WAITING_TO_SEND)
            consider(spacing);
        else if (target.status == STATUS_AWAITING_REPLY)
            consider(target.send_count < QUERY_MAX_SENDS ? std::max(silence, spacing) : silence);
    }
    return static_cast<int>(best);
}

int NET_QueryTargetCount() {
    return static_cast<int>(engine.targets.size());
}

const QueryTarget *NET_QueryTargetAt(int index) {
    if (index < 0 || index >= static_cast<int>(engine.targets.size()))
        return nullptr;
    return &engine.targets[static_cast<size_t>(index)];
}
