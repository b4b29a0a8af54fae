/*
 * Wraps each lookup of the platform's resolver in a record that a hook can answer instead; callers
 * start one, check until non-zero, then free it.
 */
#include "net/net_resolve.h"

#include <string>

#include "platform/p_resolve.h"

namespace {

NameLookupHook lookup_hook = nullptr;

} // namespace

// A lookup of the system's resolver, or one the test's hook answers; a
// lookup the system could not start has neither and has failed.
struct NameLookup {
    // Own copy, since the hook is handed the name at every check.
    std::string host;
    NameLookupHook hook = nullptr;
    P_NameLookup *system = nullptr;
};

NameLookup *NET_StartNameLookup(const char *host) {
    auto *lookup = new NameLookup();
    lookup->host = host;
    // The hook is fixed per lookup here, so replacing it later leaves running lookups unchanged.
    if (lookup_hook != nullptr) {
        lookup->hook = lookup_hook;
    } else {
        lookup->system = P_StartNameLookup(host);
    }
    return lookup;
}

int NET_CheckNameLookup(NameLookup *lookup, uint32_t *host) {
    if (lookup->hook != nullptr) {
        return lookup->hook(lookup->host.c_str(), host);
    }
    // A failed start shows up here as -1, not at the start call.
    return lookup->system != nullptr ? P_CheckNameLookup(lookup->system, host) : -1;
}

// The record stays allocated and still needs NET_FreeNameLookup.
void NET_CancelNameLookup(NameLookup *lookup) {
    if (lookup->system != nullptr) {
        P_CancelNameLookup(lookup->system);
    }
}

void NET_FreeNameLookup(NameLookup *lookup) {
    if (lookup->system != nullptr) {
        P_FreeNameLookup(lookup->system);
    }
    delete lookup;
}

P_WaitObject NET_NameLookupWaitObject() {
    return P_NameLookupWaitObject();
}

void NET_ClearNameLookupWaitObject() {
    P_ClearNameLookupWaitObject();
}

int NET_NameLookupSignals(const NameLookup *lookup) {
    // Also 0 after a failed start, so only a check reveals that failure.
    return lookup->system != nullptr && P_NameLookupSignals(lookup->system) ? 1 : 0;
}

void NET_SetNameLookupHook(NameLookupHook hook) {
    lookup_hook = hook;
}
