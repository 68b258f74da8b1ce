#pragma once
// The platform's in-app review flow, and the routine that runs it once.
#include "engine/core/Routine.h"

#include <functional>
#include <string>

namespace Quarn::Vimmo {

/// The platform's review flow: a request that returns the flow's information, then its launch.
class IReviewFlow {
public:
    virtual ~IReviewFlow() = default;
    /// Start the request.
    virtual void RequestReviewFlow() = 0;
    /// Whether the request finished.
    virtual bool RequestDone() const = 0;
    /// Its error code (0: none).
    virtual int RequestError() const = 0;
    /// Launch the flow with the requested information.
    virtual void LaunchReviewFlow() = 0;
    /// Whether the launched flow finished.
    virtual bool LaunchDone() const = 0;
    /// Its error code (0: none).
    virtual int LaunchError() const = 0;
    /// Advance the flow's own clock (unscaled seconds); the hub calls it every frame.
    virtual void ManualUpdate(float deltaTime) { (void)deltaTime; }
};

/// The desktop's review flow: a small in-game dialog that asks for a rating. Its answer is
/// noted only (there is no store to send it to).
class LocalReviewFlow : public IReviewFlow {
public:
    /// Seconds an automatic answer takes (headless runs and the bot; 0: wait for the player).
    float autoAnswerSeconds = 0;

    void RequestReviewFlow() override { requested_ = true; }
    bool RequestDone() const override { return requested_; }
    int RequestError() const override { return 0; }
    void LaunchReviewFlow() override;
    bool LaunchDone() const override { return launched_ && !dialogShown_; }
    int LaunchError() const override { return 0; }

    /// Whether the dialog shows.
    bool DialogShown() const { return dialogShown_; }
    /// The player's answer: stars 1..5, or 0 for "not now". Closes the dialog.
    void Answer(int stars);
    /// The last answer (-1 before any).
    int LastAnswer() const { return lastAnswer_; }
    /// Advance the automatic answer (unscaled seconds).
    void ManualUpdate(float deltaTime) override;

private:
    bool requested_ = false, launched_ = false, dialogShown_ = false;
    float shownFor_ = 0;
    int lastAnswer_ = -1;
};

/// Runs a review flow.
class StoreReview {
public:
    /// Request the flow, launch it and wait for its end, logging each step; errors are logged and
    /// end the routine.
    static engine::Routine CoRequestReview(IReviewFlow& flow);
};

}  // namespace Quarn::Vimmo
