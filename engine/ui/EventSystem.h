#pragma once
// Pointer events of the UI. Each frame the event system takes the window's pointers, asks every
// raycaster module for hits, orders them front to back and sends press, release, click and drag
// events to the first hit object (or the nearest ancestor that handles the event).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/platform/window/Window.h"

#include <map>
#include <vector>

namespace engine {

class BaseRaycaster;
class Camera;
class GameObject;

/// One hit of a raycaster. Held as handles: the front hit stays in a pointer's state across
/// frames, and a handler may destroy either while events are sent.
struct RaycastResult {
    /// The object hit.
    Ref<GameObject> gameObject;
    /// The raycaster that reported the hit.
    Ref<BaseRaycaster> module;
    float distance = 0;
    /// Order within the result list when it was appended.
    int index = 0;
    /// Draw depth within the module (higher is in front).
    int depth = 0;
    int sortingLayer = 0;
    int sortingOrder = 0;
    Vec3 worldPosition{0, 0, 0};
    Vec3 worldNormal{0, 0, 0};
    Vec2 screenPosition{0, 0};
    int displayIndex = 0;
};

/// The state of one pointer as events see it.
struct PointerEventData {
    int pointerId = 0;
    /// Screen position in pixels, origin bottom left.
    Vec2 position{0, 0};
    /// Movement since the last frame.
    Vec2 delta{0, 0};
    Vec2 pressPosition{0, 0};
    bool pressed = false;
    bool dragging = false;
    bool eligibleForClick = false;
    /// Object that received the press, and the one receiving drags (handles: either may be
    /// destroyed between press and release).
    Ref<GameObject> pointerPress;
    Ref<GameObject> pointerDrag;
    /// The front hit of this frame.
    RaycastResult pointerCurrentRaycast;
};

/// Receivers of pointer events (components implement the ones they want).
struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };

/// A source of hits (a canvas's graphics, the game's full-screen catcher). Enabled raycasters
/// register themselves with the event system.
class BaseRaycaster : public Component {
public:
    /// Append the hits of a pointer to results.
    virtual void Raycast(const PointerEventData& e, std::vector<RaycastResult>& results) = 0;
    /// The camera hits are measured from; null for screen overlays.
    virtual Camera* EventCamera() const { return nullptr; }
    /// Modules with a higher priority are in front of the others.
    virtual int SortOrderPriority() const;
    virtual int RenderOrderPriority() const;
    void OnEnable() override;
    void OnDisable() override;
};

/// Runs the UI's pointer processing. One per scene; it is a plain object owned by the app.
class EventSystem {
public:
    /// The event system of the running app, or null.
    static EventSystem* Current() { return current_; }
    static void SetCurrent(EventSystem* e) { current_ = e; }
    EventSystem() = default;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;
    ~EventSystem() {
        if (current_ == this) current_ = nullptr;
    }

    /// Screen size hits are tested against.
    void SetScreenSize(float w, float h) { screenW_ = w; screenH_ = h; }
    float ScreenWidth() const { return screenW_; }
    float ScreenHeight() const { return screenH_; }
    /// Pixels a press must move before it becomes a drag.
    int pixelDragThreshold = 10;

    /// Process this frame's pointers (from the window).
    void Process(const std::vector<PointerInput>& pointers);
    /// Every module's hits for e, front first.
    void RaycastAll(const PointerEventData& e, std::vector<RaycastResult>& out);
    /// Front-to-back order of two hits.
    static bool Compare(const RaycastResult& a, const RaycastResult& b);

    /// Registered raycasters (in enable order).
    static std::vector<BaseRaycaster*>& Raycasters();
    /// The object under a pointer at the last Process, or null.
    GameObject* CurrentHit(int pointerId) const;

private:
    static inline EventSystem* current_ = nullptr;
    float screenW_ = 0, screenH_ = 0;
    std::map<int, PointerEventData> pointers_;
    std::vector<RaycastResult> results_;
};

/// Send an event to the first component on go or its ancestors that handles it; returns the
/// object that handled it, or null (also when the handler destroyed it).
template <class Handler, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& call);

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {

template <class Handler, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& call) {
    for (Transform* t = go ? go->GetTransform() : nullptr; t; t = t->Parent()) {
        GameObject* g = t->GetGameObject();
        for (auto& c : g->Components()) {
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<Handler*>(c.get())) {
                Ref<GameObject> handled = g;
                call(*h);
                return handled.Get();
            }
        }
    }
    return nullptr;
}

}  // namespace engine
