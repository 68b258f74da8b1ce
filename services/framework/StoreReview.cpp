/*
 * Drives a review as two polled waits, first the request and then the launch, each checked once
 * per frame, and supplies a local flow whose launch counts as done once its dialog is answered.
 */
#include "services/framework/StoreReview.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace Quarn::Vimmo {

using engine::Log;

void LocalReviewFlow::LaunchReviewFlow() {
    launched_ = true;
    dialogShown_ = true;
    shownFor_ = 0;
}

void LocalReviewFlow::Answer(int stars) {
    if (!dialogShown_) return;
    dialogShown_ = false;
    // A 7 is stored as 5 and a -2 as 0, so -1 keeps meaning that no answer was given.
    lastAnswer_ = std::clamp(stars, 0, 5);
    Log::InfoF("StoreReview: answered {}", lastAnswer_ == 0 ? std::string("not now") : fmt::format("{} stars", lastAnswer_));
}

// With autoAnswerSeconds at 2 and steps of 0.5, the fourth call after the launch answers.
void LocalReviewFlow::ManualUpdate(float dt) {
    if (!dialogShown_ || autoAnswerSeconds <= 0) return;
    if ((shownFor_ += dt) >= autoAnswerSeconds) Answer(5);
}

// The routine keeps only a reference, so flow must outlive it.
engine::Routine StoreReview::CoRequestReview(IReviewFlow& flow) {
    flow.RequestReviewFlow();
    Log::Info("CoAndroidReview: RequestReviewFlow()");
    while (!flow.RequestDone()) co_await engine::NextFrame();
    if (flow.RequestError() != 0) {
        Log::ErrorF("RequestReviewFlow Error: {}", flow.RequestError());
        co_return;
    }
    flow.LaunchReviewFlow();
    Log::Info("CoAndroidReview: LauncheReviewFlow()");
    while (!flow.LaunchDone()) co_await engine::NextFrame();
    if (flow.LaunchError() != 0) Log::ErrorF("LaunchReviewFlow Error: {}", flow.LaunchError());
    Log::InfoF("CoAndroidReview end : {}", flow.LaunchError());
}

}  // namespace Quarn::Vimmo
