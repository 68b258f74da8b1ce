// The save-data part of the services hub.
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileIO.h"
#include "engine/platform/JsonText.h"
#include "engine/platform/PreferenceStore.h"
#include "services/framework/SystemService.h"
#include "services/framework/AdService.h"
#include "services/framework/AdjustWrapper.h"
#include "services/framework/CpiTestKit.h"
#include "services/framework/AdKeys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>

namespace Quarn::Vimmo {
namespace {

using engine::JsonText;
using engine::Log;
// Keeps the player's record, saveData_, as one JSON text in the preference store.
// LoadSaveDataAtStart decodes it with SaveData::FromJson or makes a fresh one, applies its
// resolution and has test groups assigned; later changes are made in memory and go out whole
// through Save. Text that cannot be read is copied to a file by KeepUnreadableText. The progress
// record travels inside as a string, userData, with its own read and keep methods. After
// ResetSaveData, onceSaveDataReseted_ makes Save refuse.
constexpr const char* kOwner = "SaveData";

// The formatted text has to fit 63 characters; the two formats used here need 20 and 19 for a
// four-digit year. A time that gmtime_r cannot convert comes back as plain seconds.
std::string UtcText(std::int64_t seconds, const char* format) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    if (gmtime_r(&t, &utc) == nullptr) return std::to_string(seconds);
    char text[64];
    std::strftime(text, sizeof text, format, &utc);
    return text;
}

// The check comes first because a plain dump throws on invalid UTF-8; the replacing form does not,
// so one bad string cannot stop the save.
void AppendString(std::string& out, const std::string& value, const char* key) {
    if (JsonText::IsValidUtf8(value)) {
        out += JsonText::Json(value).dump();
        return;
    }
    Log::WarningF("SaveData: \"{}\" holds text that is not valid UTF-8; it is written with replacement characters", key);
    out += JsonText::Json(value).dump(-1, ' ', false, JsonText::Json::error_handler_t::replace);
}

void AppendNullableString(std::string& out, const std::optional<std::string>& value, const char* key) {
    if (value) {
        AppendString(out, *value, key);
    } else {
        out += "null";
    }
}

// Shortest text that reads back to the same value; JSON has no NaN or infinity.
template <class F>
void AppendNumber(std::string& out, F value, const char* key) {
    // fmt would write nan or inf and make the whole record unparseable. A urpDpi written as 0 is
    // turned into the default by Verify at the next load.
    if (!std::isfinite(value)) {
        Log::WarningF("SaveData: \"{}\" is not finite; written as 0", key);
        value = 0;
    }
    out += fmt::format("{}", value);
}

std::string ExecutableFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

// For "a/b/" the trailing separator goes first, so the answer is "a" and not "a/b". The
// has_relative_path test ends the loop at "/", whose parent is itself.
std::string ParentOf(const std::string& path) {
    std::filesystem::path p(path);
    while (p.has_relative_path() && p.filename().empty()) p = p.parent_path();  // "a/b/" -> "a/b"
    return p.parent_path().string();
}

}  // namespace

SystemService::SaveData::SaveData(float urpDpiValue, bool shadowCascadeEnabledValue) {
    Verify(urpDpiValue);
    shadowCascadeEnabled = shadowCascadeEnabledValue;
}

// 0 stands for not set in both fields, and only zeros are replaced. It runs on a decoded record as
// well as a fresh one.
void SystemService::SaveData::Verify(float urpDpiValue) {
    if (msaa == 0) msaa = 1;
    if (urpDpi == 0) urpDpi = urpDpiValue;
}

// Each name written here must match one in FromJson. A new field needs a line in both, or it is
// lost between runs.
std::string SystemService::SaveData::ToJson() const {
    std::string out;
    // Quotes inside userData are escaped when it is written as a string, so the text grows; a
    // quarter more is set aside.
    out.reserve(256 + (userData ? userData->size() * 5 / 4 : 0));
    const auto key = [&out](const char* name) {
        // The first call finds out empty and opens the object; later ones add a comma. Nothing may
        // be written to out before the first key.
        out += out.empty() ? "{\"" : ",\"";
        out += name;
        out += "\":";
    };
    const auto boolean = [&out](bool v) { out += v ? "true" : "false"; };
    key("totalPlayTime");
    AppendNumber(out, totalPlayTime, "totalPlayTime");
    key("vibrationEnabled");
    boolean(vibrationEnabled);
    key("soundEnabled");
    boolean(soundEnabled);
    key("testGroupAssigned");
    boolean(testGroupAssigned);
    key("reviewRequested");
    boolean(reviewRequested);
    key("testGroupValues");
    out += '[';
    for (std::size_t i = 0; i < testGroupValues.size(); ++i) {
        if (i > 0) out += ',';
        AppendString(out, testGroupValues[i], "testGroupValues");
    }
    out += ']';
    key("urpDpi");
    AppendNumber(out, urpDpi, "urpDpi");
    key("msaa");
    out += std::to_string(msaa);
    key("shadowCascadeEnabled");
    boolean(shadowCascadeEnabled);
    key("firstOpenTime");
    AppendNullableString(out, firstOpenTime, "firstOpenTime");
    key("userData");
    AppendNullableString(out, userData, "userData");
    key("prevFps");
    AppendNumber(out, prevFps, "prevFps");
    key("prevUrpDpi");
    AppendNumber(out, prevUrpDpi, "prevUrpDpi");
    key("prevMsaa");
    out += std::to_string(prevMsaa);
    key("prevShadowCascadeEnabled");
    boolean(prevShadowCascadeEnabled);
    key("dFpsPerReso");
    AppendNumber(out, dFpsPerReso, "dFpsPerReso");
    out += '}';
    return out;
}

// True means the text was a JSON object, not that each value was usable: an unreadable value keeps
// its default and shows only in JsonText's dropped count. On false, out is untouched.
bool SystemService::SaveData::FromJson(std::string_view text, SaveData& out, std::string& error) {
    JsonText::Json json;
    if (!JsonText::Parse(text, json, error)) return false;
    if (!json.is_object()) {
        error = fmt::format("the stored text is {}, not an object", json.type_name());
        return false;
    }
    SaveData d;
    JsonText::ReadDouble(json, "totalPlayTime", d.totalPlayTime, kOwner);
    JsonText::ReadBool(json, "vibrationEnabled", d.vibrationEnabled, kOwner);
    JsonText::ReadBool(json, "soundEnabled", d.soundEnabled, kOwner);
    JsonText::ReadBool(json, "testGroupAssigned", d.testGroupAssigned, kOwner);
    JsonText::ReadBool(json, "reviewRequested", d.reviewRequested, kOwner);
    JsonText::ReadStringArray(json, "testGroupValues", d.testGroupValues, kOwner);
    JsonText::ReadFloat(json, "urpDpi", d.urpDpi, kOwner);
    JsonText::ReadInt32(json, "msaa", d.msaa, kOwner);
    JsonText::ReadBool(json, "shadowCascadeEnabled", d.shadowCascadeEnabled, kOwner);
    JsonText::ReadNullableString(json, "firstOpenTime", d.firstOpenTime, kOwner);
    JsonText::ReadNullableString(json, "userData", d.userData, kOwner);
    JsonText::ReadFloat(json, "prevFps", d.prevFps, kOwner);
    JsonText::ReadFloat(json, "prevUrpDpi", d.prevUrpDpi, kOwner);
    JsonText::ReadInt32(json, "prevMsaa", d.prevMsaa, kOwner);
    JsonText::ReadBool(json, "prevShadowCascadeEnabled", d.prevShadowCascadeEnabled, kOwner);
    JsonText::ReadFloat(json, "dFpsPerReso", d.dFpsPerReso, kOwner);
    out = std::move(d);
    return true;
}

// streamingAssetsPath_ is built from dataPath_, so dataPath_ must stay declared before it in the
// class. analytics_ exists from here on because the load can add vx_first_open before CoStart sets
// a back-end.
SystemService::SystemService(engine::PreferenceStore& store)
    : store_(store),
      dataPath_(ExecutableFolder()),
      streamingAssetsPath_(dataPath_.empty() ? "" : dataPath_ + "/assets"),
      abTestDraw_(EntropySeed()),
      analytics_(std::make_unique<Analytics>(nullptr)) {}

// Call it before LoadSaveDataAtStart: a first run takes its install time from these folders.
void SystemService::SetInstallFolders(std::string dataPath, std::string streamingAssetsPath) {
    dataPath_ = std::move(dataPath);
    streamingAssetsPath_ = std::move(streamingAssetsPath);
}

// Best effort: a failure is logged, and the caller carries on without being told.
void SystemService::KeepUnreadableText(const std::string& stem, const std::string& text, const char* what) {
    // The fresh record that follows would overwrite the only copy of the player's progress.
    if (!engine::DataFolder::Ensure()) {
        Log::ErrorF("{}: the unreadable text could not be kept: no data folder", what);
        return;
    }
    const std::string path = engine::FileIO::FreshTimestampedPath(engine::DataFolder::Join(stem), ".txt");
    if (engine::FileIO::Error e = engine::FileIO::WriteAllAtomic(path, text)) {
        Log::ErrorF("{}: the unreadable text could not be kept: {}", what, *e);
        return;
    }
    Log::WarningF("{}: the unreadable text was kept in {}", what, path);
}

void SystemService::LoadSaveDataAtStart(std::optional<AbTestEntryList> abTestEntries,
                                        const std::function<void()>& onTestGroupAssign) {
    // Kept beyond this call because ResetSaveData refuses to run without entries.
    lastSetAbTestEntries_ = std::move(abTestEntries);
    // A second running game learns here, before it plays, that its progress will not be saved.
    store_.ClaimFolder();

    const std::string text = store_.GetString(SaveDataKey, "");
    Log::Info("SaveData: " + text);
    SaveData decoded;
    bool haveRecord = false;
    if (!text.empty()) {
        std::string error;
        // The count runs on across reads, so only its change over this decode tells whether values
        // were dropped.
        const std::uint64_t dropped = JsonText::DroppedCount();
        haveRecord = SaveData::FromJson(text, decoded, error);
        if (!haveRecord) {
            Log::Exception(fmt::format("SaveData: the stored text cannot be read: {}", error));
            KeepUnreadableText("SaveData.unreadable", text, "SaveData");
        } else if (JsonText::DroppedCount() != dropped) {
            // The next save writes the defaults in their place: the only copy is the stored text.
            Log::Warning("SaveData: some stored values cannot be read and took their defaults");
            KeepUnreadableText("SaveData.unreadable", text, "SaveData");
        }
    }
    if (haveRecord) {
        saveData_ = std::move(decoded);
        saveData_.Verify(resolutionSettings_.defaultUrpDpi);
    } else {
        saveData_ = SaveData(resolutionSettings_.defaultUrpDpi, false);
        saveData_.firstOpenTime = UtcText(static_cast<std::int64_t>(std::time(nullptr)), "%Y-%m-%dT%H:%M:%SZ");
        const std::int64_t installTime = GetInstallTimestamp();
        if (customEventSink_) {
            customEventSink_("vx_first_open", "install_time", installTime);
        } else {
            analytics_->AddEvent("vx_first_open", {Analytics::Param("install_time", installTime)});
        }
    }

    // ManualStart sets started_ before it calls this, so the saved setting reaches the renderer. A
    // call with neither a start nor an applier leaves rendering alone.
    if (resolutionApplier_ || started_) {
        const float applied = resolutionApplier_
                                  ? resolutionApplier_(saveData_.urpDpi, saveData_.msaa, saveData_.shadowCascadeEnabled)
                                  : ApplyResolution(saveData_.urpDpi, saveData_.msaa, saveData_.shadowCascadeEnabled);
        // The dpi can come back limited: a saved 600 on a 400 dpi screen returns 400, and that is
        // what gets stored.
        if (applied != saveData_.urpDpi) {
            saveData_.urpDpi = applied;
            Save();
        }
    }

    // A loaded record without assigned groups lands here too, not only a fresh one. With no
    // entries given an empty list is used, and the callback runs after InitializeAbTests.
    if (!saveData_.testGroupAssigned) {
        InitializeAbTests(lastSetAbTestEntries_ ? *lastSetAbTestEntries_ : AbTestEntryList{});
        if (onTestGroupAssign) onTestGroupAssign();
    }
}

// False covers a refusal after a reset, a store that did not take the text and a failed flush.
bool SystemService::Save() {
    if (onceSaveDataReseted_) {
        Log::Error("SaveData has been reseted. REBOOT APPLICATION. Save() is ignored.");
        return false;
    }
    if (!store_.SetString(SaveDataKey, saveData_.ToJson())) return false;
    return store_.Flush();
}

// False means either no progress or progress that cannot be parsed; in the second case the text
// has gone through KeepUserDataText.
bool SystemService::ReadUserDataJson(engine::JsonText::Json& out) {
    if (!HasUserData()) return false;
    std::string error;
    if (!JsonText::Parse(*saveData_.userData, out, error)) {
        KeepUnreadableUserData(error);
        return false;
    }
    return true;
}

void SystemService::KeepUnreadableUserData(const std::string& error) {
    Log::Exception(fmt::format("LoadUserData: the progress record cannot be read: {}", error));
    KeepUserDataText();
}

void SystemService::KeepPartlyReadUserData() {
    Log::Warning("LoadUserData: some values of the progress record cannot be read and took their defaults");
    KeepUserDataText();
}

// userData must hold a value here. Remembering the last text keeps a repeated read of the same
// broken record from making another file.
void SystemService::KeepUserDataText() {
    const std::string& text = *saveData_.userData;
    if (text == lastKeptUserData_) return;  // kept already
    KeepUnreadableText("UserData.unreadable", text, "LoadUserData");
    lastKeptUserData_ = text;
}

// The new text stays in memory even when the save fails, and goes out with the next one that
// works.
bool SystemService::StoreUserDataText(std::string text) {
    saveData_.userData = std::move(text);
    // A save refused after a reset still counts as done: the caller did its part.
    return Save() || onceSaveDataReseted_;
}

bool SystemService::HasUserData() const { return saveData_.userData && !saveData_.userData->empty(); }

// Only the stored copy goes: saveData_ stays as it is, and a later Save writes it back.
void SystemService::DeleteSaveData() {
    store_.DeleteKey(SaveDataKey);
    store_.Flush();
}

void SystemService::ResetSaveData() {
    if (!lastSetAbTestEntries_) {
        Log::Error("No AB TestEntries Set. ResetSaveData() is ignored.");
        return;
    }
    // Save refuses while the flag is up, so it is lowered for any save made inside
    // InitializeAbTests and raised again last. After that the fresh record can no longer be
    // overwritten by the running game's saves.
    onceSaveDataReseted_ = false;
    saveData_ = SaveData(resolutionSettings_.defaultUrpDpi, false);
    InitializeAbTests(*lastSetAbTestEntries_);
    Log::Warning("SaveData has been reseted. REBOOT APPLICATION.");
    onceSaveDataReseted_ = true;
}

// Gives microseconds since 1970, or 0 when no creation time can be had: 1700000000 seconds become
// 1700000000000000.
std::int64_t SystemService::GetDirectoryCreateTimestamp(const std::string& path) {
    Log::Info("GetDirectoryCreateTimestamp : " + path);
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_directory(path, ec)) return 0;
    std::int64_t seconds = 0;
#ifdef STATX_BTIME
    struct statx stx {};
    // statx can succeed on a file system that records no creation time; the returned mask tells
    // whether stx_btime was filled.
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &stx) != 0 || (stx.stx_mask & STATX_BTIME) == 0) {
        Log::WarningF("GetDirectoryCreateTimestamp: no creation time for {}", path);
        return 0;
    }
    seconds = static_cast<std::int64_t>(stx.stx_btime.tv_sec);
#else
    Log::WarningF("GetDirectoryCreateTimestamp: no creation time for {} on this platform", path);
    return 0;
#endif
    // Seconds this far out would overflow the microsecond count; no real folder is that old or new.
    constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int64_t>::max() / 1000000;
    if (seconds > kMaxSeconds || seconds < -kMaxSeconds) {
        Log::WarningF("GetDirectoryCreateTimestamp: creation time of {} is out of range", path);
        return 0;
    }
    const std::int64_t stamp = seconds * 1000000;
    Log::Info(fmt::format("\t{} -> {}", UtcText(seconds, "%Y-%m-%d %H:%M:%S"), stamp));
    return stamp;
}

// Takes the earliest creation time among the two folders and their parents, skipping the 0 that
// means none: 0, 5000000, 3000000, 0 gives 3000000. When no folder has one, the result is the
// int64 maximum.
std::int64_t SystemService::GetInstallTimestamp() const {
    std::int64_t result = std::numeric_limits<std::int64_t>::max();
    const std::string folders[] = {ParentOf(dataPath_), ParentOf(streamingAssetsPath_), dataPath_,
                                   streamingAssetsPath_};
    for (const std::string& folder : folders) {
        const std::int64_t stamp = GetDirectoryCreateTimestamp(folder);
        if (stamp != 0 && stamp < result) result = stamp;
    }
    return result;
}

}  // namespace Quarn::Vimmo
