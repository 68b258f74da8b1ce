#pragma once
// The window that holds play while the internet cannot be reached, before an interstitial.
namespace Quarn::Vimmo {

/// The no-connection window; main thread only.
class NoConnectionWindow {
public:
    /// A window that tolerates an outage of up to toleranceSeconds before it shows.
    explicit NoConnectionWindow(float toleranceSeconds) : tolerance_(toleranceSeconds) {}
    /// At an interstitial opportunity: show the window when the connection has been lost for at
    /// least the tolerance.
    void Check();
    /// Once per frame: measure the outage; a shown window closes as soon as the connection is back.
    void ManualUpdate(float deltaTime);
    /// Whether the window shows.
    bool Shown() const { return shown_; }
    /// Seconds the connection has been lost.
    float OfflineSeconds() const { return offline_; }

private:
    float tolerance_;
    float offline_ = 0;
    bool shown_ = false;
};

}  // namespace Quarn::Vimmo
