#pragma once
// Scripted fakes of the services' outside interfaces: an ad network whose loads and shows the
// test settles by hand, and an analytics back-end that records what it is sent.
#include "services/framework/Analytics.h"
#include "services/framework/IAdNetwork.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorbatek_test {

/// An ad network that does what the test tells it, when it tells it.
class FakeAdNetwork : public Quarn::Vimmo::IAdNetwork {
public:
    using AdFormat = Quarn::Vimmo::AdFormat;
    bool initialized = false;
    std::string country = "JP";
    Quarn::Vimmo::AdCallbacks cb;
    std::vector<AdFormat> loads;                 // every Load, in order
    std::map<AdFormat, bool> ready;              // what IsReady answers
    std::vector<std::pair<AdFormat, std::string>> shows;
    bool bannerCreated = false, bannerShown = false;

    void Initialize() override { initialized = true; }
    bool IsInitialized() const override { return initialized; }
    std::string CountryCode() const override { return country; }
    void SetCallbacks(Quarn::Vimmo::AdCallbacks c) override { cb = std::move(c); }
    void Load(AdFormat f, const std::string&) override { loads.push_back(f); }
    bool IsReady(AdFormat f, const std::string&) const override {
        auto it = ready.find(f);
        return it != ready.end() && it->second;
    }
    void Show(AdFormat f, const std::string&, const std::string& placement) override {
        shows.emplace_back(f, placement);
        ready[f] = false;
    }
    void CreateBanner(const std::string&, const engine::Vec4&) override { bannerCreated = true; }
    void ShowBanner(const std::string&) override { bannerShown = true; }
    void HideBanner(const std::string&) override { bannerShown = false; }

    int LoadCount(AdFormat f) const {
        int n = 0;
        for (AdFormat l : loads) n += l == f;
        return n;
    }
    static void Call(const std::function<void(AdFormat, const Quarn::Vimmo::AdInfo&)>& c, AdFormat f,
                     double revenue = 0) {
        Quarn::Vimmo::AdInfo info;
        info.adUnitId = "unit";
        info.networkName = "fake";
        info.revenue = revenue;
        if (c) c(f, info);
    }
    void FailLoad(AdFormat f) { Call(cb.onLoadFailed, f); }
    void Hide(AdFormat f) { Call(cb.onHidden, f); }
    void DisplayFail(AdFormat f) { Call(cb.onDisplayFailed, f); }
    void Reward() { Call(cb.onRewardReceived, AdFormat::Rewarded); }
    void Revenue(AdFormat f, double revenue) { Call(cb.onRevenuePaid, f, revenue); }
    void Click(AdFormat f) { Call(cb.onClicked, f); }
};

/// One event as the back-end got it.
struct SentEvent {
    std::string name;
    std::vector<Quarn::Vimmo::Analytics::Param> params;
    /// The named parameter, or null.
    const Quarn::Vimmo::Analytics::Param* Find(const std::string& n) const {
        for (const auto& p : params)
            if (p.BackendName() == n) return &p;
        return nullptr;
    }
};

/// A back-end that records events, optionally initialising, not ready or failing.
class RecordingFirebase : public Quarn::Vimmo::IFirebaseWrapper {
public:
    bool initializing = false, ready = true, fail = false;
    int attempts = 0;
    std::vector<SentEvent> events;
    std::vector<std::pair<std::string, std::string>> properties;

    bool Initializing() const override { return initializing; }
    bool Ready() const override { return ready; }
    void SendEvent(const Quarn::Vimmo::Analytics::Event& e) override {
        ++attempts;
        if (fail) throw std::runtime_error("the back-end is down");
        events.push_back({e.BackendName(), e.Parameters()});
    }
    void SendUserProperty(const Quarn::Vimmo::Analytics::UserProperty& p) override {
        for (const auto& pair : p.Pairs) properties.push_back(pair);
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& e : events) n += e.name == name;
        return n;
    }
    const SentEvent* Last(const std::string& name) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }
};

}  // namespace zorbatek_test
