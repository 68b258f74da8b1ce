// Layout (anchors, pivots, rotation), group alpha, hit order and masks, buttons and scroll areas.
#include "engine/ui/UiTestScene.h"

using namespace engine;

namespace {

// Measuring from the canvas's own corner makes the expected numbers independent of where the
// canvas has its origin. The first node is the canvas. The rectangle must be part of the layout,
// as the result of Find is used unchecked.
Vec2 CanvasMin(const UiLayout& l, RectTransform* rt) {
    const UiNode* n = l.Find(rt);
    return n->toCanvas.Apply(n->local.Min()) - l.Nodes()[0].local.Min();  // from the canvas's bottom left
}

// Anchors and pivot are fractions, of the parent and of the rectangle itself. pos moves the pivot
// away from the anchor, and size is added to the span between the anchors, so a negative size
// leaves margins.
struct AnchorCase {
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    Vec2 wantMin, wantSize;
};

TEST(UiLayout, AnchorsPivotsAndSizes) {
    // For the top-left case the anchor is at (0, 2000) and pos puts the pivot at (20, 1980). The
    // pivot is the top edge, so the bottom lies 100 lower, at 1880. For the bottom strip the width
    // is 1000 - 20 = 980, and half of that to the left of 500 gives 10.
    const AnchorCase cases[] = {
        // Centred 100x50 at the middle of a 1000x2000 screen.
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {450, 975}, {100, 50}},
        // Top-left corner, pivot at its top left, 20 px in.
        {{0, 1}, {0, 1}, {0, 1}, {20, -20}, {200, 100}, {20, 1880}, {200, 100}},
        // Stretched across the bottom with 10 px margins, 300 high.
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-20, 300}, {10, 10}, {980, 300}},
        // Full stretch.
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {1000, 2000}},
    };
    for (const AnchorCase& c : cases) {
        UiTestScene t(1000, 2000);
        Canvas* canvas = t.MakeCanvas("Canvas");
        RectTransform* rt = t.MakeRect(canvas, "R", c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size);
        UiLayout l;
        l.Build(*canvas, 1000, 2000);
        const UiNode* n = l.Find(rt);
        // Checked here because CanvasMin below uses the node without asking.
        ASSERT_NE(n, nullptr);
        EXPECT_NEAR(CanvasMin(l, rt).x, c.wantMin.x, 1e-3f);
        EXPECT_NEAR(CanvasMin(l, rt).y, c.wantMin.y, 1e-3f);
        EXPECT_NEAR(n->local.width, c.wantSize.x, 1e-3f);
        EXPECT_NEAR(n->local.height, c.wantSize.y, 1e-3f);
    }
}

TEST(UiLayout, ChildrenFollowParentPivotRotationAndScale) {
    UiTestScene t(1000, 1000);
    Canvas* canvas = t.MakeCanvas("Canvas");
    // The pivot is the parent's bottom-left corner and lies at the screen centre, so rotation and
    // scale both turn about (500, 500).
    RectTransform* parent = t.MakeRect(canvas, "P", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {200, 100});
    parent->GetTransform()->SetLocalEulerAngles({0, 0, 90});
    parent->GetTransform()->SetLocalScale({2, 2, 1});
    // A child at the parent's right edge, middle.
    RectTransform* child = t.MakeRect(parent, "C", {1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    UiLayout l;
    l.Build(*canvas, 1000, 1000);
    const UiNode* n = l.Find(child);
    // Parent pivot at the screen centre; its +x runs up after 90° counter-clockwise, doubled.
    Vec2 centre = n->toCanvas.Apply({0, 0}) - l.Nodes()[0].local.Min();
    // The child's centre is at (200, 50) from the parent's pivot. Doubled that is (400, 100), and
    // a quarter turn makes it (-100, 400), so it ends up at (400, 900).
    EXPECT_NEAR(centre.x, 500 - 2 * 50, 1e-3f);
    EXPECT_NEAR(centre.y, 500 + 2 * 200, 1e-3f);
}

TEST(UiLayout, ReferenceResolutionScalesTheCanvas) {
    UiTestScene t(540, 960);
    Canvas* canvas = t.MakeCanvas("Canvas");
    // Half the reference size in both directions, so whichever axis decides, the scale is 0.5.
    canvas->referenceResolution = {1080, 1920};
    RectTransform* rt = t.MakeRect(canvas, "R", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 200});
    UiLayout l;
    l.Build(*canvas, 540, 960);
    EXPECT_FLOAT_EQ(l.ScaleFactor(), 0.5f);
    Vec2 s;
    const UiNode* n = l.Find(rt);
    // The top-right corner is at 100 + 200 = 300 canvas units, which is 150 pixels on screen. The
    // conversion can fail, and s means something only if it succeeded.
    ASSERT_TRUE(l.CanvasToScreen(n->toCanvas.Apply(n->local.Max()), s));
    EXPECT_NEAR(s.x, 150, 1e-3f);
    EXPECT_NEAR(s.y, 150, 1e-3f);
}

TEST(UiLayout, GroupAlphaMultipliesAndIgnoreParentGroupsResets) {
    UiTestScene t(100, 100);
    Canvas* canvas = t.MakeCanvas("Canvas");
    RectTransform* a = t.MakeRect(canvas, "A", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    a->GetGameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    RectTransform* b = t.MakeRect(a, "B", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    b->GetGameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    RectTransform* c = t.MakeRect(b, "C", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* own = c->GetGameObject()->AddComponent<CanvasGroup>();
    own->alpha = 0.8f;
    // Cuts the chain: the group starts again from its own alpha instead of multiplying it by the
    // 0.25 above it.
    own->ignoreParentGroups = true;
    RectTransform* d = t.MakeRect(b, "D", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    UiLayout l;
    l.Build(*canvas, 100, 100);
    EXPECT_FLOAT_EQ(l.Find(a)->alpha, 0.5f);
    // Groups multiply down the tree, 0.5 * 0.5 = 0.25. D has no group of its own and takes over
    // B's result unchanged.
    EXPECT_FLOAT_EQ(l.Find(b)->alpha, 0.25f);
    EXPECT_FLOAT_EQ(l.Find(c)->alpha, 0.8f);
    EXPECT_FLOAT_EQ(l.Find(d)->alpha, 0.25f);
}

TEST(UiHitTest, FrontToBackAcrossSiblingsCanvasesAndGroups) {
    UiTestScene t(1000, 1000);
    // The number orders the canvases: whatever lies on the one with 5 is in front of everything on
    // the one with 0.
    Canvas* low = t.MakeCanvas("Low", 0);
    Canvas* high = t.MakeCanvas("High", 5);
    RectTransform* back = t.MakeRect(low, "Back", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectTransform* front = t.MakeRect(low, "Front", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    RectTransform* top = t.MakeRect(high, "Top", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100});

    std::vector<RaycastResult> hits;
    PointerEventData e;
    e.position = {500, 500};
    // The results run from front to back. The call replaces what the vector held: reusing it for
    // the next point again gives 2 entries, not 4.
    t.events.RaycastAll(e, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject, front->GetGameObject());  // later sibling is in front
    EXPECT_EQ(hits[1].gameObject, back->GetGameObject());

    // Front covers 400 to 600 in both directions and so misses this point; Top covers 0 to 100 and
    // includes it.
    e.position = {50, 50};
    t.events.RaycastAll(e, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject, top->GetGameObject());  // the higher canvas wins
    EXPECT_EQ(hits[1].gameObject, back->GetGameObject());

    // A group that does not block raycasts hides its subtree from hits; raycastTarget false too.
    front->GetGameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    // Both switches take effect on the next raycast. The point is still (50, 50), so the call
    // after this tests Top, and the one at (500, 500) tests Front.
    top->GetGameObject()->GetComponent<Image>()->raycastTarget = false;
    t.events.RaycastAll(e, hits);
    ASSERT_EQ(hits.size(), 1u);
    e.position = {500, 500};
    t.events.RaycastAll(e, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].gameObject, back->GetGameObject());
}

TEST(UiHitTest, MasksCutHitsOutsideTheirRectangle) {
    UiTestScene t(1000, 1000);
    Canvas* canvas = t.MakeCanvas("Canvas");
    // The last argument leaves the view itself out of the hits: it covers (50, 50) as well, yet
    // only Big is reported there.
    RectTransform* view = t.MakeRect(canvas, "View", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100}, false);
    view->GetGameObject()->AddComponent<RectMask>();
    RectTransform* big = t.MakeRect(view, "Big", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {500, 500});
    std::vector<RaycastResult> hits;
    PointerEventData e;
    e.position = {50, 50};
    t.events.RaycastAll(e, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].gameObject, big->GetGameObject());
    // Inside Big, which reaches to 500, but outside the view's 100 by 100, so the mask removes the
    // hit.
    e.position = {300, 300};
    t.events.RaycastAll(e, hits);
    EXPECT_TRUE(hits.empty());
}

TEST(UiButton, ClickNeedsPressAndReleaseOverItAndInteractable) {
    UiTestScene t(1000, 1000);
    Canvas* canvas = t.MakeCanvas("Canvas");
    RectTransform* rt = t.MakeRect(canvas, "Button", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    auto* button = rt->GetGameObject()->AddComponent<Button>();
    // Two counters tell the old listener from the new one after the replacement.
    int first = 0, second = 0;
    button->OnClick().AddListener([&] { ++first; });

    // Each Process call stands for one frame and lists the pointers present in it. Pointer -1 is
    // the mouse; 0 is a finger.
    t.events.Process({UiTestScene::Press(-1, {500, 500})});
    EXPECT_TRUE(button->IsPressed());
    t.events.Process({UiTestScene::Release(-1, {500, 500})});
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(first, 1);

    // Listeners can be replaced.
    button->OnClick().RemoveAllListeners();
    button->OnClick().AddListener([&] { ++second; });
    t.events.Process({UiTestScene::Press(-1, {500, 500})});
    t.events.Process({UiTestScene::Release(-1, {500, 500})});
    // The first counter standing still proves that the old listener is gone and did not merely run
    // beside the new one.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    // Released elsewhere: no click.
    t.events.Process({UiTestScene::Press(-1, {500, 500})});
    // The point lies outside the button, so the press ends without a click.
    t.events.Process({UiTestScene::Release(-1, {10, 10})});
    EXPECT_EQ(second, 1);

    // A group above that is not interactable disables the button.
    canvas->GetGameObject()->AddComponent<CanvasGroup>()->interactable = false;
    EXPECT_FALSE(button->IsInteractable());
    t.events.Process({UiTestScene::Press(-1, {500, 500})});
    t.events.Process({UiTestScene::Release(-1, {500, 500})});
    EXPECT_EQ(second, 1);
}

TEST(UiEvents, PointerThatVanishesWhileHeldReleasesWithoutAClick) {
    UiTestScene t(1000, 1000);
    Canvas* canvas = t.MakeCanvas("Canvas");
    RectTransform* rt = t.MakeRect(canvas, "Button", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    auto* button = rt->GetGameObject()->AddComponent<Button>();
    int clicks = 0;
    button->OnClick().AddListener([&] { ++clicks; });
    RectTransform* view = t.MakeRect(canvas, "View", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 400});
    auto* scroll = view->GetGameObject()->AddComponent<ScrollRect>();
    scroll->content = t.MakeRect(view, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1200});

    // The mouse holds the button and a finger drags the list; then both vanish from the input
    // (handed to the debug window, say) without a release.
    t.events.Process({UiTestScene::Press(-1, {500, 500}), UiTestScene::Press(0, {200, 100})});
    // The finger has moved 200 pixels, enough for the press to become a drag, while the mouse
    // stays on its button.
    t.events.Process({UiTestScene::Hold(-1, {500, 500}), UiTestScene::Hold(0, {200, 300})});
    // These have to hold before the pointers vanish; otherwise the checks afterwards would pass
    // without testing anything.
    ASSERT_TRUE(button->IsPressed());
    ASSERT_TRUE(scroll->IsDragging());
    // An empty list means no pointer is present any more, which ends both the press and the drag.
    // It must not count as a release over the button, so no click follows.
    t.events.Process({});
    EXPECT_FALSE(button->IsPressed());
    EXPECT_FALSE(scroll->IsDragging());
    EXPECT_EQ(clicks, 0);
    // Coming back it starts afresh.
    t.events.Process({UiTestScene::Press(-1, {500, 500})});
    // The same pointer id works again, so nothing of the interrupted press was left behind.
    t.events.Process({UiTestScene::Release(-1, {500, 500})});
    EXPECT_EQ(clicks, 1);
}

// The event system holds what a pointer pressed and drags across frames; an object destroyed in
// between (at once, at the end of the frame, or by the handler of the press itself) is let go,
// never called. Under ASan or valgrind a raw pointer here is a heap-use-after-free.
TEST(UiEvents, ObjectsDestroyedWhilePressedOrDraggedAreLetGo) {
    // The moment of destruction: between two frames, queued and carried out by the scene, or while
    // the event system is still calling the press handler.
    enum class Kill { Immediate, Deferred, InPressHandler };
    struct Case {
        Kill kill;
        bool dragTheList;  // else press the button
    };
    // The list has no case for InPressHandler because that listener is attached to the button.
    const Case cases[] = {
        {Kill::Immediate, false}, {Kill::Deferred, false}, {Kill::InPressHandler, false},
        {Kill::Immediate, true},  {Kill::Deferred, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kill " << int(c.kill) << (c.dragTheList ? " list" : " button"));
        UiTestScene t(1000, 1000);
        Canvas* canvas = t.MakeCanvas("Canvas");
        RectTransform* rt = t.MakeRect(canvas, "Button", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
        auto* button = rt->GetGameObject()->AddComponent<Button>();
        RectTransform* view = t.MakeRect(canvas, "View", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 400});
        auto* scroll = view->GetGameObject()->AddComponent<ScrollRect>();
        scroll->content = t.MakeRect(view, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1200});
        // The reference turns empty once its object is destroyed, so the test can ask about the
        // victim afterwards, which a raw pointer would not allow.
        Ref<GameObject> victim = c.dragTheList ? view->GetGameObject() : rt->GetGameObject();
        // The button destroys its own object while its OnPress signal is running, so the code that
        // called the handler must not touch the button when it returns.
        if (c.kill == Kill::InPressHandler) button->OnPress().AddListener([&] { DestroyImmediate(victim.Get()); });

        const Vec2 at = c.dragTheList ? Vec2(200, 100) : Vec2(500, 500);
        t.events.Process({UiTestScene::Press(0, at)});
        if (c.dragTheList) {
            // The finger has to move before the list counts as dragged. The drag then holds a
            // reference of its own, which is the one under test.
            t.events.Process({UiTestScene::Hold(0, at + Vec2(0, 200))});
            ASSERT_TRUE(scroll->IsDragging());
        }
        if (c.kill == Kill::Immediate) DestroyImmediate(victim.Get());
        if (c.kill == Kill::Deferred) {
            // Destroy only queues the object; the scene removes it when the queue is processed, as
            // it would at the end of a frame.
            Destroy(victim.Get());
            t.scene.ProcessDestroyQueue();
        }
        // Makes sure the victim is really gone, since the events below prove something only in
        // that case.
        ASSERT_FALSE(victim);
        EXPECT_EQ(t.events.CurrentHit(0), nullptr);
        // The pointer carries on as if nothing had happened. These two calls are the ones that
        // would reach the destroyed object if it were still held.
        t.events.Process({UiTestScene::Hold(0, at + Vec2(0, 300))});
        t.events.Process({UiTestScene::Release(0, at + Vec2(0, 300))});

        // What is left still works.
        if (c.dragTheList) {
            int clicks = 0;
            button->OnClick().AddListener([&] { ++clicks; });
            // The same pointer id is used on the surviving button, so anything left over from the
            // drag would show up as a missing click.
            t.events.Process({UiTestScene::Press(0, {500, 500})});
            t.events.Process({UiTestScene::Release(0, {500, 500})});
            EXPECT_EQ(clicks, 1);
        }
    }
}

TEST(UiScrollRect, DragMovesContentWithinBoundsAndReportsNormalizedPosition) {
    UiTestScene t(1000, 1000);
    Canvas* canvas = t.MakeCanvas("Canvas");
    RectTransform* view = t.MakeRect(canvas, "View", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 400});
    view->GetGameObject()->AddComponent<RectMask>();
    auto* scroll = view->GetGameObject()->AddComponent<ScrollRect>();
    // Content 1200 high, top-aligned: shows its top at first.
    RectTransform* content = t.MakeRect(view, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1200});
    scroll->content = content;
    // Normalized y runs from 1 at the top of the content to 0 at the bottom.
    EXPECT_NEAR(scroll->NormalizedPosition().y, 1.0f, 1e-4f);

    // Drag up by 400 px (a press on the content, which has no drag handler itself).
    t.events.Process({UiTestScene::Press(0, {200, 100})});
    t.events.Process({UiTestScene::Hold(0, {200, 300})});
    EXPECT_TRUE(scroll->IsDragging());
    // The finger goes from 100 to 500 in two steps. The content must follow by the full 400, so
    // the distance covered before the drag began is not lost.
    t.events.Process({UiTestScene::Hold(0, {200, 500})});
    t.events.Process({UiTestScene::Release(0, {200, 500})});
    EXPECT_FALSE(scroll->IsDragging());
    EXPECT_NEAR(content->anchoredPosition.y, 400, 1e-3f);
    // The content can travel 1200 - 400 = 800. Having moved 400 of that it stands at 1 - 400 / 800
    // = 0.5.
    EXPECT_NEAR(scroll->NormalizedPosition().y, 0.5f, 1e-4f);

    scroll->ScrollBy({0, 5000});  // clamped at the bottom end
    EXPECT_NEAR(scroll->NormalizedPosition().y, 0.0f, 1e-4f);
    // The way back from a fraction to a position: (1 - 0.25) * 800 = 600.
    scroll->SetNormalizedPosition({0, 0.25f});
    EXPECT_NEAR(content->anchoredPosition.y, 600, 1e-3f);
}

}  // namespace
