/*
 * Runs coroutines through the real frame loop and checks when they start, resume and end. Start
 * runs a routine up to its first wait before it returns; after that, RunFrame resumes the ones
 * whose wait is over. The routines report through references to the test's own variables, which
 * therefore have to outlive them. Ends are provoked by finishing, stopping, throwing, and
 * destroying an owner or a whole scene.
 */
#include <gtest/gtest.h>

#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "support/TestComponents.h"

#include <stdexcept>

using namespace engine;

namespace {

class Routines : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        testing_support::RegisterTestComponents();
        Scene::SetActive(&scene);
    }
    void TearDown() override { Time::Reset(); }
    // Frames of 0.1 s through the real frame loop.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) loop.RunFrame(0.1f);
    }
    Scene scene{"Test"};
    FrameLoop loop{scene};
    std::vector<std::string> log;
};

Routine Steps(std::vector<std::string>& log) {
    log.push_back("start");
    co_await NextFrame();
    log.push_back("frame");
    co_await WaitForSeconds(0.25f);
    log.push_back("waited");
}

TEST_F(Routines, RunAtOnceThenResumeAfterUpdateOncePerFrame) {
    scene.Routines().Start(Steps(log));
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    Frames(1);
    EXPECT_EQ(log.size(), 2u);
    Frames(2);  // 0.2 s of the 0.25 s
    EXPECT_EQ(log.size(), 2u);
    // The wait began in frame 1, so this frame brings it to 0.3 s, past 0.25 s.
    Frames(1);
    EXPECT_EQ(log.back(), "waited");
    EXPECT_EQ(scene.Routines().Count(), 0);
}

TEST_F(Routines, SecondsAreScaledGameTime) {
    auto h = scene.Routines().Start(Steps(log));
    Frames(1);
    Time::SetTimeScale(0);
    // Two real seconds, eight times the wait, pass at scale 0.
    Frames(20);
    EXPECT_EQ(log.size(), 2u);  // paused time holds the wait
    Time::SetTimeScale(2);
    Frames(2);                  // 0.4 s of game time
    EXPECT_EQ(log.back(), "waited");
    EXPECT_FALSE(h.IsRunning());
}

Routine Inner(std::vector<std::string>& log, int& counter) {
    log.push_back("inner");
    co_await WaitUntil([&] { return counter >= 3; });
    log.push_back("inner done");
}

Routine Outer(std::vector<std::string>& log, int& counter) {
    co_await Inner(log, counter);
    log.push_back("outer done");
    // Inner ends at counter 3, so this still holds until the test sets 5.
    co_await WaitWhile([&] { return counter < 5; });
    log.push_back("end");
}

TEST_F(Routines, AwaitAnotherRoutineAndPredicates) {
    int counter = 0;
    scene.Routines().Start(Outer(log, counter));
    EXPECT_EQ(log, (std::vector<std::string>{"inner"}));
    // The third pass makes the predicate true; Inner ends and Outer goes on within that same
    // frame.
    for (int i = 0; i < 3; ++i) {
        ++counter;
        Frames(1);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "inner done", "outer done"}));
    counter = 5;
    Frames(1);
    EXPECT_EQ(log.back(), "end");
}

Routine Forever(int& ticks) {
    // The loop has no exit, so -1 can only come from the coroutine frame being destroyed, which
    // runs this destructor.
    struct Alive {
        int& flag;
        ~Alive() { flag = -1; }
    } alive{ticks};
    for (;;) {
        ++ticks;
        co_await NextFrame();
    }
}

TEST_F(Routines, EndWithTheirOwnerAndCanBeStopped) {
    GameObject* owner = GameObject::Create("owner");
    auto* comp = owner->AddComponent<testing_support::Holder>();
    int a = 0, b = 0;
    comp->StartRoutine(Forever(a));
    auto hb = scene.Routines().Start(Forever(b));
    Frames(2);
    // One tick from the start and one from each of the two frames.
    EXPECT_EQ(a, 3);
    Destroy(owner);
    Frames(2);
    EXPECT_EQ(a, -1);  // the frame was destroyed, locals and all
    EXPECT_GT(b, 0);
    scene.Routines().Stop(hb);
    // No frame runs in between: Stop destroys the coroutine frame before it returns.
    EXPECT_EQ(b, -1);
    EXPECT_FALSE(hb.IsRunning());
}

Routine Throws() {
    // Waiting first makes the throw happen inside RunFrame rather than inside Start.
    co_await NextFrame();
    throw std::runtime_error("boom");
}

TEST_F(Routines, AnExceptionEndsTheRoutineWithALogLine) {
    LogCapture capture;
    scene.Routines().Start(Throws());
    Frames(2);
    EXPECT_TRUE(capture.Contains(LogLevel::Exception, "boom"));
    EXPECT_EQ(scene.Routines().Count(), 0);
}

TEST_F(Routines, FixedStepsFollowTheFixedInterval) {
    // Two fixed steps fit in each 1/60 s frame, so 60 frames give 120.
    Time::SetFixedDeltaTime(1.0f / 120.0f);
    struct Driver : FrameDriver {
        int fixed = 0, frames = 0, starts = 0;
        void DriverStart() override { ++starts; }
        void DriverFixedUpdate() override { ++fixed; }
        void DriverUpdate() override { ++frames; }
    } driver;
    loop.SetDriver(&driver);
    for (int i = 0; i < 60; ++i) loop.RunFrame(1.0f / 60.0f);
    EXPECT_EQ(driver.starts, 1);
    EXPECT_EQ(driver.frames, 60);
    EXPECT_EQ(driver.fixed, 120);
    loop.RunFrame(5.0f);  // a stall is capped
    // At 120 steps a second that is 40, where the full 5 s would need 600.
    EXPECT_NEAR(loop.FixedStepsLastFrame(), 40, 1);  // a third of a second at most
}

}  // namespace

namespace {

// Stops its routines and tries to start one more as it goes: both must be harmless while its
// scene is being destroyed.
class Stubborn : public engine::Component {
    ZB_COMPONENT(Stubborn)
public:
    // Must be set before the object is destroyed, as OnDestroy dereferences it.
    int* ticks = nullptr;
    void OnDestroy() override {
        StopAllRoutines();
        StartRoutine(Forever(*ticks));
    }
};

TEST(RoutinesTeardown, OnDestroyMayTouchRoutinesWhileTheSceneGoes) {
    int a = 0, b = 0;
    {
        // The block destroys the scene while a and b still exist for the routines to write to.
        Scene scene("Teardown");
        GameObject* g = scene.CreateGameObject("g");
        auto* s = g->AddComponent<Stubborn>();
        s->ticks = &b;
        s->StartRoutine(Forever(a));
        EXPECT_EQ(a, 1);
    }
    EXPECT_EQ(a, -1);  // ended before the objects went
    // Forever ticks as soon as it starts, so 0 shows that its body never ran.
    EXPECT_EQ(b, 0);   // never started
}

}  // namespace
