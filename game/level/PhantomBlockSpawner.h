#pragma once
// A trigger volume in which every leg of a character that enters gets a short-lived invisible box
// at its foot to stand on: a bridge over a gap that exists only while someone runs across it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/ICollisionReceiver.h"

#include <cstdint>
#include <map>

namespace engine {
class GameObject;
}

namespace game {

class Level;
class ManPart;
class PhantomBlock;

/// Gives each leg that enters its trigger one phantom block, replacing that leg's previous one.
class PhantomBlockSpawner final : public engine::Component, public engine::ICollisionReceiver {
    ZB_COMPONENT(PhantomBlockSpawner)
public:
    /// Give the blocks a visible cube mesh.
    bool debugShowMesh = false;
    /// Size of a block.
    engine::Vec3 blockScale{1, 1, 1};
    /// Block centre in the leg part's local frame.
    engine::Vec3 blockOffset{0, 0, 0};
    /// Extra rotation of a block, Euler degrees (z, then x, then y, in world axes).
    engine::Vec3 blockRotation{0, 0, 0};
    /// Lifetime of a block, seconds.
    float timeLimit = 0.1f;

    /// Authored fields.
    void Reflect(engine::FieldList& f) override;
    /// A leg part entering the volume gets its block.
    void OnTriggerEnter(engine::Collider& other) override;

    /// One block under parent for target, placed at target's local point offset, turned by the
    /// Euler rotation after the part's own, sized scale; returns its component.
    static PhantomBlock* SpawnPhantomBlock(engine::Transform* parent, ManPart& target, const engine::Vec3& scale,
                                           const engine::Vec3& offset, const engine::Vec3& rotation, bool showMesh);

    /// The level found among the ancestors on first use (null before, or without one).
    Level* GetLevel() const { return level.Get(); }
    /// "PhantomBlockContainer", made under the level on first use.
    engine::GameObject* Container() const { return container.Get(); }
    /// The current block of a leg part, by its instance id (null when none or gone).
    PhantomBlock* BlockOf(std::int32_t partInstanceId) const;

private:
    engine::Ref<Level> level;
    engine::Ref<engine::GameObject> container;
    std::map<std::int32_t, engine::Ref<PhantomBlock>> blocks;
};

}  // namespace game
