#include "platform/p_resolve.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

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

addrinfo Ipv4Hints() {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    return hints;
}

bool FirstIpv4(const addrinfo *info, uint32_t *address) {
    for (; info != nullptr; info = info->ai_next) {
        if (info->ai_family == AF_INET &&
            info->ai_addrlen >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
            *address = reinterpret_cast<const sockaddr_in *>(info->ai_addr)->sin_addr.s_addr;
            return true;
        }
    }
    return false;
}

} // namespace

// Runs in the C library's asynchronous resolver.
struct P_NameLookup {
    std::string host;
    addrinfo hints;
    gaicb request;
    bool signals = false;    // writes into the finished-lookup pipe
    bool called_off = false; // taken off the resolver's queue before it began
};

bool P_ResolveIPv4(const char *host, uint32_t *address) {
    const addrinfo hints = Ipv4Hints();
    addrinfo *result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) != 0) {
        return false;
    }
    const bool found = FirstIpv4(result, address);
    freeaddrinfo(result);
    return found;
}

P_NameLookup *P_StartNameLookup(const char *host) {
    auto *lookup = new P_NameLookup();
    lookup->host = host;
    lookup->hints = Ipv4Hints();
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
        delete lookup;
        return nullptr;
    }
    return lookup;
}

int P_CheckNameLookup(P_NameLookup *lookup, uint32_t *address) {
    if (lookup->called_off) {
        return -1;
    }
    const int status = gai_error(&lookup->request);
    if (status == EAI_INPROGRESS) {
        return 0;
    }
    if (status != 0) {
        return -1;
    }
    return FirstIpv4(lookup->request.ar_result, address) ? 1 : -1;
}

void P_CancelNameLookup(P_NameLookup *lookup) {
    // The C library's status of a request it took off its queue stays "in
    // progress" for good, and it never notifies: such a lookup has failed.
    if (gai_cancel(&lookup->request) == EAI_CANCELED) {
        lookup->called_off = true;
    }
}

void P_FreeNameLookup(P_NameLookup *lookup) {
    if (lookup->request.ar_result != nullptr) {
        freeaddrinfo(lookup->request.ar_result);
    }
    delete lookup;
}

bool P_NameLookupSignals(const P_NameLookup *lookup) {
    return lookup->signals;
}

P_WaitObject P_NameLookupWaitObject() {
    return OpenFinishedPipe() ? finished_pipe[0] : P_NO_WAIT_OBJECT;
}

void P_ClearNameLookupWaitObject() {
    char bytes[64];
    while (finished_pipe[0] >= 0 && read(finished_pipe[0], bytes, sizeof(bytes)) > 0) {
    }
}
