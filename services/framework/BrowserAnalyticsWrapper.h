#pragma once
// The browser build's stand-in for the attribution calls of a level.

namespace Quarn::Vimmo {

/// The browser build's attribution calls, which do nothing.
class BrowserAnalyticsWrapper {
public:
    /// A level started.
    void OnLevelStart() {}
    /// A level ended.
    void OnLevelEnd() {}
    /// The level list looped.
    void OnLevelLoop() {}
    /// Engagement tick.
    void OnUpdateEngagament() {}
};

}  // namespace Quarn::Vimmo
