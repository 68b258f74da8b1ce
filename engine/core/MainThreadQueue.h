#pragma once
// Hand-over of work from other threads to the main thread. Worker threads (file I/O, clip
// decoding) post call-backs here; the frame loop runs them once per frame, so game code only ever
// sees results on the main thread and needs no locks.
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    /// Queue fn to run on the main thread at the next Drain. Safe from any thread.
    static void Post(std::function<void()> fn);
    /// Run everything posted so far, in posting order. Main thread only; called by the frame loop.
    /// Returns the number of call-backs run.
    static int Drain();
    /// True when nothing is waiting.
    static bool Empty();
};

}  // namespace engine
