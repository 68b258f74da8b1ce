/*
 * Creates views from templates as children of this object and runs the skin and avatar reward
 * flows as coroutines. A flow loads a view, starts it, steps it once a frame until it reports
 * closed and then destroys it, while unlocks go to the record through Main. The view is looked up
 * from its reference again after a wait, because ClearAll or other code may have removed it
 * meanwhile; the flow then simply ends. The skin collection is only opened here, not stepped.
 */
#include "game/progression/ViewRoot.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/flow/Main.h"
#include "game/flow/UserData.h"
#include "game/progression/AvatarGaugeView.h"
#include "game/progression/AvatarTable.h"
#include "game/progression/SkinGetChanceView.h"
#include "game/progression/SkinGetView.h"
#include "game/progression/SkinPreviewCaptureService.h"
#include "game/progression/SkinTable.h"
#include "game/progression/SkinView.h"
#include "game/progression/ViewTable.h"
#include "services/framework/SystemService.h"

namespace game {

// --- Rewarded ads of the hub -----------------------------------------------------------------

bool SystemServiceRewardedAds::RewardedReady() const { return service && service->RewardedReady(); }
void SystemServiceRewardedAds::LoadRewarded() {
    if (service) service->LoadRewarded();
}
// Without a service nothing is awaited and the routine ends at once; LastRewardedReceived is then
// false.
engine::Routine SystemServiceRewardedAds::CoShowRewarded() {
    if (service) co_await service->CoShowRewarded();
}
bool SystemServiceRewardedAds::LastRewardedReceived() const { return service && service->LastRewardedReceived(); }
void SystemServiceRewardedAds::ResetInterstitialTimer() {
    if (service) service->ResetInterstitialTimer();
}

// --- Loading ---------------------------------------------------------------------------------

void ViewRoot::Reflect(engine::FieldList& f) { f("captureService", captureService); }

// The table may swap one view's template for another's. Without a table the name is used as it is:
// "SkinView" gives "Views/SkinView".
std::string ViewRoot::ViewPath(const std::string& viewName) const {
    return "Views/" + (viewTable ? viewTable->Replace(viewName) : viewName);
}

// Gives null when the template is missing or cannot be instantiated, so callers must check.
engine::GameObject* ViewRoot::LoadInstance(const std::string& viewName) {
    const std::string path = ViewPath(viewName);
    auto prefab = engine::Resources::Load<engine::Template>(path);
    if (!prefab) {
        engine::Log::Error("Prefab not found: " + path);
        return nullptr;
    }
    engine::GameObject* instance = engine::Instantiate(*prefab, GetTransform());
    if (!instance) return nullptr;
    engine::Transform* t = instance->GetTransform();
    // Clears the position, rotation and scale the template was authored with, so the view sits
    // exactly on this root.
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalRotation(engine::math::Identity);
    t->SetLocalScale({1, 1, 1});
    return instance;
}

void ViewRoot::DiscardWithoutView(engine::GameObject* instance, const std::string& viewName) {
    // Both names are logged because a replaced template has a path that differs from the view
    // asked for.
    engine::Log::Error("ViewRoot: the template " + ViewPath(viewName) + " has no " + viewName + " on its root");
    engine::DestroyImmediate(instance);
}

void ViewRoot::ClearAll() {
    engine::Transform* t = GetTransform();
    // Walks from the last child to the first, so the remaining indices stay valid even if
    // destroying one shortens the list.
    for (int i = t->ChildCount() - 1; i >= 0; --i) engine::Destroy(t->GetChild(i)->GetGameObject());
}

IRewardedAds& ViewRoot::AdsFor(Main& main) {
    // Made on first use and then kept; a later call returns the same object whatever main it is
    // given.
    if (!rewardedAds) rewardedAds = std::make_shared<SystemServiceRewardedAds>(main.GetSystemService());
    return *rewardedAds;
}

// --- Skin collection -------------------------------------------------------------------------

engine::InterfaceRef<ISkinView> ViewRoot::OpenSkinView(Main& main, SkinPreviewCaptureService* capture,
                                                        UserData& userData, const SkinTable* skins,
                                                        const AvatarTable* avatars) {
    SkinView* view = Load<SkinView>();
    if (!view) return {};
    // The capture service passed in wins; the authored one is the fallback.
    view->ManualStart(main, capture ? capture : captureService.Get(), userData, skins, avatars);
    return engine::InterfaceRef<ISkinView>(view);
}

// --- Skin-get chance -------------------------------------------------------------------------

engine::Routine ViewRoot::CoSkinGetChance(Main& main) { return CoSkinGetChanceOn(main, main.GetSkinTable()); }

// Ends without unlocking anything when there is no table, no locked skin or no chance template, or
// when the view is cleared or closes without a choice.
engine::Routine ViewRoot::CoSkinGetChanceOn(Main& main, const SkinTable* skinTable) {
    // 1.
    if (!skinTable) co_return;
    std::vector<SkinData> locked = skinTable->GetLockedSkins(main.UserData());
    if (locked.empty()) co_return;
    // 2.
    engine::Ref<SkinGetChanceView> chance = Load<SkinGetChanceView>();
    if (!chance) co_return;
    chance->ManualStart(main, std::move(locked));
    // 3. The first update comes in the frame after the start, as the routine resumes.
    for (;;) {
        SkinGetChanceView* v = chance.Get();
        if (!v) co_return;  // cleared by someone else: nothing was chosen
        v->ManualUpdate(engine::Time::DeltaTime());
        // Tested before the wait, so the flow goes on in the same frame in which the view closes.
        if (v->Closed()) break;
        co_await engine::NextFrame();
    }
    // 4.
    const std::optional<SkinData> selected = chance->SelectedSkin();
    engine::Destroy(chance->GetGameObject());
    if (!selected) co_return;
    // Unlocked before the second view is loaded, so the skin is owned even if that view is missing
    // or gets cleared.
    main.UnlockSkin(selected->Id());
    // 5.
    engine::Ref<SkinGetView> get = Load<SkinGetView>();
    if (!get) co_return;
    get->ManualStart(main, captureService.Get(), *selected);
    // 6.
    for (;;) {
        SkinGetView* v = get.Get();
        if (!v) co_return;
        v->ManualUpdate(engine::Time::DeltaTime());
        if (v->Closed()) {
            v->ManualOnDestroy();
            engine::Destroy(v->GetGameObject());
            co_return;
        }
        co_await engine::NextFrame();
    }
}

// --- Avatar unlock ---------------------------------------------------------------------------

engine::Routine ViewRoot::CoAvatarUnlock(Main& main, std::int32_t avatarId) {
    const AvatarTable* table = main.GetAvatarTable();
    const AvatarData* avatar = table ? table->FindAvatarDataById(avatarId) : nullptr;
    // This function is no coroutine itself, so it needs an empty routine to return. The lambda
    // captures nothing, so the routine does not depend on the lambda object, which is gone when
    // the statement ends.
    if (!avatar) return [] () -> engine::Routine { co_return; }();
    return CoAvatarUnlockWith(main, *avatar, AdsFor(main));
}

// The avatar is taken by value and so lives in the coroutine across its waits; main and ads are
// references and must outlive the routine.
engine::Routine ViewRoot::CoAvatarUnlockWith(Main& main, AvatarData avatar, IRewardedAds& ads) {
    // 1. The driver saves the record right after the routine.
    UserData& record = main.MutableUserData();
    // Read before the point is added, since the gauge runs from the old ratio to the new one. If 5
    // points are required and the total goes from 4 to 5, 5 >= 5 unlocks the avatar. This is
    // settled before the gauge loads, so a missing template does not cost the point.
    const std::int32_t before = record.GetAvatarUnlockPoint(avatar.Id());
    const std::int32_t after = record.AddAvatarUnlockPoint(avatar.Id(), 1);
    const std::int32_t n = avatar.UnlockRequiredPoint();
    const bool unlocked = after >= n;
    if (unlocked) record.UnlockAvatar(avatar.Id());
    // 2.
    engine::Ref<AvatarGaugeView> gauge = Load<AvatarGaugeView>();
    if (!gauge) co_return;
    gauge->ManualStart(main, captureService.Get(), avatar, unlocked, AvatarGaugeView::GaugeRatio(before, n),
                       AvatarGaugeView::GaugeRatio(after, n));
    // 3.
    using State = AvatarGaugeView::RewardedAdStateType;
    for (;; co_await engine::NextFrame()) {
        AvatarGaugeView* v = gauge.Get();
        if (!v) co_return;
        v->ManualUpdate(engine::Time::DeltaTime());
        if (v->IsClosed()) {
            // Only a received reward resets the interstitial timer; closing without one leaves it
            // running.
            if (v->RewardedAdState() == State::Received) ads.ResetInterstitialTimer();
            v->ManualOnDestroy();
            engine::Destroy(v->GetGameObject());
            co_return;
        }
        if (v->RewardedAdState() == State::RequestShow) {
            // With no ad ready nothing changes, and the request is looked at again in the next
            // frame.
            if (ads.RewardedReady()) {
                co_await ads.CoShowRewarded();
                // The ad can last many frames, so the pointer from before it may be stale and is
                // fetched again.
                v = gauge.Get();
                if (!v) co_return;
                if (ads.LastRewardedReceived()) {
                    main.MutableUserData().UnlockAvatar(avatar.Id());
                    // Saved at once, because the gauge can stay open long after this and the
                    // driver's save comes only when the routine ends.
                    main.SaveUserData();
                    v->OnRewardReceived();
                } else {
                    v->OnRewardReceiveFailed();
                }
            }
        } else if (v->RewardedAdState() == State::RequestReady) {
            // Polled every frame while the view asks for an ad, so LoadRewarded is called
            // repeatedly until one is ready.
            if (ads.RewardedReady()) v->OnRewardedAdReady();
            else ads.LoadRewarded();
        }
    }
}

}  // namespace game
