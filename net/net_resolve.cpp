#include "net/net_resolve.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

NameLookupHook lookup_hook = nullptr;

// The finished-lookup pipe: the resolver's notification thread writes a
// byte into it; both ends never block (a full pipe is readable anyway).
int finished_pipe[2] = {-1, -1};

bool OpenFinishedPipe() {
    return finished_pipe[0] >= 0 || pipe2(finished_pipe, O_NONBLOCK | O_CLOEXEC) == 0;
}

// Runs on a thread of the resolver's own; only writes to the pipe.
void LookupFinished(sigval) {
    const char byte = 1;
    (void)!write(finished_pipe[1], &byte, 1);
}

} // namespace

struct NameLookup {
    std::string host;
    addrinfo hints;
    gaicb request;
    // Answered by the hook, or failed before it was queued.
    NameLookupHook hook = nullptr;
    bool failed = false;
    bool signals = false; // writes into the finished-lookup pipe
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
    sigevent finished{};
    if (OpenFinishedPipe()) {
        finished.sigev_notify = SIGEV_THREAD;
        finished.sigev_notify_function = LookupFinished;
        lookup->signals = true;
    }
    if (getaddrinfo_a(GAI_NOWAIT, list, 1, lookup->signals ? &finished : nullptr) != 0) {
        // Not even queued: a lookup that failed at once.
        lookup->failed = true;
    }
    return lookup;
}

int NET_CheckNameLookup(NameLookup *lookup, uint32_t *host) {
    if (lookup->hook != nullptr) {
        return lookup->hook(lookup->host.c_str(), host);
    }
    if (lookup->failed) {
        return -1;
    }
    const int status = gai_error(&lookup->request);
    if (status == EAI_INPROGRESS) {
        return 0;
    }
    if (status != 0) {
        return -1;
    }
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
    if (lookup->hook == nullptr && !lookup->failed) {
        gai_cancel(&lookup->request);
    }
}

void NET_FreeNameLookup(NameLookup *lookup) {
    if (lookup->hook == nullptr && !lookup->failed && lookup->request.ar_result != nullptr) {
        freeaddrinfo(lookup->request.ar_result);
    }
    delete lookup;
}

int NET_NameLookupDescriptor() {
    return OpenFinishedPipe() ? finished_pipe[0] : -1;
}

void NET_DrainNameLookupDescriptor() {
    char bytes[64];
    while (finished_pipe[0] >= 0 && read(finished_pipe[0], bytes, sizeof(bytes)) > 0) {
    }
}

int NET_NameLookupSignals(const NameLookup *lookup) {
    return lookup->hook == nullptr && !lookup->failed && lookup->signals ? 1 : 0;
}

void NET_SetNameLookupHook(NameLookupHook hook) {
    lookup_hook = hook;
}
