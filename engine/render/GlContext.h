#pragma once
// Whether a GL context is current. GPU objects outliving the context (cached assets freed at
// exit) must not call into GL then; without a context their names are simply forgotten.

namespace engine {

/// The renderer's note of the current context.
class GlContext {
public:
    /// True between the renderer's Init and Shutdown.
    static bool Alive() { return alive_; }
    static void SetAlive(bool alive) { alive_ = alive; }

private:
    static inline bool alive_ = false;
};

}  // namespace engine
