/*
 * Lists the catalogue's skins and avatars as buttons in rows of three, keeps a tentative
 * selection, previews it and hands it to Main on apply. ManualStart copies the worn and the
 * unchecked ids out of the record; taps come back through the buttons' listeners and change only
 * those copies, after which the frames and the preview are redone. The record is edited here just
 * to drop the unchecked mark of items that were shown. Closing sets a flag that makes further taps
 * do nothing, and ManualUpdate has to keep running after that, since it destroys the object once
 * the window has stopped animating.
 */
#include "game/progression/SkinView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderTexture.h"
#include "engine/resources/AssetField.h"
#include "engine/resources/Material.h"
#include "engine/resources/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/Main.h"
#include "game/flow/UserData.h"
#include "game/flow/Utilities.h"
#include "game/progression/SkinPreviewCaptureService.h"
#include "game/progression/ViewParts.h"
#include "game/progression/Window.h"
#include "game/ragdoll/SkinMaterials.h"

#include <algorithm>

namespace game {

namespace {

bool Contains(const std::vector<std::int32_t>& ids, std::int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Keeps the order and the duplicates of ids, so the result is shorter exactly when something was
// dropped; MarkLookedAt relies on that to detect a change. {3, 7, 9} without {7} gives {3, 9}.
std::vector<std::int32_t> Without(const std::vector<std::int32_t>& ids, const std::vector<std::int32_t>& drop) {
    std::vector<std::int32_t> out;
    for (std::int32_t id : ids)
        if (!Contains(drop, id)) out.push_back(id);
    return out;
}

}  // namespace

// --- Buttons ---------------------------------------------------------------------------------

void SkinViewButtonBase::Reflect(engine::FieldList& f) {
    f("button", button);
    f("icon", icon);
    f("label", label);
    f("selectedFrame", selectedFrame);
    f("lockedIcon", lockedIcon);
    f("newBadge", newBadge);
}

void SkinViewButtonBase::SetSelected(bool selected) { SetShown(selectedFrame, selected); }
// Read back from the frame object rather than from a field, so a button without a frame reports
// unselected whatever SetSelected was given.
bool SkinViewButtonBase::Selected() const { return IsShown(selectedFrame); }

void SkinViewButtonBase::SetLocked(bool inLocked) {
    // Kept apart from the icon: Locked() stays right when the icon is missing, and the tap
    // listeners read this field.
    locked = inLocked;
    SetShown(lockedIcon, inLocked);
}

void SkinViewButtonBase::SetNew(bool inNew) {
    isNew = inNew;
    SetShown(newBadge, inNew);
}

void SkinViewButtonBase::Bind(std::function<void()> onClick) {
    if (engine::Button* b = button.Get()) {
        // A second Bind replaces the first. Without the removal a button started twice would
        // report one tap twice.
        b->OnClick().RemoveAllListeners();
        b->OnClick().AddListener(std::move(onClick));
    }
}

void SkinViewContentButton::ManualStart(SkinView& inView, const SkinData& inSkin, bool isLocked, bool isNewItem) {
    view = &inView;
    // A copy, because the reference passed in comes from a list that lives only as long as the
    // loop in Rebuild.
    skin = inSkin;
    SetLocked(isLocked);
    SetNew(isNewItem);
    SetSelected(false);
    if (engine::Text* t = label.Get()) {
        // "Skin_Crimson" of the arms reads as "Crimson Arms".
        std::string name = inSkin.MaterialName();
        // rfind from position 0 can match only at the very start, which makes it a prefix test; a
        // name without the prefix stays whole.
        if (name.rfind("Skin_", 0) == 0) name = name.substr(5);
        // The order must follow the values of SkinData::Type, 0 to 3. A type outside that range
        // gets the bare name with no suffix.
        static const char* kTypes[] = {"Head", "Body", "Arms", "Legs"};
        const int type = static_cast<int>(inSkin.SkinType());
        t->text = name + (type >= 0 && type < 4 ? std::string(" ") + kTypes[type] : std::string());
    }
    if (engine::Image* i = icon.Get()) {
        // The worn material's colour as a swatch: cheap, and tells the sets apart at a glance.
        std::shared_ptr<engine::Material> material, dead;
        LoadMaterials(inSkin, material, dead);
        // Mid grey stands in when no material was loaded. A locked item is darkened to 0.35 of its
        // colour with alpha untouched, so that grey becomes 0.175.
        i->color = material ? material->GetColor() : engine::Vec4{0.5f, 0.5f, 0.5f, 1};
        if (isLocked) i->color *= engine::Vec4{0.35f, 0.35f, 0.35f, 1};
    }
    // The skin and the lock are read when the tap comes, not when it is bound, so a later
    // SetLocked changes what the view is told. A view that is gone swallows the tap.
    Bind([this] {
        if (SkinView* v = view.Get()) v->OnSkinClicked(skin, locked);
    });
}

void SkinViewAvatarContentButton::ManualStart(SkinView& inView, const AvatarData& inAvatar, bool isLocked,
                                              bool isNewItem) {
    view = &inView;
    avatar = inAvatar;
    SetLocked(isLocked);
    SetNew(isNewItem);
    SetSelected(false);
    // A path without a slash is kept whole: find_last_of gives npos, and npos + 1 wraps round to
    // 0.
    if (engine::Text* t = label.Get()) {
        // "Avatars/Avatar_Brute" reads as "Brute".
        std::string name = inAvatar.PrefabPath().substr(inAvatar.PrefabPath().find_last_of('/') + 1);
        if (name.rfind("Avatar_", 0) == 0) name = name.substr(7);
        t->text = name;
    }
    Bind([this] {
        if (SkinView* v = view.Get()) v->OnAvatarClicked(avatar, locked);
    });
}

// --- View ------------------------------------------------------------------------------------

void SkinView::Reflect(engine::FieldList& f) {
    // Only authored references and settings are listed; the selection, the lists of buttons and
    // the closing state belong to one opening of the view.
    f("window", window);
    f("skinTabButton", skinTabButton);
    f("avatarTabButton", avatarTabButton);
    f("contentRoot", contentRoot);
    f("rowPrefab", rowPrefab);
    f("contentButtonPrefab", contentButtonPrefab);
    f("avatarContentButtonPrefab", avatarContentButtonPrefab);
    f("applyButton", applyButton);
    f("closeButton", closeButton);
    f("preview", preview);
    f("manPrefab", manPrefab);
    f("previewCameraOffset", previewCameraOffset);
    f("previewOrthographicSize", previewOrthographicSize);
    f("fallbackPreviewSize", fallbackPreviewSize);
    f("rowHeight", rowHeight);
}

// Looked up through Main on each call instead of being stored, so it turns null once Main is gone.
// Callers have to check it.
UserData* SkinView::Record() const {
    Main* m = main.Get();
    return m ? &m->MutableUserData() : nullptr;
}

void SkinView::ManualStart(Main& inMain, SkinPreviewCaptureService* inCapture, UserData& /*userData*/,
                           const SkinTable* inSkinTable, const AvatarTable* inAvatarTable) {
    // Must be set before Rebuild and MarkLookedAt, which reach the record through it and give up
    // without one.
    main = &inMain;
    captureService = inCapture;
    skinTable = inSkinTable;
    avatarTable = inAvatarTable;
    const UserData& record = inMain.UserData();
    // Copied before MarkLookedAt strips the record. Rebuild takes the badges from these copies, so
    // they survive switching tabs and are gone at the next opening.
    newSkinIds = record.UncheckedSkinIds();
    newAvatarIds = record.UncheckedAvatarIds();
    selectedSkinIds = record.ApplyingSkinIds();
    selectedAvatarId = record.ApplyingAvatarId();

    if (SkinViewTabButton* t = skinTabButton.Get()) {
        if (engine::Button* b = t->button.Get()) {
            b->OnClick().RemoveAllListeners();
            b->OnClick().AddListener([this] { ShowTab(Tab::Skins); });
        }
        // Set once per opening from the copied ids; looking at the tab does not clear its badge
        // while the view is up.
        t->SetNew(!newSkinIds.empty());
    }
    if (SkinViewAvatarTabButton* t = avatarTabButton.Get()) {
        if (engine::Button* b = t->button.Get()) {
            b->OnClick().RemoveAllListeners();
            b->OnClick().AddListener([this] { ShowTab(Tab::Avatars); });
        }
        t->SetNew(!newAvatarIds.empty());
        // Without avatars the tab has nothing to show.
        SetShown(avatarTabButton, inAvatarTable && !inAvatarTable->Entries().empty());
    }
    if (engine::Button* b = applyButton.Get()) {
        b->OnClick().RemoveAllListeners();
        b->OnClick().AddListener([this] { OnApplyClicked(); });
    }
    if (engine::Button* b = closeButton.Get()) {
        b->OnClick().RemoveAllListeners();
        b->OnClick().AddListener([this] { OnCloseClicked(); });
    }
    // The avatar worn opens its own tab; skins otherwise.
    tab = selectedAvatarId != 0 && inAvatarTable && inAvatarTable->FindAvatarDataById(selectedAvatarId) ? Tab::Avatars
                                                                                                          : Tab::Skins;
    // The tab is assigned directly above because ShowTab returns early for the tab already
    // current, Skins by default, and would play the tab sound on opening. The list and the marks
    // both depend on that choice.
    Rebuild();
    MarkLookedAt(tab);
    RenderPreview();
    if (Window* w = window.Get()) {
        w->ManualStart();
        w->Open(0.2f);
    }
    inMain.PlaySe(SE::SkinViewOpen);
}

void SkinView::ShowTab(Tab inTab) {
    if (closing || inTab == tab) return;
    tab = inTab;
    // The selection is not touched by a change of tab; Rebuild paints it onto the new buttons.
    Rebuild();
    MarkLookedAt(tab);
    if (Main* m = main.Get()) m->PlaySe(SE::SkinViewChangeTab);
}

// Takes the ids of the shown catalogue out of the record's unchecked list. An id the catalogue
// lacks stays: unchecked {4, 99} with only 4 listed leaves {99} and saves; the next look finds
// equal sizes and writes nothing.
void SkinView::MarkLookedAt(Tab shown) {
    UserData* record = Record();
    if (!record) return;
    // Items shown are looked at: their badges stay for this look and are gone from the record.
    bool changed = false;
    if (shown == Tab::Skins && !record->UncheckedSkinIds().empty()) {
        std::vector<std::int32_t> shownIds;
        if (const SkinTable* t = skinTable.Get())
            for (const SkinData& s : t->Entries()) shownIds.push_back(s.Id());
        auto rest = Without(record->UncheckedSkinIds(), shownIds);
        // The sizes are compared before the record takes the new list, as afterwards the old
        // length is lost and rest has been moved from.
        changed = rest.size() != record->UncheckedSkinIds().size();
        record->SetUncheckedSkinIds(std::move(rest));
    }
    if (shown == Tab::Avatars && !record->UncheckedAvatarIds().empty()) {
        std::vector<std::int32_t> shownIds;
        if (const AvatarTable* t = avatarTable.Get())
            for (const AvatarData& a : t->Entries()) shownIds.push_back(a.Id());
        auto rest = Without(record->UncheckedAvatarIds(), shownIds);
        changed = rest.size() != record->UncheckedAvatarIds().size();
        record->SetUncheckedAvatarIds(std::move(rest));
    }
    if (changed)
        if (Main* m = main.Get()) m->SaveUserData();
}

// Empties contentRoot and fills it again for the current tab. The row and item templates must
// therefore not sit under contentRoot. The tab frames are set before the early returns, so they
// are right even when there is nothing to list.
void SkinView::Rebuild() {
    engine::Transform* root = contentRoot.Get();
    Utilities::DestroyAllChildren(root);
    // The references go together with the buttons they point to, so RefreshSelection afterwards
    // meets only the new ones.
    skinButtons.clear();
    avatarButtons.clear();
    if (SkinViewTabButton* t = skinTabButton.Get()) t->SetSelected(tab == Tab::Skins);
    if (SkinViewAvatarTabButton* t = avatarTabButton.Get()) t->SetSelected(tab == Tab::Avatars);
    const UserData* record = Record();
    if (!root || !record) return;
    int rowIndex = 0;
    // Adds a row below the last: at the default height of 260 the third row, index 2, sits at y
    // -520. Without a row the buttons go straight under root and rowIndex does not advance.
    auto makeRow = [&]() -> engine::Transform* {
        engine::RectTransform* prefab = rowPrefab.Get();
        engine::RectTransform* row = prefab ? engine::Instantiate(*prefab, root) : nullptr;
        if (!row) return root;
        // The template is kept inactive, so its copy has to be switched on; the same holds for the
        // item buttons below.
        row->GetGameObject()->SetActive(true);
        row->anchoredPosition = {0, -rowHeight * static_cast<float>(rowIndex++)};
        return row->GetTransform();
    };
    auto place = [](engine::Component* button, int column) {
        if (auto* rt = button->GetGameObject()->GetComponent<engine::RectTransform>()) {
            // Both anchors share one point, the centre of a third of the row: columns 0, 1 and 2
            // land at 1/6, 1/2 and 5/6 of its width, whatever that width is.
            rt->anchorMin = rt->anchorMax = {(static_cast<float>(column) + 0.5f) / 3.0f, 0.5f};
            rt->anchoredPosition = {0, 0};
        }
    };
    if (tab == Tab::Skins) {
        const SkinTable* t = skinTable.Get();
        SkinViewContentButton* prefab = contentButtonPrefab.Get();
        if (!t || !prefab) return;
        // Listed by type (heads, bodies, arms, legs), each type from a new row, in catalogue order.
        for (SkinData::Type type : {SkinData::Type::Head, SkinData::Type::Body, SkinData::Type::Arms, SkinData::Type::Legs}) {
            // Five heads fill rows 0 and 1 with three and two items, and the first body then
            // starts row 2.
            for (const auto& chunk : Utilities::Chunk(t->FindAllSkinDataByType(type), 3)) {
                engine::Transform* row = makeRow();
                int column = 0;
                for (const SkinData& s : chunk) {
                    SkinViewContentButton* b = engine::Instantiate(*prefab, row);
                    if (!b) continue;
                    b->GetGameObject()->SetActive(true);
                    // The column advances only for a button that was made, so a failed copy leaves
                    // no gap.
                    place(b, column++);
                    b->ManualStart(*this, s, !Contains(record->UnlockedSkinIds(), s.Id()), Contains(newSkinIds, s.Id()));
                    skinButtons.emplace_back(b);
                }
            }
        }
    } else {
        const AvatarTable* t = avatarTable.Get();
        SkinViewAvatarContentButton* prefab = avatarContentButtonPrefab.Get();
        if (!t || !prefab) return;
        for (const auto& chunk : Utilities::Chunk(t->Entries(), 3)) {
            engine::Transform* row = makeRow();
            int column = 0;
            for (const AvatarData& a : chunk) {
                SkinViewAvatarContentButton* b = engine::Instantiate(*prefab, row);
                if (!b) continue;
                b->GetGameObject()->SetActive(true);
                place(b, column++);
                b->ManualStart(*this, a, !record->IsUnlockedAvatar(a.Id()), Contains(newAvatarIds, a.Id()));
                avatarButtons.emplace_back(b);
            }
        }
    }
    // The content grows with its rows: seven avatars take three rows, which at the default height
    // gives 780.
    if (auto* rt = root->GetGameObject()->GetComponent<engine::RectTransform>())
        rt->sizeDelta.y = rowHeight * static_cast<float>(rowIndex);
    // Has to come last, since ManualStart leaves each new button unselected.
    RefreshSelection();
}

// Goes by the catalogue rather than by the order of taps; a selected id it does not know is
// neither previewed nor worn.
std::vector<SkinData> SkinView::SelectedSkins() const {
    const SkinTable* t = skinTable.Get();
    return t ? t->FindAllSkinDataByIds(selectedSkinIds) : std::vector<SkinData>{};
}

std::vector<SkinViewContentButton*> SkinView::SkinButtons() const {
    std::vector<SkinViewContentButton*> out;
    for (const auto& b : skinButtons)
        if (auto* p = b.Get()) out.push_back(p);
    return out;
}

std::vector<SkinViewAvatarContentButton*> SkinView::AvatarButtons() const {
    std::vector<SkinViewAvatarContentButton*> out;
    for (const auto& b : avatarButtons)
        if (auto* p = b.Get()) out.push_back(p);
    return out;
}

// An avatar hides the skin frames without clearing selectedSkinIds. With skins {2, 5} chosen, a
// tap on an avatar takes both frames away, and a second tap on it brings them back.
void SkinView::RefreshSelection() {
    for (SkinViewContentButton* b : SkinButtons()) b->SetSelected(selectedAvatarId == 0 && Contains(selectedSkinIds, b->Skin().Id()));
    for (SkinViewAvatarContentButton* b : AvatarButtons()) b->SetSelected(b->Avatar().Id() == selectedAvatarId);
}

void SkinView::OnSkinClicked(const SkinData& skin, bool isLocked) {
    if (closing) return;
    Main* m = main.Get();
    if (isLocked) {
        if (m) m->PlaySe(SE::SkinViewLocked);
        return;
    }
    // Has to be read before the avatar is cleared. Under an avatar a remembered skin counts as not
    // selected, so tapping it selects it instead of dropping it.
    const bool wasSelected = selectedAvatarId == 0 && Contains(selectedSkinIds, skin.Id());
    // Skins and an avatar are worn exclusively; one skin per part group.
    selectedAvatarId = 0;
    const SkinTable* t = skinTable.Get();
    std::vector<std::int32_t> kept;
    // Drops the skin of the tapped type and keeps the others. With head 1 and body 5 chosen, a tap
    // on head 2 gives {5, 2}, and another tap on head 2 gives {5}. Ids the catalogue does not know
    // fall out here too.
    for (std::int32_t id : selectedSkinIds) {
        const SkinData* s = t ? t->FindSkinDataById(id) : nullptr;
        if (s && s->SkinType() != skin.SkinType()) kept.push_back(id);
    }
    if (!wasSelected) kept.push_back(skin.Id());
    selectedSkinIds = std::move(kept);
    RefreshSelection();
    RenderPreview();
    if (m) m->PlaySe(wasSelected ? SE::SkinViewCancelSelect : SE::SkinViewChangeSelect);
}

void SkinView::OnAvatarClicked(const AvatarData& avatar, bool isLocked) {
    if (closing) return;
    Main* m = main.Get();
    if (isLocked) {
        if (m) m->PlaySe(SE::SkinViewLocked);
        return;
    }
    const bool wasSelected = selectedAvatarId == avatar.Id();
    // Only the avatar changes; the skin ids are kept for when it is deselected.
    selectedAvatarId = wasSelected ? 0 : avatar.Id();
    RefreshSelection();
    RenderPreview();
    if (m) m->PlaySe(wasSelected ? SE::SkinViewCancelSelect : SE::SkinViewChangeSelect);
}

void SkinView::RenderPreview() {
    SkinPreviewCaptureService* capture = captureService.Get();
    if (!capture) return;
    // Made at the first preview and reused by the later ones, so the image needs its texture set
    // once. The size is held to at least 1 because a dimension below one unit truncates to 0.
    if (!previewTexture) {
        const engine::RectTransform* rect =
            preview ? preview->GetGameObject()->GetComponent<engine::RectTransform>() : nullptr;
        const engine::Vec2 size = WholeSizeOf(rect, fallbackPreviewSize);
        previewTexture = std::make_shared<engine::RenderTexture>(std::max(1, static_cast<int>(size.x)),
                                                                 std::max(1, static_cast<int>(size.y)), 24);
        if (engine::RawImage* i = preview.Get()) i->SetTexture(previewTexture);
    }
    const AvatarTable* avatars = avatarTable.Get();
    // An id the avatar table does not know gives null, and the preview falls back to the skins.
    const AvatarData* avatar = avatars && selectedAvatarId != 0 ? avatars->FindAvatarDataById(selectedAvatarId) : nullptr;
    if (avatar) {
        capture->Capture(previewTexture, *avatar, avatar->PreviewCaptureSettings().Offset(),
                         avatar->PreviewCaptureSettings().OrthographicSize());
    } else if (manPrefab) {
        const auto skins = SelectedSkins();
        capture->Capture(previewTexture, *manPrefab, &skins, previewCameraOffset, previewOrthographicSize);
    }
    ++previewCount;
}

// Finds the avatar the same way as RenderPreview, so what is worn matches what was previewed.
// Close comes first and sets the closing flag, so a second tap cannot apply again. With nothing
// selected an empty list of skins is passed on.
void SkinView::OnApplyClicked() {
    if (closing) return;
    Main* m = main.Get();
    if (!m) return;
    const AvatarTable* avatars = avatarTable.Get();
    const AvatarData* avatar = avatars && selectedAvatarId != 0 ? avatars->FindAvatarDataById(selectedAvatarId) : nullptr;
    applying = true;
    Close();
    // Both reload the level; the view closes over the next frames and the level's start clears it.
    if (avatar) m->SetAvatar(avatar);
    else m->SetSkins(SelectedSkins());
}

void SkinView::OnCloseClicked() {
    if (closing) return;
    Close();
}

// Only raises the flag and starts the animation. It runs inside a button's own callback, so
// destroying the view is left to ManualUpdate.
void SkinView::Close() {
    closing = true;
    if (Window* w = window.Get()) w->Close(0.2f);
    if (Main* m = main.Get()) m->PlaySe(SE::SkinViewClose);
}

void SkinView::ManualUpdate(float deltaTime) {
    // Asked for anew on each update, the closing animation included, so play stays still until the
    // view is gone.
    if (Main* m = main.Get()) m->SkipPhysicsSimulate();
    Window* w = window.Get();
    if (w) w->ManualUpdate(deltaTime);
    // Tested after the window was stepped, so the view goes in the update in which the animation
    // ends. Without a window there is nothing to wait for and it goes at the first update after
    // Close.
    if (closing && !(w && w->IsAnimating())) {
        if (previewTexture) {
            // The image lets go of the texture before it is released. The reset makes a further
            // update skip this block, should one come before the object is really gone.
            if (engine::RawImage* i = preview.Get()) i->SetTexture(nullptr);
            previewTexture->Release();
            previewTexture.reset();
        }
        engine::Destroy(GetGameObject());
    }
}

}  // namespace game
