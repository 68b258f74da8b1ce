#pragma once
// An object that shatters on a hard enough impact (relative speed times the hitter's mass),
// throws its fragments apart from the hit point, can give every fragment extra components and can
// let the fragments disappear after a while. Health and height rules call its Break.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Signal.h"
#include "engine/physics/ICollisionReceiver.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Material;
class Rigidbody;
}  // namespace engine

namespace game {

/// Shatters on impact.
class KrelbyBreakable final : public engine::Component, public engine::ICollisionReceiver {
    ZB_COMPONENT(KrelbyBreakable)
public:
    /// A component type to add to every fragment.
    struct ScriptToAddEntry {
        /// Registered name of the component type.
        std::string scriptTypeName;
        template <class F>
        void Reflect(F& f) {
            f("scriptTypeName", scriptTypeName);
        }
    };

    /// Material of the cut faces.
    std::shared_ptr<engine::Material> cutFaceMaterial;
    /// Fewest fragments.
    std::int32_t fragmentCountMin = 5;
    /// Fragment count bound (exclusive).
    std::int32_t fragmentCountMax = 10;
    /// Least impact (relative speed x mass) that breaks it.
    float minImpactForce = 10;
    /// Strength of the burst that throws the fragments apart.
    float explosionForce = 10;
    /// Radius of that burst, metres.
    float explosionRadius = 3;
    /// Upward lift of the burst (its centre is lowered by this much).
    float upwardModifier = 0.2f;
    /// Remove the fragments fragmentLifetime seconds after the break.
    bool enableFragmentDisappearance = false;
    /// Lifetime of fragments when removal is on, seconds.
    float fragmentLifetime = 5;
    /// Add the components of scriptsToAdd to each fragment.
    bool addScriptsToFragments = false;
    /// Components to add to each fragment.
    std::vector<ScriptToAddEntry> scriptsToAdd;
    /// Run after a break caused by its own impact test.
    engine::Signal<> onBroken;

    /// Authored fields and the handler "Break" (at its own position).
    void Reflect(engine::FieldList& f) override;
    /// Finds its rigid body and builds the convex collider that breaking needs when none was authored.
    void Awake() override;
    /// The impact test; left to a BreakableHealth on the same object when there is one.
    void OnCollisionEnter(const engine::Collision& collision) override;

    /// Shatters the object with the burst centred at hitPoint. Only the first call breaks.
    void Break(const engine::Vec3& hitPoint);
    /// Break at the object's own position (the handler for events).
    void BreakHere();
    /// Throws every fragment away from explosionCenter (lowered by upwardModifier), falling off to
    /// nothing at explosionRadius.
    void ApplyExplosionForce(const std::vector<engine::Rigidbody*>& fragments, const engine::Vec3& explosionCenter) const;
    /// Adds the components of scriptsToAdd to every fragment (unknown or unsuitable names are skipped
    /// with a warning).
    void AddScriptsToFragments(const std::vector<engine::Rigidbody*>& fragments) const;
    /// Destroys fragment after delay seconds of game time, if it still exists; owned by the fragment,
    /// so it outlives the broken object.
    static engine::Routine DestroyFragmentAfterTime(engine::Ref<engine::GameObject> fragment, float delay);

    /// The object's own rigid body.
    engine::Rigidbody* Body() const { return rb.Get(); }
    /// True once a break has happened.
    bool IsBroken() const { return broken; }
    /// The fragments of the break (absent ones once gone).
    const std::vector<engine::Ref<engine::Rigidbody>>& Fragments() const { return fragments; }

private:
    engine::Ref<engine::Rigidbody> rb;
    bool broken = false;
    std::vector<engine::Ref<engine::Rigidbody>> fragments;
};

}  // namespace game
