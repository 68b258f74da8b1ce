// The windowed game: the game scene with its driver through the engine's frame loop (window
// events → pointers → UI events, fixed steps, updates, render, UI). With --bot seek the headless
// runner's bot plays through the same pointer path as the mouse. With --demo it runs the old demo
// scene, and with --gait the headless gait lab's run (the same GaitRun, step for step).
//
//   zorbatek [--bot seek|none] [--seed S] [--width W] [--height H] [--fullscreen] [--screenshot FILE --frames N]
//            [--msaa N] [--render-scale S] [--cascades N] [--debug-shapes] [--debug] [--data-dir DIR]
//            [--offline] [--real-time] [--show interstitial|rewarded|review|debug]
//   zorbatek --demo [the window options above]
//   zorbatek --gait [gait lab options] [the window options above]
#include "app/GaitRun.h"
#include "app/PlayRun.h"
#include "app/Registry.h"
#include "app/ServicesOverlay.h"
#include "engine/platform/ControllerRumble.h"
#include "engine/platform/HeapPages.h"
#include "engine/platform/Reachability.h"
#include "services/framework/LocalAdNetwork.h"
#include "services/framework/StoreReview.h"
#include "services/framework/SystemService.h"
#include "engine/platform/DataFolder.h"
#include "engine/audio/openal/OpenAlBackend.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/MeshPrimitives.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "game/ragdoll/ManControl0.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiRenderer.h"
#include "game/flow/Main.h"
#include "game/progression/SkinPreviewCaptureService.h"
#include "game/player/FullScreenInputHandler.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/window/Window.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"

#include <SDL2/SDL.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Zero frames, an empty string or an absent optional means "not asked for". With --gait, the seed
// and the resource folder land in gaitOptions, and the fields of the same name here keep their
// defaults.
struct Options {
    int width = 540, height = 960;
    bool fullScreen = false;
    std::string screenshot;
    int frames = 0;  // 0: run until closed
    int msaa = 4;
    float renderScale = 1.0f;
    int cascades = 1;
    bool debugShapes = false;
    bool debugWindow = false;
    bool gait = false;
    bool demo = false;
    std::string bot = "none";
    std::uint64_t seed = 1;
    std::string dataDir;
    app::GaitOptions gaitOptions;
    // Quality options given on the command line; the rest is the services' resolution tuning.
    bool msaaGiven = false, renderScaleGiven = false, cascadesGiven = false;
    // Ends in Reachability::SetReachable(false) before any of the three modes is set up.
    bool offline = false;
    bool realTime = false;
    std::string show;
    // Insets of the safe area from the left, bottom, right and top edges, in pixels (a notch).
    std::optional<std::array<int, 4>> safeInsets;
    // A view opened at a frame, through the game's own calls (pictures of a view).
    std::string openView;
    // Counted from 1, like the frame counter in main.
    int openViewAt = 60;
    bool takeRewarded = false;
    std::string resources;
};

// The ranges and defaults are typed in here and must be kept equal to Parse and to the initial
// values in Options by hand. The text is itself a format string, so a percent sign in it would
// have to be doubled.
void Usage(FILE* to) {
    std::fprintf(to,
                 "usage: zorbatek [--width W] [--height H] [--fullscreen] [--screenshot FILE [--frames N]] [--msaa N]\n"
                 "                [--render-scale S] [--cascades N] [--debug-shapes] [--debug]\n"
                 "                [--bot seek|none] [--seed S] [--data-dir DIR] [--offline] [--real-time] [--show ACTION]\n"
                 "                [--resources DIR] [--safe-area L,B,R,T] [--open-view NAME [--open-at N]] [--take-rewarded]\n"
                 "       zorbatek --demo [the options above]\n"
                 "       zorbatek --gait [gait options, see zorbatek --gait --help] [the options above]\n"
                 "Opens the game: hold to run, drag sideways to steer, tackle every enemy. Progress is saved in the\n"
                 "data folder. Log lines go to stderr.\n"
                 "  --bot seek|none    seek lets the bot play (it drags as a finger would); default none\n"
                 "  --seed S           seed of the bot and the A/B draw, 0 to 2^64-1 (default 1)\n"
                 "  --data-dir DIR     the folder of the saved progress (default $XDG_DATA_HOME/zorbatek)\n"
                 "  --resources DIR    a folder of resources searched before the game's own\n"
                 "  --safe-area L,B,R,T  a safe area inset by these pixels (a phone's notch and corners)\n"
                 "  --open-view NAME   open Ranking, SkinGetChance, AvatarGauge or SkinView at frame N of --open-at\n"
                 "  --take-rewarded    with --bot seek, the bot watches the avatar gauge's rewarded ad\n"
                 "  --demo             the demo scene instead of the game: the button toggles the figure's trail\n"
                 "  --width W          window width in pixels, 64 to 8192 (default 540)\n"
                 "  --height H         window height in pixels, 64 to 8192 (default 960)\n"
                 "  --fullscreen       fill the screen\n"
                 "  --screenshot FILE  render in a hidden window and write the last frame to FILE (PNG)\n"
                 "  --frames N         stop after N frames of 1/60 s each, 1 to 1000000 (default with\n"
                 "                     --screenshot: 30; else run until the window closes)\n"
                 "  --msaa N           samples per pixel, 1 to 8 (default 4)\n"
                 "  --render-scale S   scale of the 3D view's resolution, 0.1 to 2 (default 1)\n"
                 "  --cascades N       shadow cascades, 1 or 2 (default 1)\n"
                 "  --debug-shapes     draw the physics shapes\n"
                 "  --debug            the frame-rate and quality window\n"
                 "  --offline          the internet counts as unreachable (ads fail to load and retry)\n"
                 "  --real-time        with --frames, each frame takes the real time it took (so the resolution\n"
                 "                     tuning measures this machine), not 1/60 s\n"
                 "  --show ACTION      at start: interstitial, rewarded, review or debug (the debug menu; F1 and\n"
                 "                     the hidden corner taps open it too)\n"
                 "  --gait             show the gait lab's run instead of the demo scene\n"
                 "  --help             this text\n");
}

void GaitWindowUsage(FILE* to) {
    // The gait help names a default of 10 seconds, which does not hold in the window; the lines
    // printed after it say so.
    app::GaitUsage(to, "zorbatek --gait");
    std::fprintf(to, "Without --seconds the run goes on until the window closes; the summary is printed at the end.\n"
                     "The window options of zorbatek --help apply too.\n");
}

// Returns an exit code when the arguments end the program (help, errors).
std::optional<int> Parse(int argc, char** argv, Options& o) {
    // A pass of its own, so that --gait works at any position: options standing before it must go
    // to the gait parser as well.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gait") == 0) o.gait = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--gait") continue;
        if (o.gait) {
            // The gait lab's own options, read by the same code as the lab's.
            const int at = i;
            // The gait parser goes first and so owns the names both parsers know, such as --seed,
            // --resources and --help. Taken goes on with the next argument; NotMine only leaves
            // the switch, and the same argument is tried below as a window option.
            switch (app::ParseGaitOption(argc, argv, i, o.gaitOptions)) {
                case app::GaitArg::Taken: continue;
                case app::GaitArg::Help: GaitWindowUsage(stdout); return 0;
                case app::GaitArg::Bad:
                    // i has moved past the option only if a value was there; otherwise the error
                    // gets a null value.
                    return app::BadOptionValue("zorbatek --gait", argv[at], i > at ? argv[i] : nullptr, app::GaitOptionValid(argv[at]));
                case app::GaitArg::NotMine: break;
            }
        }
        // Steps i onto the value. For an option at the end of the line it returns null and i
        // stays.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        // v remembers the value for the error message. A branch reports a bad value by setting
        // valid, and the one check at the end of the loop turns that into the exit code.
        const char* v = nullptr;
        const char* valid = nullptr;  // what the option's value must be, when it is not
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else if (a == "--fullscreen") {
            o.fullScreen = true;
        } else if (a == "--debug-shapes") {
            o.debugShapes = true;
        } else if (a == "--debug") {
            o.debugWindow = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--real-time") {
            o.realTime = true;
        } else if (a == "--show") {
            v = next();
            if (v && (std::strcmp(v, "interstitial") == 0 || std::strcmp(v, "rewarded") == 0 ||
                      std::strcmp(v, "review") == 0 || std::strcmp(v, "debug") == 0))
                o.show = v;
            else valid = "interstitial, rewarded, review or debug";
        } else if (a == "--bot") {
            v = next();
            if (v && (std::strcmp(v, "seek") == 0 || std::strcmp(v, "none") == 0)) o.bot = v;
            else valid = "seek or none";
        } else if (a == "--seed") {
            // The value is stored in v inside the call, so that the error message can show it.
            if (!app::ParseNumber(v = next(), o.seed)) valid = "a whole number from 0 to 18446744073709551615";
        } else if (a == "--data-dir") {
            if ((v = next()) && *v) o.dataDir = v;
            else valid = "a folder path";
        } else if (a == "--resources") {
            if ((v = next()) && *v && std::filesystem::is_directory(v)) o.resources = v;
            else valid = "an existing folder";
        } else if (a == "--safe-area") {
            // All four numbers must be read and lie within 0 to 4000: "0,34,0,47" means 34 pixels
            // at the bottom and 47 at the top.
            std::array<int, 4> in{};
            v = next();
            if (v && std::sscanf(v, "%d,%d,%d,%d", &in[0], &in[1], &in[2], &in[3]) == 4 &&
                std::all_of(in.begin(), in.end(), [](int x) { return x >= 0 && x <= 4000; }))
                o.safeInsets = in;
            else valid = "four whole numbers of pixels from 0 to 4000, as L,B,R,T";
        } else if (a == "--open-view") {
            v = next();
            if (v && (!std::strcmp(v, "Ranking") || !std::strcmp(v, "SkinGetChance") || !std::strcmp(v, "AvatarGauge") ||
                      !std::strcmp(v, "SkinView")))
                o.openView = v;
            else valid = "Ranking, SkinGetChance, AvatarGauge or SkinView";
        } else if (a == "--take-rewarded") {
            o.takeRewarded = true;
        } else if (a == "--open-at") {
            if (!app::ParseNumberIn(v = next(), 1, 1000000, o.openViewAt)) valid = "a whole number from 1 to 1000000";
        } else if (a == "--screenshot") {
            if ((v = next()) && *v) o.screenshot = v;
            else valid = "a file name";
        } else if (a == "--frames") {
            if (!app::ParseNumberIn(v = next(), 1, 1000000, o.frames)) valid = "a whole number from 1 to 1000000";
        } else if (a == "--width") {
            if (!app::ParseNumberIn(v = next(), 64, 8192, o.width)) valid = "a whole number of pixels from 64 to 8192";
        } else if (a == "--height") {
            if (!app::ParseNumberIn(v = next(), 64, 8192, o.height)) valid = "a whole number of pixels from 64 to 8192";
        } else if (a == "--msaa") {
            if (!app::ParseNumberIn(v = next(), 1, 8, o.msaa)) valid = "a whole number from 1 to 8";
            // Marks the value as chosen even when it equals the default, so that the services'
            // tuning leaves it alone later.
            o.msaaGiven = true;
        } else if (a == "--cascades") {
            if (!app::ParseNumberIn(v = next(), 1, 2, o.cascades)) valid = "1 or 2";
            o.cascadesGiven = true;
        } else if (a == "--render-scale") {
            if (!app::ParseNumberIn(v = next(), 0.1f, 2.0f, o.renderScale)) valid = "a number from 0.1 to 2";
            o.renderScaleGiven = true;
        } else {
            return app::UnknownOption("zorbatek", a, Usage);
        }
        if (valid) return app::BadOptionValue("zorbatek", a, v, valid);
    }
    // The screenshot window is hidden and cannot be closed by hand, so the run needs an end of its
    // own.
    if (!o.screenshot.empty() && o.frames == 0) o.frames = 30;
    return std::nullopt;
}

/// Runs the demo scene until the game driver exists: the scene's physics world is stepped once
/// per fixed step, balls drop every few seconds, the pointer drags the figure's kinematic hips
/// (the jointed limbs follow), the button toggles its trail and replays the banner's intro.
class DemoDriver : public engine::FrameDriver {
public:
    // Keeps references only, so the scene and the audio backend must outlive the driver. The
    // objects are looked up later, in DriverStart.
    DemoDriver(engine::Scene& scene, engine::IAudioBackend& audio) : scene_(scene), audio_(audio) {}

    void DriverStart() override {
        using namespace engine;
        // Objects are found by name. One that is missing leaves its pointer null, and each later
        // use checks for that, so the demo runs on without that feature. The target starts at the
        // hips themselves, so they rest until the first drag.
        if (GameObject* h = scene_.Find("Hips")) {
            hips_ = h->GetTransform();
            target_ = hips_->Position();
        }
        if (GameObject* t = scene_.Find("Trail")) trail_ = t->GetComponent<TrailRenderer>();
        if (GameObject* i = scene_.Find("Input")) input_ = i->GetComponent<game::FullScreenInputHandler>();
        if (GameObject* b = scene_.Find("Banner")) banner_ = b->GetComponent<Animator>();
        ball_ = Resources::Load<Template>("Demo/Ball");
        PlayIntro();
        // The sound loads in the background: DriverUpdate hands the clip to the source when it is
        // ready, and a click before that is silent.
        click_ = audio_.CreateSource();
        clipRequest_ = audio_.LoadClipAsync("Demo/Sounds/Click");
        if (GameObject* b = scene_.Find("TrailButton"))
            if (auto* button = b->GetComponent<Button>())
                button->OnClick().AddListener([this] {
                    if (trail_) trail_->emitting = !trail_->emitting;
                    PlayIntro();
                    if (click_->Clip()) click_->Play();
                });
        balls_.reserve(kMaxBalls);
    }

    void DriverFixedUpdate() override {
        using namespace engine;
        float dt = Time::FixedDeltaTime();
        // The hips move before the physics step, so that the joints react to the new position
        // within the same step.
        if (hips_) {
            // The hips are kinematic: they go where the pointer says, at a runner's pace, and
            // the joints drag the limbs after them.
            Vec3 p = hips_->Position();
            Vec3 d = target_ - p;
            float step = kHipsSpeed * dt, len = glm::length(d);
            // At 5 m/s a step of 0.02 s covers 0.1 m. A target within that distance is taken
            // directly, which prevents overshooting and also covers a distance of 0, where the
            // division would fail.
            hips_->SetPosition(len <= step ? target_ : p + d * (step / len));
        }
        DropBalls(dt);
        PhysicsWorld::Of(scene_).Simulate(dt);
    }

    void DriverUpdate() override {
        using namespace engine;
        // Polled once per update until the load is done, then dropped, so the clip is set once.
        // The cast gives null for an asset of another type.
        if (clipRequest_ && clipRequest_->IsDone()) {
            click_->SetClip(std::dynamic_pointer_cast<AudioClip>(clipRequest_->Asset()));
            clipRequest_.reset();
        }
        if (banner_ && introPlaying_) {
            // Stepped by hand in game time, as the cut-ins are.
            banner_->SetSpeed(1);
            banner_->Advance(Time::DeltaTime());
            banner_->SetSpeed(0);
            if (banner_->NormalizedTime() >= 1) introPlaying_ = false;
        }
        if (input_ && hips_) {
            // The pointer with the smallest id steers, as in the game: sideways moves across,
            // up and down move away and back.
            auto pointers = input_->GetPointers();
            if (!pointers.empty() && pointers.front()->Down()) {
                Vec2 size = input_->ScreenSize();
                // Dividing by the shorter side makes a drag mean the same at any resolution: 54
                // pixels in a window of 540 x 960 are 0.1, which moves the target by 0.8 m. The
                // zero check covers an input without a size yet.
                float unit = std::min(size.x, size.y);
                Vec2 delta = unit > 0 ? pointers.front()->ScreenPositionDelta() / unit : Vec2(0);
                // The clamps keep the target in the demo's area, however far the pointer goes.
                target_.x = glm::clamp(target_.x + delta.x * 8.0f, -6.0f, 6.0f);
                target_.z = glm::clamp(target_.z + delta.y * 8.0f, -2.0f, 16.0f);
            }
        }
        if (DebugDraw::Enabled()) DrawShapes();
    }

    void DriverAfterFrame() override {
        // Called after the frame, when DriverUpdate has already read this frame's pointer
        // movement.
        if (input_) input_->ManualLateUpdate();
    }

private:
    // With one ball every 1.5 s and at most ten, a ball lasts about 15 s before it makes room.
    static constexpr int kMaxBalls = 10;
    static constexpr float kBallInterval = 1.5f;
    static constexpr float kHipsSpeed = 5.0f;

    void PlayIntro() {
        // Without a banner or an Intro state, introPlaying_ stays as it is and DriverUpdate has
        // nothing to advance.
        if (!banner_ || !banner_->HasState("Intro")) return;
        banner_->SetSpeed(0);
        banner_->Play("Intro", 0);
        introPlaying_ = true;
    }

    void DropBalls(float dt) {
        using namespace engine;
        if (!ball_) return;
        // The timer starts at 0, so the first ball drops in the first fixed step. Adding the
        // interval, instead of setting it, carries the overshoot over and keeps the average at 1.5
        // s.
        ballTimer_ -= dt;
        if (ballTimer_ > 0) return;
        ballTimer_ += kBallInterval;
        // Oldest out first, so the scene never fills up.
        balls_.erase(std::remove_if(balls_.begin(), balls_.end(), [](const Ref<GameObject>& b) { return !b; }), balls_.end());
        if (int(balls_.size()) >= kMaxBalls) {
            // The entry is erased together with the ball, so the list never grows beyond
            // kMaxBalls.
            Destroy(balls_.front().Get());
            balls_.erase(balls_.begin());
        }
        // The braces fix the order of the two draws, x before z. With the demo's fixed seed this
        // gives the same places in every run.
        Vec3 at{Random::Range(-4.0f, 4.0f), 9.0f, Random::Range(1.0f, 10.0f)};
        if (GameObject* b = Instantiate(*ball_, at, Quat(1, 0, 0, 0))) balls_.push_back(b);
    }

    void DrawShapes() {
        using namespace engine;
        // Clearing keeps the memory of the last frame, so the list is not allocated anew each
        // time.
        shapes_.clear();
        PhysicsWorld::Of(scene_).CollectDebugShapes(shapes_);
        for (const DebugShape& s : shapes_) DebugDraw::WireShape(s, DebugDraw::ShapeColor(s));
    }

    engine::Scene& scene_;
    engine::IAudioBackend& audio_;
    // Plain pointers to objects this driver never destroys. The balls are held through Ref
    // instead, because they are destroyed while the list still exists.
    engine::Transform* hips_ = nullptr;
    engine::Vec3 target_{0, 0, 0};
    engine::TrailRenderer* trail_ = nullptr;
    engine::Animator* banner_ = nullptr;
    bool introPlaying_ = false;
    game::FullScreenInputHandler* input_ = nullptr;
    std::shared_ptr<engine::Template> ball_;
    std::vector<engine::Ref<engine::GameObject>> balls_;
    float ballTimer_ = 0;
    std::vector<engine::DebugShape> shapes_;
    std::unique_ptr<engine::IAudioSource> click_;
    std::shared_ptr<engine::AudioClipRequest> clipRequest_;
};

/// Shows a gait run: the run's own physics steps at the lab's 120 per second, whatever the frame
/// rate; a camera that follows the hips, smoothed; a checkered ground that moves along under the
/// camera in whole tiles, so that the run never leaves it and the pattern stays put.
class GaitViewDriver : public engine::FrameDriver {
public:
    // Keeps a reference, so the run must outlive the driver. Call Build after a successful Setup
    // and before the first update, since PlaceCamera uses the camera and ground made there.
    explicit GaitViewDriver(app::GaitRun& run) : run_(run) {}

    /// Adds the camera, the sun and the drawn ground to the run's scene (after the run's own
    /// objects, so the physics world sees exactly what the lab's does).
    void Build() {
        using namespace engine;
        Scene& scene = run_.GetScene();
        GameObject* cam = scene.CreateGameObject("Gait Camera");
        camera_ = cam->AddComponent<Camera>();
        camera_->fieldOfView = 50;
        camera_->nearClipPlane = 0.1f;
        camera_->farClipPlane = 200;
        camera_->backgroundColor = {0.62f, 0.78f, 0.95f, 1};
        GameObject* sun = scene.CreateGameObject("Sun");
        sun->GetTransform()->SetRotation(math::Euler(50, -35, 0));
        Light* light = sun->AddComponent<Light>();
        light->shadows = true;
        light->shadowStrength = 0.5f;

        ground_ = scene.CreateGameObject("Ground View");
        auto* filter = ground_->AddComponent<MeshFilter>();
        filter->SetSharedMesh(std::make_shared<Mesh>(CheckerBoard()));
        auto* renderer = ground_->AddComponent<MeshRenderer>();
        auto light0 = std::make_shared<Material>(), dark = std::make_shared<Material>();
        light0->SetColor({0.58f, 0.80f, 0.47f, 1});
        dark->SetColor({0.45f, 0.67f, 0.38f, 1});
        // The order matches the sub-meshes of CheckerBoard: light tiles first, dark ones second.
        renderer->materials = {light0, dark};
        renderer->castShadows = false;

        // Starting at the character keeps the camera from gliding in from the default point.
        if (game::ManControl0* c = run_.Control()) focus_ = c->Position();
        PlaceCamera();
    }

    void DriverFixedUpdate() override {
        // One lab step per fixed update. The rate follows from the fixed time step that the run's
        // Setup has set, so this driver must not change it. Once the run is done, nothing moves
        // any more.
        if (!run_.Done()) run_.Step();
    }

    void DriverUpdate() override {
        using namespace engine;
        if (game::ManControl0* c = run_.Control()) {
            // Exponential smoothing in frame time (the same feel at any frame rate), aimed ahead
            // by the lag it would have at a steady run, so a sprinter stays in the middle.
            const Vec3 v = c->Velocity();
            // A follower of this kind trails a steady target by speed / rate: at 8 m/s and a rate
            // of 4 that is 2 m, just the lead added here.
            const Vec3 target = c->Position() + Vec3(v.x, 0, v.z) / kFollowRate;
            // The share of the remaining distance covered in this frame: about 6.5 % at 60 frames
            // per second, and two half frames add up to the same as a whole one.
            const float k = 1.0f - std::exp(-kFollowRate * Time::UnscaledDeltaTime());
            focus_ += (target - focus_) * k;
        }
        PlaceCamera();
        if (DebugDraw::Enabled()) {
            shapes_.clear();
            PhysicsWorld::Of(run_.GetScene()).CollectDebugShapes(shapes_);
            for (const DebugShape& s : shapes_) DebugDraw::WireShape(s, DebugDraw::ShapeColor(s));
        }
    }

private:
    // Metres. 60 tiles make a plane of 120 m, which reaches about 60 m from the point followed.
    static constexpr float kTile = 2.0f;
    static constexpr int kTiles = 60;
    static constexpr float kFollowRate = 4.0f;  // per second

    // A plane of kTiles x kTiles tiles in two sub-meshes, alternating like a chess board.
    static engine::Mesh CheckerBoard() {
        using engine::Mesh;
        Mesh m = engine::MeshPrimitives::Plane(kTile * kTiles, kTile * kTiles, kTiles);
        // A copy, taken before the sub-meshes are rearranged, because SetIndices below replaces
        // the list it comes from.
        const std::vector<Mesh::Index> all = m.Indices(0);
        std::vector<Mesh::Index> parts[2];
        for (int q = 0; q < kTiles * kTiles; ++q) {
            // Row plus column decides the colour: quad 60 (row 1, column 0) is odd and goes to the
            // second part, quad 61 (row 1, column 1) is even and goes to the first. Each quad is
            // six indices in a row.
            auto& into = parts[(q / kTiles + q % kTiles) % 2];
            into.insert(into.end(), all.begin() + q * 6, all.begin() + q * 6 + 6);
        }
        m.SetSubMeshCount(2);
        m.SetIndices(0, std::move(parts[0]));
        m.SetIndices(1, std::move(parts[1]));
        return m;
    }

    void PlaceCamera() {
        using namespace engine;
        const Vec3 look = focus_ + Vec3(0, 0.1f, 0);
        const Vec3 eye = look + kCameraOffset;
        camera_->GetTransform()->SetPosition(eye);
        // The direction is always the opposite of kCameraOffset, so the camera slides along
        // without turning.
        camera_->GetTransform()->SetRotation(math::LookRotation(look - eye, math::Up));
        // Two tiles at a time, so the colours under the character never change.
        const float step = 2 * kTile;
        // The step is 4 m: a focus at x = 5 puts the plane at 4, one at 7 puts it at 8.
        ground_->GetTransform()->SetPosition({std::round(focus_.x / step) * step, 0, std::round(focus_.z / step) * step});
    }

    static inline const engine::Vec3 kCameraOffset{-3.6f, 1.9f, -5.2f};

    app::GaitRun& run_;
    engine::Camera* camera_ = nullptr;
    engine::GameObject* ground_ = nullptr;
    engine::Vec3 focus_{0, 1, 0};
    std::vector<engine::DebugShape> shapes_;
};

/// The frame-rate view and quality switches (Dear ImGui).
void DebugWindow(const engine::Renderer& renderer, float frameMs) {
    using engine::RenderQuality;
    // The position applies on first use only, so the window stays where it has been dragged.
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.6f);
    ImGui::Begin("Debug", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    // The one atlas is rasterised large for the game's texts; the debug view wants small ones.
    ImGui::SetWindowFontScale(0.45f);
    // Shows 0 fps while no frame has been timed, instead of dividing by zero.
    ImGui::Text("%.1f ms  %.0f fps", double(frameMs), frameMs > 0 ? 1000.0 / double(frameMs) : 0.0);
    ImGui::Text("%d draws, %d triangles", renderer.Stats().drawCalls, renderer.Stats().triangles);
    // Each control starts from the current setting and writes back only when it is changed.
    // RenderQuality holds the only copy, so changes made elsewhere show up here and are not
    // overwritten.
    float scale = RenderQuality::RenderScale();
    if (ImGui::SliderFloat("render scale", &scale, 0.25f, 1.0f)) RenderQuality::SetRenderScale(scale);
    int msaa = RenderQuality::MsaaSamples();
    if (ImGui::RadioButton("1x", msaa == 1)) RenderQuality::SetMsaaSamples(1);
    ImGui::SameLine();
    if (ImGui::RadioButton("2x", msaa == 2)) RenderQuality::SetMsaaSamples(2);
    ImGui::SameLine();
    if (ImGui::RadioButton("4x", msaa == 4)) RenderQuality::SetMsaaSamples(4);
    bool cascades = RenderQuality::ShadowCascades() > 1;
    // A box for two states: more than one cascade shows as ticked, and a click sets 2 or 1.
    if (ImGui::Checkbox("shadow cascades", &cascades)) RenderQuality::SetShadowCascades(cascades ? 2 : 1);
    float dist = RenderQuality::ShadowDistance();
    if (ImGui::SliderFloat("shadow distance", &dist, 4, 256)) RenderQuality::SetShadowDistance(dist);
    bool opaque = RenderQuality::OpaqueTexture();
    if (ImGui::Checkbox("opaque texture", &opaque)) RenderQuality::SetOpaqueTexture(opaque);
    bool shapes = engine::DebugDraw::Enabled();
    if (ImGui::Checkbox("debug shapes", &shapes)) engine::DebugDraw::SetEnabled(shapes);
    ImGui::End();
}

}  // namespace

// Parses the options, opens window, renderer, UI and audio, builds one of three modes (game, gait
// run or demo) and then runs them all through the same frame loop and hooks. A failed setup step
// returns 1, while a missing audio device only leaves the program silent.
int main(int argc, char** argv) {
    engine::UseLargeHeapPages();  // before the heap fills: see the header
    Options opt;
    // Help and option errors end the program here, before any window opens.
    if (auto code = Parse(argc, argv, opt)) return *code;
    engine::Log::SetStderr(true, engine::LogLevel::Info);
    // A fixed seed: the demo drops its balls in the same places every run (screenshots compare).
    engine::Random::InitState(opt.demo ? 20240601 : opt.seed);
    // Templates name their component types, so the types must be registered before the first one
    // loads.
    app::RegisterAllTypes();
    if (!opt.dataDir.empty()) engine::DataFolder::SetPath(opt.dataDir);
    // Placed before the font is looked up, so the extra folder can replace that too. In gait mode
    // this string stays empty, and the run's Setup adds the folder from its own options.
    if (!opt.resources.empty()) engine::Resources::AddRootFront(opt.resources);

    engine::Window window;
    engine::WindowSettings ws;
    ws.width = opt.width;
    ws.height = opt.height;
    ws.fullScreen = opt.fullScreen;
    // A screenshot run shows nothing, so it neither appears on the screen nor waits for the
    // display's refresh.
    ws.hidden = !opt.screenshot.empty();
    ws.vsync = opt.screenshot.empty() ? 1 : 0;
    if (!window.Open(ws)) return 1;

    engine::Renderer renderer;
    // Needs the open window, which supplies the shader version line.
    if (!renderer.Init(window.ShaderVersionLine())) return 1;
    // Previews (skins, avatars, the versus portrait) draw through the window's renderer.
    game::SkinPreviewCaptureService::SetRenderFunction(
        [&renderer](engine::Scene& s, engine::Camera& c) { renderer.RenderCameraToTexture(s, c); });
    engine::UiRenderer ui;
    std::string font = engine::Resources::ResolveFile("Fonts/VL-Gothic-Regular", {".ttf"});
    if (!ui.Init(window.ShaderVersionLine(), font, 40.0f)) return 1;
    // AudioBackend takes ownership of the backend; this pointer is kept only to close the device
    // at the end and stays null when none could be opened.
    engine::OpenAlBackend* openal = nullptr;
    {
        auto backend = std::make_unique<engine::OpenAlBackend>();
        if (backend->Open()) {
            openal = backend.get();
            engine::AudioBackend::Set(std::move(backend));
        } else {
            engine::Log::Info("zorbatek: no audio device; running silent");
        }
    }
    engine::RenderQuality::SetMsaaSamples(opt.msaa);
    engine::RenderQuality::SetRenderScale(opt.renderScale);
    engine::RenderQuality::SetShadowCascades(opt.cascades);
    engine::RenderQuality::SetOpaqueTexture(true);
    engine::DebugDraw::SetEnabled(opt.debugShapes);
    engine::Time::SetTargetFrameRate(window.RefreshRate());

    // The scene shown: the demo's, or the gait run's own.
    engine::Scene demoScene("Game");
    engine::Scene* scene = &demoScene;
    // The order of these locals matters, as they are destroyed in reverse: the view driver before
    // its run and the run before its reporter, the overlay before the game run whose services it
    // uses, and all of them before the demo scene.
    std::unique_ptr<app::Reporter> gaitReport;
    std::unique_ptr<app::GaitRun> gaitRun;
    std::unique_ptr<GaitViewDriver> gaitDriver;
    std::unique_ptr<DemoDriver> demoDriver;
    std::unique_ptr<app::Reporter> playReport;
    std::unique_ptr<app::PlayRun> play;
    std::unique_ptr<app::ServicesOverlay> overlay;
    if (opt.offline) engine::Reachability::SetReachable(false);
    engine::EventSystem events;
    engine::EventSystem::SetCurrent(&events);
    engine::FrameDriver* driver = nullptr;
    // With both --gait and --demo given, the gait run wins, since the demo is the last branch.
    if (!opt.gait && !opt.demo) {
        engine::Scene::SetActive(&demoScene);
        if (!engine::DataFolder::Ensure()) {
            engine::Log::Error("zorbatek: the data folder " + engine::DataFolder::Path() + " cannot be made");
            return 1;
        }
        app::PlayOptions po;
        po.levels = 0;
        po.bot = opt.bot;
        po.seed = opt.seed;
        po.levelSeconds = 1e9;
        po.screenWidth = window.ScreenWidth();
        po.screenHeight = window.ScreenHeight();
        po.screenDpi = window.Dpi();
        po.refreshRate = window.RefreshRate();
        // The bot watches its ads to the end; a player closes them.
        po.autoWatch = opt.bot == "seek";
        po.takeRewarded = opt.takeRewarded;
        playReport = std::make_unique<app::Reporter>(false, false);
        play = std::make_unique<app::PlayRun>(po, *playReport);
        if (!play->Setup(demoScene, events)) return 1;
        if (Quarn::Vimmo::SystemService* hub = play->Service()) {
            // The tuning drives the renderer; a quality option of the command line stays fixed.
            hub->SetRenderPipelineApplier([opt](const Quarn::Vimmo::SystemService::RenderPipelineState& s) {
                using engine::RenderQuality;
                if (!opt.renderScaleGiven) RenderQuality::SetRenderScale(s.renderScale);
                if (!opt.msaaGiven) RenderQuality::SetMsaaSamples(s.msaa);
                if (!opt.cascadesGiven) RenderQuality::SetShadowCascades(s.cascadeCount);
                RenderQuality::SetShadowDistance(s.shadowDistance);
                // A resolution of 0 or less leaves the current one in place.
                if (s.shadowResolution > 0) RenderQuality::SetShadowResolution(s.shadowResolution);
                RenderQuality::SetOpaqueTexture(s.opaqueTexture);
            });
            // Made only when there is a service hub, so the hooks can use a non-null overlay as
            // proof that play and its service exist.
            overlay = std::make_unique<app::ServicesOverlay>(*hub, *play->AdNetwork(), *play->ReviewFlow());
        }
        // At least 1, because a negative rate would turn into a huge number in the unsigned cast.
        if (game::Main* m = play->GetMain()) m->SetRefreshRate({std::uint32_t(std::max(1, window.RefreshRate())), 1});
        driver = &play->Driver();
    } else if (opt.gait) {
        gaitReport = std::make_unique<app::Reporter>(opt.gaitOptions.json, false, 2);
        gaitRun = std::make_unique<app::GaitRun>(opt.gaitOptions, *gaitReport);
        // The run has already printed its failure summary, so nothing more is logged.
        if (!gaitRun->Setup()) return 1;
        engine::Time::SetTargetFrameRate(window.RefreshRate());  // the run reset the clock
        gaitDriver = std::make_unique<GaitViewDriver>(*gaitRun);
        gaitDriver->Build();
        scene = &gaitRun->GetScene();
        driver = gaitDriver.get();
    } else {
        engine::Scene::SetActive(&demoScene);
        auto demo = engine::Resources::Load<engine::Template>("Demo/DemoScene");
        // Without the scene there is nothing to show, so the demo ends here. A missing figure is
        // only logged, as the driver copes without hips.
        if (!demo) {
            engine::Log::Error("zorbatek: the demo scene \"Demo/DemoScene\" is missing or broken");
            return 1;
        }
        engine::Instantiate(*demo);
        if (auto figure = engine::Resources::Load<engine::Template>("Demo/Figure")) engine::Instantiate(*figure);
        else engine::Log::Error("zorbatek: the demo figure \"Demo/Figure\" is missing or broken");
        demoDriver = std::make_unique<DemoDriver>(demoScene, engine::AudioBackend::Get());
        driver = demoDriver.get();
    }

    float frameMs = 0;
    std::vector<engine::PointerInput> pointers;
    // The loop is bound to the scene chosen above, so the choice must be final by now.
    engine::FrameLoop loop(*scene);
    loop.SetDriver(driver);
    loop.SetInputHook([&] {
        // Comes first, because the size, the pointers and the keys read below are those of this
        // poll.
        window.PollEvents();
        float w = float(window.ScreenWidth()), h = float(window.ScreenHeight());
        events.SetScreenSize(w, h);
        // Repeated every frame, so that views created later and a resized window get the right
        // area too.
        for (auto& root : scene->Roots()) {
            std::vector<engine::SafeArea*> safe;
            root->GetComponentsInChildren(safe);
            engine::ScreenRect area = window.SafeArea();
            if (opt.safeInsets) {
                const auto& in = *opt.safeInsets;
                // Left and bottom give the origin, and the rest is subtracted from the size:
                // insets 0,34,0,47 in a window of 540 x 960 give a 540 x 879 area starting at y =
                // 34. Insets larger than the window give a size of 0, not a negative one.
                area = {float(in[0]), float(in[1]), std::max(0.0f, w - in[0] - in[2]), std::max(0.0f, h - in[1] - in[3])};
            }
            // The game's layout keeps clear of the banner strip at the bottom.
            if (overlay) {
                const float banner = overlay->BannerHeight(w, h);
                // y counts from the bottom, so the lower edge goes up and the height shrinks by
                // the same amount: a strip of 50 turns y 34 and height 879 into 84 and 829.
                area.y += banner;
                area.height -= banner;
            }
            for (auto* s : safe) s->Apply(area, w, h);
        }
        // A debug window under the mouse keeps the press from the game.
        pointers.clear();
        // The bot's finger is the only one while it plays: a hovering mouse has a smaller id.
        if (!ui.WantsPointer() && opt.bot != "seek") pointers = window.Pointers();
        if (overlay) {
            // Reads the window's pointers and not the filtered list, so that taps reach the
            // overlay while the bot plays or a debug window has the mouse.
            for (const auto& p : window.Pointers())
                if (p.pressedThisFrame) overlay->Tap(p.position, w, h, engine::Time::UnscaledTime());
            if (window.KeyPressed(SDLK_F1)) {
                if (play->Service()->DebugMenuShown()) play->Service()->HideDebugMenu();
                else play->Service()->ShowDebugMenu();
            }
        }
        // After the filtering and before the events, so that what the bot puts in takes the same
        // way as a real pointer.
        if (play) play->BotInput(w, h, engine::Time::DeltaTime(), pointers);
        events.Process(pointers);
    });
    loop.SetRenderHook([&] {
        float w = float(window.ScreenWidth()), h = float(window.ScreenHeight());
        // The 3D scene comes first and the UI is drawn over it into the same target, which is
        // presented last.
        renderer.RenderScene(*scene, window.ScreenWidth(), window.ScreenHeight());
        renderer.BindPresentTarget();
        // A point outside the window, kept when no mouse is among the pointers. The window's own
        // list is used here because the debug windows must see the mouse even when the game does
        // not get it.
        engine::Vec2 mouse{-1, -1};
        bool mouseDown = false;
        for (auto& p : window.Pointers())
            if (p.id == -1) {
                mouse = p.position;
                mouseDown = p.pressed;
            }
        // The debug window and the overlay must be built between BeginFrame and Render. The frame
        // time they show is that of the previous frame, as the current one is still being
        // measured.
        ui.BeginFrame(w, h, engine::Time::UnscaledDeltaTime(), mouse, mouseDown);
        if (opt.debugWindow) DebugWindow(renderer, frameMs);
        if (overlay) overlay->Draw(w, h, frameMs);
        ui.Render(*scene, w, h);
        renderer.PresentToScreen();
    });

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    double renderSeconds = 0;
    int frame = 0;
    const float fixedFrame = 1.0f / 60.0f;
    while (!window.CloseRequested()) {
        auto now = Clock::now();
        // With --frames each frame counts as 1/60 s whatever it took, so 30 frames are half a
        // second of game time on any machine. --real-time and runs without a frame limit use the
        // measured time.
        float dt = opt.frames && !opt.realTime ? fixedFrame : std::chrono::duration<float>(now - last).count();
        last = now;
        auto t0 = Clock::now();
        loop.RunFrame(dt);
        // The buffer swap lies outside the measured span, so waiting for the display there does
        // not count as frame time.
        double spent = std::chrono::duration<double>(Clock::now() - t0).count();
        renderSeconds += spent;
        frameMs = float(spent * 1000.0);
        ++frame;
        // The hub starts in the first frame; the action waits there for what it needs.
        if (frame == 1 && overlay && !opt.show.empty()) overlay->Run(opt.show);
        // The exits come before the swap, so the last frame is rendered but not swapped to the
        // window.
        if (opt.frames && frame >= opt.frames) break;
        if (gaitRun && gaitRun->Done()) break;
        if (play && !play->AfterFrame()) break;
        // Tried at exactly one frame and not repeated. A refusal is only a warning and does not
        // change the exit code.
        if (play && !opt.openView.empty() && frame == opt.openViewAt && !play->OpenView(opt.openView))
            engine::Log::Warning("zorbatek: the view " + opt.openView + " cannot open now");
        window.SwapBuffers();
    }
    // Printed however the loop ended, so closing the window early still reports the steps done up
    // to then.
    if (gaitRun) gaitRun->Summary();
    int rc = gaitRun && !gaitRun->Ok() ? 1 : 0;
    // A game that stopped with an error gives exit code 1 even though the window closed normally.
    if (play && play->GetMain() && !play->GetMain()->StopError().empty()) rc = 1;
    // The check avoids a division by zero when the window was closed before the first frame.
    if (frame > 0) engine::Log::InfoF("zorbatek: {} frames, {:.2f} ms per frame at {}x{}", frame, renderSeconds * 1000.0 / frame, window.ScreenWidth(), window.ScreenHeight());

    if (!opt.screenshot.empty()) {
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        // Must happen while the renderer is still up. A failed read or write makes the exit code
        // 1.
        if (!renderer.ReadPresentPixels(px, w, h) || !engine::Texture2D::WritePng(opt.screenshot, w, h, px)) rc = 1;
        else engine::Log::InfoF("zorbatek: wrote {}", opt.screenshot);
    }
    engine::ControllerRumble::Close();
    // The stored function refers to the local renderer, so it is removed before that is shut down.
    game::SkinPreviewCaptureService::SetRenderFunction(nullptr);
    // The UI and the renderer go before the window they were set up with, and SDL itself goes
    // last.
    ui.Shutdown();
    renderer.Shutdown();
    if (openal) openal->Close();
    window.Close();
    SDL_Quit();
    return rc;
}
