/*
 * Gives the runner something to simulate: components that wander, blink and report impacts, and a
 * driver that steps the active scene's physics. RegisterSimContent makes the components known to
 * the registry, and Reflect exposes their settings by name. From then on the frame loop and the
 * physics world call into them.
 */
#include "app/SimContent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsWorld.h"

namespace app {

void Drifter::Reflect(engine::FieldList& f) { f("speed", speed); }

void Drifter::Update() {
    GetTransform()->Translate(engine::Random::InsideUnitSphere() * (speed * engine::Time::DeltaTime()));
}

void Beacon::Reflect(engine::FieldList& f) { f("interval", interval); }

namespace {
engine::Routine CoBlink(engine::Transform* t, float interval) {
    for (;;) {
        co_await engine::WaitForSeconds(interval);
        // Looked up again after each wait, since the child may have gone meanwhile; with no child
        // the routine ends for good.
        engine::Transform* light = t->GetChild(0);
        if (!light) co_return;
        bool on = !light->GetGameObject()->ActiveSelf();
        light->GetGameObject()->SetActive(on);
        engine::Log::InfoF("{} {}", t->GetGameObject()->Name(), on ? "on" : "off");
    }
}
}  // namespace

// The floor of 0.01 s catches a zero or negative interval, which would leave no real pause between
// two switches.
void Beacon::Start() { StartRoutine(CoBlink(GetTransform(), interval > 0.01f ? interval : 0.01f)); }

void ImpactReporter::Reflect(engine::FieldList& f) { f("minSpeed", minSpeed); }

void ImpactReporter::OnCollisionEnter(const engine::Collision& collision) {
    float speed = glm::length(collision.relativeVelocity);
    if (speed < minSpeed || !collision.gameObject) return;
    engine::Log::InfoF("{} hit {} at {:.2f} m/s", GetGameObject()->Name(), collision.gameObject->Name(), speed);
}

void SimDriver::DriverFixedUpdate() {
    if (engine::Scene* s = engine::Scene::Active()) engine::PhysicsWorld::Of(*s).Simulate(engine::Time::FixedDeltaTime());
}

void RegisterSimContent() {
    engine::ComponentRegistry::Register<Drifter>();
    engine::ComponentRegistry::Register<Beacon>();
    engine::ComponentRegistry::Register<ImpactReporter>();
}

}  // namespace app
