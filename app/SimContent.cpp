#include "app/SimContent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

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
        engine::Transform* light = t->GetChild(0);
        if (!light) co_return;
        bool on = !light->GetGameObject()->ActiveSelf();
        light->GetGameObject()->SetActive(on);
        engine::Log::InfoF("{} {}", t->GetGameObject()->Name(), on ? "on" : "off");
    }
}
}  // namespace

void Beacon::Start() { StartRoutine(CoBlink(GetTransform(), interval > 0.01f ? interval : 0.01f)); }

void RegisterSimContent() {
    engine::ComponentRegistry::Register<Drifter>();
    engine::ComponentRegistry::Register<Beacon>();
}

}  // namespace app
