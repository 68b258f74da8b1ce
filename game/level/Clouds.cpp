/*
 * Creates a layer of clouds and drifts them over a disc. Start fills the list through
 * CreateClouds, giving each cloud a size, a place and a velocity; Update then moves them through
 * Step. A cloud farther than radius from the layer is put back by ReentryPosition, which works
 * from position and velocity alone and keeps no state.
 */
#include "game/level/Clouds.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/resources/AssetField.h"
#include "engine/resources/Template.h"
#include "game/level/Cloud.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Vec3;

namespace {
constexpr float kMinSpeed = 0.00001f;
constexpr float kTwoPi = 6.2831853071795864f;
}  // namespace

void Clouds::Reflect(engine::FieldList& f) {
    f("amount", amount);
    f("radius", radius);
    f("heightRange", heightRange);
    f("baseVelocity", baseVelocity);
    f("velocityScaleMin", velocityScaleMin);
    f("velocityScaleMax", velocityScaleMax);
    f("cloudPrefab", cloudPrefab);
}

void Clouds::Start() { CreateClouds(); }

void Clouds::Update() { Step(engine::Time::DeltaTime()); }

void Clouds::CreateClouds() {
    clouds.clear();
    if (amount > 0 && !cloudPrefab) {
        engine::Log::Warning("Clouds on \"" + GetGameObject()->Name() + "\": no cloud template; no clouds");
        return;
    }
    if (amount > 0 && !(radius > 0)) {
        engine::Log::Warning("Clouds on \"" + GetGameObject()->Name() + "\": radius 0; the clouds stay at the centre");
    }
    const Vec3 c = GetTransform()->Position();
    for (std::int32_t i = 0; i < amount; ++i) {
        engine::GameObject* g = engine::Instantiate(*cloudPrefab, GetTransform());
        Cloud* cloud = g ? g->GetComponent<Cloud>() : nullptr;
        if (!cloud) {
            engine::Log::Warning("Clouds on \"" + GetGameObject()->Name() + "\": the cloud template has no Cloud");
            if (g) engine::DestroyImmediate(g);
            // Stops at the first failure, since the remaining clouds would come from the same
            // template.
            return;
        }
        clouds.emplace_back(cloud);
        const float theta = engine::Random::Range(0.0f, kTwoPi);
        // Drawn evenly over the distance, not the area, so clouds gather more densely towards the
        // centre.
        const float r = engine::Random::Range(0.0f, std::max(radius, 0.0f));
        const float h = engine::Random::Range(-heightRange / 2, heightRange / 2);
        // One factor scales both axes, so the clouds differ in speed but, with positive factors,
        // share a direction.
        const float k = engine::Random::Range(velocityScaleMin, velocityScaleMax);
        cloud->UpdateShape();
        cloud->GetTransform()->SetPosition(c + Vec3{r * std::cos(theta), h, r * std::sin(theta)});
        cloud->SetVelocity(k * Vec3{baseVelocity.x, 0, baseVelocity.y});
    }
}

void Clouds::Step(float deltaTime) {
    const Vec3 c = GetTransform()->Position();
    for (auto& ref : clouds) {
        Cloud* cloud = ref.Get();
        if (!cloud) continue;
        engine::Transform* t = cloud->GetTransform();
        Vec3 p = t->Position() + cloud->Velocity() * deltaTime;
        // The distance includes height, so a cloud far above or below the layer leaves the area
        // sooner.
        if (glm::length(p - c) > radius) p = ReentryPosition(c, radius, p, cloud->Velocity());
        t->SetPosition(p);
    }
}

Vec3 Clouds::ReentryPosition(const Vec3& centre, float radius, const Vec3& position, const Vec3& velocity) {
    const float speed = glm::length(velocity);
    // A cloud with almost no speed has no line of travel: u, b and along * u become zero and it
    // returns to the centre.
    const Vec3 u = speed > kMinSpeed ? velocity / speed : Vec3{0, 0, 0};
    Vec3 d = centre - position;
    d.y = 0;
    const float b = glm::length(glm::cross(d, u));
    // On the line through the centre (b = 0) there is no side to step to: n stays zero.
    const Vec3 across = d - glm::dot(d, u) * u;
    const float acrossLength = glm::length(across);
    const Vec3 n = acrossLength > kMinSpeed ? across / acrossLength : Vec3{0, 0, 0};
    // A line that misses the area (b > radius, only for a cloud placed or turned by hand) comes
    // back to the area's edge nearest to it; the square root stays real.
    const float side = std::min(b, std::max(radius, 0.0f));
    // Pythagoras on the circle. With centre 0, radius 5, position (6, 0, 3) and velocity along +x,
    // side is 3, n is (0, 0, -1) and along is 4, so the cloud re-enters at (-4, 0, 3).
    const float along = std::sqrt(std::max(radius * radius - side * side, 0.0f));
    return centre - side * n - along * u;
}

}  // namespace game
