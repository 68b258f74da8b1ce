#pragma once
// One gait lab run: a character on flat, sloped or bumpy ground, its controller driven the way a
// character drives it (look target ahead, turned now and then to either side; the player's forward
// thrust; optional hits followed by a limp spell), measured every physics step. The seed draws
// the start's small pose and velocity jitter, the turns and the hits' directions. The headless lab
// and the window both run it, step by step, so that they cannot drift apart: the same options and
// seed give the same steps, samples and summary.
#include "app/RunnerSupport.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "game/ragdoll/ManControl.h"

#include <cstdio>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class GameObject;
}
namespace game {
class ManControl0;
}

namespace app {

/// The options of a gait run, as both executables read them.
struct GaitOptions {
    std::string character = "Players/Player0";
    game::ManControl::Motion motion = game::ManControl::Motion::Idle;
    /// Simulated seconds; absent means the lab's default of 10 (the window runs until closed).
    std::optional<double> seconds;
    std::optional<float> thrust;
    /// Seconds between turns, drawn per turn from [turnEveryMin, turnEveryMax]; 0 never turns.
    float turnEveryMin = 0;
    /// Upper end of the turn interval (equal to turnEveryMin for a fixed rhythm).
    float turnEveryMax = 0;
    float push = 0;
    /// Ground slope in degrees, rising along the start heading when positive.
    float slope = 0;
    /// Bumps of 0.1 m on the ground.
    bool bumpy = false;
    std::uint64_t seed = 1;
    bool json = false;
    std::string resources;
};

/// What ParseGaitOption made of an argument.
enum class GaitArg { Taken = 0, NotMine = 1, Bad = 2, Help = 3 };

/// Reads the gait option at argv[i] (and its value, advancing i). NotMine leaves i as it was.
GaitArg ParseGaitOption(int argc, char** argv, int& i, GaitOptions& o);
/// What the value of a gait option must be, for the usage error of a GaitArg::Bad.
const char* GaitOptionValid(const std::string& option);
/// The gait options' help, after a first line naming the command.
void GaitUsage(FILE* to, const char* command);

/// Time from each event to the first moment a condition holds (the whole remaining window when it
/// never does, counted as a miss).
struct Recovery {
    double start = -1;
    double holdStart = -1;
    double window = 0;
    double worst = 0;
    int count = 0;
    int missed = 0;
    /// An event at t; a pending one is closed as missed.
    void Begin(double t, double w);
    /// The condition at t; it must hold for `hold` seconds to count.
    void Step(double t, bool ok, double hold);
    /// Ends a pending event at t as missed.
    void Close(double t);
};

/// A gait run: Setup builds the scene, Step advances one physics step, Summary reports.
class GaitRun {
public:
    /// The physics step of the game and the lab.
    static constexpr float kStep = 1.0f / 120.0f;

    /// The run prints its samples, logged warnings (JSON only) and summary through `report`.
    GaitRun(const GaitOptions& options, Reporter& report);
    ~GaitRun();
    GaitRun(const GaitRun&) = delete;
    GaitRun& operator=(const GaitRun&) = delete;

    /// Seeds the random source, resets time and physics, and puts the ground and the character in
    /// the run's scene (made active). False after printing the failure summary.
    bool Setup();
    /// One scripted and measured physics step; prints a sample at every whole second.
    void Step();
    /// Whether every step of the run's seconds is done (never, for a run without an end), or a
    /// body has left the sane range.
    bool Done() const { return stepsDone_ >= steps_ || !Ok(); }
    /// False once a body has left the sane range (BodyWatch).
    bool Ok() const { return watch_.Problem().empty(); }
    /// Prints the summary of the steps done so far.
    void Summary();

    /// The run's scene.
    engine::Scene& GetScene() { return scene_; }
    /// The driven character (null before a successful Setup).
    game::ManControl0* Control() const { return control_; }
    /// The ground's object: the flat box (top at y = 0), or the parent of the generated tiles.
    engine::GameObject* Ground() const { return ground_; }
    /// Height of the run's ground at (x, z).
    float GroundHeight(float x, float z) const;
    /// Steps done.
    long StepsDone() const { return stepsDone_; }

private:
    void Fail(const std::string& why);
    float Draw(float lo, float hi) { return lo + (hi - lo) * rng_.Next01(); }
    float DrawTurnInterval() { return Draw(o_.turnEveryMin, o_.turnEveryMax); }
    bool FlatGround() const { return o_.slope == 0 && !o_.bumpy; }
    // Puts the ground tiles within reach of (x, z) into the scene, once each.
    void CoverGround(float x, float z);

    GaitOptions o_;
    Reporter& report_;
    LogTally tally_;
    BodyWatch watch_;
    engine::Scene scene_{"Gait"};
    engine::GameObject* ground_ = nullptr;
    engine::GameObject* root_ = nullptr;
    // The script's own draws (turns, hits), apart from the engine's source that the game uses.
    engine::RandomGenerator rng_;
    float slopeTan_ = 0;
    float bumpPhase_[3] = {0, 0, 0};
    std::set<std::pair<int, int>> tiles_;
    game::ManControl0* control_ = nullptr;

    double seconds_ = 0;  // infinite without an end
    long steps_ = 0;
    long stepsDone_ = 0;
    float thrust_ = 0;
    engine::Vec3 start_{0, 0, 0};
    float standHeight_ = 0;

    long uprightSteps_ = 0, motionSteps_ = 0, speedSteps_ = 0, freezes_ = 0;
    int falls_ = 0, pivotSwitches_ = 0;
    double drift_ = 0, speedSum_ = 0, headingSum_ = 0;
    bool wasUpright_ = true;
    bool haveSpeedSample_ = false;
    engine::Vec3 lastSpeedSample_{0, 0, 0};
    bool prevPivot_ = false;
    game::ManControl::Motion prevMotion_ = game::ManControl::Motion::None;
    float thrustCount_ = 0, limp_ = 0;
    float yaw_ = 0;  // degrees of the look direction about up
    double nextTurn_ = 0;
    Recovery hips_, course_, recovery_;
};

}  // namespace app
