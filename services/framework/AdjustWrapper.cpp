/*
 * Stands in for an attribution service on the desktop: event tokens are collected in a list,
 * revenue is summed, and both stay in memory. ManualStart loads the keys, and until it has run the
 * engagement and level calls do nothing. OnMaxSdkInitialized or CheckNewAttStatus starts a clock
 * that ManualUpdate advances, and once the delay has passed a fixed organic attribution goes
 * through OnAttributionChanged.
 */
#include "services/framework/AdjustWrapper.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace Quarn::Vimmo {

using engine::Log;

std::string AdjustWrapper::AttributionInfo::ToString() const {
    std::string s = "[AttributeionInfo]\n";
    const auto line = [&s](const char* name, const std::string& value) { s += fmt::format("\t{}: {}\n", name, value); };
    line("AdId", AdId);
    line("Network", Network);
    line("AdGroup", AdGroup);
    line("Campaign", Campaign);
    line("Creative", Creative);
    line("ClickLabel", ClickLabel);
    line("TrackerName", TrackerName);
    line("TrackerToken", TrackerToken);
    line("CostType", CostType);
    // An absent cost prints as 0, just like a real cost of zero.
    s += fmt::format("\tCostAmount: {}\n", CostAmount.value_or(0.0));
    line("CostCurrency", CostCurrency);
    line("FbInstallReferrer", FbInstallReferrer);
    return s;
}

void AdjustWrapper::ManualStart() {
    // The loaded keys double as the started flag, so repeated calls, such as CpiTestKit makes on
    // every access, send the session-start token only once.
    if (adKeys_) return;
    adKeys_ = AdKeys::Instantiate();
    const bool token = AdKeys::IsSet(adKeys_->AdjustAppToken());
    Log::InfoF("Adjust: started ({}, production, first-session delay on, consent wait 60 s)",
               token ? "app token set" : "no app token");
    SendEvent(adKeys_->AdjustSessionStartEventToken());
}

void AdjustWrapper::OnMaxSdkInitialized() {
    CheckNewAttStatus();
    firstSessionDelay_ = false;
}

void AdjustWrapper::CheckNewAttStatus() {
    Log::Info("Adjust.GetAttribution() called.");
    // Later requests do not restart the clock.
    if (!asked_) {
        asked_ = true;
        askedFor_ = 0;
    }
}

void AdjustWrapper::SendEvent(const std::optional<std::string>& token) {
    if (!AdKeys::IsSet(token)) return;
    sentTokens_.push_back(*token);
}

void AdjustWrapper::SendMaxRevenueEvent(double revenue, const std::string& networkName, const std::string& adUnitId,
                                        const std::string& placement) {
    (void)networkName;
    (void)adUnitId;
    (void)placement;
    revenueSum_ += revenue;
}

void AdjustWrapper::OnUpdateEngagement() {
    if (adKeys_) SendEvent(adKeys_->AdjustEngagementEventToken());
}

void AdjustWrapper::OnLevelStart() {
    if (adKeys_) SendEvent(adKeys_->AdjustLevelStartEventToken());
}

void AdjustWrapper::OnLevelEnd(bool justLooped) {
    if (!adKeys_) return;
    SendEvent(adKeys_->AdjustLevelEndEventToken());
    if (justLooped) SendEvent(adKeys_->AdjustLevelLoopEventToken());
}

void AdjustWrapper::OnAttributionChanged(AttributionInfo attribution) {
    // Logged first, because the move below leaves the argument's strings unspecified.
    Log::Info(attribution.ToString());
    attribution_ = std::move(attribution);
}

void AdjustWrapper::ManualUpdate(float dt) {
    if (!asked_ || attribution_) return;
    askedFor_ += dt;
    // With the default 2 s and frames of 0.5 s, the first three calls return here and the fourth,
    // at 2.0, reports.
    if (askedFor_ < attributionDelay) return;
    // The desktop is never reached through a campaign.
    AttributionInfo organic;
    organic.Network = "Organic";
    organic.TrackerName = "Organic";
    organic.TrackerToken = "organic";
    OnAttributionChanged(std::move(organic));
}

}  // namespace Quarn::Vimmo
