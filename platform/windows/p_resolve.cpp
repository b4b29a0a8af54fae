#include "platform/p_resolve.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/p_charset.h"
#include "platform/p_socket.h"

// A lookup waits in the queue, then runs on one of the worker threads; the
// worker's last act is to publish the result, so that the owner may free
// the record as soon as it sees one.
struct P_NameLookup {
    std::wstring host;
    uint32_t address = 0;
    std::atomic<int> state{0}; // 0 waiting or running, 1 resolved, -1 failed
};

namespace {

// Workers are started as lookups wait, up to this many; they then stay for
// the rest of the process, waiting for more. A name server that never
// answers holds a worker for its whole time-out, so several run at once.
constexpr int MAX_WORKERS = 16;

struct Workers {
    std::mutex mutex;
    std::condition_variable queued;
    std::deque<P_NameLookup *> queue;
    int started = 0;
    int idle = 0;
    // Set, and left set until cleared, whenever a lookup finishes.
    HANDLE finished = nullptr;
};

// Lives until the process ends: its workers do.
Workers &workers = *new Workers();

bool Resolve(const std::wstring &host, uint32_t *address) {
    if (!P_StartNetwork()) {
        return false;
    }
    ADDRINFOW hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    ADDRINFOW *result = nullptr;
    if (GetAddrInfoW(host.c_str(), nullptr, &hints, &result) != 0) {
        return false;
    }
    bool found = false;
    for (const ADDRINFOW *info = result; info != nullptr && !found; info = info->ai_next) {
        if (info->ai_family == AF_INET && info->ai_addrlen >= sizeof(sockaddr_in)) {
            *address = reinterpret_cast<const sockaddr_in *>(info->ai_addr)->sin_addr.s_addr;
            found = true;
        }
    }
    FreeAddrInfoW(result);
    return found;
}

void Finish(P_NameLookup *lookup, int state) {
    lookup->state.store(state, std::memory_order_release);
    SetEvent(workers.finished);
}

void Work() {
    for (;;) {
        P_NameLookup *lookup = nullptr;
        {
            std::unique_lock<std::mutex> lock(workers.mutex);
            ++workers.idle;
            workers.queued.wait(lock, [] { return !workers.queue.empty(); });
            --workers.idle;
            lookup = workers.queue.front();
            workers.queue.pop_front();
        }
        uint32_t address = 0;
        const bool resolved = Resolve(lookup->host, &address);
        lookup->address = address;
        Finish(lookup, resolved ? 1 : -1);
    }
}

bool OpenFinishedEvent() {
    static const bool opened = [] {
        workers.finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        return workers.finished != nullptr;
    }();
    return opened;
}

} // namespace

bool P_ResolveIPv4(const char *host, uint32_t *address) {
    return Resolve(P_Utf8ToWide(host), address);
}

P_NameLookup *P_StartNameLookup(const char *host) {
    if (!OpenFinishedEvent()) {
        return nullptr;
    }
    auto *lookup = new P_NameLookup();
    lookup->host = P_Utf8ToWide(host);
    std::lock_guard<std::mutex> lock(workers.mutex);
    workers.queue.push_back(lookup);
    if (workers.idle < static_cast<int>(workers.queue.size()) && workers.started < MAX_WORKERS) {
        try {
            std::thread(Work).detach();
            ++workers.started;
        } catch (const std::system_error &) {
            // The running workers take it in their turn; with none, it fails.
            if (workers.started == 0) {
                workers.queue.pop_back();
                delete lookup;
                return nullptr;
            }
        }
    }
    workers.queued.notify_one();
    return lookup;
}

int P_CheckNameLookup(P_NameLookup *lookup, uint32_t *address) {
    const int state = lookup->state.load(std::memory_order_acquire);
    if (state == 1) {
        *address = lookup->address;
    }
    return state;
}

void P_CancelNameLookup(P_NameLookup *lookup) {
    std::lock_guard<std::mutex> lock(workers.mutex);
    auto found = std::find(workers.queue.begin(), workers.queue.end(), lookup);
    if (found != workers.queue.end()) {
        workers.queue.erase(found);
        Finish(lookup, -1);
    }
}

void P_FreeNameLookup(P_NameLookup *lookup) {
    delete lookup;
}

bool P_NameLookupSignals(const P_NameLookup *) {
    return true;
}

P_WaitObject P_NameLookupWaitObject() {
    return OpenFinishedEvent() ? workers.finished : P_NO_WAIT_OBJECT;
}

void P_ClearNameLookupWaitObject() {
    if (workers.finished != nullptr) {
        ResetEvent(workers.finished);
    }
}
