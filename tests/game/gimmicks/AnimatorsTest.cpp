// Material and texture animators: each animates its own copy of the material, eases the colour
// and glow through their cycle, keeps the texture offset in [0, 1), and without a material warns
// once and does nothing.
#include "LevelObjectFixture.h"

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/Material.h"
#include "game/gimmicks/MaterialAnimator.h"
#include "game/gimmicks/TextureAnimator.h"

namespace gimmick_test {
namespace {

using engine::Material;
using engine::Vec4;

// The objects made here share one material, so an animator that wrote to the asset instead of its
// own copy would change the look of the others too.
class AnimatorsTest : public LevelObjectTest {
protected:
    engine::GameObject* AddShown(const char* name) {
        engine::GameObject* g = scene.CreateGameObject(name, level->GetTransform());
        g->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(shared);
        return g;
    }
    std::shared_ptr<Material> shared = std::make_shared<Material>();
};

TEST_F(AnimatorsTest, MaterialAnimatorCyclesItsOwnCopy) {
    engine::GameObject* beacon = AddShown("Beacon");
    engine::GameObject* other = AddShown("Other");
    auto* anim = beacon->AddComponent<game::MaterialAnimator>();
    anim->colorA = {0, 0, 0, 1};
    anim->colorB = {1, 0.5f, 0, 1};
    anim->animateEmission = true;
    anim->emissionA = {0, 0, 0, 1};
    anim->emissionB = {0, 0, 2, 1};
    anim->periodSeconds = 2;
    struct Case {
        float advance;
        float blend;
    };
    // The advances add up: the cases land at 0, 0.5, 1, 2 and 5 seconds. With a period of 2 the
    // blend peaks at 1 s and is back at 0 at 2 s; 5 s is two whole cycles plus 1 s, so it peaks
    // again.
    const Case cases[] = {{0, 0}, {0.5f, 0.5f}, {0.5f, 1}, {1.0f, 0}, {3.0f, 1}};
    for (const Case& c : cases) {
        anim->Advance(c.advance);
        EXPECT_NEAR(anim->Blend(), c.blend, 1e-4) << c.advance;
        const Material* m = anim->AnimatedMaterial();
        ASSERT_TRUE(m);
        EXPECT_NEAR(m->GetColor().x, c.blend, 1e-4);
        // Emission blue runs from 0 to 2, hence twice the blend.
        EXPECT_NEAR(m->GetColor(Material::EmissionColorProperty).z, 2 * c.blend, 1e-4);
    }
    // The renderer must now show the animated copy, otherwise the animation would run unseen.
    EXPECT_EQ(beacon->GetComponent<engine::MeshRenderer>()->SharedMaterial().get(), anim->AnimatedMaterial());
    EXPECT_EQ(other->GetComponent<engine::MeshRenderer>()->SharedMaterial(), shared);
    EXPECT_EQ(shared->GetColor(), Vec4(1, 1, 1, 1)) << "the asset keeps its look";
    EXPECT_FALSE(shared->HasProperty(Material::EmissionColorProperty));
}

TEST_F(AnimatorsTest, TextureAnimatorScrollsAndWraps) {
    auto* anim = AddShown("Belt")->AddComponent<game::TextureAnimator>();
    anim->tiling = {2, 4};
    anim->scrollSpeed = {0.25f, -0.75f};
    anim->Advance(1);
    EXPECT_NEAR(anim->Offset().x, 0.25f, 1e-5);
    EXPECT_NEAR(anim->Offset().y, 0.25f, 1e-5) << "-0.75 wraps to 0.25";
    // 3700 more seconds move x by 925 whole tiles and y by 2775, so rounding near a wrap gets many
    // chances to produce exactly 1 or a negative offset.
    for (int i = 0; i < 10000; ++i) anim->Advance(0.37f);
    EXPECT_GE(anim->Offset().x, 0);
    EXPECT_LT(anim->Offset().x, 1);
    EXPECT_GE(anim->Offset().y, 0);
    EXPECT_LT(anim->Offset().y, 1);
    const Vec4 st = anim->AnimatedMaterial()->GetColor(Material::TextureTransformProperty);
    EXPECT_EQ(st.x, 2);
    EXPECT_EQ(st.y, 4);
    // Compared exactly: the material receives the same wrapped value that Offset() reports. Tiling
    // sits in x and y, the offset from z on.
    EXPECT_EQ(st.z, anim->Offset().x);
    EXPECT_FALSE(shared->HasProperty(Material::TextureTransformProperty));
}

TEST_F(AnimatorsTest, WithoutAMaterialTheyWarnOnceAndDoNothing) {
    engine::LogCapture log;
    engine::GameObject* bare = scene.CreateGameObject("Bare", level->GetTransform());
    auto* m = bare->AddComponent<game::MaterialAnimator>();
    auto* t = AddShown("Indexed")->AddComponent<game::TextureAnimator>();
    // The renderer was given a single material, so index 3 finds nothing, just as the bare object
    // without a renderer does.
    t->materialIndex = 3;
    for (int i = 0; i < 5; ++i) {
        m->Advance(0.1f);
        t->Advance(0.1f);
    }
    EXPECT_EQ(m->AnimatedMaterial(), nullptr);
    EXPECT_EQ(t->AnimatedMaterial(), nullptr);
    // Five advances on each of two animators give two warnings, one per animator and not one per
    // call.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
}

}  // namespace
}  // namespace gimmick_test
