// The gait lab: one character on flat ground, its controller driven the way a character drives
// it (look target ahead, turned by 90 degrees every T seconds; the player's forward thrust;
// optional sideways hits followed by a limp spell), measured every physics step. It prints a
// sample per second and a summary, and repeats exactly for a given seed.
#include "app/GaitLab.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/ragdoll/Ground.h"
#include "game/ragdoll/ManControl0.h"
#include "game/ragdoll/RagdollTypes.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace app {
namespace {

using engine::Json;
using engine::Vec3;
using Motion = game::ManControl::Motion;

constexpr float kStep = 1.0f / 120.0f;         // the game's physics step
constexpr int kStepsPerFrame = 2;              // frames at 60 Hz
constexpr float kUprightHeight = 0.7f;         // of the standing hips height
constexpr float kUprightTilt = 30.0f;          // degrees of trunk lean still counted as standing
constexpr float kAlignDegrees = 15.0f;
constexpr float kPushInterval = 5.0f;
constexpr float kLimpSeconds = 0.5f;
constexpr float kRecoveryHold = 0.25f;
constexpr float kPushTail = 2.0f;              // no hit in the last seconds of a run         // upright this long counts as recovered
constexpr float kSpeedWarmup = 2.0f;
constexpr int kSpeedSampleSteps = 30;

struct Options {
    std::string character = "Players/Player0";
    Motion motion = Motion::Idle;
    double seconds = 10;
    std::optional<float> thrust;
    float turnEvery = 0;
    float push = 0;
    std::uint64_t seed = 1;
    bool json = false;
    std::string resources;
};

void Usage(FILE* to) {
    std::fprintf(to,
                 "usage: zorbatek-sim gait --character PATH --motion Idle|Sprint --seconds S\n"
                 "                         [--thrust A] [--turn-every T] [--push N] [--seed N] [--json]\n"
                 "Puts one character on flat ground and drives its ragdoll controller.\n"
                 "  --character PATH  character template (default Players/Player0)\n"
                 "  --motion M        Idle or Sprint (default Idle)\n"
                 "  --seconds S       simulated seconds (default 10)\n"
                 "  --thrust A        forward acceleration on every part while sprinting on the ground;\n"
                 "                    default: the character's maxThrustForce, 0 when it has none\n"
                 "  --turn-every T    turn the look target by 90 degrees every T seconds\n"
                 "  --push N          sideways impulse N on every part every 5 s, then 0.5 s limp\n"
                 "  --seed N          seed of the run (default 1)\n"
                 "  --resources DIR   an extra resource root searched first (tuning variants)\n"
                 "  --json            one JSON object per line, the summary last\n");
}

template <class T>
bool ParseNumber(const char* text, T& out) {
    if (!text || !*text) return false;
    char* endp = nullptr;
    if constexpr (std::is_floating_point_v<T>) {
        double d = std::strtod(text, &endp);
        if (*endp || !std::isfinite(d)) return false;
        out = static_cast<T>(d);
    } else {
        if (text[0] == '-') return false;
        unsigned long long u = std::strtoull(text, &endp, 10);
        if (*endp) return false;
        out = static_cast<T>(u);
    }
    return true;
}

std::optional<int> ParseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        bool ok = true;
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--character") {
            const char* v = value();
            ok = v && *v;
            if (ok) o.character = v;
        } else if (a == "--motion") {
            const char* v = value();
            std::string m = v ? v : "";
            ok = m == "Idle" || m == "Sprint";
            if (ok) o.motion = m == "Idle" ? Motion::Idle : Motion::Sprint;
        } else if (a == "--seconds") {
            ok = ParseNumber(value(), o.seconds) && o.seconds >= 0 && o.seconds <= 3600;
        } else if (a == "--thrust") {
            float t = 0;
            ok = ParseNumber(value(), t) && t >= 0;
            if (ok) o.thrust = t;
        } else if (a == "--turn-every") {
            ok = ParseNumber(value(), o.turnEvery) && o.turnEvery >= 0;
        } else if (a == "--push") {
            ok = ParseNumber(value(), o.push) && o.push >= 0;
        } else if (a == "--resources") {
            const char* v = value();
            ok = v && *v;
            if (ok) o.resources = v;
        } else if (a == "--seed") {
            ok = ParseNumber(value(), o.seed);
        } else {
            std::fprintf(stderr, "zorbatek-sim gait: unknown option %s\n", a.c_str());
            Usage(stderr);
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "zorbatek-sim gait: %s needs a valid value\n", a.c_str());
            return 2;
        }
    }
    return std::nullopt;
}

// The character's own thrust: a float field "maxThrustForce" on any component of its root (the
// player's), found through reflection so that the lab does not depend on the player module.
float DefaultThrust(const engine::GameObject& root) {
    for (auto& c : root.Components()) {
        engine::FieldList f;
        c->Reflect(f);
        if (const auto* e = f.Find("maxThrustForce")) {
            Json j = e->ops->write(e->field, {});
            if (j.is_number()) return j.get<float>();
        }
    }
    return 0;
}

double Round(double v, double scale = 1e4) { return std::round(v * scale) / scale; }

float HeadingError(const Vec3& a, const Vec3& b) {
    const Vec3 ha = engine::math::HorizontalDirection(a), hb = engine::math::HorizontalDirection(b);
    if (ha == engine::math::Zero || hb == engine::math::Zero) return 180.0f;
    return engine::math::Angle(ha, hb);
}

class Output {
public:
    explicit Output(bool json) : json_(json) {}
    void Line(const std::string& kind, Json fields) {
        if (json_) {
            fields["event"] = kind;
            std::printf("%s\n", fields.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
        } else {
            std::printf("%s: %s\n", kind.c_str(), fields.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
        }
    }
    void Summary(const Json& s) {
        if (json_) std::printf("%s\n", Json{{"summary", s}}.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
        else std::printf("summary: %s\n", s.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
        std::fflush(stdout);
    }

private:
    bool json_;
};

// Time from each event to the first moment a condition holds (the whole remaining window when it
// never does, counted as a miss).
struct Recovery {
    double start = -1;
    double holdStart = -1;
    double window = 0;
    double worst = 0;
    int count = 0;
    int missed = 0;
    void Begin(double t, double w) {
        Close(t);
        start = t;
        holdStart = -1;
        window = w;
        ++count;
    }
    void Step(double t, bool ok, double hold) {
        if (start < 0) return;
        if (!ok) {
            holdStart = -1;
        } else {
            if (holdStart < 0) holdStart = t;
            if (t - holdStart + 1e-9 >= hold) {
                worst = std::max(worst, holdStart - start);
                start = -1;
            }
        }
    }
    void Close(double t) {
        if (start < 0) return;
        worst = std::max(worst, t - start);
        ++missed;
        start = -1;
    }
};

}  // namespace

int RunGaitLab(int argc, char** argv) {
    Options o;
    if (auto code = ParseArgs(argc, argv, o)) return *code;
    Output out(o.json);

    engine::Log::SetStderr(!o.json, engine::LogLevel::Warning);
    int warnings = 0, errors = 0;
    const int subscription = engine::Log::Subscribe([&](const engine::LogEntry& e) {
        if (e.level == engine::LogLevel::Warning) ++warnings;
        if (e.level >= engine::LogLevel::Error) ++errors;
        if (e.level >= engine::LogLevel::Warning && o.json)
            std::printf("%s\n", Json{{"event", "log"}, {"level", engine::LogLevelName(e.level)}, {"text", e.text}}
                                    .dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
    });
    struct Unsubscribe {
        int id;
        ~Unsubscribe() { engine::Log::Unsubscribe(id); }
    } unsubscribe{subscription};

    if (!o.resources.empty()) engine::Resources::AddRootFront(o.resources);
    engine::Random::InitState(o.seed);
    engine::Time::Reset();
    engine::Time::SetFixedDeltaTime(kStep);
    engine::Physics::ResetSettings();
    engine::RegisterPhysicsComponents();
    game::RegisterRagdollTypes();

    engine::Scene scene("Gait");
    engine::Scene::SetActive(&scene);

    engine::GameObject* ground = scene.CreateGameObject("Ground");
    ground->GetTransform()->SetPosition({0, -0.5f, 0});
    auto* box = ground->AddComponent<engine::BoxCollider>();
    box->size = {2000, 1, 2000};
    box->material.friction = 1.0f;
    box->Refresh();
    ground->AddComponent<game::Ground>();

    auto fail = [&](const std::string& why) {
        out.Summary({{"ok", false}, {"character", o.character}, {"error", why}, {"errors", errors}, {"warnings", warnings}});
        engine::Scene::SetActive(nullptr);
        return 1;
    };
    auto tmpl = engine::Resources::Load<engine::Template>(o.character);
    if (!tmpl) return fail("the character template is missing or broken");
    engine::GameObject* root = engine::Instantiate(*tmpl, engine::math::Zero, engine::math::Identity);
    auto* control = root ? root->GetComponent<game::ManControl0>() : nullptr;
    if (!control || !control->man) return fail("the character has no ManControl0 with its body");

    const float thrust = o.thrust ? *o.thrust : DefaultThrust(*root);
    control->ManualStart(nullptr, false);
    const Vec3 start = control->Position();
    const float standHeight = start.y;

    const long steps = static_cast<long>(o.seconds / kStep + 0.5);
    long uprightSteps = 0, motionSteps = 0, speedSteps = 0, freezes = 0;
    int falls = 0, pivotSwitches = 0;
    double drift = 0, speedSum = 0, headingSum = 0;
    bool wasUpright = true;
    bool haveSpeedSample = false;
    Vec3 lastSpeedSample{0, 0, 0};
    bool prevPivot = false;
    Motion prevMotion = Motion::None;
    float thrustCount = 0, limp = 0;
    int heading = 0;  // quarter turns
    Recovery hips, course, recovery;

    for (long i = 0; i < steps; ++i) {
        const double t = i * static_cast<double>(kStep);
        // Scripted input: turns, hits.
        if (o.turnEvery > 0 && i > 0) {
            const int quarter = static_cast<int>(std::floor(t / o.turnEvery + 1e-9));
            if (quarter != heading) {
                heading = quarter;
                hips.Begin(t, o.turnEvery);
                course.Begin(t, o.turnEvery);
            }
        }
        const float yaw = 90.0f * static_cast<float>(heading);
        const Vec3 dir = engine::math::AngleAxis(yaw, engine::math::Up) * engine::math::Forward;
        // A hit too close to the end could not show its recovery, so none is dealt there.
        const bool pushTime = i > 0 && std::floor(t / kPushInterval + 1e-9) != std::floor((t - kStep) / kPushInterval + 1e-9);
        if (o.push > 0 && pushTime && t + kPushTail <= o.seconds) {
            const Vec3 side = glm::cross(engine::math::Up, dir);
            control->AddForce(side * o.push, engine::Rigidbody::ForceMode::Impulse);
            limp = kLimpSeconds;
            recovery.Begin(t, kPushInterval);
        }
        Motion motion = o.motion;
        if (limp > 0) {
            motion = Motion::None;
            limp -= kStep;
        }
        // The player's thrust: it ramps up over 2 s of grounded sprinting and restarts otherwise.
        if (motion == Motion::Sprint && control->IsGrounding() && thrust > 0) {
            thrustCount += kStep;
            const Vec3 f = engine::math::HorizontalDirection(control->Forward());
            control->AddForce(f * (thrust * std::min(thrustCount * 0.5f, 1.0f)), engine::Rigidbody::ForceMode::Acceleration);
        } else {
            thrustCount = 0;
        }
        Vec3 pos = control->Position();
        const Vec3 lookTarget = Vec3(pos.x, 0, pos.z) + dir * 10.0f;
        const float energyBefore = control->PrevEnergy();
        control->ManualFixedUpdate(kStep, motion, lookTarget, 1.0f);
        if (control->Energy() - energyBefore > control->settings.explosionThreshold) ++freezes;
        engine::Physics::Simulate(kStep);
        if (i % kStepsPerFrame == 0) control->ManualUpdate(kStep * kStepsPerFrame);
        scene.ProcessDestroyQueue();

        // Measure.
        const double now = t + kStep;
        pos = control->Position();
        const bool upright = pos.y > kUprightHeight * standHeight;
        uprightSteps += upright;
        if (wasUpright && !upright) ++falls;
        wasUpright = upright;
        drift = std::max(drift, static_cast<double>(glm::length(Vec3(pos.x - start.x, 0, pos.z - start.z))));
        const Vec3 v = control->Velocity();
        const float speed = glm::length(Vec3(v.x, 0, v.z));
        // Speed as ground covered: the centre of mass's horizontal path in quarter seconds, so
        // that the sway of a stride does not count as running.
        if (now > kSpeedWarmup && (i + 1) % kSpeedSampleSteps == 0) {
            const Vec3 c = control->CenterOfMass();
            if (haveSpeedSample) {
                speedSum += glm::length(Vec3(c.x - lastSpeedSample.x, 0, c.z - lastSpeedSample.z));
                speedSteps += kSpeedSampleSteps;
            }
            lastSpeedSample = c;
            haveSpeedSample = true;
        }
        const float headingError = HeadingError(control->Forward(), dir);
        if (motion != Motion::None) {
            headingSum += headingError;
            ++motionSteps;
            const bool pivot = control->PrevPivotFootIsLeft();
            if (prevMotion != Motion::None && pivot != prevPivot) ++pivotSwitches;
            prevPivot = pivot;
        }
        prevMotion = motion;
        hips.Step(now, headingError <= kAlignDegrees, 0);
        course.Step(now, speed > 0.5f && HeadingError(v, dir) <= kAlignDegrees, 0);
        float tilt = 180;
        if (auto* h = control->man->Parts().Hips()) tilt = engine::math::Angle(h->GetTransform()->Up(), engine::math::Up);
        recovery.Step(now, upright && tilt <= kUprightTilt && limp <= 0, kRecoveryHold);

        if ((i + 1) % 120 == 0) {
            Json s = {{"t", Round(now, 100)},
                      {"hips_y", Round(pos.y)},
                      {"x", Round(pos.x)},
                      {"z", Round(pos.z)},
                      {"speed", Round(speed)},
                      {"heading_error_deg", Round(headingError, 100)},
                      {"pivot_left", control->PrevPivotFootIsLeft()},
                      {"grounded", control->IsGrounding()},
                      {"upright", upright}};
            out.Line("sample", s);
        }
    }
    const double end = steps * static_cast<double>(kStep);
    hips.Close(end);
    course.Close(end);
    recovery.Close(end);
    const double motionSeconds = motionSteps * static_cast<double>(kStep);

    Json summary = {{"ok", true},
                    {"character", o.character},
                    {"motion", o.motion == Motion::Idle ? "Idle" : "Sprint"},
                    {"seconds", Round(end, 100)},
                    {"seed", o.seed},
                    {"thrust", Round(thrust)},
                    {"turn_every", Round(o.turnEvery)},
                    {"push", Round(o.push)},
                    {"upright_fraction", Round(steps ? double(uprightSteps) / double(steps) : 0)},
                    {"falls", falls},
                    {"drift_m", Round(drift)},
                    {"mean_speed", Round(speedSteps ? speedSum / (speedSteps * double(kStep)) : 0)},
                    {"pivot_switches_per_s", Round(motionSeconds > 0 ? pivotSwitches / motionSeconds : 0)},
                    {"mean_heading_error_deg", Round(motionSteps ? headingSum / double(motionSteps) : 0, 100)},
                    {"turns", hips.count},
                    {"max_realign_s", Round(hips.worst)},
                    {"realign_missed", hips.missed},
                    {"max_course_realign_s", Round(course.worst)},
                    {"course_realign_missed", course.missed},
                    {"pushes", recovery.count},
                    {"max_recovery_s", Round(recovery.worst)},
                    {"recovery_missed", recovery.missed},
                    {"freezes", freezes},
                    {"errors", errors},
                    {"warnings", warnings}};
    out.Summary(summary);
    engine::DestroyImmediate(root);
    engine::DestroyImmediate(ground);
    engine::Scene::SetActive(nullptr);
    return 0;
}

}  // namespace app
