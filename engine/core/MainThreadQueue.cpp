/*
 * Collects callbacks from other threads under a mutex, and runs them in posting order on the
 * thread that calls Drain.
 */
#include "engine/core/MainThreadQueue.h"

#include "engine/core/Log.h"

#include <exception>

namespace engine {
namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_pending;
}  // namespace

void MainThreadQueue::Post(std::function<void()> fn) {
    std::lock_guard lock(g_mutex);
    g_pending.push_back(std::move(fn));
}

int MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(g_mutex);
        // Taking the whole batch lets callbacks run without the lock, so one may call Post itself;
        // that work waits for the next Drain.
        batch.swap(g_pending);
    }
    for (auto& fn : batch) {
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Exception(e.what());  // a call-back's failure must not stop the frame
        }
    }
    return static_cast<int>(batch.size());
}

bool MainThreadQueue::Empty() {
    std::lock_guard lock(g_mutex);
    return g_pending.empty();
}

}  // namespace engine
