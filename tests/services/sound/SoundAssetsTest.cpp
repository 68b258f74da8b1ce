// The committed clips: every clip name the authored data uses resolves to an audio file that both
// backends read, of a plausible length and not silent; and scripts/make-sounds still writes those
// very bytes, so a clip is never hand-edited away from its generator.
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/openal/OpenAlBackend.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Reflection.h"
#include "engine/resources/Resources.h"
#include "services/sound/SoundTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;
using game::SE;

namespace {

const fs::path kSounds = fs::path(ZORBATEK_SOURCE_DIR) / "assets/Resources/Sounds";

void AddClips(const game::SoundSettings* s, const std::string& where, std::map<std::string, std::string>& out) {
    if (!s) return;
    for (const auto& c : s->clipNames) out.emplace(c, where);
}

void CollectClipNames(const engine::Json& j, const std::string& where, std::map<std::string, std::string>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "clipNames" && it->is_array()) {
                for (const auto& c : *it)
                    if (c.is_string()) out.emplace(c.get<std::string>(), where);
            } else {
                CollectClipNames(*it, where, out);
            }
        }
    } else if (j.is_array()) {
        for (const auto& e : j) CollectClipNames(e, where, out);
    }
}

/// Every clip name of the authored data, with the asset that names it: the sound tables read
/// through SoundTable (every SE, every character sound set), any other asset's "clipNames" lists
/// (sound players in templates and levels) read from its JSON.
std::map<std::string, std::string> AuthoredClipNames(int& outTables) {
    std::map<std::string, std::string> names;
    outTables = 0;
    for (const auto& path : engine::Resources::ListJsonAssets()) {
        std::string text;
        std::string file = engine::Resources::ResolveFile(path, {".json"});
        if (file.empty() || !engine::Resources::ReadFile(file, text)) continue;
        engine::Json j;
        try {
            j = engine::ParseJsonText(text);
        } catch (const std::exception&) {
            continue;  // broken JSON is the asset check's business (tests/cli/assets_load.sh)
        }
        if (j.is_object() && j.value("$type", "") == "SoundTable") {
            auto table = engine::Resources::Load<game::SoundTable>(path);
            EXPECT_NE(table, nullptr) << path;
            if (!table) continue;
            ++outTables;
            for (int i = 0; i < game::SECount; ++i) {
                SE se = static_cast<SE>(i);
                if (!game::IsManSound(se)) {
                    AddClips(table->GetSound(se), path, names);
                    continue;
                }
                AddClips(game::SoundTable::Select(table->player, se), path, names);
                AddClips(game::SoundTable::Select(table->enemyDefault, se), path, names);
                for (const auto& e : table->enemies) AddClips(game::SoundTable::Select(e, se), path, names);
            }
        } else {
            CollectClipNames(j, path, names);
        }
    }
    return names;
}

/// The clip as the sound manager gets it: the null backend's asynchronous load, finished on this
/// thread. Null when the load gives nothing.
std::shared_ptr<engine::AudioClip> LoadLikeTheGame(const std::string& name) {
    engine::NullAudioBackend backend([] { return 0.0; });
    auto request = backend.LoadClipAsync(name);
    for (int i = 0; i < 5000 && !request->IsDone(); ++i) {  // a guard against a hang, not a timing
        engine::MainThreadQueue::Drain();
        if (!request->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!request->IsDone()) return nullptr;
    return std::dynamic_pointer_cast<engine::AudioClip>(request->Asset());
}

TEST(SoundAssetsTest, EveryAuthoredClipNameIsAPlayableClip) {
    int tables = 0;
    auto names = AuthoredClipNames(tables);
    ASSERT_GE(tables, 1) << "no sound table found under the resource roots";
    ASSERT_FALSE(names.empty());
    for (const auto& [name, where] : names) {
        SCOPED_TRACE(name + " (named by " + where + ")");
        std::string file = engine::Resources::ResolveFile(name, {".wav", ".ogg"});
        ASSERT_FALSE(file.empty()) << "no .wav or .ogg file for this clip name";

        auto clip = LoadLikeTheGame(name);
        ASSERT_NE(clip, nullptr) << file << " does not load";
        EXPECT_GE(clip->Length(), 0.03f) << file;
        EXPECT_LE(clip->Length(), 3.0f) << file;
        EXPECT_TRUE(clip->Channels() == 1 || clip->Channels() == 2) << file;

        // The real backend decodes every sample: the header must not promise more than is there,
        // and a clip of silence is as broken as a missing one.
        std::vector<short> samples;
        int channels = 0, frequency = 0;
        std::string error;
        ASSERT_TRUE(engine::OpenAlBackend::DecodeFile(file, samples, channels, frequency, error)) << file << ": " << error;
        EXPECT_EQ(channels, clip->Channels());
        EXPECT_EQ(frequency, clip->Frequency());
        double decoded = double(samples.size()) / channels / frequency;
        EXPECT_NEAR(decoded, clip->Length(), 0.002) << file;
        int peak = 0;
        for (short s : samples) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 32768 / 10) << file << " is (nearly) silent";
    }
}

bool HavePython() { return std::system("python3 -c 'import sys' >/dev/null 2>&1") == 0; }

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }  // our own paths, no quotes in them

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::set<std::string> AudioFilesIn(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        auto ext = e.path().extension();
        if (ext == ".wav" || ext == ".ogg") out.insert(e.path().filename().string());
    }
    return out;
}

TEST(SoundAssetsTest, GeneratorReproducesTheCommittedClips) {
    if (!HavePython()) GTEST_SKIP() << "python3 is not installed: scripts/make-sounds cannot be re-run here";
    fs::path out = fs::temp_directory_path() / ("zorbatek-make-sounds-" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::path script = fs::path(ZORBATEK_SOURCE_DIR) / "scripts/make-sounds";
    ASSERT_EQ(std::system(("python3 " + Quote(script) + " --out " + Quote(out)).c_str()), 0);

    auto made = AudioFilesIn(out);
    auto committed = AudioFilesIn(kSounds);
    EXPECT_EQ(made, committed) << "the committed clips and the generator's clips differ in names";
    for (const auto& name : made) {
        if (!committed.count(name)) continue;
        EXPECT_TRUE(ReadBytes(out / name) == ReadBytes(kSounds / name))
            << name << " differs from what scripts/make-sounds writes: run it and commit the result";
    }
    fs::remove_all(out);
}

TEST(SoundAssetsTest, CommittedClipsPassTheGeneratorsChecks) {
    // Levels, lengths, clean edges and distinctness, measured by the generator's --check.
    if (!HavePython()) GTEST_SKIP() << "python3 is not installed: scripts/make-sounds --check cannot run here";
    fs::path script = fs::path(ZORBATEK_SOURCE_DIR) / "scripts/make-sounds";
    EXPECT_EQ(std::system(("python3 " + Quote(script) + " --check --in " + Quote(kSounds) + " >/dev/null").c_str()), 0)
        << "run scripts/make-sounds --check for the failing clips";
}

}  // namespace
