/*
 * Drives coroutines from a per-frame tick. Awaiting a wait stores that wait and the suspended
 * innermost frame in the routine's task; Tick later compares the wait with the runner's clocks and
 * resumes exactly that frame. tasks_ and roots_ are parallel lists, so an index must name the same
 * routine in both. Ending takes two steps, the done flag first and the frame's destruction second,
 * because a frame that is still executing cannot be destroyed.
 */
#include "engine/core/Routine.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <exception>

namespace engine {

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrows the exception in flight, so that the handlers below can sort it by type.
        throw;
    } catch (const std::exception& e) {
        Log::Exception(std::string("routine: ") + e.what());
    } catch (...) {
        Log::Exception("routine: unknown exception");
    }
    // With done set, the final awaiter does not hand control back to an awaiting parent, so a
    // failure in a nested routine ends the whole stack.
    if (task) task->done = true;
}

namespace detail {

void WaitAwaitable::await_suspend(coro::coroutine_handle<Routine::promise_type> h) {
    RoutineTask* task = h.promise().task;
    RoutineRunner* r = task->runner;
    wait.afterTick = r->TickCount();
    // Turns a duration into a clock value to reach: WaitForSeconds(3) awaited at scaled time 10
    // stores 13.
    if (wait.kind == RoutineWait::Kind::ScaledSeconds) wait.until += r->ScaledClock();
    if (wait.kind == RoutineWait::Kind::UnscaledSeconds) wait.until += r->UnscaledClock();
    task->current = h;
    task->wait = std::move(wait);
}

}  // namespace detail

using detail::RoutineWait;

detail::WaitAwaitable NextFrame() { return {RoutineWait{RoutineWait::Kind::NextFrame, 0, 0, {}}}; }
detail::WaitAwaitable WaitForSeconds(float s) { return {RoutineWait{RoutineWait::Kind::ScaledSeconds, s, 0, {}}}; }
detail::WaitAwaitable WaitForSecondsRealtime(float s) { return {RoutineWait{RoutineWait::Kind::UnscaledSeconds, s, 0, {}}}; }
detail::WaitAwaitable WaitUntil(std::function<bool()> p) { return {RoutineWait{RoutineWait::Kind::Until, 0, 0, std::move(p)}}; }
detail::WaitAwaitable WaitWhile(std::function<bool()> p) { return {RoutineWait{RoutineWait::Kind::While, 0, 0, std::move(p)}}; }

RoutineRunner::~RoutineRunner() {
    for (auto& t : tasks_) t->done = true;
    for (auto& r : roots_)
        if (r) r.destroy();
}

RoutineHandle RoutineRunner::Start(Routine routine, GameObject* owner, const void* tag) {
    auto root = routine.Release();
    if (!root) return {};
    auto task = std::make_shared<detail::RoutineTask>();
    task->owner = owner;
    task->hasOwner = owner != nullptr;
    task->tag = tag;
    task->runner = this;
    task->current = root;
    root.promise().task = task.get();
    tasks_.push_back(task);
    roots_.push_back(root);
    RoutineHandle handle(task);
    Resume(*task);  // runs at once, up to its first wait
    return handle;
}

void RoutineRunner::Finish(detail::RoutineTask& t) {
    t.done = true;
    if (&t == resuming_) return;  // stopped from inside itself: destroyed once it suspends
    for (size_t i = 0; i < tasks_.size(); ++i) {
        if (tasks_[i].get() == &t && roots_[i]) {
            auto root = roots_[i];
            // The slot is emptied before the destroy because destructors of the frame's locals may
            // call back into the runner, which then finds nothing left to destroy here.
            roots_[i] = {};
            root.destroy();  // destroys nested routines held in its frame too
        }
    }
}

void RoutineRunner::Stop(const RoutineHandle& handle) {
    if (auto t = handle.Task().lock(); t && !t->done) Finish(*t);
}

void RoutineRunner::StopAll(const void* tag) {
    for (size_t i = 0; i < tasks_.size(); ++i)
        if (tasks_[i]->tag == tag && !tasks_[i]->done) Finish(*tasks_[i]);
}

void RoutineRunner::Resume(detail::RoutineTask& t) {
    // Saved and restored because a routine may start another, which nests a second Resume inside
    // this one.
    detail::RoutineTask* outer = resuming_;
    resuming_ = &t;
    t.current.resume();
    resuming_ = outer;
    if (t.done) Finish(t);
}

void RoutineRunner::StopEverything() {
    for (size_t i = 0; i < tasks_.size(); ++i)
        if (!tasks_[i]->done) Finish(*tasks_[i]);
}

bool RoutineRunner::Ready(const detail::RoutineTask& t) const {
    const auto& w = t.wait;
    // A wait recorded during tick 5 can end at tick 6 at the earliest, so even WaitForSeconds(0)
    // gives up one frame.
    if (tick_ <= w.afterTick) return false;
    switch (w.kind) {
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::NextFrame: return true;
        case RoutineWait::Kind::ScaledSeconds: return scaled_ >= w.until;
        case RoutineWait::Kind::UnscaledSeconds: return unscaled_ >= w.until;
        case RoutineWait::Kind::Until: return !w.predicate || w.predicate();
        case RoutineWait::Kind::While: return !w.predicate || !w.predicate();
    }
    return true;
}

void RoutineRunner::Tick(float scaledDelta, float unscaledDelta) {
    ++tick_;
    scaled_ += scaledDelta;
    unscaled_ += unscaledDelta;
    const size_t n = tasks_.size();  // routines started during this tick wait for the next
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<detail::RoutineTask> t = tasks_[i];
        if (t->done) continue;
        if (t->hasOwner && !t->owner) {
            Finish(*t);
            continue;
        }
        if (!Ready(*t)) continue;
        // Cleared before resuming, since the routine records its next wait while Resume runs.
        t->wait = {};
        Resume(*t);
    }
    size_t w = 0;
    for (size_t i = 0; i < tasks_.size(); ++i) {
        // Finished entries leave only once their frame is gone.
        if (tasks_[i]->done && !roots_[i]) continue;
        tasks_[w] = std::move(tasks_[i]);
        roots_[w] = roots_[i];
        ++w;
    }
    tasks_.resize(w);
    roots_.resize(w);
}

int RoutineRunner::Count() const {
    int c = 0;
    for (auto& t : tasks_) c += !t->done;
    return c;
}

}  // namespace engine
