/*
 * Drives one ragdoll character over generated ground in steps of 1/120 s and measures how well it
 * stands, steers and recovers. ParseGaitOption fills the options, Setup seeds the draws, builds
 * the ground, loads the character and fixes the number of steps, and Step feeds scripted input to
 * the controller, simulates the physics and updates the counters that Summary turns into rates. A
 * failed Setup leaves control_ null, and Step then does nothing. The scripted draws come from one
 * generator, so their order is part of what a seed means.
 */
#include "app/GaitRun.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderTypes.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/enemies/EnemyTypes.h"
#include "game/player/Player.h"
#include "game/ragdoll/Ground.h"
#include "game/ragdoll/ManControl0.h"
#include "game/ragdoll/RagdollTypes.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace app {
namespace {

using engine::Json;
using engine::Vec3;
using Motion = game::ManControl::Motion;

constexpr float kStep = GaitRun::kStep;
constexpr int kStepsPerFrame = 2;              // frames at 60 Hz
constexpr float kUprightHeight = 0.7f;         // of the standing hips height
constexpr float kUprightTilt = 30.0f;          // degrees of trunk lean still counted as standing
constexpr float kAlignDegrees = 15.0f;
constexpr float kPushInterval = 5.0f;
constexpr float kLimpSeconds = 0.5f;
// At 120 steps per second this is 30 steps in a row; one bad step starts the hold over.
constexpr float kRecoveryHold = 0.25f;         // upright this long counts as recovered
// A 10 s run is therefore hit at 5 s only, and a 13 s run at 5 s and at 10 s.
constexpr float kPushTail = 2.0f;              // no hit in the last seconds of a run
constexpr float kSpeedWarmup = 2.0f;
// 30 steps are a quarter of a second.
constexpr int kSpeedSampleSteps = 30;
constexpr float kTurnMin = 45.0f, kTurnMax = 135.0f;  // degrees, to either side
// A small start jitter: the body's yaw and each part's velocity, so that seeds differ from the
// first step on while every run still starts standing.
constexpr float kJitterYaw = 3.0f;        // degrees
constexpr float kJitterSpeed = 0.05f;     // m/s
constexpr float kJitterSpin = 0.3f;       // rad/s
// Uneven ground is built in square tiles of a height field as the character comes near them.
constexpr float kTile = 16.0f;
// A bumpy tile has 16 / 0.5 = 32 cells a side, so 33 x 33 vertices and 2048 triangles.
constexpr float kBumpCell = 0.5f;         // grid of a bumpy tile; a plain slope needs one cell
constexpr float kTileReach = 24.0f;
constexpr float kBumpHeight = 0.1f;
constexpr float kBumpWaveX = 2.3f, kBumpWaveZ = 3.1f, kBumpWaveD = 4.3f;  // metres
constexpr float kTwoPi = 6.2831853f;
// The flat ground is a box that moves along under the character in whole steps: its top stays
// the same plane, while a box as wide as a long straight sprint (kilometres) makes Bullet's
// contacts with the feet coarse enough to trip the gait.
constexpr float kFlatHalfWidth = 100.0f;
// The box moves once the character is more than 25 m from its centre on either axis, so with a
// half width of 100 m about 75 m of ground are left on every side.
constexpr float kFlatStep = 25.0f;

// The character's own thrust: a float field "maxThrustForce" on any component of its root (the
// player's), found through reflection so that the lab does not depend on the player module.
float DefaultThrust(const engine::GameObject& root) {
    // The first component whose field is written as a number wins; a field of that name with
    // another kind of value is passed over and the search goes on. With none found the result is
    // 0, and Step applies no thrust at all.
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

// The default scale keeps four decimals (1.23456 becomes 1.2346) and a scale of 100 keeps two. It
// shortens the reported numbers only; the counters stay unrounded.
double Round(double v, double scale = 1e4) { return std::round(v * scale) / scale; }

// Degrees between the horizontal parts of two directions. A vector without a horizontal direction
// counts as 180, the worst error, so that a body at rest never passes for one that is aligned.
float HeadingError(const Vec3& a, const Vec3& b) {
    const Vec3 ha = engine::math::HorizontalDirection(a), hb = engine::math::HorizontalDirection(b);
    if (ha == engine::math::Zero || hb == engine::math::Zero) return 180.0f;
    return engine::math::Angle(ha, hb);
}

}  // namespace

namespace {

// The options' ranges: generous for tuning, narrow enough that a typo cannot blow the run up.
constexpr double kMaxSeconds = 3600;
constexpr float kMaxThrust = 1000;  // m/s^2, about a hundred times gravity
constexpr float kMaxPush = 1000;
constexpr float kMaxTurnEvery = 3600;
constexpr float kMaxSlope = 30;

struct OptionValue {
    const char* option;
    const char* valid;
};
// These texts repeat the limits above by hand, so a changed limit must be changed here too. The
// options without a value, --json and --help, need no row because they never give GaitArg::Bad.
constexpr OptionValue kValid[] = {
    {"--character", "a template path"},
    {"--motion", "Idle or Sprint"},
    {"--seconds", "a number of seconds from 0 to 3600"},
    {"--thrust", "an acceleration from 0 to 1000 (m/s^2)"},
    {"--turn-every", "a number of seconds from 0 to 3600 (0: never), or a range A-B of them with 0 < A <= B"},
    {"--slope", "an angle from -30 to 30 (degrees)"},
    {"--ground", "flat or bumpy"},
    {"--push", "an impulse from 0 to 1000 (N s)"},
    {"--resources", "an existing folder"},
    {"--seed", "a whole number from 0 to 18446744073709551615"},
};

}  // namespace

// On return i stands on the last argument used: the option itself, or its value when one was
// there. Callers compare it with the old index to tell a wrong value from a missing one, so a
// branch must take its value through the helper below and no more than once.
GaitArg ParseGaitOption(int argc, char** argv, int& i, GaitOptions& o) {
    const std::string a = argv[i];
    const int at = i;
    // Takes the next argument whatever it looks like, so that "--slope -5" works. When the option
    // is the last argument it returns null and leaves i alone.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    bool ok = true;
    if (a == "--help" || a == "-h") {
        return GaitArg::Help;
    } else if (a == "--json") {
        o.json = true;
    } else if (a == "--character") {
        const char* v = value();
        ok = v && *v;
        if (ok) o.character = v;
    } else if (a == "--motion") {
        const char* v = value();
        const std::string m = v ? v : "";
        ok = m == "Idle" || m == "Sprint";
        if (ok) o.motion = m == "Idle" ? Motion::Idle : Motion::Sprint;
    } else if (a == "--seconds") {
        double s = 0;
        ok = ParseNumberIn(value(), 0.0, kMaxSeconds, s);
        if (ok) o.seconds = s;
    } else if (a == "--thrust") {
        float t = 0;
        ok = ParseNumberIn(value(), 0.0f, kMaxThrust, t);
        if (ok) o.thrust = t;
    } else if (a == "--turn-every") {
        // "T", or "A-B" drawn per turn; a range must not reach 0 (a turn every step).
        const char* v = value();
        const std::string text = v ? v : "";
        // The search starts at the second character, so a leading minus is no range separator:
        // "2-4" gives 2 and 4, while "-5" is read as one number and fails the range check.
        const size_t dash = text.find('-', 1);
        float lo = 0, hi = 0;
        if (dash == std::string::npos) {
            ok = ParseNumberIn(v, 0.0f, kMaxTurnEvery, lo);
            hi = lo;
        } else {
            // Both ends must parse, and "0-5" and "5-2" are refused by the last two tests.
            ok = ParseNumberIn(text.substr(0, dash).c_str(), 0.0f, kMaxTurnEvery, lo) &&
                 ParseNumberIn(text.substr(dash + 1).c_str(), 0.0f, kMaxTurnEvery, hi) && lo > 0 && lo <= hi;
        }
        // Both ends are stored together; a single T fills both, which makes every drawn interval
        // exactly T.
        if (ok) o.turnEveryMin = lo, o.turnEveryMax = hi;
    } else if (a == "--slope") {
        ok = ParseNumberIn(value(), -kMaxSlope, kMaxSlope, o.slope);
    } else if (a == "--ground") {
        const char* v = value();
        const std::string g = v ? v : "";
        ok = g == "flat" || g == "bumpy";
        if (ok) o.bumpy = g == "bumpy";
    } else if (a == "--push") {
        ok = ParseNumberIn(value(), 0.0f, kMaxPush, o.push);
    } else if (a == "--resources") {
        // A file or a typo would otherwise be an extra root that holds nothing, silently.
        const char* v = value();
        ok = v && std::filesystem::is_directory(v);
        if (ok) o.resources = v;
    } else if (a == "--seed") {
        ok = ParseNumber(value(), o.seed);
    } else {
        // After NotMine the window's parser tries the same argument among its own options, so i
        // must still point at it.
        i = at;
        return GaitArg::NotMine;
    }
    return ok ? GaitArg::Taken : GaitArg::Bad;
}

// Returns pointers to string literals, so the caller can keep them. An option without a row gets
// the general text.
const char* GaitOptionValid(const std::string& option) {
    for (const auto& v : kValid)
        if (option == v.option) return v.valid;
    return "a valid value";
}

// The arguments must follow the order of the format: the command, the two BodyWatch limits, then
// the limits for seconds, thrust, turns and push. The other numbers in the text, such as the 30
// degrees of slope, the 5 s between hits and the default of 10 s, are typed in and must be kept
// equal to the code by hand.
void GaitUsage(FILE* to, const char* command) {
    std::fprintf(to,
                 "usage: %s --character PATH --motion Idle|Sprint --seconds S\n"
                 "         [--thrust A] [--turn-every T|A-B] [--push N] [--slope DEG] [--ground flat|bumpy]\n"
                 "         [--seed N] [--resources DIR] [--json]\n"
                 "Puts one character on the ground and drives its ragdoll controller. The run fails (exit 1,\n"
                 "\"ok\": false) when a body goes farther than %.0f m from the origin or faster than %.0f m/s.\n"
                 "  --character PATH  character template (default Players/Player0)\n"
                 "  --motion M        Idle or Sprint (default Idle)\n"
                 "  --seconds S       simulated seconds, 0 to %.0f (default 10)\n"
                 "  --thrust A        forward acceleration on every part while sprinting on the ground, 0 to %.0f\n"
                 "                    m/s^2; default: the character's maxThrustForce, 0 when it has none\n"
                 "  --turn-every T    turn the look target by 45 to 135 degrees to either side every T seconds,\n"
                 "                    0 (never) to %.0f; a range A-B draws each interval from it\n"
                 "  --push N          horizontal impulse N on every part every 5 s, then 0.5 s limp; 0 to %.0f\n"
                 "  --slope DEG       ground slope, -30 to 30 degrees, rising along the start heading (default 0)\n"
                 "  --ground G        flat or bumpy (0.1 m bumps; default flat)\n"
                 "  --seed N          seed of the run, 0 to 2^64-1 (default 1): it draws the start's small pose\n"
                 "                    and velocity jitter, the turns and the hits' directions\n"
                 "  --resources DIR   an extra resource root searched first (tuning variants); an existing folder\n"
                 "  --json            one JSON object per line, the summary last\n",
                 command, double(BodyWatch::kMaxDistance), double(BodyWatch::kMaxSpeed), kMaxSeconds, double(kMaxThrust),
                 double(kMaxTurnEvery), double(kMaxPush));
}

void Recovery::Begin(double t, double w) {
    // Closing first books the older event as missed before start is overwritten. An event begun at
    // 5 s and still open when the next begins at 10 s adds one miss and raises worst to at least
    // 5.
    Close(t);
    start = t;
    holdStart = -1;
    window = w;
    ++count;
}

void Recovery::Step(double t, bool ok, double hold) {
    if (start < 0) return;
    if (!ok) {
        holdStart = -1;
    } else {
        if (holdStart < 0) holdStart = t;
        // The small margin keeps rounding in the step times from delaying the result by one step.
        if (t - holdStart + 1e-9 >= hold) {
            worst = std::max(worst, holdStart - start);
            start = -1;
        }
    }
}

// A hold still in progress counts as missed too. With nothing pending this is a no-op, so Begin
// can call it every time.
void Recovery::Close(double t) {
    if (start < 0) return;
    worst = std::max(worst, t - start);
    ++missed;
    start = -1;
}

// The log callback uses o_ and report_, which are declared before tally_ and so exist before it
// can run. The Reporter is kept by reference and must outlive the run.
GaitRun::GaitRun(const GaitOptions& options, Reporter& report)
    : o_(options), report_(report), tally_([this](const engine::LogEntry& e) {
          if (e.level >= engine::LogLevel::Warning && o_.json)
              report_.Event("log", {{"level", engine::LogLevelName(e.level)}, {"text", e.text}});
      }) {}

GaitRun::~GaitRun() {
    // The objects go while scene_, a member, still exists. The active scene is cleared only if it
    // is still this one, since another may have been made active in the meantime.
    if (root_) engine::DestroyImmediate(root_);
    if (ground_) engine::DestroyImmediate(ground_);  // the tiles with it
    if (engine::Scene::Active() == &scene_) engine::Scene::SetActive(nullptr);
}

void GaitRun::Fail(const std::string& why) {
    report_.Summary({{"ok", false}, {"character", o_.character}, {"error", why}, {"errors", tally_.Errors()},
                     {"warnings", tally_.Warnings()}});
    // With a null control_, Step returns at once and Control() reports that there is no character.
    control_ = nullptr;
}

// The order matters: the extra resource root and the component types must be in place before the
// template loads, and the ground exists before the character is put on it.
bool GaitRun::Setup() {
    if (!o_.resources.empty()) engine::Resources::AddRootFront(o_.resources);
    engine::Random::InitState(o_.seed);
    engine::Time::Reset();
    engine::Time::SetFixedDeltaTime(kStep);
    engine::RegisterPhysicsComponents();
    game::RegisterRagdollTypes();
    // The characters' templates also carry their trails and their owner (player or enemy); those
    // stay unstarted here, but their types must be known for the template to load.
    engine::RegisterRenderTypes();
    engine::ComponentRegistry::Register<game::Player>();
    game::RegisterEnemyTypes();
    engine::Scene::SetActive(&scene_);
    // The script has its own generator, so draws made by the game through engine::Random do not
    // shift the turns and hits. Its draws run in this order: bump phases (bumpy ground only),
    // start yaw, part velocities, first turn interval. A draw added in between changes every later
    // one for the same seed.
    rng_.Seed(o_.seed ^ 0x9e3779b97f4a7c15ull);
    // Metres of rise per metre of z: about 0.176 for 10 degrees.
    slopeTan_ = std::tan(glm::radians(o_.slope));
    if (o_.bumpy)
        for (float& phase : bumpPhase_) phase = Draw(0, kTwoPi);

    if (FlatGround()) {
        ground_ = scene_.CreateGameObject("Ground");
        // The box is 1 m high, so a centre at -0.5 puts its top at y = 0, the height GroundHeight
        // gives for flat ground.
        ground_->GetTransform()->SetPosition({0, -0.5f, 0});
        auto* box = ground_->AddComponent<engine::BoxCollider>();
        box->size = {2 * kFlatHalfWidth, 1, 2 * kFlatHalfWidth};
        box->material.friction = 1.0f;
        box->Refresh();
        ground_->AddComponent<game::Ground>();
    } else {
        // An empty parent for the tiles; it must exist before CoverGround, which attaches them to
        // it.
        ground_ = scene_.CreateGameObject("Ground");
        CoverGround(0, 0);
    }

    auto tmpl = engine::Resources::Load<engine::Template>(o_.character);
    if (!tmpl) {
        Fail("the character template is missing or broken");
        return false;
    }
    // On uneven ground the feet start on the highest point under them.
    float startY = 0;
    // Samples a square of about 0.6 m around the origin every 5 cm. startY begins at 0, so low
    // ground never pulls the start below that height, while a slope of 10 degrees lifts it by
    // roughly 5 cm.
    if (!FlatGround())
        for (float x = -0.3f; x <= 0.3f; x += 0.05f)
            for (float z = -0.3f; z <= 0.3f; z += 0.05f) startY = std::max(startY, GroundHeight(x, z));
    const float yaw = Draw(-kJitterYaw, kJitterYaw);
    root_ = engine::Instantiate(*tmpl, Vec3(0, startY, 0), engine::math::AngleAxis(yaw, engine::math::Up));
    control_ = root_ ? root_->GetComponent<game::ManControl0>() : nullptr;
    // The body is checked as well as the controller, because the code below goes through its
    // parts.
    if (!control_ || !control_->man) {
        Fail("the character has no ManControl0 with its body");
        return false;
    }

    // Tests whether the option was given, not its value, so "--thrust 0" switches the thrust off
    // even for a character that has its own.
    thrust_ = o_.thrust ? *o_.thrust : DefaultThrust(*root_);
    control_->ManualStart(nullptr, false);
    for (game::ManPart* part : control_->man->EnumerateParts())
        if (engine::Rigidbody* rb = part->Rigidbody()) {
            auto jitter = [this](float scale) { return Vec3(Draw(-1, 1), Draw(-1, 1), Draw(-1, 1)) * scale; };
            rb->SetVelocity(rb->Velocity() + jitter(kJitterSpeed));
            rb->SetAngularVelocity(rb->AngularVelocity() + jitter(kJitterSpin));
        }
    // The reference for the drift and for standing: the hips height above the ground right after
    // the start. If that is 1 m, Step counts the character as upright while its hips are more than
    // 0.7 m above the ground.
    start_ = control_->Position();
    standHeight_ = start_.y - GroundHeight(start_.x, start_.z);
    if (o_.turnEveryMax > 0) nextTurn_ = DrawTurnInterval();
    seconds_ = o_.seconds ? *o_.seconds : std::numeric_limits<double>::infinity();
    // Adding 0.5 before the cast rounds to the nearest step, so 10 s give 1200 steps even if the
    // division ends just below that. Without a limit, the largest long and an infinite time let
    // Done and the hit test work without a special case.
    steps_ = o_.seconds ? static_cast<long>(*o_.seconds / kStep + 0.5) : std::numeric_limits<long>::max();
    return true;
}

// The tile vertices, the start height and the upright test all use this one function, so it must
// depend on nothing that changes after Setup. Between the vertices the collider is made of flat
// triangles and can differ from it slightly.
float GaitRun::GroundHeight(float x, float z) const {
    float h = slopeTan_ * z;
    if (o_.bumpy) {
        // Two crossed waves and a diagonal one, scaled into [0, kBumpHeight].
        const float a = std::sin(kTwoPi * x / kBumpWaveX + bumpPhase_[0]) * std::sin(kTwoPi * z / kBumpWaveZ + bumpPhase_[1]);
        // (0.6, 0.8) has length 1, so the diagonal wave's length is exactly kBumpWaveD.
        const float b = std::sin(kTwoPi * (0.6f * x + 0.8f * z) / kBumpWaveD + bumpPhase_[2]);
        h += kBumpHeight * (0.5f + 0.25f * (a + b));
    }
    return h;
}

// Adds the missing tiles that overlap a square of 24 m to each side of (x, z). Tiles are never
// removed, so a long run leaves a trail of them in the scene.
void GaitRun::CoverGround(float x, float z) {
    const int cells = o_.bumpy ? static_cast<int>(kTile / kBumpCell) : 1;
    const float cell = kTile / static_cast<float>(cells);
    // At x = 10 this gives tiles -1 to 2. It takes floor and not a plain cast, which would round
    // negative values towards zero and miss a tile on that side.
    const int i0 = static_cast<int>(std::floor((x - kTileReach) / kTile)), i1 = static_cast<int>(std::floor((x + kTileReach) / kTile));
    const int j0 = static_cast<int>(std::floor((z - kTileReach) / kTile)), j1 = static_cast<int>(std::floor((z + kTileReach) / kTile));
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) {
            // The insert fails for a tile that is already there, which keeps the call in every
            // step cheap.
            if (!tiles_.insert({i, j}).second) continue;
            // World positions on a grid shared by neighbours, so that tile edges meet exactly.
            std::vector<Vec3> positions;
            positions.reserve(static_cast<size_t>((cells + 1) * (cells + 1)));
            for (int b = 0; b <= cells; ++b)
                for (int a = 0; a <= cells; ++a) {
                    // The coordinate comes from a whole grid number: with 32 cells, the last
                    // column of tile 0 and the first of tile 1 are both number 32, at 16 m.
                    const float px = static_cast<float>(i * cells + a) * cell, pz = static_cast<float>(j * cells + b) * cell;
                    positions.emplace_back(px, GroundHeight(px, pz), pz);
                }
            std::vector<engine::Mesh::Index> indices;
            indices.reserve(static_cast<size_t>(cells * cells * 6));
            // Matches the order of the loop above, b outside and a inside. A tile with one cell
            // has vertices 0 to 3 and the triangles 0, 2, 1 and 1, 2, 3.
            const auto at = [cells](int a, int b) { return static_cast<engine::Mesh::Index>(b * (cells + 1) + a); };
            for (int b = 0; b < cells; ++b)
                for (int a = 0; a < cells; ++a)  // two triangles facing up
                    indices.insert(indices.end(), {at(a, b), at(a, b + 1), at(a + 1, b), at(a + 1, b), at(a, b + 1), at(a + 1, b + 1)});
            auto mesh = std::make_shared<engine::Mesh>();
            mesh->SetName("Gait Ground");
            mesh->SetPositions(std::move(positions));
            mesh->SetIndices(0, std::move(indices));
            mesh->RecalculateBounds();
            engine::GameObject* tile = scene_.CreateGameObject("Ground Tile");
            // The vertices already hold world positions, so neither the tile nor its parent may be
            // moved; Step moves ground_ only when it is the flat box.
            tile->GetTransform()->SetParent(ground_->GetTransform());
            auto* collider = tile->AddComponent<engine::MeshCollider>();
            collider->material.friction = 1.0f;
            collider->SetSharedMesh(std::move(mesh));
            tile->AddComponent<game::Ground>();
        }
}

// One step in fixed order: ground, turn, hit, thrust, controller, physics, then the measurements
// of the resulting pose.
void GaitRun::Step() {
    if (!control_ || Done()) return;
    game::ManControl0* control = control_;
    const long i = stepsDone_;
    // Computed from the step number and not summed up, so that rounding does not pile up over a
    // long run.
    const double t = i * static_cast<double>(kStep);
    if (!FlatGround()) {
        const Vec3 p = control->Position();
        CoverGround(p.x, p.z);
    } else {
        const Vec3 p = control->Position(), at = ground_->GetTransform()->Position();
        if (std::max(std::abs(p.x - at.x), std::abs(p.z - at.z)) > kFlatStep)
            ground_->GetTransform()->SetPosition({std::round(p.x / kFlatStep) * kFlatStep, at.y, std::round(p.z / kFlatStep) * kFlatStep});
    }
    // Scripted input: turns, hits.
    if (o_.turnEveryMax > 0 && i > 0 && t + 1e-9 >= nextTurn_) {
        // Each turn uses three draws: side, angle and the next interval.
        const float side = rng_.Next01() < 0.5f ? -1.0f : 1.0f;
        yaw_ += side * Draw(kTurnMin, kTurnMax);
        const float interval = DrawTurnInterval();
        // Added to the planned time and not to t, so that a turn made up to a step late does not
        // delay all the later ones.
        nextTurn_ += interval;
        hips_.Begin(t, interval);
        course_.Begin(t, interval);
    }
    const Vec3 dir = engine::math::AngleAxis(yaw_, engine::math::Up) * engine::math::Forward;
    // A hit too close to the end could not show its recovery, so none is dealt there.
    const bool pushTime = i > 0 && std::floor(t / kPushInterval + 1e-9) != std::floor((t - kStep) / kPushInterval + 1e-9);
    if (o_.push > 0 && pushTime && t + kPushTail <= seconds_) {
        const Vec3 along = engine::math::AngleAxis(Draw(0, 360), engine::math::Up) * engine::math::Forward;
        control->AddForce(along * o_.push, engine::Rigidbody::ForceMode::Impulse);
        limp_ = kLimpSeconds;
        recovery_.Begin(t, kPushInterval);
    }
    Motion motion = o_.motion;
    // The controller gets no motion for about 60 steps after a hit. This also restarts the thrust
    // ramp below.
    if (limp_ > 0) {
        motion = Motion::None;
        limp_ -= kStep;
    }
    // The player's thrust: it ramps up over 2 s of grounded sprinting and restarts otherwise.
    if (motion == Motion::Sprint && control->IsGrounding() && thrust_ > 0) {
        // With a thrust of 10, one second of grounded sprinting gives min(1 * 0.5, 1) * 10 = 5
        // m/s^2.
        thrustCount_ += kStep;
        const Vec3 f = engine::math::HorizontalDirection(control->Forward());
        control->AddForce(f * (thrust_ * std::min(thrustCount_ * 0.5f, 1.0f)), engine::Rigidbody::ForceMode::Acceleration);
    } else {
        thrustCount_ = 0;
    }
    Vec3 pos = control->Position();
    // The target moves along with the character, 10 m ahead, so it is never reached.
    const Vec3 lookTarget = Vec3(pos.x, 0, pos.z) + dir * 10.0f;
    // Read before the update and compared after it; a rise above the controller's own threshold
    // counts as one freeze.
    const float energyBefore = control->PrevEnergy();
    control->ManualFixedUpdate(kStep, motion, lookTarget, 1.0f);
    if (control->Energy() - energyBefore > control->settings.explosionThreshold) ++freezes_;
    engine::PhysicsWorld::Of(scene_).Simulate(kStep);
    // Runs on even steps with the time of two steps, as a 60 Hz frame would.
    if (i % kStepsPerFrame == 0) control->ManualUpdate(kStep * kStepsPerFrame);
    scene_.ProcessDestroyQueue();
    // Counted before the check, so a step that ends the run as failed is in the reported seconds
    // but not in the measurements.
    ++stepsDone_;
    // A blown-up body ends the run as failed (Done); its numbers would mean nothing.
    if (!watch_.Check(scene_)) return;

    // Measure.
    const double now = t + kStep;
    pos = control->Position();
    const bool upright = pos.y - GroundHeight(pos.x, pos.z) > kUprightHeight * standHeight_;
    uprightSteps_ += upright;
    // Only the change from upright to not upright counts, so a long time on the ground is one
    // fall. wasUpright_ starts true, so being down after the first step counts as well.
    if (wasUpright_ && !upright) ++falls_;
    wasUpright_ = upright;
    drift_ = std::max(drift_, static_cast<double>(glm::length(Vec3(pos.x - start_.x, 0, pos.z - start_.z))));
    const Vec3 v = control->Velocity();
    const float speed = glm::length(Vec3(v.x, 0, v.z));
    // Speed as ground covered: the centre of mass's horizontal path in quarter seconds, so
    // that the sway of a stride does not count as running.
    if (now > kSpeedWarmup && (i + 1) % kSpeedSampleSteps == 0) {
        const Vec3 c = control->CenterOfMass();
        // The first sample only marks where the path begins; distance and steps are added from the
        // second one on.
        if (haveSpeedSample_) {
            speedSum_ += glm::length(Vec3(c.x - lastSpeedSample_.x, 0, c.z - lastSpeedSample_.z));
            speedSteps_ += kSpeedSampleSteps;
        }
        lastSpeedSample_ = c;
        haveSpeedSample_ = true;
    }
    const float headingError = HeadingError(control->Forward(), dir);
    // Limp steps are left out, since nothing steers the body then. A pivot change counts only
    // between two driven steps in a row, so the first step after a limp spell just stores the
    // foot.
    if (motion != Motion::None) {
        headingSum_ += headingError;
        ++motionSteps_;
        const bool pivot = control->PrevPivotFootIsLeft();
        if (prevMotion_ != Motion::None && pivot != prevPivot_) ++pivotSwitches_;
        prevPivot_ = pivot;
    }
    prevMotion_ = motion;
    hips_.Step(now, headingError <= kAlignDegrees, 0);
    // Below 0.5 m/s the direction of travel says little, so it does not count as on course. A
    // character that stays slower than that, as when idling, has every turn booked as a missed
    // course.
    course_.Step(now, speed > 0.5f && HeadingError(v, dir) <= kAlignDegrees, 0);
    // Without a hips part the tilt stays at 180, which can never count as recovered.
    float tilt = 180;
    if (auto* h = control->man->Parts().Hips()) tilt = engine::math::Angle(h->GetTransform()->Up(), engine::math::Up);
    recovery_.Step(now, upright && tilt <= kUprightTilt && limp_ <= 0, kRecoveryHold);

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
        report_.Event("sample", s);
    }
}

void GaitRun::Summary() {
    const long steps = stepsDone_;
    const double end = steps * static_cast<double>(kStep);
    // Closed on copies, so that a run can report again and go on.
    Recovery hips = hips_, course = course_, recovery = recovery_;
    hips.Close(end);
    course.Close(end);
    recovery.Close(end);
    // Limp time is not in here, so the pivot rate is per second of driven motion.
    const double motionSeconds = motionSteps_ * static_cast<double>(kStep);

    // Each quotient is guarded, so a run without steps or speed samples reports 0 and not a
    // division by zero. The upright fraction is over all steps, the heading error over the driven
    // ones.
    Json summary = {{"ok", Ok()},
                    {"character", o_.character},
                    {"motion", o_.motion == Motion::Idle ? "Idle" : "Sprint"},
                    {"seconds", Round(end, 100)},
                    {"seed", o_.seed},
                    {"thrust", Round(thrust_)},
                    {"turn_every", Round(o_.turnEveryMin)},
                    {"turn_every_max", Round(o_.turnEveryMax)},
                    {"push", Round(o_.push)},
                    {"slope_deg", Round(o_.slope)},
                    {"ground", o_.bumpy ? "bumpy" : "flat"},
                    {"upright_fraction", Round(steps ? double(uprightSteps_) / double(steps) : 0)},
                    {"falls", falls_},
                    {"drift_m", Round(drift_)},
                    {"mean_speed", Round(speedSteps_ ? speedSum_ / (speedSteps_ * double(kStep)) : 0)},
                    {"pivot_switches_per_s", Round(motionSeconds > 0 ? pivotSwitches_ / motionSeconds : 0)},
                    {"mean_heading_error_deg", Round(motionSteps_ ? headingSum_ / double(motionSteps_) : 0, 100)},
                    {"turns", hips.count},
                    {"max_realign_s", Round(hips.worst)},
                    {"realign_missed", hips.missed},
                    {"max_course_realign_s", Round(course.worst)},
                    {"course_realign_missed", course.missed},
                    {"pushes", recovery.count},
                    {"max_recovery_s", Round(recovery.worst)},
                    {"recovery_missed", recovery.missed},
                    {"freezes", freezes_},
                    {"errors", tally_.Errors()},
                    {"warnings", tally_.Warnings()}};
    if (!Ok()) summary["error"] = watch_.Problem();
    report_.Summary(summary);
}

}  // namespace app
