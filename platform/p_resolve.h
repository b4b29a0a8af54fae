// Host name lookups of the system: one that blocks, and lookups that run in
// the background and signal when they finish, so that a main loop can sleep
// until then.
#pragma once

#include <cstdint>

#include "platform/p_wait.h"

// Resolves an IPv4 host name (or a dotted quad), waiting for the answer:
// true with the first IPv4 host, in network byte order.
bool P_ResolveIPv4(const char *host, uint32_t *address);

struct P_NameLookup;

// Starts resolving an IPv4 host name in the background; null when it could
// not even be started (a lookup that failed at once).
P_NameLookup *P_StartNameLookup(const char *host);
// 0 while the lookup runs or waits its turn; 1 when it resolved, with the
// host in network byte order; -1 when it failed or was called off.
int P_CheckNameLookup(P_NameLookup *lookup, uint32_t *address);
// Calls a lookup off if it has not begun (it has then failed, and may not
// make the wait object ready); one that runs finishes anyway.
void P_CancelNameLookup(P_NameLookup *lookup);
// Frees a lookup once it has finished (the check returned 1 or -1).
void P_FreeNameLookup(P_NameLookup *lookup);
// Whether the lookup makes the wait object ready when it finishes; if not,
// it must be checked from time to time.
bool P_NameLookupSignals(const P_NameLookup *lookup);

// Ready whenever a background lookup has finished, until cleared: clear it
// before checking the lookups, so that one finishing in between still wakes
// the loop. It may also be ready for one already seen finished (a wake for
// nothing). P_NO_WAIT_OBJECT if it cannot be had.
P_WaitObject P_NameLookupWaitObject();
void P_ClearNameLookupWaitObject();
