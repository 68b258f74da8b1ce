// The windowed game. Until the game driver exists it runs the demo scene from assets through the
// engine's frame loop: window events → pointers → UI events, fixed steps, updates, render, UI.
//
//   zorbatek [--width W] [--height H] [--fullscreen] [--screenshot FILE --frames N]
//            [--msaa N] [--render-scale S] [--cascades N] [--debug-shapes]
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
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

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

struct Options {
    int width = 540, height = 960;
    bool fullScreen = false;
    std::string screenshot;
    int frames = 0;  // 0: run until closed
    int msaa = 4;
    float renderScale = 1.0f;
    int cascades = 1;
    bool debugShapes = false;
};

bool ParseInt(const char* s, int lo, int hi, int& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!end || *end || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--fullscreen") o.fullScreen = true;
        else if (a == "--debug-shapes") o.debugShapes = true;
        else if (a == "--screenshot" && (v = next())) o.screenshot = v;
        else if (a == "--frames" && (v = next()) && ParseInt(v, 1, 1000000, o.frames)) {}
        else if (a == "--width" && (v = next()) && ParseInt(v, 64, 8192, o.width)) {}
        else if (a == "--height" && (v = next()) && ParseInt(v, 64, 8192, o.height)) {}
        else if (a == "--msaa" && (v = next()) && ParseInt(v, 1, 8, o.msaa)) {}
        else if (a == "--cascades" && (v = next()) && ParseInt(v, 1, 2, o.cascades)) {}
        else if (a == "--render-scale" && (v = next())) o.renderScale = std::strtof(v, nullptr);
        else {
            std::fprintf(stderr, "zorbatek: bad argument \"%s\"\nusage: zorbatek [--width W] [--height H] [--fullscreen] "
                                 "[--screenshot FILE --frames N] [--msaa N] [--render-scale S] [--cascades N] [--debug-shapes]\n", a.c_str());
            return false;
        }
    }
    if (!o.screenshot.empty() && o.frames == 0) o.frames = 30;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!Parse(argc, argv, opt)) return 2;
    engine::Log::SetStderr(true, engine::LogLevel::Info);
    engine::RegisterRenderTypes();

    engine::Window window;
    engine::WindowSettings ws;
    ws.width = opt.width;
    ws.height = opt.height;
    ws.fullScreen = opt.fullScreen;
    ws.hidden = !opt.screenshot.empty();
    ws.vsync = opt.screenshot.empty() ? 1 : 0;
    if (!window.Open(ws)) return 1;

    engine::Renderer renderer;
    if (!renderer.Init(window.ShaderVersionLine())) return 1;
    engine::RenderQuality::SetMsaaSamples(opt.msaa);
    engine::RenderQuality::SetRenderScale(opt.renderScale);
    engine::RenderQuality::SetShadowCascades(opt.cascades);
    engine::RenderQuality::SetOpaqueTexture(true);
    engine::DebugDraw::SetEnabled(opt.debugShapes);
    engine::Time::SetTargetFrameRate(window.RefreshRate());

    engine::Scene scene("Game");
    engine::Scene::SetActive(&scene);
    auto demo = engine::Resources::Load<engine::Template>("Demo/DemoScene");
    if (!demo) {
        engine::Log::Error("zorbatek: the demo scene \"Demo/DemoScene\" is missing or broken");
        return 1;
    }
    engine::Instantiate(*demo);

    engine::FrameLoop loop(scene);
    loop.SetInputHook([&] { window.PollEvents(); });
    loop.SetRenderHook([&] {
        renderer.RenderScene(scene, window.ScreenWidth(), window.ScreenHeight());
        renderer.BindPresentTarget();
        renderer.PresentToScreen();
    });

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    double renderSeconds = 0;
    int frame = 0;
    const float fixedFrame = 1.0f / 60.0f;
    while (!window.CloseRequested()) {
        auto now = Clock::now();
        float dt = opt.frames ? fixedFrame : std::chrono::duration<float>(now - last).count();
        last = now;
        auto t0 = Clock::now();
        loop.RunFrame(dt);
        renderSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        ++frame;
        if (opt.frames && frame >= opt.frames) break;
        window.SwapBuffers();
    }
    if (frame > 0) engine::Log::InfoF("zorbatek: {} frames, {:.2f} ms per frame at {}x{}", frame, renderSeconds * 1000.0 / frame, window.ScreenWidth(), window.ScreenHeight());

    int rc = 0;
    if (!opt.screenshot.empty()) {
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        if (!renderer.ReadPresentPixels(px, w, h) || !engine::Texture2D::WritePng(opt.screenshot, w, h, px)) rc = 1;
        else engine::Log::InfoF("zorbatek: wrote {}", opt.screenshot);
    }
    renderer.Shutdown();
    window.Close();
    SDL_Quit();
    return rc;
}
