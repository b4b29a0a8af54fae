// The server query engine: finds game servers on the local network (by
// broadcast) or through the Internet master server, queries each over UDP,
// resends on silence, gives up after three sends, and hands every answer
// with its round-trip time to a callback. Driven by polling from the main
// loop; no call ever waits for the network or for a name lookup.
#pragma once

#include <cstdint>

#include "platform/p_wait.h"

struct NetAddress;
struct NetContext;
struct NetPacket;

// Packet types, the first 16 bits of every datagram.
inline constexpr unsigned int PT_MASTER_LIST_REQUEST = 2;
inline constexpr unsigned int PT_MASTER_LIST_REPLY = 3;
inline constexpr unsigned int PT_SERVER_QUERY = 13;
inline constexpr unsigned int PT_SERVER_REPLY = 14;

// A server's answer. The texts point into the received packet and are
// valid only during the reply callback; the numbers stay in the target.
struct ServerInfo {
    const char *version_text;
    int32_t game_running; // non-zero: a game is in progress
    int32_t player_count;
    int32_t player_limit;
    int32_t mode;    // GameMode
    int32_t variant; // GameVariant
    const char *description_text;
};

enum QueryTargetKind : int32_t {
    KIND_GAME_SERVER = 0,
    KIND_MASTER = 1,
    KIND_LAN_BROADCAST = 2,
};

enum QueryTargetStatus : int32_t {
    STATUS_WAITING_TO_SEND = 0,
    STATUS_AWAITING_REPLY = 1,
    STATUS_REPLIED = 2,
    STATUS_GAVE_UP = 3,
};

struct QueryTarget {
    QueryTargetKind kind;
    QueryTargetStatus status;
    NetAddress *address; // null for the broadcast target
    ServerInfo info;     // the accepted answer (texts cleared after the callback)
    int32_t ping_ms;
    uint32_t sent_at_ms;
    uint32_t send_count;
};

// Timing: one send per 50 ms at most, a resend after more than 2000 ms of
// silence, three sends before a target is given up.
inline constexpr uint32_t QUERY_SEND_SPACING_MS = 50;
inline constexpr uint32_t QUERY_RESEND_MS = 2000;
inline constexpr uint32_t QUERY_MAX_SENDS = 3;
// A search holds at most this many targets; entries of the master's list
// beyond them are counted as not listed. Names being looked up take no
// place until they resolve.
inline constexpr int QUERY_MAX_TARGETS = 1024;
// Name lookups of a master's list running at once; the others wait their
// turn in the order of the list.
inline constexpr int QUERY_MAX_LOOKUPS = 64;
// Datagrams one poll takes at most, so that a flood never keeps the main
// loop from its input for long.
inline constexpr int QUERY_RECEIVE_BATCH = 256;

using ServerReplyCallback = void (*)(NetAddress *address, ServerInfo *info, int ping_ms,
                                     void *user_data);

// Resets the engine and queues one broadcast to the local network. 1.
int NET_StartLanSearch();
// Resets the engine and queues the master server: at once for a numeric
// address, else when its name has resolved in the background. 0 when the
// master's address is plainly unusable (the warning is printed), else 1.
int NET_StartMasterSearch();
// One step: gives up on silent targets, sends at most one query, then takes
// every datagram waiting, up to QUERY_RECEIVE_BATCH. 1 while the search
// runs, 0 when every target has replied or given up and no lookup of the
// search is pending or waiting (also with no targets).
int NET_PollQueries(ServerReplyCallback callback, void *user_data);
// Creates the context on first use; discards the targets of the previous
// search and the datagrams still queued for it, and gives the addresses it
// had interned back to the transport (whoever keeps one copies its text).
void NET_ResetQueries();
// The target with this address (null: the broadcast target), appending a
// new game server target if `add` is set and there is none. Appending may
// move the targets, so look up earlier ones again.
QueryTarget *NET_FindTarget(NetAddress *address, int add);
// A query packet to the address, or broadcast without one.
void NET_SendServerQuery(NetAddress *address);
// Reads a ServerInfo record: 1, or 0 as soon as one field cannot be read.
int NET_ReadServerInfo(NetPacket *packet, ServerInfo *info);

// The master server's address text: QUILLANE_MASTER_SERVER from the
// environment when set, else the build's setting; "host" or "host:port",
// the port 2342 unless named.
const char *NET_MasterServerAddress();

// For a main loop that waits: what to watch for the socket's datagrams
// (P_NO_WAIT_OBJECT before the first search) and for name lookups of the
// background finishing, and the milliseconds until the engine next has
// something to do: the next allowed send while a target waits to be sent,
// the next resend or give-up, or a check of a lookup that cannot signal.
// -1 when nothing is due: the search is over, or waits only for lookups
// that will make their wait object ready.
P_WaitObject NET_QueryWaitObject();
P_WaitObject NET_QueryLookupWaitObject();
int NET_QueryNextDeadline();

// Servers of the current search's master list that were left out because
// the list was full.
int NET_QueryNotListed();
// The datagrams the latest poll took (whatever became of them).
int NET_QueryDatagramsTaken();

// The targets of the current search, in the order of adding.
int NET_QueryTargetCount();
const QueryTarget *NET_QueryTargetAt(int index);

// Tests: a clock in place of I_ElapsedMs (null restores it), and a context
// to use instead of the UDP one (before the first search).
void NET_SetQueryClock(uint32_t (*clock)());
void NET_UseQueryContext(NetContext *context);
