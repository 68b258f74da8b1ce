#pragma once
// The skin collection, opened from the top bar's skin button: a skins tab (listed by type) and an
// avatars tab, rows of three items each with a locked mark and a new-item badge. Tapping an owned
// item selects it (again: deselects) and previews the look; Apply wears the selection through the
// driver, which reloads the level. Play stands still while the view is open.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/flow/MainSeams.h"
#include "game/progression/AvatarTable.h"
#include "game/progression/SkinTable.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Button;
class Image;
class RawImage;
class RectTransform;
class RenderTexture;
class Template;
class Text;
class Transform;
}  // namespace engine

namespace game {

class Main;
class SkinPreviewCaptureService;
class SkinView;
class UserData;
class Window;

/// What a tab or item button of the view shares: the tap target and its marks.
class SkinViewButtonBase : public engine::Component {
public:
    /// The tap target.
    engine::Ref<engine::Button> button;
    /// Picture or colour swatch.
    engine::Ref<engine::Image> icon;
    /// Caption.
    engine::Ref<engine::Text> label;
    /// Shown while selected (tabs: while current).
    engine::Ref<engine::Image> selectedFrame;
    /// Shown while locked.
    engine::Ref<engine::Image> lockedIcon;
    /// Shown while new.
    engine::Ref<engine::Image> newBadge;

    void Reflect(engine::FieldList& f) override;
    /// Show or hide the selection frame.
    void SetSelected(bool selected);
    /// Show or hide the locked mark.
    void SetLocked(bool locked);
    /// Show or hide the new badge.
    void SetNew(bool isNew);
    /// Whether the selection frame shows.
    bool Selected() const;
    /// Whether the locked mark shows.
    bool Locked() const { return locked; }
    /// Whether the new badge shows.
    bool New() const { return isNew; }

protected:
    void Bind(std::function<void()> onClick);
    bool locked = false;
    bool isNew = false;
};

/// The skins tab.
class SkinViewTabButton final : public SkinViewButtonBase {
    ZB_COMPONENT(SkinViewTabButton)
};

/// The avatars tab.
class SkinViewAvatarTabButton final : public SkinViewButtonBase {
    ZB_COMPONENT(SkinViewAvatarTabButton)
};

/// One skin of the list.
class SkinViewContentButton final : public SkinViewButtonBase {
    ZB_COMPONENT(SkinViewContentButton)
public:
    /// Show a skin, locked or not, new or not; a tap tells the view.
    void ManualStart(SkinView& view, const SkinData& skin, bool isLocked, bool isNewItem);
    /// The skin shown.
    const SkinData& Skin() const { return skin; }

private:
    engine::Ref<SkinView> view;
    SkinData skin;
};

/// One avatar of the list.
class SkinViewAvatarContentButton final : public SkinViewButtonBase {
    ZB_COMPONENT(SkinViewAvatarContentButton)
public:
    /// Show an avatar, locked or not, new or not; a tap tells the view.
    void ManualStart(SkinView& view, const AvatarData& avatar, bool isLocked, bool isNewItem);
    /// The avatar shown.
    const AvatarData& Avatar() const { return avatar; }

private:
    engine::Ref<SkinView> view;
    AvatarData avatar;
};

/// The skin collection view.
class SkinView final : public engine::Component, public ISkinView {
    ZB_COMPONENT(SkinView)
public:
    /// Which list shows.
    enum class Tab : std::int32_t { Skins = 0, Avatars = 1 };

    /// The panel that opens and closes.
    engine::Ref<Window> window;
    /// The two tabs.
    engine::Ref<SkinViewTabButton> skinTabButton;
    engine::Ref<SkinViewAvatarTabButton> avatarTabButton;
    /// Where the rows go, and a row (an inactive child of the view).
    engine::Ref<engine::Transform> contentRoot;
    engine::Ref<engine::RectTransform> rowPrefab;
    /// Item templates (inactive children of the view).
    engine::Ref<SkinViewContentButton> contentButtonPrefab;
    engine::Ref<SkinViewAvatarContentButton> avatarContentButtonPrefab;
    /// Wear the selection; close without wearing.
    engine::Ref<engine::Button> applyButton;
    engine::Ref<engine::Button> closeButton;
    /// The look being chosen.
    engine::Ref<engine::RawImage> preview;
    /// The default character the skins are previewed on, and its framing.
    std::shared_ptr<engine::Template> manPrefab;
    engine::Vec3 previewCameraOffset{0, 1, -4};
    float previewOrthographicSize = 1.1f;
    /// Preview texture size when the preview image has no laid-out size.
    engine::Vec2 fallbackPreviewSize{512, 512};
    /// Height of a row in canvas units.
    float rowHeight = 260;

    void Reflect(engine::FieldList& f) override;

    /// Open on the driver's record and the catalogues; the selection starts as what is worn.
    void ManualStart(Main& main, SkinPreviewCaptureService* captureService, UserData& userData,
                     const SkinTable* skinTable, const AvatarTable* avatarTable);
    /// Freeze play, animate, and destroy the view once it has closed.
    void ManualUpdate(float deltaTime) override;
    /// Show a list.
    void ShowTab(Tab tab);
    /// A tap on a skin: locked (sound only), select, or deselect.
    void OnSkinClicked(const SkinData& skin, bool isLocked);
    /// A tap on an avatar: locked (sound only), select, or deselect.
    void OnAvatarClicked(const AvatarData& avatar, bool isLocked);
    /// Wear the selection (SetSkins or SetAvatar) and close.
    void OnApplyClicked();
    /// Close without wearing.
    void OnCloseClicked();

    /// The list showing.
    Tab CurrentTab() const { return tab; }
    /// The skins selected, one per type at most, in catalogue order.
    std::vector<SkinData> SelectedSkins() const;
    /// The avatar selected (0: none).
    std::int32_t SelectedAvatarId() const { return selectedAvatarId; }
    /// The skin buttons of the skins tab, in list order.
    std::vector<SkinViewContentButton*> SkinButtons() const;
    /// The avatar buttons of the avatars tab, in list order.
    std::vector<SkinViewAvatarContentButton*> AvatarButtons() const;
    /// Whether the view is closing or closed.
    bool IsClosing() const { return closing; }
    /// Previews rendered so far.
    int PreviewCount() const { return previewCount; }

private:
    void Rebuild();
    void RefreshSelection();
    void RenderPreview();
    void MarkLookedAt(Tab shown);
    void Close();

    engine::Ref<Main> main;
    engine::Ref<SkinPreviewCaptureService> captureService;
    UserData* Record() const;
    engine::Ref<const SkinTable> skinTable;
    engine::Ref<const AvatarTable> avatarTable;
    Tab tab = Tab::Skins;
    std::vector<std::int32_t> selectedSkinIds;
    std::int32_t selectedAvatarId = 0;
    std::vector<engine::Ref<SkinViewContentButton>> skinButtons;
    std::vector<engine::Ref<SkinViewAvatarContentButton>> avatarButtons;
    std::vector<std::int32_t> newSkinIds;
    std::vector<std::int32_t> newAvatarIds;
    std::shared_ptr<engine::RenderTexture> previewTexture;
    bool closing = false;
    bool applying = false;
    int previewCount = 0;
};

}  // namespace game
