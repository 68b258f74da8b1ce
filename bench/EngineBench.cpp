// Engine foundation costs: instantiating a 60-object template with 200 internal references, and
// loading every JSON asset under assets/Resources cold (cache cleared each time).
#include <benchmark/benchmark.h>

#include "app/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"

#include <filesystem>
#include <fstream>

namespace {

// A component with a few plain fields and references to other objects of its tree.
class Linked : public engine::Component {
    ZB_COMPONENT(Linked)
public:
    float mass = 1;
    int index = 0;
    std::vector<engine::Ref<engine::GameObject>> links;
    engine::Ref<Linked> partner;
    // These keys must match the ones WriteTemplate puts into the JSON, or its values and links do
    // not reach the fields.
    void Reflect(engine::FieldList& f) override {
        f("mass", mass);
        f("index", index);
        f("links", links);
        f("partner", partner);
    }
};

// 60 objects: a root with 5 limbs of 11 parts chained below each other (plus 4 loose children);
// every part links to 3 others and its partner: 59 * 3 + 23 partners = 200 references.
std::string WriteTemplate() {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "zorbatek-bench";
    fs::create_directories(dir / "Bench");
    std::vector<std::string> paths;  // path of object i from the root
    engine::Json root = {{"name", "Root"}, {"children", engine::Json::array()}};
    std::vector<engine::Json*> nodes;
    for (int limb = 0; limb < 5; ++limb) {
        engine::Json* parent = &root;
        std::string prefix;
        for (int k = 0; k < 11; ++k) {
            std::string name = "L" + std::to_string(limb) + "_" + std::to_string(k);
            prefix = prefix.empty() ? name : prefix + "/" + name;
            (*parent)["children"].push_back({{"name", name}, {"children", engine::Json::array()}});
            // Moving parent to the child just added makes a chain, with paths L0_0, L0_0/L0_1 and
            // so on. The pointer stays good because its array gets no further element before
            // parent moves on or returns to root.
            parent = &(*parent)["children"].back();
            paths.push_back(prefix);
        }
    }
    for (int k = 0; k < 4; ++k) {
        root["children"].push_back({{"name", "Loose" + std::to_string(k)}});
        paths.push_back("Loose" + std::to_string(k));
    }
    // Attach the components now that every path is known.
    int refs = 0;
    // Walks depth first, the order in which paths was filled, so object i is paths[i]. The root is
    // visited with i = -1 and therefore gets no component.
    std::function<void(engine::Json&, int&)> attach = [&](engine::Json& node, int& i) {
        if (i >= 0) {
            engine::Json links = engine::Json::array();
            // Spreads the links over the tree: with 59 paths, object 0 links to 13, 26 and 39, and
            // object 58 to 6, 19 and 32.
            for (int d = 1; d <= 3; ++d) links.push_back(paths[(i * 7 + d * 13) % paths.size()]);
            refs += 3;
            engine::Json c = {{"type", "Linked"}, {"index", i}, {"mass", 1.5}, {"links", links}};
            if (refs < 200) {
                c["partner"] = paths[(i + 1) % paths.size()];
                ++refs;
            }
            node["components"] = engine::Json::array({c});
        }
        ++i;
        if (node.contains("children"))
            for (auto& ch : node["children"]) attach(ch, i);
    };
    int i = -1;
    attach(root, i);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // caller loads it.
    std::ofstream(dir / "Bench" / "Sixty.json") << root.dump(1);
    return dir.string();
}

void BM_InstantiateSixtyObjects(benchmark::State& state) {
    engine::Log::SetStderr(true, engine::LogLevel::Error);
    engine::ComponentRegistry::Register<Linked>();
    engine::Resources::AddRootFront(WriteTemplate());
    auto t = engine::Resources::Load<engine::Template>("Bench/Sixty");
    if (!t) {
        state.SkipWithError("template failed to load");
        return;
    }
    engine::Scene scene("Bench");
    engine::Scene::SetActive(&scene);
    int objects = 0;
    for (auto _ : state) {
        engine::GameObject* g = engine::Instantiate(*t);
        objects = scene.ObjectCount();
        // Destroying sits inside the timed loop, so the figure includes it, and the next pass
        // starts from an empty scene. The count above is read while the tree stands: 1 + 5 * 11 +
        // 4 = 60.
        engine::DestroyImmediate(g);
    }
    state.counters["objects"] = objects;
    // The scene is a local, so the global pointer to it must be cleared before it is destroyed.
    engine::Scene::SetActive(nullptr);
}
BENCHMARK(BM_InstantiateSixtyObjects)->Unit(benchmark::kMicrosecond);

void BM_LoadEveryAssetCold(benchmark::State& state) {
    engine::Log::SetStderr(true, engine::LogLevel::Error);
    app::RegisterAllTypes();
    // Replaces the whole list of roots, so the temporary folder added by the other benchmark is
    // not measured.
    engine::Resources::SetRoots({engine::Resources::DefaultRoot()});
    auto paths = engine::Resources::ListJsonAssets();
    int loaded = 0;
    for (auto _ : state) {
        // Cold refers to the engine's cache; the system's own file cache stays warm. The clearing
        // is timed too.
        engine::Resources::ClearCache();
        // Reset each pass, so the counter describes the last pass alone; a value below assets
        // means that some failed to load.
        loaded = 0;
        for (auto& p : paths) loaded += engine::Resources::LoadAny(p) != nullptr;
    }
    state.counters["assets"] = static_cast<double>(paths.size());
    state.counters["loaded"] = loaded;
}
BENCHMARK(BM_LoadEveryAssetCold)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
