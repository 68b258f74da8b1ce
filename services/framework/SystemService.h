#pragma once
// The services hub. For now it holds the persisted save record of the framework (load at start-up,
// save on demand, the game's progress text inside it, the debug reset and the A/B group draw), and
// what the game driver calls: the level hooks with the level clock, the sound manager's frame, the
// shadow-distance override, the debug level buttons and the interstitial opportunity.
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/platform/JsonText.h"
#include "services/framework/AbTestEntry.h"
#include "services/framework/AbTestValueList.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class PreferenceStore;
}

namespace Quarn::Vimmo {

class SoundManager;

/// Hub of the app services; main thread only.
class SystemService {
public:
    /// The one persisted record: the framework's state and the game's progress as a JSON text.
    /// Stored as compact JSON with the keys in declaration order; missing keys keep the defaults.
    struct SaveData {
        /// Accumulated play time, seconds.
        double totalPlayTime = 0;
        /// Vibration setting.
        bool vibrationEnabled = true;
        /// Sound setting (stored only).
        bool soundEnabled = true;
        /// Whether the A/B groups were drawn.
        bool testGroupAssigned = false;
        /// Whether the store review was asked for.
        bool reviewRequested = false;
        /// A/B group text per test index ("" where no test has that index).
        std::vector<std::string> testGroupValues;
        /// Rendering resolution in dots per inch; 0 means unset.
        float urpDpi = 0;
        /// Sample count (1, 2 or 4); 0 means unset.
        std::int32_t msaa = 1;
        /// Whether cascaded shadows are on.
        bool shadowCascadeEnabled = false;
        /// UTC time of the first launch as text; written once, never read.
        std::optional<std::string> firstOpenTime;
        /// The game's progress record as JSON text; none or empty means nothing was saved.
        std::optional<std::string> userData;
        /// Resolution tuning: frame rate of the previous setting.
        float prevFps = 0;
        /// Resolution tuning: previous dots per inch.
        float prevUrpDpi = 0;
        /// Resolution tuning: previous sample count.
        std::int32_t prevMsaa = 0;
        /// Resolution tuning: previous cascade state.
        bool prevShadowCascadeEnabled = false;
        /// Resolution tuning: smoothed frame-rate change per unit of resolution score.
        float dFpsPerReso = 0;

        /// The defaults above.
        SaveData() = default;
        /// The defaults, then Verify(urpDpi) and the given cascade flag.
        SaveData(float urpDpi, bool shadowCascadeEnabled);
        /// Fix up unset values: msaa 0 becomes 1, urpDpi 0 becomes the given value.
        void Verify(float urpDpi);
        /// The compact JSON text. Strings that are not valid UTF-8 are written with replacement
        /// characters (logged), so a save never fails on them.
        std::string ToJson() const;
        /// Decode a stored text into out (starting from the defaults). False, with error set, when
        /// the text is not a JSON object; a field of the wrong type or range keeps its default and
        /// logs a warning (counted by JsonText::DroppedCount).
        static bool FromJson(std::string_view text, SaveData& out, std::string& error);
    };

    /// Active A/B entries by test index, gaps empty (AbTestsBase::CreateEntries).
    using AbTestEntryList = std::vector<std::optional<AbTestEntry>>;
    /// Queues an analytics custom event with one integer parameter.
    using CustomEventSink =
        std::function<void(const std::string& eventName, const std::string& paramName, std::int64_t value)>;
    /// Applies a rendering setting and returns the dots per inch actually applied.
    using ResolutionApplier = std::function<float(float urpDpi, std::int32_t msaa, bool shadowCascadeEnabled)>;

    /// Preference key of the stored record.
    static constexpr const char* SaveDataKey = "Quarn.Vimmo.SystemService.SaveData";

    /// A hub saving into store, which must outlive it.
    explicit SystemService(engine::PreferenceStore& store);

    /// Start-up part of ManualStart: keep the A/B entries, claim the store's folder (a second
    /// running game is told there that it will not save), load the record (a fresh one on the first
    /// launch, queuing "vx_first_open"), apply the stored rendering setting, and draw the A/B groups
    /// when not yet drawn, then call onTestGroupAssign. A stored text that cannot be read, or one
    /// with a value that cannot be read (progress that is not a string, say), is kept in a file of
    /// the data folder before anything overwrites it.
    void LoadSaveDataAtStart(std::optional<AbTestEntryList> abTestEntries,
                             const std::function<void()>& onTestGroupAssign = {});

    /// The live record; change it, then Save.
    SaveData& CurrentSaveData() { return saveData_; }
    /// The live record.
    const SaveData& CurrentSaveData() const { return saveData_; }

    /// Write the whole record to the store and flush it. Refused after a reset. True when written.
    bool Save();
    /// The game's record decoded from userData, or a default T when there is none or it cannot be
    /// decoded (then the text is kept in a file of the data folder). T reads through
    /// nlohmann from_json for JsonText::Json; when that drops values (JsonText::DroppedCount) the
    /// text is kept too.
    template <class T>
    T LoadUserData();
    /// Serialise data (nlohmann to_json for JsonText::OrderedJson, so fields keep their order)
    /// into userData and save. True also when the save is refused after a reset;
    /// false when data cannot be serialised (the record is unchanged) or the store cannot be written.
    template <class T>
    bool SaveUserData(const T& data);
    /// Whether userData is neither none nor empty.
    bool HasUserData() const;
    /// Remove the stored record from the store (flushed); the live record is untouched.
    void DeleteSaveData();
    /// Replace the record by a fresh one with newly drawn A/B groups, save it, and refuse every
    /// later Save until the application restarts. Refused when no A/B entries were given.
    void ResetSaveData();
    /// Whether ResetSaveData ran in this process.
    bool OnceSaveDataReseted() const { return onceSaveDataReseted_; }

    /// Earliest creation time of the install folders, as seconds since 1970 x 1,000,000; the
    /// largest 64-bit value when none can be read.
    std::int64_t GetInstallTimestamp() const;
    /// Creation time of a folder in the same unit; 0 when missing or unreadable.
    static std::int64_t GetDirectoryCreateTimestamp(const std::string& path);

    /// Draw one group per entry (gaps skipped), store them by test index, mark them drawn, save.
    /// The draw has its own random source (see SetAbTestDrawSeed), never engine::Random.
    void InitializeAbTests(const AbTestEntryList& entries);
    /// Seed the A/B group draw. By default it is seeded from the system's entropy, so that installs
    /// differ although the engine's random source starts from a fixed seed; a run that must repeat
    /// (the headless runner) seeds it from its own seed.
    void SetAbTestDrawSeed(std::uint64_t seed) { abTestDraw_.Seed(seed); }
    /// A new view on the stored groups.
    AbTestValueList GetAbTestValueList() const { return AbTestValueList(saveData_.testGroupValues); }

    /// Where the first-launch event goes (the analytics queue).
    void SetCustomEventSink(CustomEventSink sink) { customEventSink_ = std::move(sink); }
    /// The resolution step run at start-up; without one the stored setting is left as it is.
    void SetResolutionApplier(ResolutionApplier applier) { resolutionApplier_ = std::move(applier); }
    /// The folders whose creation time dates the install: the app's data folder and its streaming
    /// assets folder (their parents count too). Defaults: the executable's folder and its "assets".
    void SetInstallFolders(std::string dataPath, std::string streamingAssetsPath);
    /// Starting rendering resolution, dots per inch (250).
    float DefaultUrpDpi() const { return defaultUrpDpi_; }
    /// Set the starting rendering resolution.
    void SetDefaultUrpDpi(float dpi) { defaultUrpDpi_ = dpi; }

    // --- What the game driver calls ---------------------------------------------------------

    /// Receives a level event with its parameters (the analytics queue, once it exists).
    using LevelEventSink = std::function<void(const std::string& eventName, float levelTime, float avgFrameTime,
                                              double totalPlayTime)>;
    /// Default shadow distances with cascades on and off, metres.
    static constexpr float ShadowDistanceCascaded = 256;
    static constexpr float ShadowDistanceNonCascaded = 64;

    /// Once per rendered frame (unscaled seconds, capped by the caller): the sound manager, then
    /// the play, level and interstitial clocks.
    void ManualUpdate(float deltaTime);
    /// A level started: its clock restarts, the start is reported when sendEvent, the record is
    /// saved, and the opaque texture is set for this level.
    void OnLevelStart(bool sendEvent, bool enableOpaqueTextureThisLevelOnly);
    /// A level ended (reported with its time when sendEvent; no save).
    void OnLevelEnd(bool sendEvent);
    /// A level failed (reported with its time when sendEvent; no save).
    void OnLevelFail(bool sendEvent);
    /// Seconds of the running level.
    float LevelTime() const { return levelTime_; }
    /// Frames of the running level.
    std::int32_t LevelFrames() const { return levelFrames_; }
    /// Seconds since the last interstitial.
    float InterstitialTimer() const { return interstitialTimer_; }
    /// Restart the interstitial timer (no interstitial right after a rewarded ad).
    void ResetInterstitialTimer() { interstitialTimer_ = 0; }
    /// Where level events go.
    void SetLevelEventSink(LevelEventSink sink) { levelEventSink_ = std::move(sink); }
    /// Applies the opaque-texture option of the render pipeline.
    void SetOpaqueTextureApplier(std::function<void(bool)> applier) { opaqueTextureApplier_ = std::move(applier); }

    /// The sound manager the hub updates each frame; started here once.
    void SetSoundManager(SoundManager* manager);
    /// The sound manager, or null.
    SoundManager* GetSoundManager() const;

    /// Shadow distance for the cascade state.
    static float GetShadowDistance(bool cascaded) { return cascaded ? ShadowDistanceCascaded : ShadowDistanceNonCascaded; }
    /// Use v metres of shadow distance whatever the cascades (0 or less: none), and apply it.
    void SetShadowDistanceOverride(float v);
    /// Back to the distance of the cascade state, applied.
    void ClearShadowDistanceOverride() { SetShadowDistanceOverride(0); }
    /// The override, 0 for none.
    float ShadowDistanceOverride() const { return shadowDistanceOverride_; }
    /// The shadow distance in force.
    float ShadowDistance() const;
    /// Applies a shadow distance to the render pipeline.
    void SetShadowDistanceApplier(std::function<void(float)> applier) { shadowDistanceApplier_ = std::move(applier); }

    /// Called by the previous-level debug button.
    std::function<void()> OnPrevLevelButton;
    /// Called by the next-level debug button.
    std::function<void()> OnNextLevelButton;
    /// Show or hide the debug level buttons.
    void SetEnableLevelMoveDebug(bool enabled) { levelMoveDebug_ = enabled; }
    /// Whether the debug level buttons show.
    bool LevelMoveDebugEnabled() const { return levelMoveDebug_; }
    /// A press of the previous-level button.
    void PressPrevLevelButton() const { if (OnPrevLevelButton) OnPrevLevelButton(); }
    /// A press of the next-level button.
    void PressNextLevelButton() const { if (OnNextLevelButton) OnNextLevelButton(); }

    /// An interstitial opportunity with the pacing interval and placement. The ad service is not
    /// built yet: the routine notes the request and ends at once.
    engine::Routine CoTryShowInterstitial(float interval, std::optional<std::string> placement);
    /// Interstitial opportunities so far.
    std::int32_t InterstitialRequestCount() const { return interstitialRequests_; }
    /// Interval of the last opportunity (0 before the first).
    float LastInterstitialInterval() const { return lastInterstitialInterval_; }

    /// Whether a rewarded ad is loaded and can be shown. Never, until an ad network is attached.
    bool RewardedReady() const { return false; }
    /// Whether the last rewarded ad granted its reward.
    bool LastRewardedReceived() const { return lastRewardedReceived_; }
    /// Ask for a rewarded ad to be loaded (nothing to load from yet).
    void LoadRewarded() {}
    /// Show the rewarded ad; the caller then reads LastRewardedReceived. Ends at once, without a
    /// reward, until an ad network is attached.
    engine::Routine CoShowRewarded() {
        lastRewardedReceived_ = false;
        co_return;
    }

private:
    void SendLevelEvent(const char* eventName);
    void ApplyShadowDistance();

    // Non-template halves of the user-data operations.
    bool ReadUserDataJson(engine::JsonText::Json& out);
    void KeepUnreadableUserData(const std::string& error);
    void KeepPartlyReadUserData();
    void KeepUserDataText();
    bool StoreUserDataText(std::string text);
    static void KeepUnreadableText(const std::string& stem, const std::string& text, const char* what);
    static std::uint64_t EntropySeed();

    engine::PreferenceStore& store_;
    SaveData saveData_;
    std::optional<AbTestEntryList> lastSetAbTestEntries_;
    bool onceSaveDataReseted_ = false;
    float defaultUrpDpi_ = 250;
    std::string dataPath_;
    std::string streamingAssetsPath_;
    std::string lastKeptUserData_;
    CustomEventSink customEventSink_;
    ResolutionApplier resolutionApplier_;
    engine::RandomGenerator abTestDraw_;
    engine::Ref<SoundManager> soundManager_;
    float levelTime_ = 0;
    std::int32_t levelFrames_ = 0;
    float interstitialTimer_ = 0;
    float shadowDistanceOverride_ = 0;
    bool levelMoveDebug_ = false;
    std::int32_t interstitialRequests_ = 0;
    float lastInterstitialInterval_ = 0;
    bool lastRewardedReceived_ = false;
    LevelEventSink levelEventSink_;
    std::function<void(bool)> opaqueTextureApplier_;
    std::function<void(float)> shadowDistanceApplier_;
};

template <class T>
T SystemService::LoadUserData() {
    engine::JsonText::Json json;
    if (ReadUserDataJson(json) && !json.is_null()) {
        try {
            const std::uint64_t dropped = engine::JsonText::DroppedCount();
            T data = json.template get<T>();
            // Values the reader dropped would be gone with the next save.
            if (engine::JsonText::DroppedCount() != dropped) KeepPartlyReadUserData();
            return data;
        } catch (const std::exception& e) {
            KeepUnreadableUserData(e.what());
        }
    }
    return T();
}

template <class T>
bool SystemService::SaveUserData(const T& data) {
    std::string text;
    try {
        const engine::JsonText::OrderedJson json = data;
        text = json.dump();
    } catch (const std::exception& e) {
        engine::Log::Exception(fmt::format("SaveUserData: cannot serialise the progress record: {}", e.what()));
        return false;
    }
    return StoreUserDataText(std::move(text));
}

}  // namespace Quarn::Vimmo
