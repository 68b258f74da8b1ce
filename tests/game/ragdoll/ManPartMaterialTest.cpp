// Material choice of parts (normal, skin, dead, flash; one material or two with cut faces), the
// controller's fallbacks and skins, and when a body counts as dead.
#include "RagdollFixture.h"

#include "engine/resources/Material.h"
#include "game/ragdoll/SkinMaterials.h"

using game::ManPart;
using namespace ragdoll_test;

namespace {

std::vector<std::string> Shown(const ManPart& p) {
    std::vector<std::string> out;
    for (auto& m : p.meshRenderer->materials) out.push_back(m ? m->Path() : "null");
    return out;
}

using Names = std::vector<std::string>;

}  // namespace

TEST_F(RagdollTest, MaterialChoiceWithAndWithoutCutFaces) {
    AddCharacter();
    ManPart* arm = Parts().UpperArmL();
    arm->SetMaterial(Mat("d"), Mat("cut"), Mat("dead"), Mat("deadCut"), Mat("flash"));
    EXPECT_EQ(Shown(*arm), Names({"d"}));
    arm->StartFlash(0.2f);
    EXPECT_EQ(Shown(*arm), Names({"flash"}));
    arm->ManualUpdate(0.1f);
    EXPECT_EQ(Shown(*arm), Names({"flash"}));
    arm->ManualUpdate(0.1f);
    EXPECT_EQ(Shown(*arm), Names({"d"}));
    arm->SetSkin(Mat("skin"), Mat("skinDead"));  // the template allows skins
    EXPECT_EQ(Shown(*arm), Names({"skin"}));

    ASSERT_TRUE(arm->TryCut(Horizontal(1.2f)));
    EXPECT_EQ(Shown(*arm), Names({"skin", "cut"}));
    ASSERT_EQ(keeper->pieces.size(), 1u);
    ManPart* piece = keeper->pieces[0].Get();
    EXPECT_EQ(Shown(*piece), Names({"skinDead", "deadCut"}));
    piece->SetSkin(nullptr, nullptr);
    EXPECT_EQ(Shown(*piece), Names({"dead", "deadCut"}));

    // Skins do nothing on a part that does not allow them.
    ManPart* head = Parts().Head();
    head->allowSkin = false;
    head->SetMaterial(Mat("d"), nullptr, nullptr, nullptr, nullptr);
    head->SetSkin(Mat("skin"), nullptr);
    EXPECT_EQ(Shown(*head), Names({"d"}));
}

TEST_F(RagdollTest, SetMaterialWithOnlyADefaultFillsEverySlot) {
    AddCharacter();
    auto d = Mat("d");
    control->SetMaterial(d, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    for (ManPart* p : man->EnumerateParts()) {
        EXPECT_EQ(p->defaultMaterial, d);
        EXPECT_EQ(p->defaultCutFaceMaterial, d);
        EXPECT_EQ(p->deadPartMaterial, d);
        EXPECT_EQ(p->deadPartCutFaceMaterial, d);
        EXPECT_EQ(p->flashMaterial, d);
    }
    ASSERT_TRUE(Parts().ThighR()->TryCut(Horizontal(0.6f)));
    EXPECT_EQ(Shown(*Parts().ThighR()), Names({"d", "d"}));
    EXPECT_EQ(Shown(*keeper->pieces[0]), Names({"d", "d"}));
    // The lids take the default too.
    game::EyeControl* eyes = Parts().Eyes();
    ASSERT_TRUE(eyes);
    eyes->Shock(1);
    EXPECT_EQ(eyes->lidL->materials[0], d);

    // Given a cut face only, the dead cut face falls back to it.
    control->SetMaterial(d, Mat("cut"), nullptr, nullptr, Mat("flash"), nullptr, nullptr);
    EXPECT_EQ(Parts().Head()->deadPartCutFaceMaterial->Path(), "cut");
    EXPECT_EQ(Parts().Head()->flashMaterial->Path(), "flash");
}

TEST_F(RagdollTest, SkinsDressTheirGroupsAndDarkenWithoutADeadMaterial) {
    AddCharacter();
    // No skin material resources exist: an entry without one is skipped.
    game::SkinData missing;
    control->SetSkins({missing});
    EXPECT_EQ(Parts().Head()->skinMaterial, nullptr);

    auto m = Mat("Skins/Red");
    m->SetColor({1, 0.5f, 0.25f, 1});
    auto dark = game::DarkenedCopy(*m, 0.6f);
    EXPECT_NEAR(dark->GetColor().x, 0.6f, 1e-6f);
    EXPECT_NEAR(dark->GetColor().y, 0.3f, 1e-6f);
    EXPECT_NEAR(dark->GetColor().w, 0.6f, 1e-6f);
    EXPECT_NEAR(m->GetColor().x, 1.0f, 1e-6f);  // the original is untouched
}

// Dead once the head or both legs are gone; one leg is not enough.
TEST_F(RagdollTest, IsDeadWhenTheHeadOrBothLegsAreGone) {
    struct Case {
        std::vector<const char*> remove;
        bool dead;
    } cases[] = {
        {{}, false},
        {{"Hips/ThighL/LegL"}, false},
        {{"Hips/Head"}, true},
        {{"Hips/ThighL/LegL", "Hips/ThighR/LegR"}, true},
        {{"Hips/ThighL", "Hips/ThighR/LegR"}, true},
    };
    for (const Case& c : cases) {
        AddCharacter();
        for (const char* path : c.remove) engine::DestroyImmediate(root->GetTransform()->Find(path)->GetGameObject());
        EXPECT_EQ(control->IsDead(), c.dead) << c.remove.size();
        engine::DestroyImmediate(root);
    }
}
