// Host name lookups that never block the caller: each runs in the
// background (the system's resolver) and is polled.
#pragma once

#include <cstdint>

#include "platform/p_wait.h"

struct NameLookup;

// Starts resolving an IPv4 host name.
NameLookup *NET_StartNameLookup(const char *host);
// 0 while the lookup runs; 1 when it resolved, with the host in network
// byte order; -1 when it failed.
int NET_CheckNameLookup(NameLookup *lookup, uint32_t *host);
// Asks a lookup that nobody waits for any more to stop if it has not begun.
void NET_CancelNameLookup(NameLookup *lookup);
// Frees a lookup once it has finished (the check returned 1 or -1).
void NET_FreeNameLookup(NameLookup *lookup);

// An object the main loop's wait can watch, ready whenever a background
// lookup has finished, so that the loop can sleep until then instead of
// checking on a timer; P_NO_WAIT_OBJECT if it cannot be had. Ready stays
// ready until cleared: clear before checking the lookups, so that one
// finishing in between still wakes the loop.
P_WaitObject NET_NameLookupWaitObject();
void NET_ClearNameLookupWaitObject();
// 1 if the lookup makes that object ready when it finishes; 0 if it must be
// checked from time to time (a test's hook answers at checks).
int NET_NameLookupSignals(const NameLookup *lookup);

// Tests and the fuzz target replace the system's resolver (null restores
// it): the hook is asked at every check and answers as the check does (0
// still running, 1 resolved with the host in network order, -1 failed).
using NameLookupHook = int (*)(const char *host, uint32_t *address);
void NET_SetNameLookupHook(NameLookupHook hook);
