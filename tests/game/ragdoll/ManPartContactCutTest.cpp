// Cuts through the contact path: a sprinting character runs into a static blade box or through a
// laser trigger, loses limbs to real physics contacts, and the run goes on.
#include "RagdollFixture.h"

#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/MeshCollider.h"
#include "game/ragdoll/Cutter.h"
#include "game/ragdoll/Laser.h"
#include "game/ragdoll/ManPart.h"

#include <cmath>
#include <ostream>
#include <string>

using game::ManPart;
using Motion = game::ManControl::Motion;
using namespace ragdoll_test;

namespace {

enum class Blade { CutterBox, LaserTrigger };
const char* Name(Blade b) { return b == Blade::CutterBox ? "CutterBox" : "LaserTrigger"; }
void PrintTo(Blade b, std::ostream* os) { *os << Name(b); }

// What a part looked like before a step, to tell what the step's cuts did to it.
struct PartBefore {
    engine::Ref<ManPart> part;
    std::shared_ptr<engine::Mesh> mesh;
    float volume;
};

float OwnVolume(const ManPart& p) {
    const auto& mesh = p.meshRenderer->SharedMesh();
    return mesh ? ManPart::CalcVolume(*mesh, p.meshRenderer->GetTransform()->LossyScale()) : 0.0f;
}

// Mean of the cap's corners (sub-mesh 1) in the mesh's own frame.
engine::Vec3 CapCentre(const engine::Mesh& mesh) {
    engine::Vec3 sum(0);
    const auto& idx = mesh.Indices(1);
    for (auto i : idx) sum += mesh.Positions()[i];
    return idx.empty() ? sum : sum / static_cast<float>(idx.size());
}

bool Finite(const engine::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const engine::Quat& q) { return std::isfinite(q.w) && Finite(engine::Vec3(q.x, q.y, q.z)); }

}  // namespace

class ContactCut : public RagdollTest, public ::testing::WithParamInterface<Blade> {
protected:
    // A wall 1.3 m high across the track whose blade plane is horizontal at mid-thigh height.
    void AddCutterBox() {
        engine::GameObject* g = scene.CreateGameObject("Blade", level->GetTransform());
        g->GetTransform()->SetPosition({0, kCutHeight, 4});
        g->AddComponent<engine::BoxCollider>()->SetSize({3, 2 * kCutHeight, 0.3f});
        g->AddComponent<game::Cutter>();
    }
    // A thin beam across the track at mid-thigh height; its up axis runs along the beam, so a
    // part running through it is cut by a plane through the beam and the part's motion.
    void AddLaserTrigger() {
        engine::GameObject* g = scene.CreateGameObject("Laser", level->GetTransform());
        g->GetTransform()->SetPosition({0, kCutHeight, 4});
        g->GetTransform()->SetRotation(engine::math::AngleAxis(90, {0, 0, 1}));
        auto* beam = g->AddComponent<engine::BoxCollider>();
        beam->SetSize({0.02f, 3, 0.02f});
        beam->SetIsTrigger(true);
        g->AddComponent<game::Laser>();
    }
    std::vector<ManPart*> AllParts() const {
        std::vector<ManPart*> all;
        level->GetComponentsInChildren<ManPart>(all, true);
        return all;
    }
    // One step as the level runs it: the controller, the physics, then the pieces' countdowns.
    void SprintStep() {
        const engine::Vec3 p = control->Position();
        control->ManualFixedUpdate(dt, Motion::Sprint, {p.x, 0, p.z + 10}, 1);
        Step();
        for (auto& piece : keeper->pieces)
            if (piece) piece->ManualFixedUpdate(dt);
        scene.ProcessDestroyQueue();
    }
    // Checks every piece the last step registered against the part it was cut from: the two
    // halves share the cap and add up to the part before the cut.
    void CheckNewPieces(const std::vector<PartBefore>& before, size_t firstNew) {
        for (size_t i = firstNew; i < keeper->pieces.size(); ++i) {
            ManPart* piece = keeper->pieces[i].Get();
            ASSERT_TRUE(piece) << "piece " << i;
            SCOPED_TRACE(piece->GetGameObject()->Name());
            // The part it came from: same type, its mesh replaced in this step, volumes adding up.
            const PartBefore* from = nullptr;
            float bestError = 1e9f;
            for (const PartBefore& b : before) {
                ManPart* p = b.part.Get();
                if (!p || p == piece || p->Type() != piece->Type() || p->meshRenderer->SharedMesh() == b.mesh) continue;
                const float error = std::fabs(OwnVolume(*p) + OwnVolume(*piece) - b.volume);
                if (error < bestError) bestError = error, from = &b;
            }
            ASSERT_TRUE(from) << "no part was cut for this piece";
            ManPart* cut = from->part.Get();
            EXPECT_LT(bestError, 0.01f * from->volume);
            EXPECT_GT(OwnVolume(*cut), cut->volumeThreshold);
            EXPECT_GT(OwnVolume(*piece), piece->volumeThreshold);
            ++cuts;
            if (!cut->isDead) {
                ++bodyCuts;
                EXPECT_EQ(cut->Receiver(), control);
                EXPECT_FLOAT_EQ(cut->cutCountDown, cut->cutInterval);  // the cooldown started
            }

            // Both halves are capped (cut faces in sub-mesh 1).
            const engine::Mesh& pieceMesh = *piece->meshRenderer->SharedMesh();
            const engine::Mesh& cutMesh = *cut->meshRenderer->SharedMesh();
            ASSERT_EQ(pieceMesh.SubMeshCount(), 2);
            ASSERT_EQ(cutMesh.SubMeshCount(), 2);
            EXPECT_GE(pieceMesh.Indices(1).size(), 3u);
            EXPECT_GE(cutMesh.Indices(1).size(), 3u);
            // A first cut leaves one cap on each half, and they meet; a piece cut again carries
            // its old cap too, on one half or split over both.
            if (from->mesh->Indices(1).empty()) {
                EXPECT_LT(glm::length(CapCentre(pieceMesh) - CapCentre(cutMesh)), 0.01f);
            }
            EXPECT_EQ(piece->meshRenderer->materials.size(), 2u);

            // The piece is dead, free of the body and collides as a hull of its half.
            EXPECT_TRUE(piece->isDead);
            EXPECT_EQ(piece->Receiver(), nullptr);
            EXPECT_EQ(piece->GetTransform()->Parent(), level->GetTransform());
            EXPECT_EQ(piece->GetGameObject()->GetComponent<engine::CharacterJoint>(), nullptr);
            for (ManPart* half : {piece, cut}) {
                auto* hull = half->GetGameObject()->GetComponent<engine::MeshCollider>();
                ASSERT_TRUE(hull);
                EXPECT_TRUE(hull->IsInWorld());
                EXPECT_EQ(hull->SharedMesh(), half->meshRenderer->SharedMesh());
                EXPECT_EQ(half->GetGameObject()->GetComponent<engine::CapsuleCollider>(), nullptr);
            }
        }
    }

    static constexpr float kCutHeight = 0.65f;
    int cuts = 0, bodyCuts = 0;
};

// The run: sprint at the blade, cut on contact, then a few hundred more steps; every pose stays
// finite, on the body and on the pieces.
TEST_P(ContactCut, SprintingIntoTheBladeSeversLimbsAndTheRunGoesOn) {
    AddGround();
    AddCharacter();
    if (GetParam() == Blade::CutterBox) AddCutterBox();
    else AddLaserTrigger();

    int firstCutStep = -1;
    for (int step = 0; step < 900 && (firstCutStep < 0 || step < firstCutStep + 400); ++step) {
        std::vector<PartBefore> before;
        for (ManPart* p : AllParts()) before.push_back({engine::Ref<ManPart>(p), p->meshRenderer->SharedMesh(), OwnVolume(*p)});
        const size_t piecesBefore = keeper->pieces.size();
        SprintStep();
        if (keeper->pieces.size() > piecesBefore) {
            if (firstCutStep < 0) firstCutStep = step;
            CheckNewPieces(before, piecesBefore);
            if (HasFatalFailure()) return;
        }
        for (ManPart* p : AllParts()) {
            const engine::Rigidbody* rb = p->Rigidbody();
            ASSERT_TRUE(rb) << p->GetGameObject()->Name();
            ASSERT_TRUE(Finite(rb->Position()) && Finite(rb->Rotation()) && Finite(rb->Velocity()))
                << p->GetGameObject()->Name() << (p->isDead ? " (piece)" : "") << " at step " << step;
            ASSERT_LT(glm::length(rb->Position()), 100.0f) << p->GetGameObject()->Name() << " at step " << step;
        }
    }
    ASSERT_GE(firstCutStep, 0) << "the blade never cut";
    EXPECT_LT(firstCutStep, 120);  // the runner reaches it within a second
    EXPECT_GE(bodyCuts, 1);
    EXPECT_EQ(cuts, static_cast<int>(keeper->pieces.size()));

    // The body lost limbs: fewer parts, and they are gone from its record.
    int partsLeft = 0;
    for (ManPart* p : man->EnumerateParts()) {
        EXPECT_FALSE(p->isDead);
        ++partsLeft;
    }
    EXPECT_LT(partsLeft, 10);
    EXPECT_TRUE(Parts().Hips() && Parts().Head());  // cuts at thigh height spare the trunk
    for (auto& piece : keeper->pieces) EXPECT_TRUE(piece);  // the level's pieces live on
}

INSTANTIATE_TEST_SUITE_P(Blades, ContactCut, ::testing::Values(Blade::CutterBox, Blade::LaserTrigger),
                         [](const ::testing::TestParamInfo<Blade>& info) { return std::string(Name(info.param)); });
