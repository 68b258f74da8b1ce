/*
 * Checks the state behind the level-failed banner without a scene: visibility, the chosen text and
 * the pop-in scale. Show picks a message and sets the scale back to 0, Update moves it towards 1
 * while the banner is visible, and Hide freezes it.
 */
#include "game/flow/LevelFailed.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using game::LevelFailed;

namespace {

LevelFailed Banner(std::vector<std::string> messages, float scaleSpeed = 10.0f) {
    LevelFailed b;
    b.SetMessages(std::move(messages));
    b.SetScaleSpeed(scaleSpeed);
    return b;
}

}  // namespace

TEST(LevelFailed, HiddenUntilShownAndFrozenWhenHidden) {
    LevelFailed b = Banner({"Oops"});
    EXPECT_FALSE(b.Visible());
    // Updating before the first Show must not start the pop-in.
    b.Update(0.1f);
    EXPECT_EQ(b.Scale(), 0.0f);
    b.Show();
    EXPECT_TRUE(b.Visible());
    EXPECT_EQ(b.Text(), "Oops");
    b.Update(0.05f);
    const float s = b.Scale();
    b.Hide();
    EXPECT_FALSE(b.Visible());
    b.Update(1.0f);
    EXPECT_EQ(b.Scale(), s);
}

TEST(LevelFailed, PopInIsIndependentOfTheFrameRate) {
    const float expected = 1.0f - std::exp(-1.0f);  // about 63 % after 0.1 s at speed 10
    for (int frames : {1, 6, 10, 100}) {
        LevelFailed b = Banner({"x"});
        b.Show();
        // The same 0.1 s is split into 1 to 100 steps. A plain step of speed * dt would already
        // reach 10 * 0.1 = 1 in the single-frame case instead of 0.632.
        for (int i = 0; i < frames; ++i) b.Update(0.1f / static_cast<float>(frames));
        EXPECT_NEAR(b.Scale(), expected, 1e-5f) << frames << " frames";
    }
    LevelFailed b = Banner({"x"});
    b.Show();
    for (int i = 0; i < 200; ++i) b.Update(1.0f / 60.0f);
    EXPECT_NEAR(b.Scale(), 1.0f, 1e-5f);
    EXPECT_LE(b.Scale(), 1.0f);
}

TEST(LevelFailed, ShowAgainRestartsWithAFreshRandomText) {
    LevelFailed b = Banner({"A", "B", "C"});
    engine::Random::InitState(3);
    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i) {
        b.Show();
        // The previous round left the scale at about 0.86, so this shows that Show restarts a
        // banner that is still visible.
        EXPECT_EQ(b.Scale(), 0.0f);
        seen.insert(b.Text());
        b.Update(0.2f);
        EXPECT_GT(b.Scale(), 0.0f);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"A", "B", "C"}));
}

TEST(LevelFailed, NoMessagesShowsAnEmptyTextWithAWarning) {
    LevelFailed b = Banner({});
    engine::LogCapture log;
    b.Show();
    EXPECT_TRUE(b.Visible());
    EXPECT_TRUE(b.Text().empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
}
