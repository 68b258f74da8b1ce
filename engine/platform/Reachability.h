#pragma once
// Whether the internet can be reached. A desktop has no cheap honest probe, so it counts as
// reachable unless told otherwise (the runner's --offline, tests).
namespace engine {

/// The platform's internet reachability.
class Reachability {
public:
    /// Whether the internet can be reached now.
    static bool IsReachable() { return reachable_; }
    /// Set the reported state (a switch of the runner, tests).
    static void SetReachable(bool reachable) { reachable_ = reachable; }

private:
    static inline bool reachable_ = true;
};

}  // namespace engine
