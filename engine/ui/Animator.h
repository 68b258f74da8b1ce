#pragma once
// A UI animation player stepped by hand: named states, each playing an AnimationClip. Nothing
// moves on its own; the owner sets the speed, starts a state and advances it by explicit
// intervals (a cut-in holds play until the normalized time of its state reaches 1).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/AnimationClip.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Transform;

/// Facts of the state being played.
struct AnimatorStateInfo {
    /// Name of the state ("" when none plays).
    std::string name;
    /// Seconds played divided by the clip's length; keeps counting past 1 (a looping clip's
    /// integer part is the number of loops done). A clip of no length reads 1 at once.
    float normalizedTime = 0;
    /// The clip's length in seconds.
    float length = 0;
    /// Whether the clip loops.
    bool loop = false;
};

/// Plays keyframed tracks on the UI tree below its object.
class Animator final : public Component {
    ZB_COMPONENT(Animator)
public:
    /// One named state: a clip and a speed.
    struct State {
        std::string name;
        /// The clip played; null plays nothing (a broken clip logged its own error).
        std::shared_ptr<AnimationClip> clip;
        /// Multiplies the player's speed in this state.
        float speed = 1;

        template <class F>
        void Reflect(F& f) {
            f("name", name);
            f("clip", clip);
            f("speed", speed);
        }
    };

    /// The states by name.
    std::vector<State> states;
    /// State entered when the player wakes ("" enters none).
    std::string defaultState;
    /// Multiplies every advance; 0 holds the pose.
    float speed = 1;

    void Reflect(FieldList& f) override;
    void Awake() override;

    /// Speed of the player.
    float Speed() const { return speed; }
    void SetSpeed(float s) { speed = s; }

    /// Start a state at a normalized time (0 is its start) and apply its pose there. An unknown
    /// state logs a warning and leaves the current one playing; returns whether it started.
    bool Play(const std::string& state, float normalizedTime = 0);
    /// Advance the current state by deltaTime × speed × the state's speed seconds and apply the
    /// pose. Time never goes below the state's start; non-finite intervals are ignored.
    void Advance(float deltaTime);
    /// Apply the pose at the current time without moving it.
    void Evaluate();

    /// Facts of the current state.
    AnimatorStateInfo CurrentStateInfo() const;
    /// The current state's normalized time (see AnimatorStateInfo).
    float NormalizedTime() const;
    /// Name of the current state, "" when none.
    const std::string& CurrentState() const;
    /// Whether a state of that name exists.
    bool HasState(const std::string& state) const;

private:
    // A track with the object it drives, found when a state starts so that advancing allocates
    // nothing and never searches.
    struct Binding {
        const AnimationTrack* track = nullptr;
        Ref<Component> component;  // RectTransform, Transform, CanvasGroup or the graphic
    };
    void Bind();
    float Length() const;

    int current_ = -1;
    float time_ = 0;  // seconds into the current state
    std::vector<Binding> bindings_;
};

}  // namespace engine
