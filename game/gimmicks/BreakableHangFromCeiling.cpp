/*
 * Hangs an object from a fixed world point and draws the rope between them. Start sets that point
 * above the object's starting position, attaches a joint when there is a rigid body, and creates
 * the rope as a separate object. LateUpdate then stretches the rope to the object's current
 * position. The enable, disable and destroy hooks carry the object's state over to the rope, which
 * would not follow by itself because it is not a child.
 */
#include "game/gimmicks/BreakableHangFromCeiling.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MeshPrimitives.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/AssetField.h"
#include "engine/resources/Material.h"

#include <algorithm>

namespace game {

using engine::Vec3;

void BreakableHangFromCeiling::Reflect(engine::FieldList& f) {
    f("ropeLength", ropeLength);
    f("ropeWidth", ropeWidth);
    f("ropeMaterial", ropeMaterial);
    f("swingLimit", swingLimit);
}

void BreakableHangFromCeiling::Start() {
    engine::GameObject* self = GetGameObject();
    engine::Transform* t = GetTransform();
    // A negative ropeLength counts as zero, which puts the ceiling point at the object's origin.
    ceilingPoint = t->Position() + engine::math::Up * std::max(ropeLength, 0.0f);

    if (self->GetComponent<engine::Rigidbody>()) {
        // Set up before it joins the world: the twist about the rope is free, the swings are wide.
        auto j = std::make_unique<engine::CharacterJoint>();
        // The anchor is in the body's local space, so the world point is converted using the pose
        // at Start.
        j->anchor = t->InverseTransformPoint(ceilingPoint);
        j->axis = engine::math::Up;
        j->swingAxis = engine::math::Right;
        const float swing = std::clamp(swingLimit, 0.0f, 170.0f);
        j->lowTwistLimit = {-180, 0};
        j->highTwistLimit = {180, 0};
        j->swing1Limit = {swing, 0};
        // The second swing has a tighter cap: the default swingLimit of 120 gives 120 for the
        // first swing and 85 for this one.
        j->swing2Limit = {std::min(swing, 85.0f), 0};
        joint.Reset(static_cast<engine::CharacterJoint*>(self->Attach(std::move(j))));
    } else {
        engine::Log::Warning("BreakableHangFromCeiling on \"" + self->Name() + "\": no rigid body to hang; it stays put");
    }

    // The rope lies beside the object, not under it: it must outlive the break for one frame and
    // must not be cut into fragments with it.
    engine::Transform* parent = t->Parent();
    engine::GameObject* r = engine::GameObject::Create(self->Name() + "_Rope", parent, self->GetScene());
    // One unit box is built on first use and shared by all ropes; each rope gets its size from its
    // transform scale.
    static const auto box = std::make_shared<engine::Mesh>(engine::MeshPrimitives::Box(engine::math::One));
    r->AddComponent<engine::MeshFilter>()->SetSharedMesh(box);
    auto* renderer = r->AddComponent<engine::MeshRenderer>();
    if (ropeMaterial) renderer->SetSharedMaterial(ropeMaterial);
    renderer->castShadows = false;
    rope.Reset(r);
    // Places the rope right away, so it is not left with its initial transform until the next
    // LateUpdate.
    LateUpdate();
}

void BreakableHangFromCeiling::LateUpdate() {
    engine::GameObject* r = rope.Get();
    if (!r) return;
    const Vec3 bottom = GetTransform()->Position();
    const Vec3 span = ceilingPoint - bottom;
    const float length = glm::length(span);
    engine::Transform* rt = r->GetTransform();
    // The box is centred halfway and stretched along its y axis: an object at height 3 under a
    // ceiling point at 5 gets a centre at 4 and a length of 2.
    rt->SetPosition(bottom + span * 0.5f);
    // A near-zero span has no usable direction, and dividing by its length would give invalid
    // values.
    rt->SetRotation(length > 0.00001f ? engine::math::FromToRotation(engine::math::Up, span / length) : engine::math::Identity);
    rt->SetLocalScale({ropeWidth, length, ropeWidth});
}

void BreakableHangFromCeiling::OnEnable() {
    // The rope is empty until Start has made it, so an earlier enable does nothing.
    if (engine::GameObject* r = rope.Get()) r->SetActive(true);
}

void BreakableHangFromCeiling::OnDisable() {
    if (engine::GameObject* r = rope.Get()) r->SetActive(false);
}

void BreakableHangFromCeiling::OnDestroy() {
    if (engine::GameObject* r = rope.Get()) engine::Destroy(r);
}

}  // namespace game
