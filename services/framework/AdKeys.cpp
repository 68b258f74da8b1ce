/*
 * Creates the game's key object through a registered factory, and reads and checks the identifiers
 * of one such class from a data asset. Register must run before Instantiate, or the base class is
 * used. Each identifier is checked separately, so a malformed one leaves the others in force.
 */
#include "services/framework/AdKeys.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/core/FieldList.h"
#include "engine/core/Reflection.h"

#include <cctype>

namespace Quarn::Vimmo {
namespace {
// The static inside the function is built on the first call, so a registration made during static
// initialisation still finds it constructed.
std::function<std::unique_ptr<AdKeys>()>& GameClass() {
    static std::function<std::unique_ptr<AdKeys>()> factory;
    return factory;
}
}  // namespace

std::unique_ptr<AdKeys> AdKeys::Instantiate() {
    // An empty std::function tests false. The first parentheses fetch the factory, the second call
    // it.
    if (GameClass()) return GameClass()();
    // Said once: the hub and the attribution wrapper both ask, and nothing changes between them.
    static bool told = false;
    if (!told) engine::Log::Error("AdKeysの派生クラスが見当たりません。");
    told = true;
    return std::make_unique<AdKeys>();
}

void AdKeys::SetGameClass(std::function<std::unique_ptr<AdKeys>()> factory) { GameClass() = std::move(factory); }

void AdKeysZorbatek::Register() {
    SetGameClass([] { return std::make_unique<AdKeysZorbatek>(); });
}

bool AdKeysZorbatek::ValidAdUnitId(const std::string& text) {
    if (text.size() != 16) return false;
    // The cast matters because isdigit is undefined for negative char values other than EOF.
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'a' || c > 'f')) return false;
    return true;
}

bool AdKeysZorbatek::ValidAppToken(const std::string& text) {
    if (text.size() != 12) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'a' || c > 'z')) return false;
    return true;
}

void AdKeysAsset::Reflect(engine::FieldList& f) {
    f("maxInterstitialAdUnitId", maxInterstitialAdUnitId);
    f("maxRewardedAdUnitId", maxRewardedAdUnitId);
    f("maxBannerAdUnitId", maxBannerAdUnitId);
    f("adjustAppToken", adjustAppToken);
}

AdKeysZorbatek::AdKeysZorbatek(const std::string& path) {
    auto keys = engine::Resources::Load<AdKeysAsset>(path);
    if (!keys) {
        // Returning here leaves all four members as none, which AdKeys::IsSet reports as off.
        engine::Log::ErrorF("AdKeysZorbatek: {} is missing or broken; every ad format is off", path);
        return;
    }
    // Turns an authored string into an optional: a value that fails its check, the empty string
    // included, becomes none, and the log names the key.
    const auto read = [&](const char* key, const std::string& value,
                          bool (*valid)(const std::string&)) -> std::optional<std::string> {
        if (!valid(value)) {
            engine::Log::ErrorF("AdKeysZorbatek: {} has no valid \"{}\"; it is off", path, key);
            return std::nullopt;
        }
        return value;
    };
    interstitial_ = read("maxInterstitialAdUnitId", keys->maxInterstitialAdUnitId, ValidAdUnitId);
    rewarded_ = read("maxRewardedAdUnitId", keys->maxRewardedAdUnitId, ValidAdUnitId);
    banner_ = read("maxBannerAdUnitId", keys->maxBannerAdUnitId, ValidAdUnitId);
    appToken_ = read("adjustAppToken", keys->adjustAppToken, ValidAppToken);
}

}  // namespace Quarn::Vimmo
