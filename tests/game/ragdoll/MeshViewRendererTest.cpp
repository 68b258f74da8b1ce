// What the engine draws for a body: each MeshView's MeshFilter and MeshRenderer follow its mesh
// and materials through cuts, flashes and death, on the body and on the severed piece.
#include "RagdollFixture.h"

#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/Material.h"
#include "game/ragdoll/EyeControl.h"

using game::ManPart;
using game::MeshView;
using namespace ragdoll_test;

namespace {

// The drawn state of a view's object agrees with the view, with exactly one of each component.
void ExpectDrawnAsHeld(const MeshView& view) {
    SCOPED_TRACE(view.GetGameObject()->Name());
    std::vector<engine::MeshFilter*> filters;
    std::vector<engine::MeshRenderer*> renderers;
    view.GetGameObject()->GetComponents(filters);
    view.GetGameObject()->GetComponents(renderers);
    ASSERT_EQ(filters.size(), 1u);
    ASSERT_EQ(renderers.size(), 1u);
    EXPECT_TRUE(view.SharedMesh());
    EXPECT_EQ(filters[0]->SharedMesh(), view.SharedMesh());
    EXPECT_EQ(renderers[0]->materials, view.materials);
}

std::vector<std::string> Drawn(const ManPart& p) {
    std::vector<std::string> out;
    for (auto& m : p.meshRenderer->GetGameObject()->GetComponent<engine::MeshRenderer>()->materials)
        out.push_back(m ? m->Path() : "null");
    return out;
}

using Names = std::vector<std::string>;

}  // namespace

TEST_F(RagdollTest, EveryViewOfABodyIsDrawnWithItsMeshAndMaterials) {
    AddCharacter();
    std::vector<MeshView*> views;
    root->GetComponentsInChildren(views);
    EXPECT_GE(views.size(), 12u);  // ten parts and the eye whites (the lids are closed only in a blink)
    for (MeshView* v : views) ExpectDrawnAsHeld(*v);
    // The authored body material shows before any SetMaterial.
    EXPECT_EQ(Drawn(*Parts().Hips()), Names({"Materials/ManBody"}));
}

TEST_F(RagdollTest, DrawnMaterialsFollowFlashAndDeath) {
    AddCharacter();
    ManPart* arm = Parts().ForearmL();
    arm->SetMaterial(Mat("d"), Mat("cut"), Mat("dead"), Mat("deadCut"), Mat("flash"));
    EXPECT_EQ(Drawn(*arm), Names({"d"}));
    arm->StartFlash(0.1f);
    EXPECT_EQ(Drawn(*arm), Names({"flash"}));
    arm->ManualUpdate(0.2f);
    EXPECT_EQ(Drawn(*arm), Names({"d"}));
    ManPart::SetIsDeadRecursive(*root, true);
    EXPECT_EQ(Drawn(*arm), Names({"dead"}));
}

// A cut changes what is drawn: the body's part shows its kept half with a cut face, the piece
// its own half, each through one filter and one renderer of its own.
TEST_F(RagdollTest, ACutRedrawsTheKeptHalfAndThePiece) {
    AddCharacter();
    control->SetMaterial(Mat("d"), Mat("cut"), Mat("dead"), Mat("deadCut"), nullptr, nullptr, nullptr);
    ManPart* thigh = Parts().ThighL();
    auto* filter = thigh->meshRenderer->GetGameObject()->GetComponent<engine::MeshFilter>();
    const auto whole = filter->SharedMesh();
    const unsigned versionBefore = filter->MeshVersion();

    ASSERT_TRUE(thigh->TryCut(Horizontal(0.65f)));
    ExpectDrawnAsHeld(*thigh->meshRenderer);
    EXPECT_NE(filter->SharedMesh(), whole);
    EXPECT_NE(filter->MeshVersion(), versionBefore);  // the renderer uploads the new mesh
    EXPECT_EQ(filter->SharedMesh()->SubMeshCount(), 2);
    EXPECT_EQ(Drawn(*thigh), Names({"d", "cut"}));

    ASSERT_EQ(keeper->pieces.size(), 1u);
    ManPart* piece = keeper->pieces[0].Get();
    ExpectDrawnAsHeld(*piece->meshRenderer);
    EXPECT_NE(piece->meshRenderer->SharedMesh(), thigh->meshRenderer->SharedMesh());
    EXPECT_EQ(Drawn(*piece), Names({"dead", "deadCut"}));
    // The lower leg left with the piece and is drawn there as a whole dead limb.
    std::vector<ManPart*> inPiece;
    piece->GetGameObject()->GetComponentsInChildren<ManPart>(inPiece, true);
    ASSERT_EQ(inPiece.size(), 2u);
    ExpectDrawnAsHeld(*inPiece[1]->meshRenderer);
    EXPECT_EQ(Drawn(*inPiece[1]), Names({"dead"}));
}

// A lid starts inactive: it gets its drawing components when it first shows, with the
// material set while it was hidden.
TEST_F(RagdollTest, AHiddenLidIsDrawnWhenItFirstShows) {
    AddCharacter();
    game::EyeControl* eyes = Parts().Eyes();
    ASSERT_TRUE(eyes && eyes->lidL);
    control->SetMaterial(Mat("d"), nullptr, nullptr, nullptr, nullptr, Mat("lid"), nullptr);
    MeshView* lid = eyes->lidL.Get();
    EXPECT_EQ(lid->GetGameObject()->GetComponent<engine::MeshRenderer>(), nullptr);
    eyes->Shock(1);  // shut eyes
    ASSERT_TRUE(lid->GetGameObject()->ActiveInHierarchy());
    ExpectDrawnAsHeld(*lid);
}
