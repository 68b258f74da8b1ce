// Layout, hit testing, events, buttons and scroll areas of the UI (nothing here draws).
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {

// Turns RectTransform trees into flat node lists and routes pointer input through them. For each
// pointer, EventSystem::Process asks the enabled raycasters for hits; a GraphicRaycaster rebuilds
// its canvas's UiLayout, tests the point against the nodes back to front and returns results,
// which Compare sorts. The front hit then decides which handlers receive press, drag, release and
// click, among them Button and ScrollRect. ScrollRect also rebuilds the raycaster's layout to
// measure its content, so node pointers must not be kept across calls. Process has to make itself
// current first, because raycasting takes the screen size from the current event system.
Affine2 Affine2::Inverse() const {
    float det = glm::determinant(m);
    // A scale of zero on either axis makes the determinant zero, and inverting would then divide
    // by zero.
    if (std::fabs(det) < 1e-12f) return {};
    glm::mat2 inv = glm::inverse(m);
    // Solving p' = m * p + t for p gives inv * p' - inv * t, so the new translation is -(inv * t).
    return {inv, -(inv * t)};
}

void RectTransform::Reflect(FieldList& f) {
    f("anchorMin", anchorMin);
    f("anchorMax", anchorMax);
    f("pivot", pivot);
    f("anchoredPosition", anchoredPosition);
    f("sizeDelta", sizeDelta);
}

// The anchors span part of the parent and sizeDelta is added to that span. With a parent 400 wide,
// anchors 0 and 1 and a sizeDelta of -20, the width is 380; a pivot of 0.5 then puts x at -190.
// With equal anchors the span is zero and sizeDelta is the whole size.
Rect RectTransform::LocalRect(const Rect& parent) const {
    Vec2 a0 = parent.Min() + anchorMin * parent.Size();
    Vec2 a1 = parent.Min() + anchorMax * parent.Size();
    Vec2 size = (a1 - a0) + sizeDelta;
    return {-size.x * pivot.x, -size.y * pivot.y, size.x, size.y};
}

Affine2 RectTransform::LocalToParent(const Rect& parent) const {
    Vec2 a0 = parent.Min() + anchorMin * parent.Size();
    Vec2 a1 = parent.Min() + anchorMax * parent.Size();
    // The reference point lies between the anchors at the pivot's fraction. For a parent from -200
    // to 200 with anchors 0 and 1, pivot 0.5 and anchored position 10, the pivot lands at 10.
    Vec2 pivotPos = a0 + (a1 - a0) * pivot + anchoredPosition;
    const Transform* t = GetTransform();
    float z = t ? glm::radians(t->LocalEulerAngles().z) : 0.0f;
    Vec3 s = t ? t->LocalScale() : Vec3(1);
    // Positive z turns counter-clockwise as seen on the screen.
    glm::mat2 rot{std::cos(z), std::sin(z), -std::sin(z), std::cos(z)};
    glm::mat2 scale{s.x, 0, 0, s.y};
    // Scale applies first, then rotation, both about the pivot, since local space has its origin
    // there; the translation comes last.
    return {rot * scale, pivotPos};
}

void Canvas::Reflect(FieldList& f) {
    f("renderMode", renderMode);
    f("sortingOrder", sortingOrder);
    f("worldCamera", worldCamera);
    f("planeDistance", planeDistance);
    f("referenceResolution", referenceResolution);
    f("matchWidthOrHeight", matchWidthOrHeight);
}

// World-space canvases and unusable sizes get 1, so callers can divide by the result and no
// logarithm sees zero or a negative number.
float Canvas::ScaleFactor(float w, float h) const {
    if (renderMode == RenderMode::WorldSpace || referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0)
        return 1.0f;
    // Blending the logarithms makes doubling and halving cancel out. With a reference of 1080 x
    // 1920 and a screen of 2160 x 1920, lw is 1 and lh is 0, so a match of 0.5 gives 2^0.5, about
    // 1.41; a match of 0 follows the width alone and 1 the height alone.
    float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(lw + (lh - lw) * m);
}

void CanvasGroup::Reflect(FieldList& f) {
    f("alpha", alpha);
    f("interactable", interactable);
    f("blocksRaycasts", blocksRaycasts);
    f("ignoreParentGroups", ignoreParentGroups);
}

void Graphic::Reflect(FieldList& f) {
    f("color", color);
    f("raycastTarget", raycastTarget);
}

void Image::Reflect(FieldList& f) {
    // The override replaces the base version, so the shared fields are visited only through this
    // call.
    Graphic::Reflect(f);
    f("sprite", sprite);
    f("cornerRadius", cornerRadius);
}

void RawImage::Reflect(FieldList& f) {
    Graphic::Reflect(f);
    f("uvRect", uvRect);
}

// The texture is not among the reflected fields, so it is carried over here. Both components then
// share ownership of one render texture. The cast relies on original being a RawImage.
void RawImage::OnCloned(const Component& original) { texture_ = static_cast<const RawImage&>(original).texture_; }

void Text::Reflect(FieldList& f) {
    Graphic::Reflect(f);
    f("text", text);
    f("fontSize", fontSize);
    f("alignment", alignment);
    f("outlineColor", outlineColor);
}

// ---- Layout ----

void UiLayout::Build(Canvas& canvas, float w, float h) {
    canvas_ = &canvas;
    screenW_ = w;
    screenH_ = h;
    // Cleared before the root check, so a canvas without a RectTransform ends up with no nodes:
    // conversions return false and Find returns null instead of using the previous layout.
    nodes_.clear();
    scale_ = canvas.ScaleFactor(w, h);
    RectTransform* root = canvas.GetGameObject()->GetComponent<RectTransform>();
    if (!root) return;
    Rect rootRect;
    if (canvas.renderMode == Canvas::RenderMode::WorldSpace) {
        // A world-space root has no parent rectangle to anchor to, so sizeDelta alone is its size
        // and the anchors are ignored.
        rootRect = {-root->sizeDelta.x * root->pivot.x, -root->sizeDelta.y * root->pivot.y, root->sizeDelta.x, root->sizeDelta.y};
    } else {
        float cw = w / scale_, ch = h / scale_;
        // Canvas space has its origin at the screen's centre. A 2160 x 3840 screen at scale 2
        // gives a root of 1080 x 1920 starting at (-540, -960).
        rootRect = {-cw * 0.5f, -ch * 0.5f, cw, ch};
    }
    float alpha = 1;
    bool blocks = true, interactable = true;
    if (auto* g = canvas.GetGameObject()->GetComponent<CanvasGroup>(); g && g->Enabled()) {
        alpha = g->alpha;
        blocks = g->blocksRaycasts;
        interactable = g->interactable;
    }
    // The root is always node 0, and both screen conversions read its rectangle by that index. Its
    // map is the identity because canvas space is the root's own space.
    nodes_.push_back({root, rootRect, Affine2{}, alpha, blocks, interactable, -1});
    int mask = root->GetGameObject()->GetComponent<RectMask>() ? 0 : -1;
    Transform* t = root->GetTransform();
    for (int i = 0; i < t->ChildCount(); ++i) {
        GameObject* c = t->GetChild(i)->GetGameObject();
        // A child that is inactive or lacks a RectTransform is skipped with its whole subtree, so
        // elements below a plain object are not laid out.
        if (auto* rt = c->GetComponent<RectTransform>(); rt && c->ActiveSelf()) Visit(rt, rootRect, Affine2{}, alpha, blocks, interactable, mask);
    }
}

// Adds one node, then its children, so parents come before their descendants and later siblings
// after earlier ones. The group state and mask are passed by value, so changes made here reach the
// subtree but not the siblings.
void UiLayout::Visit(RectTransform* rt, const Rect& parentLocal, const Affine2& parentToCanvas, float alpha, bool blocks,
                     bool interactable, int mask) {
    GameObject* go = rt->GetGameObject();
    if (auto* g = go->GetComponent<CanvasGroup>(); g && g->Enabled()) {
        // Such a group starts afresh: under a parent alpha of 0.5, its own 0.8 stays 0.8, where an
        // ordinary group would yield 0.4. It can also restore hits and interaction that an
        // ancestor turned off.
        if (g->ignoreParentGroups) {
            alpha = g->alpha;
            blocks = g->blocksRaycasts;
            interactable = g->interactable;
        } else {
            alpha *= g->alpha;
            blocks = blocks && g->blocksRaycasts;
            interactable = interactable && g->interactable;
        }
    }
    Rect local = rt->LocalRect(parentLocal);
    Affine2 toCanvas = parentToCanvas * rt->LocalToParent(parentLocal);
    int index = int(nodes_.size());
    nodes_.push_back({rt, local, toCanvas, alpha, blocks, interactable, mask});
    // Changed only after the node is stored, so a mask clips its descendants and not itself. The
    // node keeps the index of the outer mask, which links nested masks into a chain.
    if (go->GetComponent<RectMask>()) mask = index;
    Transform* t = rt->GetTransform();
    for (int i = 0; i < t->ChildCount(); ++i) {
        GameObject* c = t->GetChild(i)->GetGameObject();
        if (auto* crt = c->GetComponent<RectTransform>(); crt && c->ActiveSelf()) Visit(crt, local, toCanvas, alpha, blocks, interactable, mask);
    }
}

bool UiLayout::CanvasToScreen(const Vec2& p, Vec2& out) const {
    if (!canvas_ || nodes_.empty()) return false;
    if (canvas_->renderMode != Canvas::RenderMode::WorldSpace) {
        const Rect& r = nodes_[0].local;
        // The lower-left corner of the root maps to pixel (0, 0); scale_ turns canvas units into
        // pixels.
        out = (p - r.Min()) * scale_;
        return true;
    }
    Camera* cam = canvas_->worldCamera.Get();
    if (!cam) return false;
    Vec3 world = canvas_->GetTransform()->TransformPoint(Vec3(p, 0));
    Vec3 s = cam->WorldToScreenPoint(world, screenW_, screenH_);
    out = Vec2(s);
    // A point behind the camera still leaves a value in out, so callers must check the result
    // before using it.
    return s.z > 0;
}

bool UiLayout::ScreenToCanvas(const Vec2& screen, Vec2& out) const {
    if (!canvas_ || nodes_.empty()) return false;
    if (canvas_->renderMode != Canvas::RenderMode::WorldSpace) {
        out = screen / scale_ + nodes_[0].local.Min();
        return true;
    }
    Camera* cam = canvas_->worldCamera.Get();
    if (!cam) return false;
    Vec3 o, d;
    cam->ScreenPointToRay(screen, screenW_, screenH_, o, d);
    const Transform* t = canvas_->GetTransform();
    Vec3 n = t->Forward(), c = t->Position();
    float den = glm::dot(n, d);
    if (std::fabs(den) < 1e-6f) return false;
    // Intersects the ray o + d * k with the canvas plane through c with normal n. From the origin
    // along +z to a plane at z = 10 facing the same way, k is 10 / 1 = 10. A ray nearly parallel
    // to the plane was rejected above, and a negative k means the plane lies behind the ray's
    // start.
    float k = glm::dot(c - o, n) / den;
    if (k < 0) return false;
    out = Vec2(t->InverseTransformPoint(o + d * k));
    return true;
}

// A linear search. The returned pointer points into nodes_, so the next Build invalidates it.
const UiNode* UiLayout::Find(const RectTransform* r) const {
    for (auto& n : nodes_)
        if (n.rect == r) return &n;
    return nullptr;
}

// Results are appended and out is not cleared, so the caller empties it first.
void UiLayout::HitTest(const Vec2& screen, std::vector<Graphic*>& out) const {
    Vec2 p;
    if (!ScreenToCanvas(screen, p)) return;
    // The point is taken into the node's own space rather than the rectangle into canvas space, so
    // the plain rectangle test also holds for rotated and scaled elements.
    auto inside = [&](const UiNode& n) { return n.local.Contains(n.toCanvas.Inverse().Apply(p)); };
    for (int i = int(nodes_.size()) - 1; i >= 0; --i) {
        const UiNode& n = nodes_[size_t(i)];
        if (!n.blocksRaycasts) continue;
        GameObject* go = n.rect->GetGameObject();
        // Build skips inactive children, but an object may have been deactivated since the layout
        // was built.
        if (!go->ActiveInHierarchy()) continue;
        Graphic* g = go->GetComponent<Graphic>();
        if (!g || !g->Enabled() || !g->raycastTarget || !inside(n)) continue;
        bool masked = false;
        // Follows the chain from the nearest mask outwards. The point must lie inside each one, so
        // content that sticks out of an outer mask cannot be hit through an inner one.
        for (int m = n.mask; m >= 0 && !masked; m = nodes_[size_t(m)].mask) masked = !inside(nodes_[size_t(m)]);
        if (!masked) out.push_back(g);
    }
}

// ---- Raycasters and the event system ----

int BaseRaycaster::SortOrderPriority() const { return INT_MIN; }
// The lowest value for both priorities, so raycasters that do not override them tie in Compare and
// the later criteria decide.
int BaseRaycaster::RenderOrderPriority() const { return INT_MIN; }

// A function-local static is constructed on first use, so registration does not depend on the
// order in which static objects are initialized. The pointers do not own the raycasters.
std::vector<BaseRaycaster*>& EventSystem::Raycasters() {
    static std::vector<BaseRaycaster*> list;
    return list;
}

void BaseRaycaster::OnEnable() {
    auto& l = EventSystem::Raycasters();
    // A second entry for the same raycaster would make RaycastAll report its hits twice.
    if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}

void BaseRaycaster::OnDisable() {
    auto& l = EventSystem::Raycasters();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

// Overlay canvases report no camera, which also leaves their hit distance at 0 in Raycast.
Camera* GraphicRaycaster::EventCamera() const {
    Canvas* c = GetGameObject()->GetComponent<Canvas>();
    return c && c->renderMode != Canvas::RenderMode::ScreenSpaceOverlay ? c->worldCamera.Get() : nullptr;
}

int GraphicRaycaster::SortOrderPriority() const {
    Canvas* c = GetGameObject()->GetComponent<Canvas>();
    return c && c->renderMode == Canvas::RenderMode::ScreenSpaceOverlay ? c->sortingOrder : INT_MIN;
}

int GraphicRaycaster::RenderOrderPriority() const {
    // Overlays draw after every camera, so they are in front of anything a camera sees.
    Canvas* c = GetGameObject()->GetComponent<Canvas>();
    return c && c->renderMode == Canvas::RenderMode::ScreenSpaceOverlay ? INT_MAX : INT_MIN;
}

void GraphicRaycaster::Raycast(const PointerEventData& e, std::vector<RaycastResult>& results) {
    Canvas* canvas = GetGameObject()->GetComponent<Canvas>();
    EventSystem* es = EventSystem::Current();
    if (!canvas || !canvas->IsActiveAndEnabled() || !es) return;
    // Rebuilt for each query, so hits follow elements that moved or changed since the last one.
    layout_.Build(*canvas, es->ScreenWidth(), es->ScreenHeight());
    hits_.clear();
    layout_.HitTest(e.position, hits_);
    Camera* cam = EventCamera();
    float distance = 0;
    if (cam) distance = canvas->renderMode == Canvas::RenderMode::ScreenSpaceCamera ? canvas->planeDistance
                                                                                 : glm::distance(cam->GetTransform()->Position(), canvas->GetTransform()->Position());
    for (Graphic* g : hits_) {
        RaycastResult r;
        r.gameObject = g->GetGameObject();
        r.module = this;
        r.distance = distance;
        // The position in the list shared by all raycasters, which Compare uses as its last
        // tie-break.
        r.index = int(results.size());
        const UiNode* n = layout_.Find(g->GetGameObject()->GetComponent<RectTransform>());
        // The node's index in draw order, so a larger depth means drawn later and therefore in
        // front. The subtraction is valid because Find returns a pointer into the same vector.
        r.depth = n ? int(n - layout_.Nodes().data()) : 0;
        r.sortingOrder = canvas->sortingOrder;
        r.screenPosition = e.position;
        results.push_back(r);
    }
}

// Returns true when a is in front of b. Between different raycasters, camera depth is decisive
// first, if both have a camera, then the two priorities; after that come layer, order, depth,
// distance and index.
bool EventSystem::Compare(const RaycastResult& a, const RaycastResult& b) {
    if (a.module != b.module) {
        Camera* ca = a.module ? a.module->EventCamera() : nullptr;
        Camera* cb = b.module ? b.module->EventCamera() : nullptr;
        if (ca && cb && ca->depth != cb->depth) return ca->depth > cb->depth;
        int sa = a.module ? a.module->SortOrderPriority() : INT_MIN, sb = b.module ? b.module->SortOrderPriority() : INT_MIN;
        if (sa != sb) return sa > sb;
        int ra = a.module ? a.module->RenderOrderPriority() : INT_MIN, rb = b.module ? b.module->RenderOrderPriority() : INT_MIN;
        if (ra != rb) return ra > rb;
    }
    if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    // Depths are node indices within one layout, so they say nothing across two canvases.
    if (a.module == b.module && a.depth != b.depth) return a.depth > b.depth;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
}

void EventSystem::RaycastAll(const PointerEventData& e, std::vector<RaycastResult>& out) {
    out.clear();
    // A copy: a raycaster may be disabled by an event handler mid-way.
    auto modules = Raycasters();
    for (BaseRaycaster* m : modules)
        if (m->IsActiveAndEnabled()) m->Raycast(e, out);
    std::stable_sort(out.begin(), out.end(), Compare);
}

namespace {

// Runs the hierarchy search with an empty call, which finds the object that would take the event
// without delivering it.
template <class Handler>
GameObject* FindHandler(GameObject* go) {
    return ExecuteHierarchy<Handler>(go, [](Handler&) {});
}

// Calls just the first active and enabled component on this object that implements Handler. It
// returns right after the call and does not touch the component list again, which matters because
// the handler may destroy the object.
template <class Handler, class F>
bool ExecuteOn(GameObject* go, F&& call) {
    if (!go) return false;
    for (auto& c : go->Components()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<Handler*>(c.get())) {
            call(*h);
            return true;
        }
    }
    return false;
}

}  // namespace

void EventSystem::Process(const std::vector<PointerInput>& input) {
    // Must come before any raycast: GraphicRaycaster::Raycast reads the screen size from the
    // current event system and returns without hits if there is none.
    SetCurrent(this);
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        bool live = std::any_of(input.begin(), input.end(), [&](const PointerInput& p) { return p.id == it->first; });
        if (live) {
            ++it;
            continue;
        }
        // A pointer can vanish while held (input handed to the debug window, focus lost): let
        // go of what it pressed and dragged, without a click, so no button stays down.
        PointerEventData& d = it->second;
        if (d.pressed) {
            ExecuteOn<IPointerUpHandler>(d.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            if (d.dragging) ExecuteOn<IEndDragHandler>(d.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
        }
        it = pointers_.erase(it);
    }
    // Every handler below may destroy objects at once, so each call reads its target through a
    // handle just before it.
    for (const PointerInput& p : input) {
        auto [it, fresh] = pointers_.try_emplace(p.id);
        PointerEventData& d = it->second;
        d.pointerId = p.id;
        // A new pointer has no earlier position, so its first delta is zero rather than a jump
        // from the default position.
        d.delta = fresh ? Vec2(0) : p.position - d.position;
        d.position = p.position;
        RaycastAll(d, results_);
        d.pointerCurrentRaycast = results_.empty() ? RaycastResult{} : results_.front();
        // Held as a handle because the handlers called below may destroy the object that was hit.
        const Ref<GameObject> hit = d.pointerCurrentRaycast.gameObject;

        if (p.pressedThisFrame) {
            d.pressed = true;
            d.dragging = false;
            d.eligibleForClick = true;
            d.pressPosition = p.position;
            GameObject* down = ExecuteHierarchy<IPointerDownHandler>(hit.Get(), [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
            // When nothing takes the press, the object that would take a click is remembered
            // instead, so an element that handles only clicks still gets them.
            d.pointerPress = down ? down : FindHandler<IPointerClickHandler>(hit.Get());
            d.pointerDrag = FindHandler<IDragHandler>(hit.Get());
        }
        // Measured from the press position, not per frame: with a threshold of 10, moves of 6 and
        // then 5 in the same direction start the drag on the second one.
        if (d.pressed && d.pointerDrag && !d.dragging && glm::length(p.position - d.pressPosition) >= float(pixelDragThreshold)) {
            ExecuteOn<IBeginDragHandler>(d.pointerDrag.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
            d.dragging = true;
            // If one object both took the press and handles the drag, it keeps its press and can
            // still be clicked on release.
            if (d.pointerPress != d.pointerDrag) {
                // The drag takes over: the pressed element is released without a click.
                ExecuteOn<IPointerUpHandler>(d.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
                d.eligibleForClick = false;
                d.pointerPress = nullptr;
            }
        }
        // Also runs in the frame where the drag begins, right after OnBeginDrag. It carries that
        // frame's delta only; movement made below the threshold is not added.
        if (d.dragging && d.delta != Vec2(0)) ExecuteOn<IDragHandler>(d.pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(d); });
        // The second condition also ends a press when the pointer is reported as up without a
        // release event.
        if (d.pressed && (p.releasedThisFrame || !p.pressed)) {
            ExecuteOn<IPointerUpHandler>(d.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            // A click needs the release to land on the same click handler as the press, so sliding
            // off a button before letting go cancels it. The handle is tested again because
            // OnPointerUp may have destroyed the target.
            if (d.eligibleForClick && d.pointerPress && FindHandler<IPointerClickHandler>(hit.Get()) == d.pointerPress.Get())
                ExecuteOn<IPointerClickHandler>(d.pointerPress.Get(), [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
            if (d.dragging) ExecuteOn<IEndDragHandler>(d.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
            d.pressed = d.dragging = d.eligibleForClick = false;
            d.pointerPress = d.pointerDrag = nullptr;
        }
    }
}

// Answers from the latest Process call; null when the pointer is unknown or was over nothing.
GameObject* EventSystem::CurrentHit(int id) const {
    auto it = pointers_.find(id);
    return it == pointers_.end() ? nullptr : it->second.pointerCurrentRaycast.gameObject.Get();
}

// ---- Button ----

void Button::Reflect(FieldList& f) {
    f("interactable", interactable);
    f("normalColor", normalColor);
    f("pressedColor", pressedColor);
    f("disabledColor", disabledColor);
}

// Walks from the button up through its parents, so it reflects group changes at once, without
// waiting for a layout. A group that ignores its parents is itself checked before the walk stops.
bool Button::IsInteractable() const {
    if (!interactable) return false;
    for (const Transform* t = GetTransform(); t; t = t->Parent()) {
        auto* g = t->GetGameObject()->GetComponent<CanvasGroup>();
        if (!g || !g->Enabled()) continue;
        if (!g->interactable) return false;
        if (g->ignoreParentGroups) break;
    }
    return true;
}

Vec4 Button::StateTint() const {
    // Tested first, so a button disabled while held shows the disabled colour rather than the
    // pressed one.
    if (!IsInteractable()) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

void Button::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    onPress_.Invoke();
}

// Clears the state without asking IsInteractable, so a button disabled during a press does not
// stay down.
void Button::OnPointerUp(PointerEventData&) { pressed_ = false; }

void Button::OnPointerClick(PointerEventData&) {
    // Checked again here because the button may have been disabled between press and click.
    if (IsInteractable()) onClick_.Invoke();
}

// ---- Scroll areas ----

void ScrollRect::Reflect(FieldList& f) {
    f("content", content);
    f("viewport", viewport);
    f("horizontal", horizontal);
    f("vertical", vertical);
}

namespace {
// Finds the nearest raycaster on this object or an ancestor; its layout is the one the scroll area
// measures with.
GraphicRaycaster* CanvasRaycaster(const Component* c) {
    for (const Transform* t = c->GetTransform(); t; t = t->Parent())
        if (auto* r = t->GetGameObject()->GetComponent<GraphicRaycaster>()) return r;
    return nullptr;
}
}  // namespace

// Fails without a raycaster, content or viewport, or when either rectangle is not in the layout,
// for example because it is inactive. It rebuilds the raycaster's shared layout, so nodes must be
// looked up after that, as below.
bool ScrollRect::Bounds(Rect& outContent, Rect& outView) const {
    GraphicRaycaster* ray = CanvasRaycaster(this);
    RectTransform* view = viewport ? viewport.Get() : GetGameObject()->GetComponent<RectTransform>();
    if (!ray || !content || !view) return false;
    Canvas* canvas = ray->GetGameObject()->GetComponent<Canvas>();
    EventSystem* es = EventSystem::Current();
    UiLayout& layout = ray->Layout();
    // Layout is cheap; rebuilding here keeps the bounds right after the content moved.
    if (canvas) layout.Build(*canvas, es ? es->ScreenWidth() : 1080.0f, es ? es->ScreenHeight() : 1920.0f);
    const UiNode* vn = layout.Find(view);
    const UiNode* cn = layout.Find(content.Get());
    if (!vn || !cn) return false;
    outView = vn->local;
    // Content space to canvas space, then back into the viewport's space, so both rectangles can
    // be compared directly.
    Affine2 toView = vn->toCanvas.Inverse() * cn->toCanvas;
    Vec2 lo{1e30f}, hi{-1e30f};
    // All four corners are needed: if the content is rotated relative to the viewport, two
    // opposite ones would not give its full extent.
    for (Vec2 c : {cn->local.Min(), cn->local.Max(), Vec2(cn->local.x, cn->local.Max().y), Vec2(cn->local.Max().x, cn->local.y)}) {
        Vec2 q = toView.Apply(c);
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    outContent = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    return true;
}

Vec2 ScrollRect::NormalizedPosition() const {
    Rect c, v;
    if (!Bounds(c, v)) return {0, 0};
    Vec2 out;
    for (int a = 0; a < 2; ++a) {
        float hidden = c.Size()[a] - v.Size()[a];
        // The fraction of the overhang lying before the viewport's lower edge. With a view from 0
        // to 100 and content from -50 to 250, 200 units are hidden and the result is 50 / 200 =
        // 0.25. Content that fits would divide by zero or a negative number, so it gets the middle
        // value.
        out[a] = hidden > 1e-4f ? std::clamp((v.Min()[a] - c.Min()[a]) / hidden, 0.0f, 1.0f) : 0.5f;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(const Vec2& p) {
    Rect c, v;
    if (!Bounds(c, v)) return;
    Vec2 d{0, 0};
    for (int a = 0; a < 2; ++a) {
        float hidden = c.Size()[a] - v.Size()[a];
        if (hidden <= 1e-4f) continue;
        // At 0 the lower edges meet, at 1 the upper ones. With a view from 0 to 100, content 300
        // long and p = 0.25, the content's lower edge belongs at -50; if it is now at -20, it
        // moves by -30.
        float wantMin = v.Min()[a] - std::clamp(p[a], 0.0f, 1.0f) * hidden;
        d[a] = wantMin - c.Min()[a];
    }
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    content->anchoredPosition += d;
}

void ScrollRect::ScrollBy(const Vec2& delta) {
    Rect c, v;
    if (!Bounds(c, v)) return;
    Vec2 d = delta;
    for (int a = 0; a < 2; ++a) {
        float hidden = c.Size()[a] - v.Size()[a];
        // The limits are the moves that align the upper and the lower edges. With a view from 0 to
        // 100 and content from -50 to 250 they are -150 and 50, so a delta of 80 becomes 50. The
        // lower limit stays below the upper one because they differ by hidden, which is positive
        // here.
        d[a] = hidden > 1e-4f ? std::clamp(d[a], v.Max()[a] - c.Max()[a], v.Min()[a] - c.Min()[a]) : 0.0f;
    }
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    content->anchoredPosition += d;
}

void ScrollRect::OnBeginDrag(PointerEventData&) { dragging_ = true; }
void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }
void ScrollRect::OnDrag(PointerEventData& e) {
    GraphicRaycaster* ray = CanvasRaycaster(this);
    float scale = ray ? ray->Layout().ScaleFactor() : 1.0f;
    // Pointer deltas are in pixels and ScrollBy takes canvas units: at scale 2, a drag of 30
    // pixels moves the content by 15.
    ScrollBy(e.delta / (scale > 0 ? scale : 1.0f));
}

void SafeArea::Apply(const ScreenRect& safe, float w, float h) {
    auto* rt = GetGameObject()->GetComponent<RectTransform>();
    if (!rt || w <= 0 || h <= 0) return;
    // Pixels become fractions of the screen, so the parent is expected to cover all of it. On a
    // screen 2000 high with a safe area from 100 to 1900, the vertical anchors are 0.05 and 0.95.
    rt->anchorMin = {safe.x / w, safe.y / h};
    rt->anchorMax = {(safe.x + safe.width) / w, (safe.y + safe.height) / h};
    rt->anchoredPosition = {0, 0};
    // With no offset and no added size, the rectangle matches the anchors exactly, whatever the
    // pivot.
    rt->sizeDelta = {0, 0};
}

void RegisterUiTypes() {
    ComponentRegistry::Register<RectTransform>();
    ComponentRegistry::Register<Canvas>();
    ComponentRegistry::Register<CanvasGroup>();
    ComponentRegistry::Register<Image>();
    ComponentRegistry::Register<RawImage>();
    ComponentRegistry::Register<Text>();
    ComponentRegistry::Register<Button>();
    ComponentRegistry::Register<ScrollRect>();
    ComponentRegistry::Register<RectMask>();
    ComponentRegistry::Register<SafeArea>();
    ComponentRegistry::Register<GraphicRaycaster>();
    ComponentRegistry::Register<Animator>();
    // A clip is an asset and not a component, so it is registered with Resources under its type
    // name.
    Resources::RegisterAssetType<AnimationClip>("AnimationClip");
}

}  // namespace engine
