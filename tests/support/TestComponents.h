#pragma once
// Small components for engine tests: they record their call-backs and hold references.
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

#include <string>
#include <vector>

namespace testing_support {

/// Records lifecycle call-backs into a shared journal, as "name:Callback".
class Recorder : public engine::Component {
    ZB_COMPONENT(Recorder)
public:
    static std::vector<std::string>& Journal() {
        static std::vector<std::string> j;
        return j;
    }
    bool IsSelfRunning() const override { return true; }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const char* what) { Journal().push_back(GetGameObject()->Name() + ":" + what); }
};

/// An authored record nested in a component.
struct Gains {
    float kp = 1;
    float kd = 0;
    template <class F> void Reflect(F& f) { f("kp", kp); f("kd", kd); }
};

/// A component with one field of every supported kind, references included.
class Holder : public engine::Component {
    ZB_COMPONENT(Holder)
public:
    enum class Mode { None = 0, Fast = 2 };
    int count = 0;
    float power = 1.5f;
    bool flag = false;
    std::string label;
    Mode mode = Mode::None;
    engine::Vec3 offset{0, 0, 0};
    engine::Quat turn{1, 0, 0, 0};
    Gains gains;
    std::vector<Gains> gainList;
    std::vector<float> values;
    engine::Ref<engine::GameObject> target;
    engine::Ref<Holder> peer;
    std::vector<engine::Ref<engine::GameObject>> targets;
    int runtimeOnly = 0;  // not authored: not cloned

    void Reflect(engine::FieldList& f) override {
        f("count", count);
        f("power", power);
        f("flag", flag);
        f("label", label);
        f("mode", mode);
        f("offset", offset);
        f("turn", turn);
        f("gains", gains);
        f("gainList", gainList);
        f("values", values);
        f("target", target);
        f("peer", peer);
        f("targets", targets);
    }
};

inline void RegisterTestComponents() {
    engine::ComponentRegistry::Register<Recorder>();
    engine::ComponentRegistry::Register<Holder>();
}

}  // namespace testing_support
