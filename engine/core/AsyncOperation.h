#pragma once
// A pollable operation that finishes on a later frame (asynchronous loads, releases).
#include "engine/core/Routine.h"

#include <memory>

namespace engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    /// True once the operation has finished (on the main thread).
    bool IsDone() const { return done_; }
    /// 0 until finished, then 1.
    float Progress() const { return done_ ? 1.0f : progress_; }
    /// Finish the operation. Main thread only.
    void MarkDone() { done_ = true; }
    void SetProgress(float p) { progress_ = p; }

private:
    bool done_ = false;
    float progress_ = 0;
};

/// Await an operation inside a routine: resumes on the first frame after it finished.
inline detail::WaitAwaitable WaitFor(std::shared_ptr<AsyncOperation> op) {
    return WaitUntil([op] { return !op || op->IsDone(); });
}

}  // namespace engine
