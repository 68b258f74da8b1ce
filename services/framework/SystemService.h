#pragma once
// The services hub: the persisted save record (load at start-up, save on demand, the game's
// progress text inside it, the debug reset and the A/B group draw), the ad service, analytics and
// attribution, the sound manager's frame, vibration, the level hooks with the level clock, the
// resolution tuning that drives the render pipeline, and the debug tools.
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/platform/JsonText.h"
#include "services/framework/AbTestEntry.h"
#include "services/framework/AbTestValueList.h"
#include "engine/resources/Resource.h"
#include "services/framework/Analytics.h"
#include "services/framework/HiddenCommand.h"
#include "services/framework/IVibrator.h"
#include "services/framework/NoConnectionWindow.h"

#include <cmath>
#include <memory>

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

class AdKeys;
class AdService;
class AdjustWrapper;
class CpiTestKit;
class IAdNetwork;
class IFirebaseWrapper;
class IReviewFlow;
class SoundManager;
class Vibrator;

/// A quality preset of the render pipeline (an authored data asset, "Quarn/QualityPresets/...").
class QualityPreset : public engine::DataAsset {
public:
    void Reflect(engine::FieldList& f) override;
    /// Side of the main light's shadow map in texels.
    std::int32_t mainLightShadowmapResolution = 1024;
};

/// The resolution tuning's settings.
struct ResolutionSettings {
    /// Authored fields, in declaration order.
    template <class F>
    void Reflect(F& f) {
        f("urpAssets", urpAssetNames);
        f("defaultUrpDpi", defaultUrpDpi);
        f("resolutionPremium", resolutionPremium);
        f("shadowDistanceCasceded", shadowDistanceCasceded);
        f("shadowDistanceNonCasceded", shadowDistanceNonCasceded);
        f("minVmin", minVmin);
        f("shadowCascadeEnabled", shadowCascadeEnabled);
        f("resolutionUpdateTimeThreshold", resolutionUpdateTimeThreshold);
        f("fpsResoRatioUpdate", fpsResoRatioUpdate);
        f("resoScorePower", resoScorePower);
        f("resoScoreMsaaPower", resoScoreMsaaPower);
        f("resoScoreCascadeFactor", resoScoreCascadeFactor);
    }
    /// Paths of the quality presets to choose from.
    std::vector<std::string> urpAssetNames;
    /// The presets loaded from urpAssetNames (none loaded: no preset).
    std::vector<std::shared_ptr<QualityPreset>> urpAssets;
    /// Starting rendering resolution, dots per inch.
    float defaultUrpDpi = 250;
    /// Exponent of the resolution term of the quality score.
    float resolutionPremium = 0.25f;
    /// Shadow distance with cascades on, metres.
    float shadowDistanceCasceded = 256;
    /// Shadow distance with cascades off, metres.
    float shadowDistanceNonCasceded = 64;
    /// Smallest rendered width in pixels of a portrait screen.
    float minVmin = 480;
    /// Whether the tuning may switch cascades on.
    bool shadowCascadeEnabled = false;
    /// Seconds of level play before a measurement counts.
    float resolutionUpdateTimeThreshold = 8;
    /// Smoothing weight of the frame-rate slope.
    float fpsResoRatioUpdate = 0.5f;
    /// Exponent that sharpens the choice weights.
    float resoScorePower = 64;
    /// Exponent of the sample count in the resolution score.
    float resoScoreMsaaPower = 0.125f;
    /// Score factor of cascades.
    float resoScoreCascadeFactor = 1.05f;
    /// The first or second distance.
    float GetShadowDistance(bool cascaded) const { return cascaded ? shadowDistanceCasceded : shadowDistanceNonCasceded; }
};

/// The data asset of the resolution settings ("Quarn/ResolutionSettings").
class ResolutionSettingsAsset : public engine::DataAsset {
public:
    void Reflect(engine::FieldList& f) override;
    /// The settings read.
    ResolutionSettings settings;
};

/// Register the framework's data asset types with the resource loader.
void RegisterFrameworkAssetTypes();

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
    ~SystemService();
    SystemService(const SystemService&) = delete;
    SystemService& operator=(const SystemService&) = delete;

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
    float DefaultUrpDpi() const { return resolutionSettings_.defaultUrpDpi; }
    /// Set the starting rendering resolution.
    void SetDefaultUrpDpi(float dpi) { resolutionSettings_.defaultUrpDpi = dpi; }

    // --- Start-up and the frame -------------------------------------------------------------

    /// Physical screen facts the hub tunes against (pixels, dots per inch, refresh rate in Hz).
    struct ScreenFacts {
        /// Drawable width in pixels.
        int width = 540;
        /// Drawable height in pixels.
        int height = 960;
        /// Dots per inch; 0 or less means the platform reports none (DefaultPhysicalDpi serves).
        float dpi = 96;
        /// Refresh rate: numerator / denominator Hz.
        std::uint32_t refreshNumerator = 60, refreshDenominator = 1;
    };
    /// Density used when the platform reports none.
    static constexpr float DefaultPhysicalDpi = 96;

    /// The screen the hub tunes for; set before ManualStart.
    void SetScreen(const ScreenFacts& facts) { screen_ = facts; }
    /// The ad network; without one no ad loads or shows. Must outlive the hub; set before ManualStart.
    void SetAdNetwork(IAdNetwork* network);
    /// The review flow of the store-review request; without one the request is only noted.
    void SetReviewFlow(IReviewFlow* flow) { reviewFlow_ = flow; }
    /// Makes the analytics back-end wrapper (isDummy in China); without one a dummy drops events.
    void SetFirebaseFactory(std::function<std::shared_ptr<IFirebaseWrapper>(bool isDummy)> factory) {
        firebaseFactory_ = std::move(factory);
    }
    /// Seed of the hub's own draws (resolution tuning).
    void SetTuningSeed(std::uint64_t seed) { tuningRandom_.Seed(seed); }
    /// The resolution settings (defaults, or loaded by LoadResolutionSettings).
    ResolutionSettings& GetResolutionSettings() { return resolutionSettings_; }
    /// Read the resolution settings and their quality presets from a data asset; false (logged,
    /// defaults kept with no presets) when it is missing or broken.
    bool LoadResolutionSettings(const std::string& path = "Quarn/ResolutionSettings");

    /// Start the hub: attribution and analytics, the frame rate, the screen, the hidden command,
    /// the save record with the stored resolution and the A/B groups, the log hook, the level
    /// buttons, the sound manager, and the start routine (ad network, back-end, user properties,
    /// build version). cpiTestKit null: the hub's own.
    void ManualStart(CpiTestKit* cpiTestKit, std::optional<AbTestEntryList> abTestEntries,
                     const std::function<void()>& onTestGroupAssign = {});
    /// Whether ManualStart ran.
    bool Started() const { return started_; }
    /// Whether the start routine finished.
    bool StartRoutineDone() const { return coStartDone_; }
    /// Once per rendered frame (unscaled seconds, capped by the caller): the sound manager, the
    /// play, level and interstitial clocks (held while an ad plays) with the 8 s tuning, the ad
    /// service, analytics, the services canvas, the attribution event, the hub's routines.
    void ManualUpdate(float deltaTime);

    // --- Level hooks --------------------------------------------------------------------------

    /// Receives a level event with its parameters (besides the analytics queue; tests, tools).
    using LevelEventSink = std::function<void(const std::string& eventName, float levelTime, float avgFrameTime,
                                              double totalPlayTime)>;
    /// Default shadow distances with cascades on and off, metres.
    static constexpr float ShadowDistanceCascaded = 256;
    static constexpr float ShadowDistanceNonCascaded = 64;

    /// A level started: a full tuning when the last level passed the threshold, its clock
    /// restarts, the start is reported when sendEvent, the record is saved, and the opaque
    /// texture is set for this level.
    void OnLevelStart(bool sendEvent, bool enableOpaqueTextureThisLevelOnly);
    /// A level ended (reported with its time when sendEvent; no save).
    void OnLevelEnd(bool sendEvent);
    /// A level failed (reported with its time when sendEvent; no save).
    void OnLevelFail(bool sendEvent);
    /// A level played again ended ("vx_past_level_end").
    void OnPastLevelEnd(bool sendEvent);
    /// A level played again failed ("vx_past_level_fail").
    void OnPastLevelFail(bool sendEvent);
    /// Seconds of the running level.
    float LevelTime() const { return levelTime_; }
    /// Frames of the running level.
    std::int32_t LevelFrames() const { return levelFrames_; }
    /// Seconds since the last interstitial.
    float InterstitialTimer() const { return interstitialTimer_; }
    /// Where level events go besides analytics.
    void SetLevelEventSink(LevelEventSink sink) { levelEventSink_ = std::move(sink); }
    /// Applies the opaque-texture option of the render pipeline (default: the renderer's).
    void SetOpaqueTextureApplier(std::function<void(bool)> applier) { opaqueTextureApplier_ = std::move(applier); }

    /// The sound manager the hub updates each frame; started here once.
    void SetSoundManager(SoundManager* manager);
    /// The sound manager, or null.
    SoundManager* GetSoundManager() const;
    /// The analytics queue.
    Analytics& GetAnalytics() { return *analytics_; }
    /// The ad service, or null without an ad network.
    AdService* GetAdService() { return adService_.get(); }
    /// The attribution wrapper, or null before ManualStart.
    AdjustWrapper* Adjust() const { return adjust_; }
    /// The last error or exception logged.
    const std::string& LastError() const { return lastError_; }
    /// The build number from "Quarn/buildVersion" (0 without one).
    int BuildVersion() const { return buildVersion_; }

    // --- Resolution tuning ----------------------------------------------------------------------

    /// What the render pipeline is set to.
    struct RenderPipelineState {
        /// Share of each screen side rendered (the final scale).
        float renderScale = 1;
        /// Rendered size in pixels (rounded up to multiples of 4).
        int pixelWidth = 0, pixelHeight = 0;
        /// Samples per pixel.
        int msaa = 1;
        /// Shadow cascades (1 or 2).
        int cascadeCount = 1;
        /// Shadow distance, metres.
        float shadowDistance = ShadowDistanceNonCascaded;
        /// The chosen preset's shadow-map side; its index (-1: the fallback).
        int shadowResolution = 0, assetIndex = -1;
        /// Whether the opaque image is copied.
        bool opaqueTexture = false;
    };
    /// Where the render pipeline state goes (default: the renderer's quality controls).
    void SetRenderPipelineApplier(std::function<void(const RenderPipelineState&)> applier) {
        renderPipelineApplier_ = std::move(applier);
    }
    /// The render pipeline state last applied.
    const RenderPipelineState& RenderPipeline() const { return pipeline_; }
    /// The randomised step search over the rendering setting with the measured average frame time.
    void TryChangeResolution(float avgFrameTimeMs, bool downOnly);
    /// Apply a setting unless it is the stored one; store, log and save it.
    void TryApplyResolution(float newDpi, std::int32_t newMsaa, bool newCascades, float fps);
    /// Set the render pipeline for a setting; returns the dots per inch in effect.
    float ApplyResolution(float dpi, std::int32_t msaa, bool cascades);
    /// A rendering setting.
    struct ResolutionSetting {
        /// Dots per inch.
        float dpi = 0;
        /// Samples per pixel.
        std::int32_t msaa = 1;
        /// Cascaded shadows.
        bool cascades = false;
        bool operator==(const ResolutionSetting&) const = default;
    };
    /// The step down from the stored setting: cascades off, else half the samples, else dpi / 1.1.
    ResolutionSetting DownCandidate() const;
    /// The step up: dpi x 1.1 up to the screen's, else twice the samples up to 4, else cascades
    /// on when allowed; the stored setting itself when none is left.
    ResolutionSetting UpCandidate() const;
    /// The weights of down, stay and up of the last tuning.
    struct TuningWeights {
        /// Weight of each choice.
        double down = 0, stay = 0, up = 0;
        /// Whether up was left out.
        bool downOnly = false;
    };
    /// The weights the last tuning drew from.
    const TuningWeights& LastTuningWeights() const { return lastWeights_; }
    /// Resolution score of a setting.
    float Score(float dpi, std::int32_t msaa, bool cascades) const;
    /// The density tuned against: the screen's, or DefaultPhysicalDpi when it reports none.
    float PhysicalDpi() const { return screen_.dpi > 0 && std::isfinite(screen_.dpi) ? screen_.dpi : DefaultPhysicalDpi; }
    /// Display refresh rate in Hz (60 when the report is broken).
    float MaxFps() const;
    /// The stored dots per inch.
    float ScreenDpi() const { return saveData_.urpDpi; }
    /// The stored sample count.
    std::int32_t MsaaSamples() const { return saveData_.msaa; }
    /// The stored cascade state.
    bool ShadowCascaded() const { return saveData_.shadowCascadeEnabled; }
    /// Whether the stored dots per inch reach the screen's.
    bool HasHighPerformance() const { return saveData_.urpDpi >= PhysicalDpi(); }

    /// Shadow distance for the cascade state.
    float GetShadowDistance(bool cascaded) const { return resolutionSettings_.GetShadowDistance(cascaded); }
    /// Use v metres of shadow distance whatever the cascades (0 or less: none), and apply it.
    void SetShadowDistanceOverride(float v);
    /// Back to the distance of the cascade state, applied.
    void ClearShadowDistanceOverride() { SetShadowDistanceOverride(0); }
    /// The override, 0 for none.
    float ShadowDistanceOverride() const { return shadowDistanceOverride_; }
    /// The shadow distance in force.
    float ShadowDistance() const;
    /// Applies a shadow distance to the render pipeline (default: the renderer's).
    void SetShadowDistanceApplier(std::function<void(float)> applier) { shadowDistanceApplier_ = std::move(applier); }

    // --- Debug tools ----------------------------------------------------------------------------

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
    /// Show the debug menu.
    void ShowDebugMenu() { debugMenuShown_ = true; }
    /// Hide the debug menu.
    void HideDebugMenu() { debugMenuShown_ = false; }
    /// Whether the debug menu shows.
    bool DebugMenuShown() const { return debugMenuShown_; }
    /// Show or hide the frame-rate view.
    void SetEnableFpsView(bool enabled) { fpsView_ = enabled; }
    /// Whether the frame-rate view shows.
    bool FpsViewEnabled() const { return fpsView_; }
    /// Run a routine on the hub's frame (the debug menu's actions).
    engine::RoutineHandle StartRoutine(engine::Routine routine) { return routines_.Start(std::move(routine)); }
    /// Run the store review flow now (debug menu).
    void RequestInAppReviewForDebug();
    /// Create the no-connection window; from now on every interstitial opportunity checks the connection.
    void InitNoConnectionWindow(float torrelanceSeconds);
    /// The no-connection window, or null.
    const NoConnectionWindow* GetNoConnectionWindow() const { return noConnectionWindow_.get(); }
    /// The hidden gesture that opens the debug menu.
    HiddenCommand& GetHiddenCommand() { return hiddenCommand_; }
    /// Whether the services canvas draws: something on it shows (the emergency button, the
    /// no-connection window, the debug menu, the level buttons or the frame-rate view).
    bool CanvasEnabled() const { return canvasEnabled_; }

    // --- Ads ------------------------------------------------------------------------------------

    /// Seconds of play before the one store review request (1200).
    std::int32_t reviewRequestTimeInSeconds = 1200;

    /// An interstitial opportunity with the pacing interval and placement: the connection check,
    /// then either the one store review request (after 1200 s of play) or, once interval seconds
    /// passed since the last one, the interstitial with the sound faded out.
    engine::Routine CoTryShowInterstitial(float interval, std::optional<std::string> placement);
    /// Interstitial opportunities so far.
    std::int32_t InterstitialRequestCount() const { return interstitialRequests_; }
    /// Interval of the last opportunity (0 before the first).
    float LastInterstitialInterval() const { return lastInterstitialInterval_; }
    /// Whether interval <= the interstitial timer + additionalTime.
    bool WillShowInterstitial(float interval, float additionalTime) const {
        return interval <= interstitialTimer_ + additionalTime;
    }
    /// Restart the interstitial pacing.
    void ResetInterstitialTimer() { interstitialTimer_ = 0; }
    /// Whether the last opportunity showed an interstitial.
    bool LastInterstitialShown() const { return lastInterstitialShown_; }
    /// Whether an interstitial is loaded.
    bool InterstitialReady() const;
    /// Whether a full-screen ad plays.
    bool AdPlaying() const;
    /// Hide the banner.
    void HideBanner();
    /// The ad network's own debug screens.
    void ShowMediationDebugger();
    void ShowCreativeDebugger();

    /// Whether a rewarded ad is loaded and can be shown.
    bool RewardedReady() const;
    /// Whether the last rewarded ad granted its reward.
    bool LastRewardedReceived() const;
    /// Ask for a rewarded ad to be loaded (a load starts only from idle).
    void LoadRewarded();
    /// Show the rewarded ad with the sound faded out; the caller then reads LastRewardedReceived.
    engine::Routine CoShowRewarded();

    // --- Vibration ------------------------------------------------------------------------------

    /// The hub as the game's vibration interface.
    IVibrator& Vibrator() { return vibratorFacade_; }
    /// The vibrator the hub pulses (default: the process-wide one; tests give their own).
    void SetVibrator(Quarn::Vimmo::Vibrator* vibrator) { vibrator_ = vibrator; }

    /// A logged text's stack trace (the lines after its first) in at most eight pieces, empty
    /// ones dropped; the eighth holds every line left.
    static std::vector<std::string> SplitTrace(const std::string& trace);

private:
    class VibratorFacade : public IVibrator {
    public:
        explicit VibratorFacade(SystemService& hub) : hub_(hub) {}
        bool HasVibrator() const override;
        bool VibrationEnabled() const override;
        void SetEnableVibration(bool enabled) override;
        void VibrateWeak() override;
        void VibrateStrong() override;

    private:
        SystemService& hub_;
    };

    void SendLevelEvent(const char* eventName);
    void ApplyShadowDistance();
    void ApplyPipeline();
    engine::Routine CoStart();
    engine::Routine CoFadeAround(engine::Routine show);
    void OnLog(const engine::LogEntry& entry);
    void FlushLoggedExceptions();
    void SendException(const std::string& text);
    Quarn::Vimmo::Vibrator& Pulser() const;
    void SendAttributionOnce();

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
    bool lastInterstitialShown_ = false;
    LevelEventSink levelEventSink_;
    ScreenFacts screen_;
    ResolutionSettings resolutionSettings_;
    RenderPipelineState pipeline_;
    TuningWeights lastWeights_;
    std::function<void(const RenderPipelineState&)> renderPipelineApplier_;
    engine::RandomGenerator tuningRandom_{0x7e50u};
    bool started_ = false;
    bool coStartDone_ = false;
    bool debugMenuShown_ = false;
    bool fpsView_ = false;
    bool canvasEnabled_ = false;
    bool attributionSent_ = false;
    bool flushingExceptions_ = false;
    int logSubscription_ = -1;
    int buildVersion_ = 0;
    std::string lastError_;
    std::vector<std::string> loggedExceptions_;
    std::unique_ptr<Analytics> analytics_;
    std::unique_ptr<CpiTestKit> ownCpiTestKit_;
    CpiTestKit* cpiTestKit_ = nullptr;
    AdjustWrapper* adjust_ = nullptr;
    IAdNetwork* adNetwork_ = nullptr;
    std::unique_ptr<AdService> adService_;
    std::unique_ptr<AdKeys> adKeys_;
    IReviewFlow* reviewFlow_ = nullptr;
    std::function<std::shared_ptr<IFirebaseWrapper>(bool)> firebaseFactory_;
    std::unique_ptr<NoConnectionWindow> noConnectionWindow_;
    HiddenCommand hiddenCommand_;
    VibratorFacade vibratorFacade_{*this};
    Quarn::Vimmo::Vibrator* vibrator_ = nullptr;
    engine::RoutineRunner routines_;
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
