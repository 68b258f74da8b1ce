// The services hub's start-up, start routine, log hook and debug tools.
#include "engine/core/FieldList.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/resources/Resources.h"
#include "services/framework/AdKeys.h"
#include "services/framework/AdService.h"
#include "services/framework/AdjustWrapper.h"
#include "services/framework/CpiTestKit.h"
#include "services/framework/FirebaseWrapper.h"
#include "services/framework/LocalAdNetwork.h"
#include "services/framework/RewardButton.h"
#include "engine/core/TypeRegistry.h"
#include "services/framework/StoreReview.h"
#include "services/framework/SystemService.h"
#include "services/framework/Vibrator.h"
#include "services/sound/SoundManager.h"

#include <charconv>

namespace Quarn::Vimmo {

using engine::Log;
using Param = Analytics::Param;

namespace {
// A back-end that is never ready: events that reach it are dropped.
class DummyFirebase : public IFirebaseWrapper {
public:
    // Starts the hub and ties its parts together. ManualStart works once: it settles the test kit,
    // frame rate and quality presets, loads the save data, hooks the log and starts CoStart, which
    // brings up ads, analytics and the build version. Logged exceptions go from OnLog into a
    // queue, and FlushLoggedExceptions sends them as analytics events through SendException. The
    // debug, window and vibration methods stand apart from that path.
    bool Initializing() const override { return false; }
    bool Ready() const override { return false; }
    void SendEvent(const Analytics::Event&) override {}
    void SendUserProperty(const Analytics::UserProperty&) override {}
};
// Limits one exception to the parameters trace1 to trace8.
constexpr int kMaxTracePieces = 8;
}  // namespace

void QualityPreset::Reflect(engine::FieldList& f) { f("mainLightShadowmapResolution", mainLightShadowmapResolution); }

void ResolutionSettingsAsset::Reflect(engine::FieldList& f) { settings.Reflect(f); }

void RegisterFrameworkAssetTypes() {
    engine::Resources::RegisterAssetType<ResolutionSettingsAsset>("ResolutionSettings");
    engine::Resources::RegisterAssetType<QualityPreset>("QualityPreset");
    engine::Resources::RegisterAssetType<LocalAdNetworkAsset>("LocalAdNetwork");
    engine::Resources::RegisterAssetType<AdKeysAsset>("AdKeys");
    engine::ComponentRegistry::Register<RewardButton>();
}

// The log hook captures this, so it goes first: a line logged while the routines stop must not
// reach a hub being torn down.
SystemService::~SystemService() {
    if (logSubscription_ >= 0) Log::Unsubscribe(logSubscription_);
    routines_.StopEverything();
}

// The network is not owned and must outlive its use here. Set it before ManualStart, because
// CoStart reads adService_; null removes the service.
void SystemService::SetAdNetwork(IAdNetwork* network) {
    adNetwork_ = network;
    adService_ = network ? std::make_unique<AdService>(*network) : nullptr;
}

// False leaves the settings as they were. True still allows for missing presets, so urpAssets can
// be shorter than urpAssetNames.
bool SystemService::LoadResolutionSettings(const std::string& path) {
    auto loaded = engine::Resources::Load<ResolutionSettingsAsset>(path);
    if (!loaded) {
        Log::WarningF("SystemService: the resolution settings {} are missing or broken; the defaults serve", path);
        return false;
    }
    resolutionSettings_ = loaded->settings;
    resolutionSettings_.urpAssets.clear();
    for (const std::string& name : resolutionSettings_.urpAssetNames) {
        // No null goes into urpAssets, since ApplyResolution dereferences its entries without a
        // test.
        if (auto preset = engine::Resources::Load<QualityPreset>(name)) {
            resolutionSettings_.urpAssets.push_back(std::move(preset));
        } else {
            Log::WarningF("SystemService: the quality preset {} is missing or broken; it is left out", name);
        }
    }
    return true;
}

void SystemService::ManualStart(CpiTestKit* cpiTestKit, std::optional<AbTestEntryList> abTestEntries,
                                const std::function<void()>& onTestGroupAssign) {
    if (started_) return;
    // Set before the load below, which applies the saved resolution only if started_ is true or an
    // applier is set.
    started_ = true;
    // 1.
    if (!cpiTestKit) {
        // A kit passed in stays the caller's and must outlive its use here; only this one belongs
        // to the hub.
        ownCpiTestKit_ = std::make_unique<CpiTestKit>();
        cpiTestKit = ownCpiTestKit_.get();
    }
    cpiTestKit_ = cpiTestKit;
    adjust_ = &cpiTestKit_->Adjust();
    analytics_->SetAdjust(adjust_);
    // 2.
    const int fps = static_cast<int>(MaxFps() + 0.5f);
    engine::Time::SetTargetFrameRate(fps);
    Log::InfoF("SystemService.ManualStart: refreshRate={}", fps);
    // 3. (the screen facts were given with SetScreen) The presets are authored data.
    if (resolutionSettings_.urpAssets.empty()) LoadResolutionSettings();
    // 4.
    hiddenCommand_.onCommand = [this] { ShowDebugMenu(); };
    // 5.
    LoadSaveDataAtStart(std::move(abTestEntries), onTestGroupAssign);
    // 6. The platform's low-memory warning has no desktop counterpart.
    logSubscription_ = Log::Subscribe([this](const engine::LogEntry& e) { OnLog(e); });
    // 7.
    levelMoveDebug_ = false;
    // 8. (the sound manager was started when it was given)
    routines_.Start(CoStart());
}

// A coroutine, so ManualStart can return before it ends; coStartDone_ marks the end. The ad
// service is awaited first because its IsInChina answer is then passed to firebaseFactory_.
engine::Routine SystemService::CoStart() {
    adKeys_ = AdKeys::Instantiate();
    if (adService_) co_await adService_->CoStart(analytics_.get(), adKeys_.get(), adjust_);
    if (adjust_) adjust_->OnMaxSdkInitialized();
    const bool china = adService_ && adService_->IsInChina();
    std::shared_ptr<IFirebaseWrapper> firebase = firebaseFactory_ ? firebaseFactory_(china) : nullptr;
    // Without a factory, or when it returns null, the dummy gives analytics_ a back-end object
    // that swallows what it is sent.
    if (!firebase) firebase = std::make_shared<DummyFirebase>();
    analytics_->SetFirebase(std::move(firebase));
    Analytics::UserProperty property;
    // The position makes the name: the first value is sent as test_group_0, so reordering the list
    // would change what each property means.
    for (std::size_t i = 0; i < saveData_.testGroupValues.size(); ++i)
        property.Pairs.emplace_back("test_group_" + std::to_string(i), saveData_.testGroupValues[i]);
    analytics_->SetUserProperty(std::move(property));
    const std::string file = engine::Resources::ResolveFile("Quarn/buildVersion", {".txt"});
    std::string text;
    if (!file.empty() && engine::Resources::ReadFile(file, text)) {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
        int version = 0;
        // The whole text must be a number: 123 with a trailing newline gives 123, while 123a
        // leaves buildVersion_ as it was.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), version);
        if (ec == std::errc() && end == text.data() + text.size()) buildVersion_ = version;
    }
    coStartDone_ = true;
}

// Errors and exceptions both set lastError_, but only exceptions are queued, up to 64 between
// flushes; further ones are dropped.
void SystemService::OnLog(const engine::LogEntry& entry) {
    // Lines logged while the hub itself reports an exception must not come back in.
    if (flushingExceptions_) return;
    if (entry.level == engine::LogLevel::Error) lastError_ = entry.text;
    if (entry.level != engine::LogLevel::Exception) return;
    lastError_ = entry.text;
    // Sent from the frame, outside the log's own call: a failing back-end logs, and that line
    // must not reach the queue's send again.
    if (loggedExceptions_.size() < 64) loggedExceptions_.push_back(entry.text);
}

// Empty lines are left out and do not count towards the limit: "a\n\nb\r\n" gives the two pieces a
// and b.
std::vector<std::string> SystemService::SplitTrace(const std::string& trace) {
    std::vector<std::string> pieces;
    std::size_t at = 0;
    // After a final newline, at equals the size; the empty piece found there is skipped.
    while (at <= trace.size()) {
        // With seven pieces held, the remainder goes whole into the eighth: ten lines give seven
        // pieces and one holding lines eight to ten, newlines included.
        if (static_cast<int>(pieces.size()) == kMaxTracePieces - 1) {
            // The last piece holds what is left.
            std::string rest = trace.substr(at);
            if (!rest.empty()) pieces.push_back(std::move(rest));
            break;
        }
        const std::size_t nl = trace.find('\n', at);
        std::string piece = trace.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        if (!piece.empty() && piece.back() == '\r') piece.pop_back();
        if (!piece.empty()) pieces.push_back(std::move(piece));
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    return pieces;
}

// "Boom\nat A\nat B" is sent as message Boom, trace1 "at A" and trace2 "at B".
void SystemService::SendException(const std::string& text) {
    // The first line is the message; the rest, when any, its stack trace.
    const std::size_t nl = text.find('\n');
    const std::string message = text.substr(0, nl);
    const std::vector<std::string> trace = nl == std::string::npos ? std::vector<std::string>{} : SplitTrace(text.substr(nl + 1));
    std::vector<Param> params{Param("message", std::optional(message))};
    std::string logged = "Send Error to Firebase: " + message + "\n";
    for (std::size_t i = 0; i < trace.size(); ++i) {
        params.emplace_back("trace" + std::to_string(i + 1), std::optional(trace[i]));
        logged += fmt::format("\ttrace{}: {}\n", i + 1, trace[i]);
    }
    analytics_->AddEvent("vx_exception", std::move(params));
    // flushingExceptions_ is set while FlushLoggedExceptions calls this, so OnLog ignores the line
    // and lastError_ keeps its value.
    Log::Error(logged);
}

void SystemService::FlushLoggedExceptions() {
    if (loggedExceptions_.empty() || flushingExceptions_) return;
    flushingExceptions_ = true;
    std::vector<std::string> pending;
    // The swap empties the queue before sending, and the flag makes OnLog ignore lines meanwhile,
    // so a back-end that logs an exception while sending cannot refill it.
    pending.swap(loggedExceptions_);
    for (const std::string& text : pending) SendException(text);
    flushingExceptions_ = false;
}

void SystemService::RequestInAppReviewForDebug() {
    if (!reviewFlow_) {
        Log::Warning("SystemService: no review flow to run");
        return;
    }
    routines_.Start(StoreReview::CoRequestReview(*reviewFlow_));
}

// Only the first call counts; a later one keeps the existing window and its tolerance.
void SystemService::InitNoConnectionWindow(float torrelanceSeconds) {
    if (!noConnectionWindow_) noConnectionWindow_ = std::make_unique<NoConnectionWindow>(torrelanceSeconds);
}

// --- Vibration --------------------------------------------------------------------------------

Quarn::Vimmo::Vibrator& SystemService::Pulser() const { return vibrator_ ? *vibrator_ : Vibrator::Instance(); }

// Reports the vibrator's own switch alone. The player's choice is VibrationEnabled, and that is
// the one the two pulse methods below test.
bool SystemService::VibratorFacade::HasVibrator() const { return hub_.Pulser().Enabled; }
bool SystemService::VibratorFacade::VibrationEnabled() const { return hub_.saveData_.vibrationEnabled; }
void SystemService::VibratorFacade::SetEnableVibration(bool enabled) {
    // The choice takes effect in memory at once, even when Save refuses after a reset.
    hub_.saveData_.vibrationEnabled = enabled;
    hub_.Save();
}
void SystemService::VibratorFacade::VibrateWeak() {
    if (hub_.saveData_.vibrationEnabled) hub_.Pulser().VibrateWeak();
}
void SystemService::VibratorFacade::VibrateStrong() {
    if (hub_.saveData_.vibrationEnabled) hub_.Pulser().VibrateStrong();
}

}  // namespace Quarn::Vimmo
