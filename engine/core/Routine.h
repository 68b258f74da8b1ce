#pragma once
// Resumable routines on C++20 coroutines, resumed once per frame after Update.
//
//     Routine CoBlink(Eye& eye) {
//         for (;;) {
//             co_await WaitForSeconds(3);     // scaled game time
//             eye.Close();
//             co_await NextFrame();
//             co_await WaitUntil([&] { return eye.Closed(); });
//             co_await CoOpen(eye);           // another routine, to its end
//         }
//     }
//
// A routine starts running at once, up to its first wait. A routine owned by an object ends
// (its frame is destroyed, locals and all) when that object is destroyed.
#include "engine/core/Coroutine.h"
#include "engine/core/Object.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class GameObject;
class RoutineRunner;

namespace detail {

/// What the innermost routine of a task waits for.
struct RoutineWait {
    enum class Kind { None, NextFrame, ScaledSeconds, UnscaledSeconds, Until, While };
    Kind kind = Kind::None;
    double until = 0;             // clock value to reach (seconds kinds)
    long afterTick = 0;           // resume no earlier than the tick after this one
    std::function<bool()> predicate;
};

/// One started routine with its stack of nested routines.
struct RoutineTask {
    coro::coroutine_handle<> current;  // innermost suspended routine
    RoutineWait wait;
    Ref<GameObject> owner;
    bool hasOwner = false;
    bool done = false;
    const void* tag = nullptr;    // the component that started it, for StopAllRoutines
    RoutineRunner* runner = nullptr;
};

}  // namespace detail

/// A coroutine returned by routine functions. Move-only; owns its frame until started.
class Routine {
public:
    struct promise_type {
        detail::RoutineTask* task = nullptr;
        coro::coroutine_handle<> parent;
        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            coro::coroutine_handle<> await_suspend(coro::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                bool failed = p.task && p.task->done;  // an exception ended the whole task
                if (p.parent && !failed) {
                    p.task->current = p.parent;  // a nested routine ended: its caller goes on now
                    return p.parent;
                }
                if (p.task) p.task->done = true;
                return coro::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    /// Awaiting a routine runs it to its end inside the caller.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    template <class P>
    coro::coroutine_handle<> await_suspend(coro::coroutine_handle<P> caller) noexcept {
        handle_.promise().parent = caller;
        handle_.promise().task = caller.promise().task;
        caller.promise().task->current = handle_;
        return handle_;
    }
    void await_resume() const noexcept {}

    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

/// Identifies a started routine; stop it with RoutineRunner::Stop.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineTask> t) : task_(std::move(t)) {}
    /// True while the routine has not reached its end and was not stopped.
    bool IsRunning() const {
        auto t = task_.lock();
        return t && !t->done;
    }
    std::weak_ptr<detail::RoutineTask> Task() const { return task_; }

private:
    std::weak_ptr<detail::RoutineTask> task_;
};

namespace detail {
/// Base of the wait awaitables: records the wait in the task of the awaiting routine.
struct WaitAwaitable {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Resume on the next frame.
detail::WaitAwaitable NextFrame();
/// Resume once this many seconds of scaled game time have passed (time scale 0 holds it).
detail::WaitAwaitable WaitForSeconds(float seconds);
/// Resume once this many unscaled seconds have passed.
detail::WaitAwaitable WaitForSecondsRealtime(float seconds);
/// Resume on the first frame where the predicate holds (checked from the next frame on).
detail::WaitAwaitable WaitUntil(std::function<bool()> predicate);
/// Resume on the first frame where the predicate no longer holds.
detail::WaitAwaitable WaitWhile(std::function<bool()> predicate);

/// Runs started routines. Each scene has one; the frame loop ticks it after Update.
class RoutineRunner {
public:
    RoutineRunner() = default;
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    /// Start a routine; it runs at once to its first wait. With an owner it ends with it.
    RoutineHandle Start(Routine routine, GameObject* owner = nullptr, const void* tag = nullptr);
    /// Stop a routine; its frame (and the frames of routines it awaits) is destroyed.
    void Stop(const RoutineHandle& handle);
    /// Stop every routine started with this tag.
    void StopAll(const void* tag);
    /// Stop every routine (a scene that goes away).
    void StopEverything();
    /// Resume every routine whose wait is over. scaledDelta and unscaledDelta advance its clocks.
    void Tick(float scaledDelta, float unscaledDelta);
    /// Routines still running.
    int Count() const;

    double ScaledClock() const { return scaled_; }
    double UnscaledClock() const { return unscaled_; }
    long TickCount() const { return tick_; }

private:
    bool Ready(const detail::RoutineTask& t) const;
    void Finish(detail::RoutineTask& t);
    void Resume(detail::RoutineTask& t);
    detail::RoutineTask* resuming_ = nullptr;
    std::vector<std::shared_ptr<detail::RoutineTask>> tasks_;
    std::vector<coro::coroutine_handle<>> roots_;  // parallel to tasks_: the outermost frame
    double scaled_ = 0;
    double unscaled_ = 0;
    long tick_ = 0;
};

}  // namespace engine
