#include "net/net_resolve.h"

#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

namespace {

NameLookupHook lookup_hook = nullptr;

} // namespace

struct NameLookup {
    std::string host;
    addrinfo hints;
    gaicb request;
    // Answered by the hook, or failed before it was queued.
    NameLookupHook hook = nullptr;
    bool failed = false;
};

NameLookup *NET_StartNameLookup(const char *host) {
    auto *lookup = new NameLookup();
    lookup->host = host;
    if (lookup_hook != nullptr) {
        lookup->hook = lookup_hook;
        return lookup;
    }
    std::memset(&lookup->hints, 0, sizeof(lookup->hints));
    lookup->hints.ai_family = AF_INET;
    lookup->hints.ai_socktype = SOCK_DGRAM;
    std::memset(&lookup->request, 0, sizeof(lookup->request));
    lookup->request.ar_name = lookup->host.c_str();
    lookup->request.ar_request = &lookup->hints;
    gaicb *list[1] = {&lookup->request};
    if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) {
        // Not even queued: a lookup that failed at once.
        lookup->failed = true;
    }
    return lookup;
}

int NET_CheckNameLookup(NameLookup *lookup, uint32_t *host) {
    if (lookup->hook != nullptr)
        return lookup->hook(lookup->host.c_str(), host);
    if (lookup->failed)
        return -1;
    const int status = gai_error(&lookup->request);
    if (status == EAI_INPROGRESS)
        return 0;
    if (status != 0)
        return -1;
    for (const addrinfo *info = lookup->request.ar_result; info != nullptr; info = info->ai_next) {
        if (info->ai_family == AF_INET &&
            info->ai_addrlen >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
            *host = reinterpret_cast<const sockaddr_in *>(info->ai_addr)->sin_addr.s_addr;
            return 1;
        }
    }
    return -1;
}

void NET_CancelNameLookup(NameLookup *lookup) {
    if (lookup->hook == nullptr && !lookup->failed)
        gai_cancel(&lookup->request);
}

void NET_FreeNameLookup(NameLookup *lookup) {
    if (lookup->hook == nullptr && !lookup->failed && lookup->request.ar_result != nullptr)
        freeaddrinfo(lookup->request.ar_result);
    delete lookup;
}

void NET_SetNameLookupHook(NameLookupHook hook) {
    lookup_hook = hook;
}
