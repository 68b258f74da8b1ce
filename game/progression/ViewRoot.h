#pragma once
// The parent of every full-screen view: loads a view's template by its class name (renamed by
// the view table) under itself, and clears them all at a level's start. It also runs the flows
// that span several views (the skin-get chance, the avatar unlock gauge) and opens the skin
// collection view for the driver.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/flow/MainSeams.h"
#include "game/progression/RewardedAds.h"

#include <memory>
#include <string>

namespace engine {
class GameObject;
}

namespace game {

class AvatarData;
class SkinPreviewCaptureService;
class ViewTable;

/// The view loader, under the main canvas.
class ViewRoot final : public engine::Component, public IViewRoot {
    ZB_COMPONENT(ViewRoot)
public:
    /// The preview renderer the flows hand to their views; may be absent.
    engine::Ref<SkinPreviewCaptureService> captureService;

    void Reflect(engine::FieldList& f) override;

    /// Keep the renaming table (null: none).
    void ManualStart(std::shared_ptr<ViewTable> inViewTable) { viewTable = std::move(inViewTable); }
    void SetViewTable(std::shared_ptr<ViewTable> table) override { ManualStart(std::move(table)); }
    /// The renaming table, or null.
    const ViewTable* GetViewTable() const { return viewTable.get(); }

    /// A new view of class T under this root, or null when its template is missing.
    template <class T>
    T* Load() {
        return LoadAs<T>(T::StaticTypeName);
    }
    /// The template path a view class loads ("Views/" + its name after renaming).
    std::string ViewPath(const std::string& viewName) const;
    /// Destroy every view, last first.
    void ClearAll();

    /// The ad service of the avatar offer (default: the driver's hub).
    void SetRewardedAds(std::shared_ptr<IRewardedAds> ads) { rewardedAds = std::move(ads); }

    engine::InterfaceRef<ISkinView> OpenSkinView(Main& main, SkinPreviewCaptureService* capture, UserData& userData,
                                                  const SkinTable* skins, const AvatarTable* avatars) override;
    engine::Routine CoSkinGetChance(Main& main) override;
    engine::Routine CoAvatarUnlock(Main& main, std::int32_t avatarId) override;
    ViewRoot* AsViewRoot() override { return this; }

    /// The skin-get chance on a given catalogue: offer, confirm, unlock, show.
    engine::Routine CoSkinGetChanceOn(Main& main, const SkinTable* skinTable);
    /// The unlock gauge of an avatar, with its rewarded offer through ads.
    engine::Routine CoAvatarUnlockWith(Main& main, AvatarData avatar, IRewardedAds& ads);

private:
    template <class T>
    T* LoadAs(const char* viewName) {
        engine::GameObject* instance = LoadInstance(viewName);
        return instance ? FindView<T>(instance) : nullptr;
    }
    template <class T>
    T* FindView(engine::GameObject* instance);
    engine::GameObject* LoadInstance(const std::string& viewName);
    void DiscardWithoutView(engine::GameObject* instance, const std::string& viewName);
    IRewardedAds& AdsFor(Main& main);

    std::shared_ptr<ViewTable> viewTable;
    std::shared_ptr<IRewardedAds> rewardedAds;
};

}  // namespace game

#include "engine/core/GameObject.h"

namespace game {

template <class T>
T* ViewRoot::FindView(engine::GameObject* instance) {
    if (T* view = instance->GetComponent<T>()) return view;
    DiscardWithoutView(instance, T::StaticTypeName);
    return nullptr;
}

}  // namespace game
