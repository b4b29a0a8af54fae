#include "net/net_query.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/i_timer.h"
#include "net/net_io.h"
#include "net/net_packet.h"
#include "net/net_resolve.h"
#include "net/net_sdl.h"
#include "platform/p_socket.h"

#ifndef QUILLANE_MASTER_SERVER_ADDRESS
#define QUILLANE_MASTER_SERVER_ADDRESS "master.invalid:2342"
#endif

namespace {

// A host name of the current search being resolved in the background, or
// waiting for its turn to be.
struct PendingLookup {
    NameLookup *lookup = nullptr; // null while it waits for its turn
    uint64_t search = 0;          // the search that asked; results of others are dropped
    bool for_master = false;      // the master server itself, else an entry of its list
    std::string host;             // the name to resolve
    std::string port;             // the port text behind the colon
    bool has_port = false;        // whether the text named a port
    std::string text;             // the whole address text, for messages
};

// A target that was sent to, as it was at that send: the entry is out of
// date once the target has been sent to again or is no longer awaiting a
// reply.
struct SentEntry {
    size_t index;
    uint32_t send_count;
};

struct QueryEngine {
    NetContext *context = nullptr;
    std::vector<QueryTarget> targets;
    // Target index by address; the broadcast target has none.
    std::unordered_map<const NetAddress *, size_t> index;
    int broadcast_index = -1;
    // The targets in the order they become due, so that a poll and the next
    // deadline look at the heads only: the never-sent ones in list order,
    // the ones to be asked again and the ones to be given up, each in the
    // order of their latest send (and so of their times).
    std::deque<size_t> unsent;
    std::deque<SentEntry> resends;
    std::deque<SentEntry> final_sends;
    // Targets still waiting to be sent or awaiting a reply.
    int open_targets = 0;
    uint32_t last_send_ms = 0;
    bool ever_sent = false;
    uint64_t search = 0;
    // Lookups running, of every search until they finish (their memory must
    // live that long); those of the current search keep it running.
    std::vector<PendingLookup> lookups;
    int current_lookups = 0;
    // Names of the master's list waiting for one of the running places.
    std::deque<PendingLookup> queued_names;
    // Entries of the master's list left out because the list was full.
    int not_listed = 0;
    // Datagrams the latest poll took.
    int taken = 0;
    // Every address this search had interned, released when the next one
    // starts.
    std::unordered_set<NetAddress *> interned;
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
    return P_ParseIPv4(host.c_str(), address);
}

// Whether a query can be sent to the address at all: no port 0, no
// "any" or broadcast host, no multicast group.
bool IsQueryable(NetAddress *address) {
    const char *text = NET_AddressText(address);
    unsigned int a = 0, b = 0, c = 0, d = 0, port = NET_DEFAULT_PORT;
    int used = 0;
    if (std::sscanf(text, "%u.%u.%u.%u%n", &a, &b, &c, &d, &used) != 4) {
        return false;
    }
    if (text[used] == ':' && std::sscanf(text + used + 1, "%u", &port) != 1) {
        return false;
    }
    if (port == 0 || (a == 0 && b == 0 && c == 0 && d == 0)) {
        return false;
    }
    if (a == 255 && b == 255 && c == 255 && d == 255) {
        return false;
    }
    return a < 224 || a > 239;
}

// The port named behind a colon: plain digits from 1 to 65535, else 0.
int PortNumber(const std::string &text) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value > 0 && value < 65536 ? static_cast<int>(value) : 0;
}

// Whether a host (in network order) can be asked at all: not "any", not
// broadcast, no multicast group.
bool IsQueryableHost(uint32_t host) {
    const uint32_t value = P_NetOrder32(host);
    const uint32_t first = value >> 24;
    return value != 0 && value != 0xffffffffu && (first < 224 || first > 239);
}

int TargetIndexOf(const NetAddress *address) {
    if (address == nullptr) {
        return engine.broadcast_index;
    }
    auto found = engine.index.find(address);
    return found != engine.index.end() ? static_cast<int>(found->second) : -1;
}

bool IsOpen(QueryTargetStatus status) {
    return status == STATUS_WAITING_TO_SEND || status == STATUS_AWAITING_REPLY;
}

void SetStatus(QueryTarget &target, QueryTargetStatus status) {
    engine.open_targets += (IsOpen(status) ? 1 : 0) - (IsOpen(target.status) ? 1 : 0);
    target.status = status;
}

QueryTarget &Append(NetAddress *address, QueryTargetKind kind) {
    QueryTarget target{};
    target.address = address;
    target.kind = kind;
    target.status = STATUS_WAITING_TO_SEND;
    engine.targets.push_back(target);
    ++engine.open_targets;
    const size_t at = engine.targets.size() - 1;
    engine.unsent.push_back(at);
    if (address != nullptr) {
        engine.index.emplace(address, at);
    } else {
        engine.broadcast_index = static_cast<int>(at);
    }
    return engine.targets[at];
}

// An address of the transport for the text, kept until the next search.
NetAddress *Lookup(const char *text) {
    NetAddress *address = NET_ContextLookup(engine.context, text);
    if (address != nullptr) {
        engine.interned.insert(address);
    }
    return address;
}

// Gives every address of the ended search back to its transport. Nothing
// else holds them: rows keep copies of their texts.
void ReleaseAddresses() {
    for (NetAddress *address : engine.interned) {
        if (address->module != nullptr && address->module->free_address != nullptr) {
            address->module->free_address(address);
        }
    }
    engine.interned.clear();
}

bool HasRoom() {
    return static_cast<int>(engine.targets.size()) < QUERY_MAX_TARGETS;
}

// Drops the heads of the queues that are out of date.
void PruneQueues() {
    auto stale = [](const SentEntry &entry) {
        const QueryTarget &target = engine.targets[entry.index];
        return target.status != STATUS_AWAITING_REPLY || target.send_count != entry.send_count;
    };
    while (!engine.unsent.empty() &&
           engine.targets[engine.unsent.front()].status != STATUS_WAITING_TO_SEND) {
        engine.unsent.pop_front();
    }
    while (!engine.resends.empty() && stale(engine.resends.front())) {
        engine.resends.pop_front();
    }
    while (!engine.final_sends.empty() && stale(engine.final_sends.front())) {
        engine.final_sends.pop_front();
    }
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
        address = Lookup(numeric.c_str());
    }
    if (address == nullptr || !IsQueryable(address)) {
        WarnMaster(text);
        return;
    }
    if (TargetIndexOf(address) < 0) {
        Append(address, KIND_MASTER);
    }
}

// Adds a server of the master's list, given its resolved host; one that
// finds the list full is counted as not listed.
void AddListed(uint32_t host, const std::string &port, bool has_port) {
    // Checked before the lookup: an address that can never be asked is not
    // interned at all.
    if (!IsQueryableHost(host) || (has_port && PortNumber(port) == 0)) {
        return;
    }
    std::string numeric = DottedQuad(host);
    if (has_port) {
        numeric += ":" + port;
    }
    NetAddress *address = Lookup(numeric.c_str());
    if (address == nullptr || !IsQueryable(address) || TargetIndexOf(address) >= 0) {
        return;
    }
    if (!HasRoom()) {
        ++engine.not_listed;
        return;
    }
    Append(address, KIND_GAME_SERVER);
}

void StartLookup(PendingLookup pending) {
    pending.lookup = NET_StartNameLookup(pending.host.c_str());
    engine.lookups.push_back(std::move(pending));
    ++engine.current_lookups;
}

PendingLookup NewLookup(const HostPort &where, bool for_master, const char *text) {
    PendingLookup pending;
    pending.search = engine.search;
    pending.for_master = for_master;
    pending.host = where.host;
    pending.port = where.port;
    pending.has_port = where.has_port;
    pending.text = text;
    return pending;
}

// Starts queued names while running places are free; once the list is
// full they are only counted.
void StartQueuedLookups() {
    while (!engine.queued_names.empty() && engine.current_lookups < QUERY_MAX_LOOKUPS) {
        PendingLookup pending = std::move(engine.queued_names.front());
        engine.queued_names.pop_front();
        if (!HasRoom()) {
            ++engine.not_listed;
            continue;
        }
        StartLookup(std::move(pending));
    }
}

// Takes the results of finished lookups; those of ended searches are only
// freed.
void CollectLookups() {
    NET_ClearNameLookupWaitObject();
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
        if (done.search != engine.search) {
            continue;
        }
        --engine.current_lookups;
        HostPort where;
        where.port = done.port;
        where.has_port = done.has_port;
        if (done.for_master) {
            if (result == 1) {
                AddMaster(host, where, done.text.c_str());
            } else {
                WarnMaster(done.text.c_str());
            }
        } else if (result == 1) {
            AddListed(host, done.port, done.has_port);
        }
    }
    StartQueuedLookups();
}

// One address text of the master's list.
void TakeListEntry(const char *text) {
    const HostPort where = SplitAddress(text);
    if (where.host.empty() || where.host.size() > 253 ||
        (where.has_port && PortNumber(where.port) == 0)) {
        return;
    }
    uint32_t host = 0;
    if (IsNumericHost(where.host, &host)) {
        AddListed(host, where.port, where.has_port);
    } else if (!HasRoom()) {
        ++engine.not_listed;
    } else {
        engine.queued_names.push_back(NewLookup(where, false, text));
    }
}

void SendMasterRequest(NetAddress *address) {
    NetPacket *packet = NET_PacketCreate(10);
    NET_PacketPutU16(packet, PT_MASTER_LIST_REQUEST);
    NET_AddressSend(address, packet);
    NET_PacketDestroy(packet);
}

// Targets sent to three times are given up after their silence, oldest
// send first.
void GiveUpSilent() {
    const uint32_t now = Now();
    PruneQueues();
    while (!engine.final_sends.empty()) {
        QueryTarget &target = engine.targets[engine.final_sends.front().index];
        if (now - target.sent_at_ms <= QUERY_RESEND_MS) {
            break;
        }
        engine.final_sends.pop_front();
        SetStatus(target, STATUS_GAVE_UP);
        if (target.kind == KIND_MASTER) {
            std::fprintf(stderr, "NET_MasterQuery: no response from master server.\n");
        }
        PruneQueues();
    }
}

bool SendDue(uint32_t now) {
    return !engine.ever_sent || now - engine.last_send_ms > QUERY_SEND_SPACING_MS - 1;
}

// The target to send to now: of the first never-sent one and the first
// one due to be asked again, the one earlier in the list; -1 if none.
long DueTarget(uint32_t now) {
    PruneQueues();
    long due = engine.unsent.empty() ? -1 : static_cast<long>(engine.unsent.front());
    if (!engine.resends.empty()) {
        const size_t again = engine.resends.front().index;
        if (now - engine.targets[again].sent_at_ms > QUERY_RESEND_MS &&
            (due < 0 || static_cast<long>(again) < due)) {
            due = static_cast<long>(again);
        }
    }
    return due;
}

void SendOne() {
    const uint32_t now = Now();
    if (!SendDue(now)) {
        return;
    }
    const long due = DueTarget(now);
    if (due < 0) {
        return;
    }
    const auto at = static_cast<size_t>(due);
    QueryTarget &target = engine.targets[at];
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
    SetStatus(target, STATUS_AWAITING_REPLY);
    target.sent_at_ms = now;
    engine.last_send_ms = now;
    engine.ever_sent = true;
    (target.send_count < QUERY_MAX_SENDS ? engine.resends : engine.final_sends)
        .push_back(SentEntry{at, target.send_count});
}

void HandleMasterList(int master, NetPacket *packet) {
    if (engine.targets[static_cast<size_t>(master)].status == STATUS_WAITING_TO_SEND) {
        return; // never asked
    }
    unsigned int type = 0;
    if (!NET_PacketGetU16(packet, &type) || type != PT_MASTER_LIST_REPLY) {
        return;
    }
    while (const char *text = NET_PacketGetText(packet)) {
        TakeListEntry(text);
    }
    SetStatus(engine.targets[static_cast<size_t>(master)], STATUS_REPLIED);
    StartQueuedLookups();
}

// A server's answer from the sender, whose target is `at` (-1: none).
void HandleServerReply(NetAddress *sender, int at, NetPacket *packet, ServerReplyCallback callback,
                       void *user_data) {
    unsigned int type = 0;
    ServerInfo info{};
    if (!NET_PacketGetU16(packet, &type) || type != PT_SERVER_REPLY ||
        !NET_ReadServerInfo(packet, &info)) {
        return;
    }
    if (at < 0) {
        // Only an answer to the broadcast is taken from a host that is no
        // target; it becomes one, timed from the latest broadcast.
        const int broadcast = engine.broadcast_index;
        if (broadcast < 0 ||
            engine.targets[static_cast<size_t>(broadcast)].status != STATUS_AWAITING_REPLY ||
            !HasRoom()) {
            return;
        }
        const uint32_t sent_at = engine.targets[static_cast<size_t>(broadcast)].sent_at_ms;
        // The passing address of an unknown sender becomes an interned one;
        // the text names the port unless it is 2342.
        std::string text = NET_AddressText(sender);
        if (text.find(':') == std::string::npos) {
            text += ":" + std::to_string(NET_DEFAULT_PORT);
        }
        NetAddress *interned = Lookup(text.c_str());
        if (interned == nullptr) {
            return;
        }
        sender = interned;
        at = TargetIndexOf(sender);
        if (at < 0) {
            QueryTarget &target = Append(sender, KIND_GAME_SERVER);
            SetStatus(target, STATUS_AWAITING_REPLY);
            target.sent_at_ms = sent_at;
            at = static_cast<int>(engine.targets.size() - 1);
        }
    }
    QueryTarget &target = engine.targets[static_cast<size_t>(at)];
    if (target.kind != KIND_GAME_SERVER || target.status == STATUS_REPLIED ||
        target.status == STATUS_WAITING_TO_SEND) {
        return;
    }
    SetStatus(target, STATUS_REPLIED);
    target.info = info;
    // The time of this datagram's reading, not of the poll's start.
    target.ping_ms = static_cast<int32_t>(Now() - target.sent_at_ms);
    if (callback != nullptr) {
        callback(sender, &target.info, target.ping_ms, user_data);
    }
    // The texts die with the packet.
    QueryTarget &after = engine.targets[static_cast<size_t>(at)];
    after.info.version_text = nullptr;
    after.info.description_text = nullptr;
}

// Takes every datagram waiting, up to the bound, so that one wake of the
// main loop handles a burst, and the interface still gets its turn.
void ReceiveWaiting(ServerReplyCallback callback, void *user_data) {
    for (engine.taken = 0; engine.taken < QUERY_RECEIVE_BATCH; ++engine.taken) {
        NetAddress *sender = nullptr;
        NetPacket *packet = nullptr;
        if (!NET_ContextReceive(engine.context, &sender, &packet)) {
            return;
        }
        const int at = TargetIndexOf(sender);
        if (at >= 0 && engine.targets[static_cast<size_t>(at)].kind == KIND_MASTER) {
            HandleMasterList(at, packet);
        } else {
            HandleServerReply(sender, at, packet, callback, user_data);
        }
        NET_PacketDestroy(packet);
    }
}

bool SearchRunning() {
    return engine.current_lookups > 0 || !engine.queued_names.empty() || engine.open_targets > 0;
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
    if (env != nullptr && env[0] != '\0') {
        return env;
    }
    return QUILLANE_MASTER_SERVER_ADDRESS;
}

void NET_ResetQueries() {
    if (engine.context == nullptr) {
        engine.context = NET_ContextCreate();
        NET_AddModule(engine.context, &net_sdl_module);
    }
    for (int i = 0; i < engine.context->num_modules; ++i) {
        engine.context->modules[i]->init_client();
    }
    engine.targets.clear();
    engine.index.clear();
    engine.broadcast_index = -1;
    engine.unsent.clear();
    engine.resends.clear();
    engine.final_sends.clear();
    engine.open_targets = 0;
    engine.not_listed = 0;
    ReleaseAddresses();
    // Lookups of the previous search finish on their own and are then
    // dropped; those not yet begun are called off.
    ++engine.search;
    engine.current_lookups = 0;
    engine.queued_names.clear();
    for (PendingLookup &pending : engine.lookups) {
        NET_CancelNameLookup(pending.lookup);
    }
    // Those that have finished (or were called off) are freed now.
    CollectLookups();
    // Answers still queued for the previous search are not this one's.
    NetAddress *sender = nullptr;
    NetPacket *packet = nullptr;
    for (int i = 0; i < 65536 && NET_ContextReceive(engine.context, &sender, &packet); ++i) {
        NET_PacketDestroy(packet);
    }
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
    StartLookup(NewLookup(where, true, text));
    return 1;
}

int NET_PollQueries(ServerReplyCallback callback, void *user_data) {
    if (engine.context == nullptr) {
        return 0;
    }
    CollectLookups();
    GiveUpSilent();
    SendOne();
    ReceiveWaiting(callback, user_data);
    return SearchRunning() ? 1 : 0;
}

QueryTarget *NET_FindTarget(NetAddress *address, int add) {
    int at = TargetIndexOf(address);
    if (at < 0) {
        if (!add) {
            return nullptr;
        }
        Append(address, address != nullptr ? KIND_GAME_SERVER : KIND_LAN_BROADCAST);
        at = static_cast<int>(engine.targets.size() - 1);
    }
    return &engine.targets[static_cast<size_t>(at)];
}

void NET_SendServerQuery(NetAddress *address) {
    NetPacket *packet = NET_PacketCreate(10);
    NET_PacketPutU16(packet, PT_SERVER_QUERY);
    if (address != nullptr) {
        NET_AddressSend(address, packet);
    } else {
        NET_ContextBroadcast(engine.context, packet);
    }
    NET_PacketDestroy(packet);
}

int NET_ReadServerInfo(NetPacket *packet, ServerInfo *info) {
    unsigned int value = 0;
    if ((info->version_text = NET_PacketGetText(packet)) == nullptr) {
        return 0;
    }
    int32_t *numbers[] = {&info->game_running, &info->player_count, &info->player_limit,
                          &info->mode, &info->variant};
    for (int32_t *number : numbers) {
        if (!NET_PacketGetU8(packet, &value)) {
            return 0;
        }
        *number = static_cast<int32_t>(value);
    }
    return (info->description_text = NET_PacketGetText(packet)) != nullptr ? 1 : 0;
}

P_WaitObject NET_QueryWaitObject() {
    return NET_SDL_WaitObject();
}

P_WaitObject NET_QueryLookupWaitObject() {
    return NET_NameLookupWaitObject();
}

int NET_QueryNextDeadline() {
    if (engine.context == nullptr) {
        return -1;
    }
    const uint32_t now = Now();
    long best = -1;
    auto consider = [&best](long wait) {
        if (wait < 0) {
            wait = 0;
        }
        if (best < 0 || wait < best) {
            best = wait;
        }
    };
    // A lookup that signals wakes the loop through its wait object; one that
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
    auto silence = [now](const SentEntry &entry) {
        return static_cast<long>(QUERY_RESEND_MS + 1) -
               static_cast<long>(now - engine.targets[entry.index].sent_at_ms);
    };
    // The heads of the queues are the earliest of each kind.
    PruneQueues();
    if (!engine.unsent.empty()) {
        consider(spacing);
    }
    if (!engine.resends.empty()) {
        consider(std::max(silence(engine.resends.front()), spacing));
    }
    if (!engine.final_sends.empty()) {
        consider(silence(engine.final_sends.front()));
    }
    return static_cast<int>(best);
}

int NET_QueryNotListed() {
    return engine.not_listed;
}

int NET_QueryDatagramsTaken() {
    return engine.taken;
}

int NET_QueryTargetCount() {
    return static_cast<int>(engine.targets.size());
}

const QueryTarget *NET_QueryTargetAt(int index) {
    if (index < 0 || index >= static_cast<int>(engine.targets.size())) {
        return nullptr;
    }
    return &engine.targets[static_cast<size_t>(index)];
}
