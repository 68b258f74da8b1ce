#pragma once
// The attribution service. The desktop has no attribution network: the stand-in reports an
// organic install a few seconds after the attribution is asked for, and logs what the real
// service would be sent.
#include "services/framework/AdKeys.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quarn::Vimmo {

/// The attribution wrapper; main thread only.
class AdjustWrapper {
public:
    /// An install attribution.
    struct AttributionInfo {
        std::string AdId, Network, AdGroup, Campaign, Creative, ClickLabel, TrackerName, TrackerToken, CostType;
        /// Cost of the install, none when unknown.
        std::optional<double> CostAmount;
        std::string CostCurrency, FbInstallReferrer;
        /// The logged text: "[AttributeionInfo]", then one tab-indented line per field.
        std::string ToString() const;
    };

    /// Seconds from asking for the attribution to its report.
    float attributionDelay = 2.0f;

    /// Start the service with the game's keys: the app token, then the session-start token.
    void ManualStart();
    /// The ad network started: ask for the attribution, end the first-session delay.
    void OnMaxSdkInitialized();
    /// Ask for the current attribution.
    void CheckNewAttStatus();
    /// Track an event token; nothing for none or empty.
    void SendEvent(const std::optional<std::string>& token);
    /// Report ad revenue ("applovin_max_sdk", USD).
    void SendMaxRevenueEvent(double revenue, const std::string& networkName, const std::string& adUnitId,
                             const std::string& placement);
    /// Engagement, level start, level end (and loop) tokens.
    void OnUpdateEngagement();
    void OnLevelStart();
    void OnLevelEnd(bool justLooped);
    /// The service reports an attribution.
    void OnAttributionChanged(AttributionInfo attribution);
    /// Advance the stand-in's clock (unscaled seconds).
    void ManualUpdate(float deltaTime);

    /// The reported attribution, none until then.
    const std::optional<AttributionInfo>& Attribution() const { return attribution_; }
    /// Whether ManualStart ran.
    bool Started() const { return adKeys_ != nullptr; }
    /// Event tokens tracked so far (tests).
    const std::vector<std::string>& SentTokens() const { return sentTokens_; }
    /// Revenue reported so far, US dollars.
    double RevenueSum() const { return revenueSum_; }

private:
    std::unique_ptr<AdKeys> adKeys_;
    std::optional<AttributionInfo> attribution_;
    bool asked_ = false;
    bool firstSessionDelay_ = true;
    float askedFor_ = 0;
    std::vector<std::string> sentTokens_;
    double revenueSum_ = 0;
};

}  // namespace Quarn::Vimmo
