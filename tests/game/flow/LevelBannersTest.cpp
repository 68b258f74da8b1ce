/*
 * Runs the level-clear and level-failed banners on a small scene and watches the label they drive.
 * Show activates the label at scale 0, Advance moves the scale on by the time passed, and Hide
 * deactivates the label. The clear banner overshoots its full size before settling, while the
 * failed one approaches it exponentially.
 */
#include "game/flow/LevelComplete.h"
#include "game/flow/LevelFailedBanner.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A banner component on its object with a label child, as on the main canvas.
template <class Banner>
struct BannerOnCanvas {
    engine::Scene scene{"Canvas"};
    Banner* banner = nullptr;
    engine::Text* label = nullptr;
    BannerOnCanvas() {
        // Create is given no scene, so this one is made active before the objects are built.
        engine::Scene::SetActive(&scene);
        engine::GameObject* root = engine::GameObject::Create("Banner");
        banner = root->AddComponent<Banner>();
        label = engine::GameObject::Create("Label", root->GetTransform())->template AddComponent<engine::Text>();
        banner->label = label;
    }
    bool LabelShown() const { return label->GetGameObject()->ActiveSelf(); }
    float LabelScale() const { return label->GetTransform()->LocalScale().x; }
};

}  // namespace

TEST(LevelCompleteBanner, SpringsInFromZeroPastItsSizeAndSettles) {
    BannerOnCanvas<game::LevelComplete> c;
    c.banner->Hide();
    EXPECT_FALSE(c.LabelShown());
    c.banner->Show();
    EXPECT_TRUE(c.LabelShown());
    EXPECT_EQ(c.label->text, "LEVEL CLEAR!");
    EXPECT_FLOAT_EQ(c.LabelScale(), 0);
    float peak = 0;
    for (int i = 0; i < 60; ++i) {
        c.banner->Advance(1.0f / 60);
        // The overshoot is over by the end of the second, so the largest scale has to be recorded
        // frame by frame.
        peak = std::max(peak, c.LabelScale());
    }
    EXPECT_GT(peak, 1.05f);
    EXPECT_NEAR(c.LabelScale(), 1, 0.01f);
    c.banner->Hide();
    EXPECT_FALSE(c.LabelShown());
}

TEST(LevelFailedBanner, PutsTheTextAndThePopInOnTheLabel) {
    BannerOnCanvas<game::LevelFailedBanner> c;
    c.banner->Hide();
    EXPECT_FALSE(c.LabelShown());
    c.banner->Show();
    EXPECT_TRUE(c.LabelShown());
    EXPECT_FLOAT_EQ(c.LabelScale(), 0);
    // The default rate of 10 per second: about 63 % after 0.1 s in any frame steps.
    for (int i = 0; i < 6; ++i) c.banner->Advance(0.1f / 6);
    EXPECT_NEAR(c.LabelScale(), 0.632f, 0.002f);
    // The expected text is taken from the banner's own state, so the test does not depend on which
    // message was chosen.
    EXPECT_EQ(c.label->text, c.banner->Banner().Text());
    c.banner->Hide();
    EXPECT_FALSE(c.LabelShown());
}
