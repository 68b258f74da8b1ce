/*
 * Fills a scrolling ranking table from the rows it is given and animates its window open and shut.
 * ManualStart creates and stacks the row elements, binds the close controls and begins the
 * opening; ManualUpdate then drives the badge pulse, the window scale and the scroll position. The
 * optional windowAnimationState holds the running animation and also serves as a lock, since
 * OnClose is ignored while it is set. A finished closing animation destroys the view's object, so
 * without updates the window neither opens nor goes away.
 */
#include "game/progression/PseudoRankingView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/flow/Main.h"
#include "game/progression/PseudoRankingTableElement.h"

#include <algorithm>
#include <cmath>

namespace game {

// --- Rows ------------------------------------------------------------------------------------

void PseudoRankingTableElement::Reflect(engine::FieldList& f) {
    f("rank", rank);
    f("additionalRank", additionalRank);
    f("name", name);
    f("score", score);
    f("additionalRankCanvasGroup", additionalRankCanvasGroup);
    f("flag", flag);
    f("additionalRankAlphaSpeed", additionalRankAlphaSpeed);
}

void PseudoRankingTableElement::ManualStart(std::int32_t inRank, std::int32_t inAdditionalRank,
                                            const std::string& inName, std::int32_t inScore,
                                            const std::string& inFlag) {
    if (engine::Text* t = rank.Get()) t->text = std::to_string(inRank);
    if (engine::Text* t = additionalRank.Get()) t->text = std::to_string(inAdditionalRank);
    if (engine::CanvasGroup* g = additionalRankCanvasGroup.Get()) {
        g->GetGameObject()->SetActive(inAdditionalRank > 0);
        g->alpha = 0;
    }
    if (engine::Text* t = name.Get()) t->text = inName;
    if (engine::Text* t = score.Get()) t->text = std::to_string(inScore);
    if (engine::Image* i = flag.Get()) {
        i->sprite = inFlag;
        i->GetGameObject()->SetActive(!inFlag.empty());
    }
    // Restarts the pulse if the same row is filled again.
    elapsedTime = 0;
}

void PseudoRankingTableElement::ManualUpdate(float deltaTime) {
    engine::CanvasGroup* g = additionalRankCanvasGroup.Get();
    // While the badge is hidden its clock stands still too.
    if (!g || !g->GetGameObject()->ActiveSelf()) return;
    elapsedTime += deltaTime;
    // Shifts the sine from -1..1 to 0..1. At speed 1 the badge is fully opaque after about 1.57 s.
    g->alpha = std::sin(elapsedTime * additionalRankAlphaSpeed) * 0.5f + 0.5f;
}

// --- View ------------------------------------------------------------------------------------

void PseudoRankingView::Reflect(engine::FieldList& f) {
    f("window", window);
    f("scrollRect", scrollRect);
    f("contentRoot", contentRoot);
    f("closeButton", closeButton);
    f("background", background);
    f("elementPrefab", elementPrefab);
    f("playerElementPrefab", playerElementPrefab);
    f("rowHeight", rowHeight);
}

void PseudoRankingView::ManualStart(Main& inMain, const std::vector<RankingData>& inRanking) {
    main = &inMain;
    ranking = inRanking;
    engine::RectTransform* content = contentRoot.Get();
    int index = 0;
    for (const RankingData& d : ranking) {
        PseudoRankingTableElement* prefab = d.IsPlayer ? playerElementPrefab.Get() : elementPrefab.Get();
        // A skipped row does not advance index, so the rows that follow close up without a gap.
        if (!prefab || !content) continue;
        PseudoRankingTableElement* e = engine::Instantiate(*prefab, content->GetTransform());
        if (!e) continue;
        e->GetGameObject()->SetActive(true);
        // Rows stack down from the top of the content.
        if (auto* rt = e->GetGameObject()->GetComponent<engine::RectTransform>()) {
            // Anchored to both sides of the content's top edge, with no extra width, so the row
            // spans the content. The pivot is at the row's top, so offsets go down as negatives:
            // at height 80, index 3 sits at -240.
            rt->anchorMin = {0, 1};
            rt->anchorMax = {1, 1};
            rt->pivot = {0.5f, 1};
            rt->sizeDelta = {0, rowHeight};
            rt->anchoredPosition = {0, -rowHeight * static_cast<float>(index)};
        }
        e->ManualStart(d.Rank, d.AdditionalRank, d.Name, d.Score, d.CountryFlag);
        if (d.IsPlayer) playerElement = e;
        ++index;
    }
    if (content) {
        content->anchorMin = {0, 1};
        content->anchorMax = {1, 1};
        content->pivot = {0.5f, 1};
        // Counts only the rows that were really created: 21 rows of height 80 make 1680.
        // CenterPlayerRow divides by this height.
        content->sizeDelta = {0, rowHeight * static_cast<float>(index)};
    }
    for (engine::Button* b : {closeButton.Get(), background.Get()}) {
        if (!b) continue;
        b->OnClick().RemoveAllListeners();
        b->OnClick().AddListener([this] { OnClose(); });
    }
    // Flatten the window now, or it could show at full size before the first update.
    if (engine::RectTransform* w = window.Get()) w->GetTransform()->SetLocalScale({1, 0, 1});
    windowAnimationState = WindowAnimationState{{1, 0, 1}, {1, 1, 1}, 0, 0.2f, false};
    inMain.PlaySe(SE::PseudoRankingViewOpen);
}

void PseudoRankingView::ManualUpdate(float deltaTime) {
    // Comes before the early return, so the badge goes on pulsing once the window is open.
    if (PseudoRankingTableElement* e = playerElement.Get()) e->ManualUpdate(deltaTime);
    if (!windowAnimationState) return;
    WindowAnimationState& a = *windowAnimationState;
    a.ElapsedTime += deltaTime;
    // A zero duration counts as finished instead of dividing by zero.
    const float t = a.Duration > 0 ? std::clamp(a.ElapsedTime / a.Duration, 0.0f, 1.0f) : 1.0f;
    // Fast at first, then slowing: half the time gives 0.75 of the way.
    const float e = 1 - (1 - t) * (1 - t);
    engine::RectTransform* w = window.Get();
    if (w) w->GetTransform()->SetLocalScale(a.StartScale + (a.TargetScale - a.StartScale) * std::clamp(e, 0.0f, 1.0f));
    // Runs only while the window is animating; afterwards the scroll position is left to the user.
    CenterPlayerRow();
    if (e >= 0.999f) {
        if (w) w->GetTransform()->SetLocalScale(a.TargetScale);
        // Read before the reset, because a refers to the value inside the optional.
        const bool close = a.CloseRequest;
        windowAnimationState.reset();
        if (close) engine::Destroy(GetGameObject());
    }
}

void PseudoRankingView::CenterPlayerRow() {
    PseudoRankingTableElement* e = playerElement.Get();
    engine::ScrollRect* scroll = scrollRect.Get();
    engine::RectTransform* content = contentRoot.Get();
    if (!e || !scroll || !content) return;
    auto* rt = e->GetGameObject()->GetComponent<engine::RectTransform>();
    const float height = content->sizeDelta.y;
    if (!rt || !(height > 0)) return;
    // Distance from the content's top to the middle of the row, turned into a scroll position
    // where 1 is the top. Height 80 at offset -240 in a content of 800 is 280 down, giving 0.65.
    const float y = 1 - (rt->sizeDelta.y * 0.5f - rt->anchoredPosition.y) / height;
    scroll->SetNormalizedPosition({0, std::clamp(y, 0.0f, 1.0f)});
}

void PseudoRankingView::OnClose() {
    // Ignores clicks during the opening, and a second click cannot restart the closing.
    if (windowAnimationState) return;
    engine::RectTransform* w = window.Get();
    // Starts from the current scale to avoid a jump. With no window the timer still runs, so the
    // view is still destroyed.
    const engine::Vec3 from = w ? w->GetTransform()->LocalScale() : engine::Vec3{1, 1, 1};
    windowAnimationState = WindowAnimationState{from, {1, 0, 1}, 0, 0.2f, true};
    if (Main* m = main.Get()) m->PlaySe(SE::PseudoRankingViewClose);
}

}  // namespace game
