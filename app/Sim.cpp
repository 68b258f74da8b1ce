// zorbatek-sim: the headless runner. The same frame loop as the game, with no window, GL context
// or audio device, at a fixed frame time and as fast as the machine goes. A run repeats exactly
// from its seed.
#include "app/GaitLab.h"
#include "app/PlayRun.h"
#include "app/Registry.h"
#include "app/RunnerSupport.h"
#include "app/SimContent.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/HeapPages.h"
#include "engine/platform/Reachability.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/ui/EventSystem.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

using engine::Json;

namespace {

using app::ParseNumber;

// Loaded when --template is absent. If it cannot be loaded, main reports a missing event and runs
// on with an empty scene, whereas a template named on the command line that cannot be loaded fails
// the run.
constexpr const char* kDefaultContent = "Sim/Default";
constexpr float kFrameTime = 1.0f / 60.0f;

struct Options {
    std::uint64_t seed = 1;
    std::string resources;
    std::string dataDir;
    // Negative means not given. When both are set, frames wins over seconds; when neither is, main
    // runs 5 seconds.
    long frames = -1;
    double seconds = -1;
    bool json = false;
    std::string templatePath;
    bool checkAssets = false;
};

constexpr double kMaxSeconds = 1e7;
// Must stay equal to kMaxSeconds times the frame rate: 1e7 * 60 = 600000000, which still fits a
// 32-bit long. The range texts below spell these limits out by hand, so change them together.
constexpr long kMaxFrames = 600000000;  // kMaxSeconds of frames
constexpr const char* kSeedRange = "a whole number from 0 to 18446744073709551615";
constexpr const char* kFramesRange = "a whole number from 0 to 600000000";
constexpr const char* kSecondsRange = "a number of seconds from 0 to 10000000";

// The arguments after the text fill its placeholders in order: frame rate, distance, speed, frame
// limit, seconds limit. A placeholder added to the text needs its argument at the same place in
// that list.
void Usage(FILE* to) {
    std::fprintf(to,
                 "usage: zorbatek-sim [--seed N] [--resources DIR] [--data-dir DIR]\n"
                 "                    [--frames N | --seconds S] [--json] [--template PATH] [--check-assets]\n"
                 "       zorbatek-sim gait --help\n"
                 "Runs the game's frame loop headless at %.0f frames per second. A run fails (exit 1, \"ok\": false)\n"
                 "when a body goes farther than %.0f m from the origin or faster than %.0f m/s.\n"
                 "  --seed N         seed of the run's random source, 0 to 2^64-1 (default 1)\n"
                 "  --resources DIR  an extra resource root (an existing folder), searched before the built-in one\n"
                 "  --data-dir DIR   the folder for the log (zorbatek-sim.log) and saved data; made when missing\n"
                 "                   (default $XDG_DATA_HOME/zorbatek, else ~/.local/share/zorbatek)\n"
                 "  --frames N       run N frames, 0 to %ld (default: 5 seconds' worth)\n"
                 "  --seconds S      run S seconds of frames, 0 to %.0f\n"
                 "  --json           one JSON object per line per event, a summary line last\n"
                 "  --template PATH  instantiate this template at the origin instead of the default\n"
                 "                   content, and report its object tree\n"
                 "  --check-assets   load every JSON asset of the resource roots, report each that\n"
                 "                   fails, and exit 1 when any does\n"
                 "Exit codes: 0 a run that held, 1 a failed run, 2 a usage error.\n",
                 1.0 / kFrameTime, double(app::BodyWatch::kMaxDistance), double(app::BodyWatch::kMaxSpeed), kMaxFrames,
                 kMaxSeconds);
}

// Returns an exit code when the arguments end the program (help, errors).
std::optional<int> ParseArgs(int argc, char** argv, Options& o) {
    // A branch that meets a bad value sets valid, and one check at the end of the pass turns it
    // into the exit code. Parsing stops at the first bad option, so --help is honoured only if the
    // arguments before it were good.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the option and moves i onto it, so that the loop's ++i then
        // steps past it: for "--seed 7" at i = 1 it returns argv[2] and leaves i at 2. Null when
        // the option comes last. Call it at most once per option.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        const char* valid = nullptr;  // what the option's value must be, when it is not
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--check-assets") {
            o.checkAssets = true;
        } else if (a == "--seed") {
            if (!ParseNumber(v = value(), o.seed)) valid = kSeedRange;
        } else if (a == "--frames") {
            if (!app::ParseNumberIn(v = value(), 0L, kMaxFrames, o.frames)) valid = kFramesRange;
        } else if (a == "--seconds") {
            if (!app::ParseNumberIn(v = value(), 0.0, kMaxSeconds, o.seconds)) valid = kSecondsRange;
        } else if (a == "--resources") {
            // Checked here so that a file or a typo is a usage error, not an empty extra root.
            if ((v = value()) && std::filesystem::is_directory(v)) o.resources = v;
            else valid = "an existing folder";
        } else if (a == "--data-dir") {
            if ((v = value()) && *v) o.dataDir = v;
            else valid = "a folder path";
        } else if (a == "--template") {
            if ((v = value()) && *v) o.templatePath = v;
            else valid = "a template path";
        } else {
            return app::UnknownOption("zorbatek-sim", a, Usage);
        }
        if (valid) return app::BadOptionValue("zorbatek-sim", a, v, valid);
    }
    return std::nullopt;
}

// FNV-1a over every object's name, active flag and world pose, in hierarchy order: two runs
// agree on it exactly when they ended in the same state.
class StateHash {
public:
    // Xor first, then multiply, in unsigned 64-bit arithmetic that wraps on overflow. Each step
    // feeds on the previous one, so the order of the bytes counts as well as their values.
    void Add(const void* data, size_t n) {
        auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 1099511628211ull;
    }
    // Goes depth first: the object itself, then its children by index, so the order of siblings is
    // part of the state.
    void Add(const engine::GameObject& g) {
        Add(g.Name().data(), g.Name().size());
        bool active = g.ActiveSelf();
        Add(&active, 1);
        // The pose goes in as raw bits with no rounding, so a difference in the last bit of one
        // coordinate counts as a different state.
        engine::Vec3 p = g.GetTransform()->Position();
        engine::Quat r = g.GetTransform()->Rotation();
        Add(&p, sizeof p);
        Add(&r, sizeof r);
        for (int i = 0; i < g.GetTransform()->ChildCount(); ++i) Add(*g.GetTransform()->GetChild(i)->GetGameObject());
    }
    std::string Hex() const {
        char buf[20];
        // 16 digits and the terminator fit the 20 bytes; zero padding keeps the width fixed, so
        // hashes compare as text.
        std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h_));
        return buf;
    }

private:
    std::uint64_t h_ = 1469598103934665603ull;
};

// Recurses with g moving down the tree while root stays the object the dump began at, because the
// write context is built on it at each level.
Json DumpTree(const engine::GameObject& g, const engine::GameObject& root) {
    engine::WriteContext w{&root};
    Json comps = Json::array();
    for (auto& c : g.Components()) {
        engine::FieldList f;
        c->Reflect(f);
        Json entry = engine::detail::WriteFields(f, w);
        Json out = {{"type", c->TypeName()}};
        out.update(entry);
        comps.push_back(out);
    }
    Json children = Json::array();
    for (int i = 0; i < g.GetTransform()->ChildCount(); ++i)
        children.push_back(DumpTree(*g.GetTransform()->GetChild(i)->GetGameObject(), root));
    return {{"name", g.Name()},
            {"active", g.ActiveSelf()},
            {"layer", engine::Layers::LayerToName(g.Layer())},
            {"components", comps},
            {"children", children}};
}

// Loads every JSON asset once; each failure has already been logged (and reported) by the loader.
int CheckAssets(app::Reporter& report) {
    int failed = 0;
    auto paths = engine::Resources::ListJsonAssets();
    for (const auto& p : paths) {
        if (engine::Resources::LoadAny(p)) continue;
        ++failed;
        report.Event("asset_failed", {{"path", p}});
    }
    // With no assets listed, failed stays 0, so the check passes with ok true and exit code 0.
    report.Summary({{"ok", failed == 0}, {"assets", paths.size()}, {"failed", failed}});
    return failed == 0 ? 0 : 1;
}

void PlayUsage(FILE* to) {
    std::fprintf(to,
                 "usage: zorbatek-sim play [--levels N] [--bot seek|none] [--seed S] [--level-seconds S]\n"
                 "                         [--json] [--offline] [--take-rewarded] [--data-dir DIR] [--resources DIR]\n"
                 "Runs the game itself headless at %.0f frames per second on the real level table: one line per level\n"
                 "start and end, and a summary. Progress is saved in the data folder as the game saves it.\n"
                 "  --levels N         stop after N level ends, 1 to 100000 (default 12)\n"
                 "  --bot seek|none    seek drags towards the nearest enemy; none never touches the screen (default seek)\n"
                 "  --seed S           seed of the run (engine, bot and A/B draw), 0 to 2^64-1 (default 1)\n"
                 "  --level-seconds S  move a level on as \"timeout\" after S seconds of game time, 1 to 100000 (default 120)\n"
                 "  --json             JSON lines\n"
                 "  --offline          the internet counts as unreachable (ads fail to load and retry)\n"
                 "  --take-rewarded    the bot watches the avatar gauge's rewarded ad instead of declining it\n"
                 "  --data-dir DIR     the folder for the log, the saved progress and analytics.jsonl\n"
                 "  --resources DIR    an extra resource root searched first\n"
                 "Exit codes: 0 a run that held, 1 a failed run (a stop error, a NaN, a blow-up), 2 a usage error.\n",
                 1.0 / kFrameTime);
}

// main passes the arguments from "play" on, so argv[0] is the subcommand and options start at 1:
// "zorbatek-sim play --levels 3" arrives with argc 3. After the engine is set up, the PlayRun
// supplies the loop's driver and the bot's input, and its AfterFrame decides whether to go on.
int RunPlay(int argc, char** argv) {
    app::PlayOptions po;
    bool json = false;
    std::string dataDir, resources;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        const char* valid = nullptr;
        if (a == "--help" || a == "-h") {
            PlayUsage(stdout);
            return 0;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--offline") {
            engine::Reachability::SetReachable(false);
        } else if (a == "--take-rewarded") {
            po.takeRewarded = true;
        } else if (a == "--levels") {
            if (!app::ParseNumberIn(v = value(), 1L, 100000L, po.levels)) valid = "a whole number from 1 to 100000";
        } else if (a == "--seed") {
            if (!ParseNumber(v = value(), po.seed)) valid = kSeedRange;
        } else if (a == "--level-seconds") {
            if (!app::ParseNumberIn(v = value(), 1.0, 100000.0, po.levelSeconds)) valid = "a number of seconds from 1 to 100000";
        } else if (a == "--bot") {
            v = value();
            if (v && (std::strcmp(v, "seek") == 0 || std::strcmp(v, "none") == 0)) po.bot = v;
            else valid = "seek or none";
        } else if (a == "--data-dir") {
            if ((v = value()) && *v) dataDir = v;
            else valid = "a folder path";
        } else if (a == "--resources") {
            if ((v = value()) && std::filesystem::is_directory(v)) resources = v;
            else valid = "an existing folder";
        } else {
            return app::UnknownOption("zorbatek-sim play", a, PlayUsage);
        }
        if (valid) return app::BadOptionValue("zorbatek-sim play", a, v, valid);
    }

    app::Reporter report(json);
    engine::Log::SetStderr(true, engine::LogLevel::Error);
    if (!dataDir.empty()) engine::DataFolder::SetPath(dataDir);
    // SetPath has to come before this, since the log's path is joined from the folder. SetFile is
    // tried only when the folder could be ensured.
    if (!engine::DataFolder::Ensure() || !engine::Log::SetFile(engine::DataFolder::Join("zorbatek-sim.log"))) {
        report.Summary({{"ok", false}, {"error", "the data folder " + engine::DataFolder::Path() + " cannot hold the log"}});
        return 1;
    }
    // Must be declared before the tally, whose callback refers to it: locals are destroyed in
    // reverse order, so the run outlives the callback.
    app::PlayRun run(po, report);
    // NaN events are recognised by the text of the error, case included, so rewording the engine's
    // messages without "finite" or "NaN" would silence that check. Entries below Warning do not
    // become events here, unlike in the plain run.
    app::LogTally tally([&](const engine::LogEntry& e) {
        // The engine refuses and repairs non-finite values with an error naming them.
        if (e.level >= engine::LogLevel::Error &&
            (e.text.find("finite") != std::string::npos || e.text.find("NaN") != std::string::npos))
            run.NoteNanEvent();
        if (e.level >= engine::LogLevel::Warning) report.Event("log", {{"level", engine::LogLevelName(e.level)}, {"text", e.text}});
    });
    if (!resources.empty()) engine::Resources::AddRootFront(resources);
    // Seeded before the types, the scene and run.Setup, so that draws made during setup come from
    // the seeded sequence too.
    engine::Random::InitState(po.seed);
    engine::Time::Reset();
    app::RegisterAllTypes();

    engine::Scene scene("Game");
    engine::Scene::SetActive(&scene);
    engine::EventSystem events;
    engine::EventSystem::SetCurrent(&events);
    constexpr float kScreenW = 1080, kScreenH = 1920;
    // BotInput gets the same two constants. The sizes must agree for the bot's touches to land
    // where it aims them.
    events.SetScreenSize(kScreenW, kScreenH);
    if (!run.Setup(scene, events)) {
        run.Summary(tally.Errors(), tally.Warnings());
        return 1;
    }
    engine::FrameLoop loop(scene);
    loop.SetDriver(&run.Driver());
    std::vector<engine::PointerInput> pointers;
    loop.SetInputHook([&] {
        // The list is kept between frames to reuse its memory, so it must be emptied first or the
        // last frame's touches would be processed again.
        pointers.clear();
        run.BotInput(kScreenW, kScreenH, engine::Time::DeltaTime(), pointers);
        events.Process(pointers);
    });
    // Every level ends by its timeout at the latest; the cap only guards against a sequence that stalls.
    const double capFrames = double(po.levels) * (po.levelSeconds + 30.0) / kFrameTime;
    // The counter is a double because the cap can pass what a 32-bit integer holds: 100000 levels
    // of 100000 s give about 6e11 frames, which a double still counts exactly. With 12 levels of
    // 120 s the cap is about 12 * 150 * 60 = 108000 frames.
    for (double frame = 0; frame < capFrames; ++frame) {
        loop.RunFrame(kFrameTime);
        if (!run.AfterFrame()) break;
    }
    run.Summary(tally.Errors(), tally.Warnings());
    return run.Ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    engine::UseLargeHeapPages();  // before the heap fills: see the header
    // A subcommand is recognised only as the first argument; anywhere else the word reaches
    // ParseArgs like the other arguments.
    if (argc > 1 && std::strcmp(argv[1], "gait") == 0) return app::RunGaitLab(argc - 1, argv + 1);
    if (argc > 1 && std::strcmp(argv[1], "play") == 0) return RunPlay(argc - 1, argv + 1);
    Options o;
    // Tests whether there is a code, not its value: --help yields 0, which still ends the program
    // here.
    if (auto code = ParseArgs(argc, argv, o)) return *code;
    app::Reporter report(o.json);

    // Log lines are events of the run: they go to stdout with the rest; stderr keeps the errors.
    engine::Log::SetStderr(true, engine::LogLevel::Error);
    if (!o.dataDir.empty()) engine::DataFolder::SetPath(o.dataDir);
    // A run that cannot keep its log (the folder is a file, or cannot be made) fails before it starts.
    if (!engine::DataFolder::Ensure() || !engine::Log::SetFile(engine::DataFolder::Join("zorbatek-sim.log"))) {
        report.Summary({{"ok", false}, {"error", "the data folder " + engine::DataFolder::Path() + " cannot hold the log"}});
        return 1;
    }
    // Set up before the types are registered and the content is loaded, so that warnings and
    // errors from those steps are counted in the summary too.
    app::LogTally tally([&](const engine::LogEntry& e) {
        report.Event("log", {{"level", engine::LogLevelName(e.level)}, {"text", e.text}});
    });

    if (!o.resources.empty()) engine::Resources::AddRootFront(o.resources);
    engine::Random::InitState(o.seed);
    engine::Time::Reset();
    app::RegisterAllTypes();

    // Ends before a scene exists, so the frame and template options have no effect together with
    // --check-assets. The extra root and the types are in place by now, as they are for a normal
    // load.
    if (o.checkAssets) return CheckAssets(report);

    engine::Scene scene("Main");
    // SimDriver finds the physics world through the active scene; without this line its fixed
    // update would do nothing.
    engine::Scene::SetActive(&scene);
    engine::FrameLoop loop(scene);
    app::SimDriver driver;
    loop.SetDriver(&driver);

    const std::string contentPath = o.templatePath.empty() ? kDefaultContent : o.templatePath;
    auto content = engine::Resources::Load<engine::Template>(contentPath);
    if (!content) {
        report.Event("missing", {{"template", contentPath}});
        if (!o.templatePath.empty()) {
            report.Summary({{"ok", false}, {"template", contentPath}, {"errors", tally.Errors()}, {"warnings", tally.Warnings()}});
            return 1;
        }
    } else {
        engine::GameObject* root = engine::Instantiate(*content, engine::math::Zero, engine::math::Identity);
        if (!o.templatePath.empty()) report.Event("template", {{"path", contentPath}, {"tree", DumpTree(*root, *root)}});
    }

    // --frames 0 is honoured, since only a negative count means unset. Adding 0.5 rounds to the
    // nearest frame: the float frame time is a hair above 1/60, so 2 s gives 119.99999, which a
    // plain cast would cut to 119 instead of 120.
    long frames = o.frames >= 0 ? o.frames : static_cast<long>(((o.seconds >= 0 ? o.seconds : 5.0) / kFrameTime) + 0.5);
    report.Event("start", {{"seed", o.seed}, {"frames", frames}, {"objects", scene.ObjectCount()}});
    // steady_clock is not moved by changes to the system time. The span covers the frames alone,
    // neither the loading before them nor the hashing after.
    auto t0 = std::chrono::steady_clock::now();
    long fixedSteps = 0;
    app::BodyWatch watch;
    long framesRun = 0;
    while (framesRun < frames) {
        loop.RunFrame(kFrameTime);
        // Counted before the check, so the frame in which a body went out of range is part of the
        // summary's total.
        ++framesRun;
        fixedSteps += loop.FixedStepsLastFrame();
        // A blown-up body fails the run; going on would only report astronomical numbers.
        if (!watch.Check(scene)) {
            report.Event("out_of_range", {{"problem", watch.Problem()}});
            break;
        }
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    StateHash hash;
    for (auto& r : scene.Roots()) hash.Add(*r);
    // ok rests on the body watch alone: logged errors are counted but do not fail the run.
    // wall_seconds depends on the machine, so leave it out when comparing two runs of one seed.
    // seconds is the frame count times the float frame time, so 300 frames give about 5.0000003.
    Json summary = {{"ok", watch.Problem().empty()},
                    {"seed", o.seed},
                    {"frames", framesRun},
                    {"seconds", framesRun * static_cast<double>(kFrameTime)},
                    {"fixed_steps", fixedSteps},
                    {"objects", scene.ObjectCount()},
                    {"warnings", tally.Warnings()},
                    {"errors", tally.Errors()},
                    {"state_hash", hash.Hex()},
                    {"wall_seconds", wall}};
    if (!watch.Problem().empty()) summary["error"] = watch.Problem();
    report.Summary(summary);
    return watch.Problem().empty() ? 0 : 1;
}
