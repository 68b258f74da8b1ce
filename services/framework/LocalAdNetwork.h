#pragma once
// The desktop's ad network: house ads of the game, served with a seeded fill rate and latency,
// so that loading, failures, back-off, display and revenue really happen. It keeps the state of
// the ad on screen; the services overlay draws it and passes the player's close and click on.
#include "engine/core/Random.h"
#include "engine/resources/Resource.h"
#include "services/framework/IAdNetwork.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quarn::Vimmo {

/// Authored behaviour of the local network.
struct LocalAdNetworkSettings {
    /// Authored fields, in declaration order.
    template <class F>
    void Reflect(F& f) {
        f("initDelay", initDelay);
        f("countryCode", countryCode);
        f("fillRate", fillRate);
        f("latencyMin", latencyMin);
        f("latencyMax", latencyMax);
        f("displayFailRate", displayFailRate);
        f("hangRate", hangRate);
        f("clickRate", clickRate);
        f("interstitialClosableAfter", interstitialClosableAfter);
        f("rewardedLength", rewardedLength);
        f("interstitialWatchSeconds", interstitialWatchSeconds);
        f("revenueMin", revenueMin);
        f("revenueMax", revenueMax);
        f("bannerRefreshSeconds", bannerRefreshSeconds);
        f("bannerRevenue", bannerRevenue);
        f("creatives", creatives);
    }

    /// Seconds from Initialize to initialised.
    float initDelay = 1.0f;
    /// Country code reported ("JP"; "CN" turns the analytics back-end off).
    std::string countryCode = "JP";
    /// Share of loads that fill, 0..1.
    float fillRate = 0.8f;
    /// Seconds a load takes, drawn between these.
    float latencyMin = 0.3f;
    float latencyMax = 2.0f;
    /// Share of shows that fail to display, 0..1.
    float displayFailRate = 0.02f;
    /// Share of shows whose end is never reported (the emergency exit's case), 0..1.
    float hangRate = 0.0f;
    /// Share of shown ads the watcher clicks, 0..1 (auto watch only).
    float clickRate = 0.05f;
    /// Seconds before an interstitial may be closed.
    float interstitialClosableAfter = 3.0f;
    /// Seconds a rewarded ad runs before it grants its reward.
    float rewardedLength = 6.0f;
    /// Seconds an automatic watcher keeps an interstitial open.
    float interstitialWatchSeconds = 4.0f;
    /// Revenue of one full-screen impression in US dollars, drawn between these.
    float revenueMin = 0.002f;
    float revenueMax = 0.02f;
    /// Seconds between banner revenue reports while it shows, and the revenue of each.
    float bannerRefreshSeconds = 30.0f;
    float bannerRevenue = 0.0004f;
    /// Titles and lines of the house ads (one is drawn per show).
    std::vector<std::string> creatives = {"Zorbatek|Tackle them all off the edge!"};
};

/// The data asset of the settings ("Quarn/LocalAdNetwork").
class LocalAdNetworkAsset : public engine::DataAsset {
public:
    void Reflect(engine::FieldList& f) override;
    /// The settings read.
    LocalAdNetworkSettings settings;
};

/// A local ad network; main thread only.
class LocalAdNetwork : public IAdNetwork {
public:
    /// The ad on screen.
    struct Showing {
        /// Its format.
        AdFormat format = AdFormat::Interstitial;
        /// Its unit and placement.
        std::string adUnitId, placement;
        /// Seconds shown.
        float elapsed = 0;
        /// The creative's index.
        int creative = 0;
        /// Whether the reward was granted.
        bool rewarded = false;
        /// Whether the end will never be reported.
        bool hangs = false;
        /// Whether the player clicked it.
        bool clicked = false;
    };

    /// A network with the given behaviour and seed.
    LocalAdNetwork(LocalAdNetworkSettings settings, std::uint64_t seed);
    /// The behaviour from "Quarn/LocalAdNetwork", defaults when it is missing or broken (logged).
    static LocalAdNetworkSettings LoadSettings(const std::string& path = "Quarn/LocalAdNetwork");

    /// When set, ads watch themselves: an interstitial is closed after its watch time, a rewarded
    /// ad runs to its end (headless runs and the bot, where no one presses close).
    void SetAutoWatch(bool on) { autoWatch_ = on; }
    /// Whether ads watch themselves.
    bool AutoWatch() const { return autoWatch_; }

    void Initialize() override;
    bool IsInitialized() const override { return initialized_; }
    std::string CountryCode() const override { return settings_.countryCode; }
    void SetCallbacks(AdCallbacks callbacks) override { callbacks_ = std::move(callbacks); }
    void Load(AdFormat format, const std::string& adUnitId) override;
    bool IsReady(AdFormat format, const std::string& adUnitId) const override;
    void Show(AdFormat format, const std::string& adUnitId, const std::string& placement) override;
    void CreateBanner(const std::string& adUnitId, const engine::Vec4& background) override;
    void ShowBanner(const std::string& adUnitId) override;
    void HideBanner(const std::string& adUnitId) override;
    void ManualUpdate(float deltaTime) override;

    /// The ad on screen, or none.
    const std::optional<Showing>& Current() const { return showing_; }
    /// Whether the player may close the ad on screen now.
    bool CanClose() const;
    /// Seconds until the ad on screen may be closed (interstitial) or grants its reward (rewarded).
    float SecondsLeft() const;
    /// The player closes the ad on screen (a rewarded ad closed early grants nothing).
    void Close();
    /// The player clicks the ad on screen or the banner.
    void Click(AdFormat format);
    /// Whether the banner is on screen.
    bool BannerVisible() const { return bannerShown_ && bannerLoaded_; }
    /// The banner's background colour.
    const engine::Vec4& BannerBackground() const { return bannerBackground_; }
    /// The banner's creative index.
    int BannerCreative() const { return bannerCreative_; }
    /// The behaviour.
    const LocalAdNetworkSettings& Settings() const { return settings_; }
    /// Title and line of a creative.
    std::pair<std::string, std::string> Creative(int index) const;
    /// Loads started so far, by format (tests, reports).
    int LoadCount(AdFormat format) const { return loadCount_[static_cast<int>(format)]; }
    /// Ads shown so far, by format (tests, reports).
    int ShownCount(AdFormat format) const { return shownCount_[static_cast<int>(format)]; }
    /// Whether a load of the format is out.
    bool Loading(AdFormat format) const { return pending_[static_cast<int>(format)].active; }

private:
    struct Pending {
        bool active = false;
        float left = 0;
        bool fills = false;
        std::string adUnitId;
    };
    void Report(const std::function<void(AdFormat, const AdInfo&)>& callback, AdFormat format, AdInfo info);
    AdInfo Info(const std::string& adUnitId) const;
    void End();

    LocalAdNetworkSettings settings_;
    engine::RandomGenerator random_;
    AdCallbacks callbacks_;
    bool autoWatch_ = false;
    bool initializing_ = false;
    bool initialized_ = false;
    float initLeft_ = 0;
    Pending pending_[2];
    bool loaded_[2] = {false, false};
    std::string loadedUnit_[2];
    int loadCount_[3] = {0, 0, 0};
    int shownCount_[3] = {0, 0, 0};
    std::optional<Showing> showing_;
    std::string bannerUnit_;
    bool bannerCreated_ = false, bannerLoaded_ = false, bannerShown_ = false;
    float bannerLoadLeft_ = 0, bannerRefreshLeft_ = 0;
    int bannerCreative_ = 0;
    engine::Vec4 bannerBackground_{0.75f, 0.75f, 0.75f, 0.75f};
};

}  // namespace Quarn::Vimmo
