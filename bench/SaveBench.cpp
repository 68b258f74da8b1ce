// Cost of one full save of the progress: serialise the progress record, wrap it in the framework's
// record, store it and flush the preference file crash-safely.
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "game/flow/UserData.h"
#include "services/framework/SystemService.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A player some weeks in: hundreds of levels, most skins, a good share of avatars.
game::UserData RealisticProgress() {
    game::UserData d;
    d.SetLevelIndex(812);
    d.SetPseudoRankingScore(48210);
    for (int id = 1; id <= 120; ++id) d.UnlockSkin(id * 7 % 1000 + 1000);
    d.SetApplyingSkinIds({1007, 1014, 1021, 1028});
    d.SetUncheckedSkinIds({1840, 1847, 1854});
    for (int id = 1; id <= 40; ++id) d.UnlockAvatar(id + 2000);
    for (int id = 41; id <= 60; ++id) d.AddAvatarUnlockPoint(id + 2000, id * 13);
    d.SetLastChallengerResult(1);
    d.SetLevelEndCountSinceLastChallenger(3);
    return d;
}

void RunSave(benchmark::State& state, bool syncToDisk) {
    engine::Log::SetStderr(true, engine::LogLevel::Error);
    std::string pattern = (std::filesystem::temp_directory_path() / "zorbatek-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    engine::DataFolder::SetPath(pattern);
    {
        engine::PreferenceStore store(engine::DataFolder::Join("prefs.json"));
        store.SetSyncToDisk(syncToDisk);
        Quarn::Vimmo::SystemService service(store);
        service.SetInstallFolders("", "");
        service.LoadSaveDataAtStart(Quarn::Vimmo::SystemService::AbTestEntryList{
            Quarn::Vimmo::AbTestEntry(0, "LevelTable", {"53ma2", "55ma"})});
        game::UserData progress = RealisticProgress();
        for (auto _ : state) {
            progress.SetLevelIndex(progress.LevelIndex() + 1);
            if (!service.SaveUserData(progress)) {
                state.SkipWithError("save failed");
                break;
            }
        }
        state.counters["bytes"] = static_cast<double>(store.GetString(Quarn::Vimmo::SystemService::SaveDataKey).size());
    }
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    engine::DataFolder::SetPath("");
}

void BM_SaveSynced(benchmark::State& state) { RunSave(state, true); }
void BM_SaveNoSync(benchmark::State& state) { RunSave(state, false); }

// The CPU part alone: progress to text, wrapped in the framework's record text.
void BM_SaveTextOnly(benchmark::State& state) {
    game::UserData progress = RealisticProgress();
    Quarn::Vimmo::SystemService::SaveData record;
    for (auto _ : state) {
        progress.SetLevelIndex(progress.LevelIndex() + 1);
        record.userData = engine::JsonText::OrderedJson(progress).dump();
        std::string text = record.ToJson();
        benchmark::DoNotOptimize(text);
    }
}

// A stored text with one very wide object (a hand-edited or corrupted store can hold one): its
// parse bounds the start-up time.
std::string WideObjectText(int keys) {
    std::string text = "{";
    for (int i = 0; i < keys; ++i) {
        if (i > 0) text += ',';
        text += fmt::format("\"key{:06}\":\"value {}\"", (i * 7919) % keys, i);
    }
    text += '}';
    return text;
}

void BM_ParseWideObject(benchmark::State& state) {
    const std::string text = WideObjectText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        engine::JsonText::Json json;
        std::string error;
        if (!engine::JsonText::Parse(text, json, error)) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(json);
    }
}

}  // namespace

BENCHMARK(BM_ParseWideObject)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTextOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveSynced)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveNoSync)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
