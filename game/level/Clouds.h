#pragma once
// A drifting cloud layer: clouds made from one template, scattered over a disc around the layer,
// each drifting at its own speed; one that leaves the disc comes back on the upwind side, on its
// own line of travel. Self-running scenery: the engine calls it, not the driver.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Template;
}

namespace game {

class Cloud;

/// Makes and drifts its clouds.
class Clouds final : public engine::Component {
    ZB_COMPONENT(Clouds)
public:
    /// Number of clouds.
    std::int32_t amount = 0;
    /// Radius of the cloud area around the layer's position, metres.
    float radius = 0;
    /// Spread of the start heights, metres.
    float heightRange = 0;
    /// Drift on the ground plane (x, z), metres per second.
    engine::Vec2 baseVelocity{0, 0};
    /// Smallest speed factor of a cloud.
    float velocityScaleMin = 0.75f;
    /// Largest speed factor of a cloud.
    float velocityScaleMax = 1.25f;
    /// One cloud (a Cloud on its root).
    std::shared_ptr<engine::Template> cloudPrefab;

    /// Authored fields.
    void Reflect(engine::FieldList& f) override;
    bool IsSelfRunning() const override { return true; }
    /// Makes the clouds.
    void Start() override;
    /// Drifts them by the frame time.
    void Update() override;

    /// Empties the list and makes amount clouds from the template, scattered over the area.
    void CreateClouds();
    /// Moves every cloud by deltaTime of drift, bringing back those that left the area.
    void Step(float deltaTime);
    /// Where a cloud at position moving along velocity re-enters the area of radius around
    /// centre: on its own line, on the upwind side, at the centre's height.
    static engine::Vec3 ReentryPosition(const engine::Vec3& centre, float radius, const engine::Vec3& position,
                                        const engine::Vec3& velocity);

    /// The clouds made (absent ones are skipped).
    const std::vector<engine::Ref<Cloud>>& CloudList() const { return clouds; }

private:
    std::vector<engine::Ref<Cloud>> clouds;
};

}  // namespace game
