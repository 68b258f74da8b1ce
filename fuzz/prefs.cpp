// The preference store over hostile files: whatever the main file and its backup hold, the store
// loads without a crash, and what it holds after a flush is exactly what a fresh store reads back.
// Every run works in one temporary folder of its own, emptied before each input.
#include "engine/platform/JsonText.h"
#include "engine/platform/PreferenceStore.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {
std::string folder;

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::map<std::string, std::string> Contents(const engine::PreferenceStore& store, const std::vector<std::string>& keys) {
    std::map<std::string, std::string> out;
    for (const auto& k : keys)
        if (store.HasKey(k)) out[k] = store.GetString(k);
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietEngine();
    std::string pattern = (fs::temp_directory_path() / "zb-fuzz-prefs-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    folder = pattern;
    // The folder goes when the process ends normally (-runs, -max_total_time).
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(folder, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) return 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);

    // First byte: which files exist. The rest: the main file's bytes, then after the first NUL
    // (when there is one) the backup's.
    fuzz::ByteReader in(data, size);
    const std::uint8_t layout = in.U8();
    const std::string rest = in.Rest();
    const std::size_t nul = rest.find('\0');
    const std::string mainBytes = rest.substr(0, nul);
    const std::string backupBytes = nul == std::string::npos ? std::string() : rest.substr(nul + 1);
    const std::string path = folder + "/prefs.json";
    if (layout & 1) WriteFile(path, mainBytes);
    if (layout & 2) WriteFile(path + ".bak", backupBytes);

    // The keys that can be present: whatever looks like one in either file, and ours.
    std::vector<std::string> keys{"fuzz.written"};
    for (const std::string* text : {&mainBytes, &backupBytes}) {
        engine::JsonText::Json json;
        std::string error;
        if (engine::JsonText::Parse(*text, json, error) && json.is_object())
            for (const auto& item : json.items()) keys.push_back(item.key());
    }
    // One store at a time: each ends (and lets go of the folder) before the next one writes, as
    // one running game after another would.
    std::map<std::string, std::string> held;
    {
        engine::PreferenceStore store(path);
        store.SetSyncToDisk(false);
        if (layout & 4) store.DeleteKey(keys.back());
        if (layout & 8) store.SetString("fuzz.written", mainBytes.substr(0, 32));  // may be refused: bad UTF-8
        if (!store.Flush()) return 0;
        held = Contents(store, keys);
    }
    {
        engine::PreferenceStore reread(path);
        reread.SetSyncToDisk(false);
        fuzz::Require(Contents(reread, keys) == held, "a flushed store reads back what it held");
        // A second flush turns the first file into the backup; both stay readable.
        if (layout & 16) fuzz::Require(reread.Flush(), "a store that read its own file flushes again");
    }
    if (layout & 16) {
        engine::PreferenceStore third(path);
        fuzz::Require(Contents(third, keys) == held, "the second flush keeps the content");
    }
    return 0;
}
