// Plane cuts of body parts: which side stays on the body, what leaves with the piece, the volume
// threshold and the cooldown.
#include "RagdollFixture.h"

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/MeshCollider.h"
#include "game/ragdoll/ManPart.h"

using game::ManPart;
using PT = game::ManPart::PartType;
using namespace ragdoll_test;

namespace {

bool PieceHolds(const ManPart& piece, PT type) {
    std::vector<ManPart*> parts;
    piece.GetGameObject()->GetComponentsInChildren<ManPart>(parts, true);
    for (ManPart* p : parts)
        if (p->Type() == type) return true;
    return false;
}

}  // namespace

class ManPartCut : public RagdollTest, public ::testing::WithParamInterface<bool> {};

// Through the middle of the hips: the head's side stays although the hips' own anchor (at their
// bottom) lies across the plane; the legs go with the piece. Either plane orientation.
TEST_P(ManPartCut, HipsKeepTheHeadSide) {
    AddCharacter();
    ManPart* hips = Parts().Hips();
    ASSERT_TRUE(hips->TryCut(Horizontal(1.12f, GetParam())));

    EXPECT_TRUE(Parts().Hips() && Parts().Head() && Parts().UpperArmL() && Parts().ForearmR());
    EXPECT_FALSE(Parts().ThighL() || Parts().ThighR() || Parts().LegL() || Parts().LegR());
    EXPECT_TRUE(control->IsDead());  // both legs gone
    float lo, hi;
    MeshYRange(*hips, lo, hi);
    EXPECT_GT(lo, -0.01f);  // only the upper half is left
    EXPECT_EQ(hips->meshRenderer->SubMeshCount(), 2);

    ASSERT_EQ(keeper->pieces.size(), 1u);
    ManPart* piece = keeper->pieces[0].Get();
    ASSERT_TRUE(piece);
    EXPECT_TRUE(piece->isDead);
    EXPECT_EQ(piece->Receiver(), nullptr);
    EXPECT_EQ(piece->GetTransform()->Parent(), level->GetTransform());
    EXPECT_TRUE(PieceHolds(*piece, PT::ThighL) && PieceHolds(*piece, PT::LegR));
    EXPECT_FALSE(PieceHolds(*piece, PT::Head) || PieceHolds(*piece, PT::UpperArmL));
    MeshYRange(*piece, lo, hi);
    EXPECT_LT(hi, 0.01f);
    EXPECT_EQ(piece->GetGameObject()->GetComponent<engine::CharacterJoint>(), nullptr);
}

// Through the head: the neck side (the head's anchor) stays on the body.
TEST_P(ManPartCut, HeadKeepsTheNeckSide) {
    AddCharacter();
    ManPart* head = Parts().Head();
    ASSERT_TRUE(head->TryCut(Horizontal(1.58f, GetParam())));
    EXPECT_EQ(Parts().Head(), head);
    EXPECT_FALSE(control->IsDead());
    float lo, hi;
    MeshYRange(*head, lo, hi);
    EXPECT_LT(hi, 0.185f);  // local: the plane sits 0.18 above the neck
    ASSERT_EQ(keeper->pieces.size(), 1u);
    MeshYRange(*keeper->pieces[0], lo, hi);
    EXPECT_GT(lo, 0.175f);
}

// Through a thigh: the hip side stays; the lower leg is destroyed on the body and lives on,
// dead, in the piece.
TEST_P(ManPartCut, ThighKeepsTheHipSideAndTheLegLeavesWithThePiece) {
    AddCharacter();
    ManPart* thigh = Parts().ThighL();
    ASSERT_TRUE(thigh->TryCut(Horizontal(0.65f, GetParam())));
    EXPECT_EQ(Parts().ThighL(), thigh);
    EXPECT_EQ(Parts().LegL(), nullptr);
    EXPECT_TRUE(Parts().LegR());
    EXPECT_FALSE(control->IsDead());
    ASSERT_EQ(keeper->pieces.size(), 1u);
    ManPart* piece = keeper->pieces[0].Get();
    ASSERT_TRUE(PieceHolds(*piece, PT::LegL));
    std::vector<ManPart*> inPiece;
    piece->GetGameObject()->GetComponentsInChildren<ManPart>(inPiece, true);
    for (ManPart* p : inPiece) {
        EXPECT_TRUE(p->isDead);
        EXPECT_EQ(p->Receiver(), nullptr);
    }
    // The body's part is now a hull of its half.
    EXPECT_TRUE(thigh->GetGameObject()->GetComponent<engine::MeshCollider>());
    EXPECT_EQ(thigh->GetGameObject()->GetComponent<engine::CapsuleCollider>(), nullptr);
}

// The part's own mesh becomes its body's hull, so each side of it must pass the threshold on its
// own: a plane grazing the face leaves a sliver of the head (under its threshold) that the eyes
// in front of it would lift over the threshold of the sum. Either plane orientation.
TEST_P(ManPartCut, ASliverOfThePartsOwnMeshIsNotCutOffHoweverMuchTheMeshesBelowAdd) {
    AddCharacter();
    ManPart* head = Parts().Head();
    auto meshBefore = head->meshRenderer->SharedMesh();
    const int objectsBefore = scene.ObjectCount();
    const float z = 0.105f;  // the face is at 0.12, the eyes reach 0.138
    EXPECT_FALSE(head->TryCut(GetParam() ? game::Plane({0, 0, 1}, -z) : game::Plane({0, 0, -1}, z)));
    EXPECT_EQ(head->meshRenderer->SharedMesh(), meshBefore);
    EXPECT_TRUE(keeper->pieces.empty());
    EXPECT_EQ(scene.ObjectCount(), objectsBefore);
    std::vector<game::MeshView*> views;
    head->GetGameObject()->GetComponentsInChildren<game::MeshView>(views, true);
    for (game::MeshView* v : views) EXPECT_EQ(v->SubMeshCount(), 1) << v->GetGameObject()->Name();
    // A little deeper the head's own front passes too, and the cut goes through.
    EXPECT_TRUE(head->TryCut(GetParam() ? game::Plane({0, 0, 1}, -0.095f) : game::Plane({0, 0, -1}, 0.095f)));
    EXPECT_EQ(keeper->pieces.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(BothPlaneOrientations, ManPartCut, ::testing::Bool());

// A plane that shaves off less than the volume threshold changes nothing and leaves no clone.
TEST_F(RagdollTest, CutUnderTheVolumeThresholdChangesNothing) {
    AddCharacter();
    ManPart* thigh = Parts().ThighL();
    auto meshBefore = thigh->meshRenderer->SharedMesh();
    const int objectsBefore = scene.ObjectCount();
    EXPECT_FALSE(thigh->TryCut(Horizontal(0.442f)));  // 2 mm off the knee end
    EXPECT_EQ(thigh->meshRenderer->SharedMesh(), meshBefore);
    EXPECT_TRUE(Parts().LegL());
    EXPECT_TRUE(keeper->pieces.empty());
    EXPECT_EQ(scene.ObjectCount(), objectsBefore);
    EXPECT_TRUE(thigh->GetGameObject()->GetComponent<engine::CapsuleCollider>());
    // A plane that misses the part altogether: the same.
    EXPECT_FALSE(thigh->TryCut(Horizontal(3.0f)));
    EXPECT_EQ(scene.ObjectCount(), objectsBefore);
}

// After a cut the part is immune for cutInterval, counted down by physics steps; with an
// interval of 0 the next cut goes through at once.
TEST_F(RagdollTest, CutCooldown) {
    AddCharacter();
    ManPart* thigh = Parts().ThighL();
    thigh->cutInterval = 0.1f;
    thigh->Cut(Horizontal(0.60f));
    ASSERT_EQ(keeper->pieces.size(), 1u);
    EXPECT_FLOAT_EQ(thigh->cutCountDown, 0.1f);
    thigh->Cut(Horizontal(0.75f));
    EXPECT_EQ(keeper->pieces.size(), 1u);
    for (int i = 0; i < 13; ++i) thigh->ManualFixedUpdate(dt);
    thigh->Cut(Horizontal(0.75f));
    EXPECT_EQ(keeper->pieces.size(), 2u);

    ManPart* arm = Parts().UpperArmL();
    arm->cutInterval = 0;
    arm->Cut(Horizontal(1.15f));
    arm->Cut(Horizontal(1.25f));
    EXPECT_EQ(keeper->pieces.size(), 4u);
}

TEST_F(RagdollTest, CalcVolumeOfBoxAndEmptyMesh) {
    engine::Mesh box = engine::MeshPrimitives::Box({1, 2, 3});
    EXPECT_NEAR(ManPart::CalcVolume(box, {1, 1, 1}), 6.0f, 1e-4f);
    EXPECT_NEAR(ManPart::CalcVolume(box, {2, 1, 0.5f}), 6.0f, 1e-4f);
    EXPECT_NEAR(ManPart::CalcVolume(box, {2, 2, 2}), 48.0f, 1e-3f);
    EXPECT_EQ(ManPart::CalcVolume(engine::Mesh(), {1, 1, 1}), 0.0f);
}

// A world plane seen from a moved, turned and scaled frame keeps its points on it.
TEST_F(RagdollTest, CalcLocalPlaneKeepsThePlanesPoints) {
    const engine::Mat4 toWorld = engine::math::TRS({1, 2, 3}, engine::math::AngleAxis(40, {0, 1, 1}), {2, 1, 0.5f});
    const engine::Mat4 toLocal = glm::inverse(toWorld);
    const game::Plane world = game::Plane::FromNormalAndPoint({0.3f, 1, -0.2f}, {0.5f, 1.5f, -1});
    const game::Plane local = ManPart::CalcLocalPlane(toLocal, world);
    EXPECT_NEAR(glm::length(local.normal), 1.0f, 1e-5f);
    for (engine::Vec3 p : {engine::Vec3(0.5f, 1.5f, -1), engine::Vec3(0.5f, 1.5f, -1) + glm::cross(world.normal, engine::Vec3(1, 0, 0))}) {
        const engine::Vec3 q(toLocal * engine::Vec4(p, 1));
        EXPECT_NEAR(local.GetDistanceToPoint(q), 0.0f, 1e-4f);
    }
    // The front stays the front.
    const engine::Vec3 above = engine::Vec3(0.5f, 1.5f, -1) + world.normal;
    EXPECT_GT(local.GetDistanceToPoint(engine::Vec3(toLocal * engine::Vec4(above, 1))), 0.0f);
}

namespace {

// The view's mesh without tangents: drawable, but the cutter refuses it.
void MakeUncuttable(game::MeshView& view) {
    auto mesh = std::make_shared<engine::Mesh>(*view.SharedMesh());
    mesh->SetTangents({});
    view.SetSharedMesh(mesh);
}

game::MeshView* FindView(engine::GameObject& root, const std::string& name) {
    std::vector<game::MeshView*> views;
    root.GetComponentsInChildren<game::MeshView>(views, true);
    for (game::MeshView* v : views)
        if (v->GetGameObject()->Name() == name) return v;
    return nullptr;
}

}  // namespace

// A mesh below the part that the cutter refuses is not lost: it stays whole
// on the side of the plane its centre lies on (the left eye's centre is 1.59 m up) and is gone
// from the other. The cut of its siblings goes on.
TEST_F(RagdollTest, AMeshThatCannotBeCutStaysWholeOnItsSide) {
    struct Case {
        float planeY;
        bool staysOnBody;
    } cases[] = {{1.60f, true}, {1.58f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planeY);
        AddCharacter();
        game::MeshView* eye = FindView(*Parts().Head()->GetGameObject(), "EyeL");
        ASSERT_TRUE(eye);
        MakeUncuttable(*eye);
        const auto eyeMesh = eye->SharedMesh();
        engine::LogCapture log;
        ASSERT_TRUE(Parts().Head()->TryCut(Horizontal(c.planeY)));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cannot cut"));
        ASSERT_EQ(keeper->pieces.size(), 1u);
        game::MeshView* pieceEye = FindView(*keeper->pieces[0]->GetGameObject(), "EyeL");
        ASSERT_TRUE(pieceEye);
        game::MeshView* onSide = c.staysOnBody ? eye : pieceEye;
        game::MeshView* offSide = c.staysOnBody ? pieceEye : eye;
        EXPECT_TRUE(onSide->GetGameObject()->ActiveSelf());
        EXPECT_EQ(onSide->SharedMesh(), eyeMesh);
        EXPECT_FALSE(offSide->GetGameObject()->ActiveSelf());
        // The siblings were cut: both the right eye's halves are capped.
        EXPECT_EQ(FindView(*Parts().Head()->GetGameObject(), "EyeR")->SubMeshCount(), 2);
        EXPECT_EQ(FindView(*keeper->pieces[0]->GetGameObject(), "EyeR")->SubMeshCount(), 2);

        engine::DestroyImmediate(root);
        engine::DestroyImmediate(keeper->pieces[0]->GetGameObject());
        keeper->pieces.clear();
    }
}

// The part's own mesh refused by the cutter would leave the part whole on one side and nothing
// of it on the other, however much the eyes add on both: the cut is refused, and nothing changes.
TEST_F(RagdollTest, APartWhoseOwnMeshCannotBeCutIsNotCut) {
    AddCharacter();
    ManPart* head = Parts().Head();
    MakeUncuttable(*head->meshRenderer);
    auto meshBefore = head->meshRenderer->SharedMesh();
    const int objectsBefore = scene.ObjectCount();
    EXPECT_FALSE(head->TryCut(Horizontal(1.59f)));  // through the eyes' centres
    EXPECT_EQ(head->meshRenderer->SharedMesh(), meshBefore);
    EXPECT_TRUE(head->GetGameObject()->ActiveInHierarchy());
    EXPECT_EQ(FindView(*head->GetGameObject(), "EyeL")->SubMeshCount(), 1);
    EXPECT_TRUE(keeper->pieces.empty());
    EXPECT_EQ(scene.ObjectCount(), objectsBefore);
}
