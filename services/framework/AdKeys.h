#pragma once
// The identifiers a game gives the ad network and the attribution service.
#include "engine/resources/Resource.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Quarn::Vimmo {

/// Ad unit identifiers and attribution tokens of a game; none switches that format or token off.
class AdKeys {
public:
    virtual ~AdKeys() = default;
    /// Interstitial ad unit.
    virtual std::optional<std::string> MaxInterstitialAdUnitId() const { return std::nullopt; }
    /// Rewarded ad unit.
    virtual std::optional<std::string> MaxRewardedAdUnitId() const { return std::nullopt; }
    /// Banner ad unit.
    virtual std::optional<std::string> MaxBannerAdUnitId() const { return std::nullopt; }
    /// Attribution app token.
    virtual std::optional<std::string> AdjustAppToken() const { return std::nullopt; }
    /// Attribution event token of engagement.
    virtual std::optional<std::string> AdjustEngagementEventToken() const { return std::nullopt; }
    /// ... of a level end.
    virtual std::optional<std::string> AdjustLevelEndEventToken() const { return std::nullopt; }
    /// ... of a loop through the level list.
    virtual std::optional<std::string> AdjustLevelLoopEventToken() const { return std::nullopt; }
    /// ... of a level start.
    virtual std::optional<std::string> AdjustLevelStartEventToken() const { return std::nullopt; }
    /// ... of a purchase.
    virtual std::optional<std::string> AdjustPurchaseEventToken() const { return std::nullopt; }
    /// ... of a session start.
    virtual std::optional<std::string> AdjustSessionStartEventToken() const { return std::nullopt; }

    /// Whether an identifier switches its format on (neither none nor empty).
    static bool IsSet(const std::optional<std::string>& id) { return id && !id->empty(); }

    /// The game's key class (see SetGameClass); without one, logs an error and gives the base
    /// class, with every format off.
    static std::unique_ptr<AdKeys> Instantiate();
    /// The factory of the game's key class (a game registers its class once at start-up).
    static void SetGameClass(std::function<std::unique_ptr<AdKeys>()> factory);
};

/// The data asset of a game's keys ("Quarn/AdKeys").
class AdKeysAsset : public engine::DataAsset {
public:
    void Reflect(engine::FieldList& f) override;
    /// The values as authored.
    std::string maxInterstitialAdUnitId, maxRewardedAdUnitId, maxBannerAdUnitId, adjustAppToken;
};

/// This game's keys. They are build configuration, read from the data asset "Quarn/AdKeys"
/// (three ad units of 16 lower-case hex digits, an app token of 12 lower-case letters and
/// digits); a value that is missing or malformed is logged and switches its format off. The
/// engagement and level tokens are empty; purchase and session start are none.
class AdKeysZorbatek : public AdKeys {
public:
    /// Keys read from the asset at path.
    explicit AdKeysZorbatek(const std::string& path = "Quarn/AdKeys");
    std::optional<std::string> MaxInterstitialAdUnitId() const override { return interstitial_; }
    std::optional<std::string> MaxRewardedAdUnitId() const override { return rewarded_; }
    std::optional<std::string> MaxBannerAdUnitId() const override { return banner_; }
    std::optional<std::string> AdjustAppToken() const override { return appToken_; }
    std::optional<std::string> AdjustEngagementEventToken() const override { return std::string(); }
    std::optional<std::string> AdjustLevelEndEventToken() const override { return std::string(); }
    std::optional<std::string> AdjustLevelLoopEventToken() const override { return std::string(); }
    std::optional<std::string> AdjustLevelStartEventToken() const override { return std::string(); }
    /// Register this class as the game's (AdKeys::Instantiate).
    static void Register();
    /// Whether text is an ad unit identifier: 16 lower-case hex digits.
    static bool ValidAdUnitId(const std::string& text);
    /// Whether text is an app token: 12 lower-case letters and digits.
    static bool ValidAppToken(const std::string& text);

private:
    std::optional<std::string> interstitial_, rewarded_, banner_, appToken_;
};

}  // namespace Quarn::Vimmo
