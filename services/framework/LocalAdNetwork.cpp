/*
 * Simulates an ad network on a clock that the owner drives. Load and CreateBanner draw a delay
 * from the seeded generator, and ManualUpdate counts it down and makes the load call-backs. Show
 * turns a loaded ad into showing_, which ManualUpdate ages until Close or the automatic watcher
 * ends it. Initialize has to come first and its delay has to run out, because Load ignores
 * requests until then.
 */
#include "services/framework/LocalAdNetwork.h"

#include "engine/core/FieldList.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/resources/Resources.h"

#include <algorithm>

namespace Quarn::Vimmo {

using engine::Log;

void LocalAdNetworkAsset::Reflect(engine::FieldList& f) { settings.Reflect(f); }

LocalAdNetwork::LocalAdNetwork(LocalAdNetworkSettings settings, std::uint64_t seed)
    : settings_(std::move(settings)), random_(seed ^ 0xad5eedull) {
    // Creatives are picked by an index modulo the list's size, so an empty list would divide by
    // zero.
    if (settings_.creatives.empty()) settings_.creatives.push_back("Zorbatek|");
}

LocalAdNetworkSettings LocalAdNetwork::LoadSettings(const std::string& path) {
    if (auto loaded = engine::Resources::Load<LocalAdNetworkAsset>(path)) return loaded->settings;
    Log::WarningF("LocalAdNetwork: {} is missing or broken; the defaults serve", path);
    return LocalAdNetworkSettings();
}

void LocalAdNetwork::Initialize() {
    // A repeated call must not restart the delay or undo a finished start.
    if (initializing_ || initialized_) return;
    initializing_ = true;
    initLeft_ = settings_.initDelay;
}

AdInfo LocalAdNetwork::Info(const std::string& adUnitId) const {
    AdInfo info;
    info.adUnitId = adUnitId;
    info.networkName = "ZorbatekHouse";
    return info;
}

void LocalAdNetwork::Report(const std::function<void(AdFormat, const AdInfo&)>& callback, AdFormat format, AdInfo info) {
    if (callback) callback(format, info);
}

void LocalAdNetwork::Load(AdFormat format, const std::string& adUnitId) {
    // Banners load through CreateBanner; pending_ has slots for formats 0 and 1 only.
    if (format == AdFormat::Banner || !initialized_) return;
    Pending& p = pending_[static_cast<int>(format)];
    if (p.active) return;  // one request per format at a time, as the vendors do
    ++loadCount_[static_cast<int>(format)];
    p.active = true;
    p.adUnitId = adUnitId;
    // With the defaults 0.3 and 2.0, a draw of 0.5 gives 0.3 + 1.7 * 0.5 = 1.15 seconds.
    p.left = settings_.latencyMin + (settings_.latencyMax - settings_.latencyMin) * random_.Next01();
    // The outcome is settled at the request but stays unreported until the delay has run out.
    p.fills = random_.Next01() < settings_.fillRate;
}

bool LocalAdNetwork::IsReady(AdFormat format, const std::string& adUnitId) const {
    if (format == AdFormat::Banner) return bannerLoaded_;
    const int i = static_cast<int>(format);
    return loaded_[i] && loadedUnit_[i] == adUnitId;
}

void LocalAdNetwork::Show(AdFormat format, const std::string& adUnitId, const std::string& placement) {
    if (format == AdFormat::Banner) return;
    const int i = static_cast<int>(format);
    AdInfo info = Info(adUnitId);
    info.placement = placement;
    // The failure draw comes last, so a show refused for the other reasons takes no number from
    // the seeded sequence.
    if (showing_ || !IsReady(format, adUnitId) || random_.Next01() < settings_.displayFailRate) {
        info.errorCode = -23;  // the vendors' "fullscreen ad not ready / already showing"
        // A failed display uses up the loaded ad, but a show refused because another ad is on
        // screen leaves it loaded.
        if (!showing_) loaded_[i] = false;
        Report(callbacks_.onDisplayFailed, format, info);
        return;
    }
    loaded_[i] = false;
    ++shownCount_[i];
    Showing s;
    s.format = format;
    s.adUnitId = adUnitId;
    s.placement = placement;
    s.creative = static_cast<int>(random_.Next() % settings_.creatives.size());
    s.hangs = random_.Next01() < settings_.hangRate;
    // Set before the revenue report, so that a call-back asking Current() already finds this ad.
    showing_ = s;
    // The vendors report an impression's revenue as it starts.
    info.revenue = settings_.revenueMin + (settings_.revenueMax - settings_.revenueMin) * random_.Next01();
    Report(callbacks_.onRevenuePaid, format, info);
}

bool LocalAdNetwork::CanClose() const {
    if (!showing_) return false;
    // A rewarded ad can be closed at once, at the price of its reward; an interstitial has to run
    // its minimum time first.
    return showing_->format == AdFormat::Rewarded || showing_->elapsed >= settings_.interstitialClosableAfter;
}

float LocalAdNetwork::SecondsLeft() const {
    if (!showing_) return 0;
    const float length =
        showing_->format == AdFormat::Rewarded ? settings_.rewardedLength : settings_.interstitialClosableAfter;
    // A rewarded ad of 6 seconds that has run 2.5 gives 3.5; past its length the result stays at
    // 0.
    return std::max(0.0f, length - showing_->elapsed);
}

void LocalAdNetwork::Close() {
    if (!CanClose()) return;
    End();
}

// Needs an ad on screen: Close makes sure through CanClose, ManualUpdate by its own test of
// showing_. The ad is copied and cleared before the report, so an onHidden call-back can show the
// next ad straight away.
void LocalAdNetwork::End() {
    Showing s = *showing_;
    showing_.reset();
    // An ad that hangs leaves the screen but never tells: only the emergency exit gets out.
    if (s.hangs) return;
    AdInfo info = Info(s.adUnitId);
    info.placement = s.placement;
    Report(callbacks_.onHidden, s.format, info);
}

void LocalAdNetwork::Click(AdFormat format) {
    AdInfo info = Info(format == AdFormat::Banner ? bannerUnit_ : showing_ ? showing_->adUnitId : std::string());
    if (format == AdFormat::Banner) {
        if (!BannerVisible()) return;
    } else if (!showing_ || showing_->format != format) {
        return;
    } else {
        // Keeps the automatic watcher from clicking an ad that has been clicked already.
        showing_->clicked = true;
        info.placement = showing_->placement;
    }
    Report(callbacks_.onClicked, format, info);
}

void LocalAdNetwork::CreateBanner(const std::string& adUnitId, const engine::Vec4& background) {
    // Only the first call counts; later ones change neither the unit nor the colour.
    if (bannerCreated_) return;
    bannerCreated_ = true;
    bannerUnit_ = adUnitId;
    bannerBackground_ = background;
    ++loadCount_[static_cast<int>(AdFormat::Banner)];
    bannerLoadLeft_ = settings_.latencyMin + (settings_.latencyMax - settings_.latencyMin) * random_.Next01();
}

void LocalAdNetwork::ShowBanner(const std::string& adUnitId) {
    // This may come before the banner has loaded: the wish is kept, and BannerVisible turns true
    // once the load finishes.
    if (adUnitId == bannerUnit_) bannerShown_ = true;
}

void LocalAdNetwork::HideBanner(const std::string& adUnitId) {
    if (adUnitId == bannerUnit_) bannerShown_ = false;
}

// The index wraps round the list. The text splits at its first bar, so "A|B|C" gives "A" and
// "B|C", and a text without a bar becomes a title with an empty line.
std::pair<std::string, std::string> LocalAdNetwork::Creative(int index) const {
    const std::string& c = settings_.creatives[static_cast<std::size_t>(index) % settings_.creatives.size()];
    const auto bar = c.find('|');
    if (bar == std::string::npos) return {c, ""};
    return {c.substr(0, bar), c.substr(bar + 1)};
}

void LocalAdNetwork::ManualUpdate(float dt) {
    // The delay is reduced only while initialising, since the second operand is skipped otherwise.
    if (initializing_ && (initLeft_ -= dt) <= 0) {
        initializing_ = false;
        initialized_ = true;
        Log::InfoF("LocalAdNetwork: initialised, country {}", settings_.countryCode);
    }
    for (int i = 0; i < 2; ++i) {
        Pending& p = pending_[i];
        if (!p.active || (p.left -= dt) > 0) continue;
        // Freed before the report, so that a call-back can request the same format again; that
        // request starts counting down at the next update.
        p.active = false;
        const auto format = static_cast<AdFormat>(i);
        AdInfo info = Info(p.adUnitId);
        if (p.fills) {
            loaded_[i] = true;
            loadedUnit_[i] = p.adUnitId;
            Report(callbacks_.onLoaded, format, info);
        } else {
            info.errorCode = 204;  // no fill
            Report(callbacks_.onLoadFailed, format, info);
        }
    }
    if (bannerCreated_ && !bannerLoaded_ && (bannerLoadLeft_ -= dt) <= 0) {
        bannerLoaded_ = true;
        bannerRefreshLeft_ = settings_.bannerRefreshSeconds;
        bannerCreative_ = static_cast<int>(random_.Next() % settings_.creatives.size());
        Report(callbacks_.onLoaded, AdFormat::Banner, Info(bannerUnit_));
    }
    // The countdown stands still while the banner is hidden. The first revenue comes after a whole
    // refresh period on screen, not at the load.
    if (BannerVisible() && (bannerRefreshLeft_ -= dt) <= 0) {
        // A refreshed banner is a new impression.
        bannerRefreshLeft_ = settings_.bannerRefreshSeconds;
        bannerCreative_ = static_cast<int>(random_.Next() % settings_.creatives.size());
        AdInfo info = Info(bannerUnit_);
        info.revenue = settings_.bannerRevenue;
        Report(callbacks_.onRevenuePaid, AdFormat::Banner, info);
    }
    if (!showing_) return;
    Showing& s = *showing_;
    const float before = s.elapsed;
    s.elapsed += dt;
    // The flag grants the reward once, though the ad may stay on screen long after this moment.
    if (s.format == AdFormat::Rewarded && !s.rewarded && s.elapsed >= settings_.rewardedLength) {
        s.rewarded = true;
        AdInfo info = Info(s.adUnitId);
        info.placement = s.placement;
        Report(callbacks_.onRewardReceived, s.format, info);
    }
    if (!autoWatch_) return;
    // The watcher clicks now and then, half-way through.
    const float half = (s.format == AdFormat::Rewarded ? settings_.rewardedLength : settings_.interstitialWatchSeconds) / 2;
    // Comparing the time before and after the step finds the one frame that crosses the middle, so
    // the click is drawn at most once per ad. With a half of 2 seconds, a step from 1.95 to 2.05
    // draws.
    if (!s.clicked && before < half && s.elapsed >= half && random_.Next01() < settings_.clickRate) Click(s.format);
    // The click's call-back may have closed the ad, and s must not be read after that.
    if (!showing_) return;
    // End does not check CanClose, so the longer of the two times keeps the watcher from closing
    // an interstitial too early.
    const bool watched = s.format == AdFormat::Rewarded ? s.rewarded
                                                        : s.elapsed >= std::max(settings_.interstitialWatchSeconds,
                                                                                settings_.interstitialClosableAfter);
    if (watched) End();
}

}  // namespace Quarn::Vimmo
