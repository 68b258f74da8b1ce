/*
 * Checks the seeded random generator, the game clock and the log. All three are reached through
 * static calls on shared state, so the tests put that state in place first: the random ones seed
 * before they draw, and the clock one resets before and after. The log test sends messages to a
 * capture, a subscriber and a file, then reads the file back.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

using namespace engine;

TEST(Random, ASeedRepeatsItsSequenceExactly) {
    // Each round adds seven floats from four kinds of draw, so a seed is judged on 350 values.
    auto draw = [] {
        std::vector<float> v;
        for (int i = 0; i < 50; ++i) {
            v.push_back(static_cast<float>(Random::Range(0, 1000)));
            v.push_back(Random::Range(-2.0f, 3.0f));
            glm::vec2 c = Random::InsideUnitCircle();
            glm::vec3 s = Random::InsideUnitSphere();
            v.insert(v.end(), {c.x, c.y, s.x, s.y, s.z});
        }
        return v;
    };
    Random::InitState(42);
    auto a = draw();
    Random::InitState(42);
    auto b = draw();
    Random::InitState(43);
    auto c = draw();
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Pinned values: the generator is ours, so they hold on every platform.
    Random::InitState(7);
    EXPECT_EQ(Random::Generator().Next(), RandomGenerator(7).Next());
}

// The vector helpers draw x, then y, then z: a seed gives the same points from every compiler
// (the arguments of a call run in an order each compiler chooses). Exact values, pinned.
TEST(Random, VectorHelpersDrawInAFixedOrder) {
    Random::InitState(2024);
    const float first = Random::Range(-1.0f, 1.0f), second = Random::Range(-1.0f, 1.0f);
    // Seeding again replays the same two numbers. They are about (-0.74, -0.36), of length 0.82,
    // so the pair already lies in the circle and must come back unchanged.
    Random::InitState(2024);
    const glm::vec2 c = Random::InsideUnitCircle();
    EXPECT_EQ(c, glm::vec2(first, second));
    // These draws carry on from the circle's, so adding or moving a draw after the seeding changes
    // both pinned vectors.
    const glm::vec3 s = Random::InsideUnitSphere();
    const glm::vec3 o = Random::OnUnitSphere();
    EXPECT_EQ(c, glm::vec2(-0x1.7b6706p-1f, -0x1.7166bcp-2f));
    EXPECT_EQ(s, glm::vec3(0x1.16e32p-4f, 0x1.168244p-1f, -0x1.c636dp-2f));
    EXPECT_EQ(o, glm::vec3(0x1.9bf236p-1f, -0x1.1ce076p-1f, 0x1.a90284p-3f));
}

TEST(Random, RangesAndShapes) {
    Random::InitState(1);
    for (int i = 0; i < 2000; ++i) {
        // The int range leaves out its upper bound (3, 4 or 5 here), while the float range may
        // reach it.
        int n = Random::Range(3, 6);
        EXPECT_GE(n, 3);
        EXPECT_LT(n, 6);
        float f = Random::Range(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
        EXPECT_LE(glm::length(Random::InsideUnitCircle()), 1.0f);
        EXPECT_LE(glm::length(Random::InsideUnitSphere()), 1.0f);
        EXPECT_NEAR(glm::length(Random::OnUnitSphere()), 1.0f, 1e-5f);
    }
    EXPECT_EQ(Random::Range(5, 5), 5);  // empty range
    // Reversed bounds also give the first argument.
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::min() + 1),
              std::numeric_limits<int>::min());
}

TEST(Time, ScaledAndUnscaledClocks) {
    Time::Reset();
    Time::SetTimeScale(0.5f);
    Time::BeginFrame(0.2f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.2f);
    Time::BeginFrame(-1);  // a clock that went backwards counts as no time
    EXPECT_EQ(Time::DeltaTime(), 0);
    EXPECT_EQ(Time::FrameCount(), 2);
    // Scaled time adds up: 0.2 * 0.5 from the first frame and nothing from the second, though both
    // were counted.
    EXPECT_NEAR(Time::TimeSinceStart(), 0.1, 1e-6);
    Time::SetTimeScale(-3);
    EXPECT_EQ(Time::TimeScale(), 0);
    Time::Reset();
}

TEST(Log, LevelsSinksAndHooksKeepUtf8) {
    const std::string path = testing::TempDir() + "zorbatek-log.txt";
    // Text left by an earlier run could otherwise satisfy the searches at the end.
    std::remove(path.c_str());
    ASSERT_TRUE(Log::SetFile(path));
    std::vector<std::string> hooked;
    int id = Log::Subscribe([&](const LogEntry& e) {
        if (e.level >= LogLevel::Error) hooked.push_back(e.text);
    });
    {
        LogCapture capture;
        Log::Info("SoundTableが見つからなかったのでSoundTable_0を使います");
        Log::Warning("警告");
        Log::Error("错误");
        Log::Exception("ありえないことが起こっている");
        EXPECT_EQ(capture.Count(LogLevel::Info), 1);
        EXPECT_TRUE(capture.Contains(LogLevel::Exception, "ありえないことが起こっている"));
    }
    Log::Unsubscribe(id);
    Log::Error("after");
    Log::SetFile("");
    // An exact match: the warning is below the subscriber's level, and "after" was logged once it
    // had unsubscribed.
    EXPECT_EQ(hooked, (std::vector<std::string>{"错误", "ありえないことが起こっている"}));
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_NE(ss.str().find("[info] SoundTableが見つからなかったのでSoundTable_0を使います\n"), std::string::npos);
    EXPECT_NE(ss.str().find("[exception] ありえないことが起こっている"), std::string::npos);
}
