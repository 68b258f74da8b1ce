#pragma once
// The ad mediation network as the ad service sees it. A phone build puts the vendor's SDK behind
// it; the desktop has the local network of house ads.
#include "engine/core/Math.h"

#include <functional>
#include <string>

namespace Quarn::Vimmo {

/// Ad formats.
enum class AdFormat { Interstitial = 0, Rewarded = 1, Banner = 2 };

/// What the network reports with a call-back.
struct AdInfo {
    /// The ad unit the report is about.
    std::string adUnitId;
    /// The network that served the ad.
    std::string networkName;
    /// The network's placement of the ad.
    std::string placement;
    /// Revenue of the impression in US dollars (revenue reports only).
    double revenue = 0;
    /// Error code (failure reports only).
    int errorCode = 0;
};

/// The call-backs of a network; each may be empty. They arrive on the main thread.
struct AdCallbacks {
    /// An ad loaded.
    std::function<void(AdFormat, const AdInfo&)> onLoaded;
    /// A load failed.
    std::function<void(AdFormat, const AdInfo&)> onLoadFailed;
    /// A shown ad could not be displayed.
    std::function<void(AdFormat, const AdInfo&)> onDisplayFailed;
    /// A shown ad was closed.
    std::function<void(AdFormat, const AdInfo&)> onHidden;
    /// An impression earned revenue.
    std::function<void(AdFormat, const AdInfo&)> onRevenuePaid;
    /// The user clicked an ad.
    std::function<void(AdFormat, const AdInfo&)> onClicked;
    /// A rewarded ad granted its reward.
    std::function<void(AdFormat, const AdInfo&)> onRewardReceived;
};

/// An ad mediation network.
class IAdNetwork {
public:
    virtual ~IAdNetwork() = default;
    /// Start initialising (the network reads its own configuration).
    virtual void Initialize() = 0;
    /// Whether initialising finished.
    virtual bool IsInitialized() const = 0;
    /// Country code of the device as the network sees it ("JP").
    virtual std::string CountryCode() const = 0;
    /// Where reports go.
    virtual void SetCallbacks(AdCallbacks callbacks) = 0;
    /// Request an ad of a full-screen format.
    virtual void Load(AdFormat format, const std::string& adUnitId) = 0;
    /// Whether an ad of the unit is loaded.
    virtual bool IsReady(AdFormat format, const std::string& adUnitId) const = 0;
    /// Show a loaded full-screen ad; the end comes as onHidden or onDisplayFailed.
    virtual void Show(AdFormat format, const std::string& adUnitId, const std::string& placement) = 0;
    /// Create the banner at the bottom centre with a background colour; it loads by itself.
    virtual void CreateBanner(const std::string& adUnitId, const engine::Vec4& background) = 0;
    /// Show the banner.
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    /// Hide the banner.
    virtual void HideBanner(const std::string& adUnitId) = 0;
    /// The network's own debug screen.
    virtual void ShowMediationDebugger() {}
    /// The network's creative debug screen.
    virtual void ShowCreativeDebugger() {}
    /// Advance the network's own clock (unscaled seconds); call-backs due now are made.
    virtual void ManualUpdate(float deltaTime) { (void)deltaTime; }
};

}  // namespace Quarn::Vimmo
