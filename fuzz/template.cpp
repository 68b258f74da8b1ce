// The template loader on any text: it loads or is refused with one message; a loaded template is
// instantiated into a running scene, run for a few frames (physics included) and torn down.
// Every input starts from the same engine state, so a finding replays alone.
#include "app/Registry.h"
#include "app/SimContent.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietEngine();
    // The authored assets stay the root, so inputs can start from a real base template.
    app::RegisterAllTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Authored templates are a few kilobytes; bigger inputs only slow the search down.
    if (size > 16384) return 0;
    engine::Random::InitState(12345);
    engine::Time::Reset();
    engine::AssetSource src{"Fuzz/Input", "fuzz-input.json", std::string(reinterpret_cast<const char*>(data), size)};
    std::shared_ptr<engine::Template> loaded = engine::ResourceLoader<engine::Template>::Load(src);
    if (loaded) {
        engine::Scene scene("Fuzz");
        engine::Scene::SetActive(&scene);
        {
            engine::FrameLoop loop(scene);
            app::SimDriver driver;
            loop.SetDriver(&driver);
            engine::Instantiate(*loaded, engine::math::Zero, engine::math::Identity);
            for (int frame = 0; frame < 4; ++frame) loop.RunFrame(1.0f / 60.0f);
        }
        engine::Scene::SetActive(nullptr);
    }
    loaded.reset();
    // Nothing carries over to the next input: queued completions run now, cached assets go.
    engine::MainThreadQueue::Drain();
    engine::Resources::ClearCache();
    return 0;
}
