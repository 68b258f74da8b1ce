/*
 * Catches pointers across the whole screen and keeps a record of each for steering code to read. A
 * hit test in Raycast creates or refreshes the record and stamps it with the frame, the down and
 * up events change its pressed state, and ManualLateUpdate removes records with an older stamp.
 * That removal must therefore come after the frame's hit tests, or live pointers would lose their
 * pressed state.
 */
#include "game/player/FullScreenInputHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace game {

using engine::Vec2;
using engine::Vec3;

Vec2 FullScreenInputHandler::Pointer::NormalizedScreenPosition() const {
    Vec2 size = owner_ ? owner_->ScreenSize() : Vec2(0);
    float shorter = std::min(size.x, size.y);
    // Before the screen size is known there is no unit: report zero rather than infinity.
    return shorter > 0 ? screenPosition_ / shorter : Vec2(0);
}

// The old position is saved before it is overwritten, so the delta spans the last two hit tests.
void FullScreenInputHandler::Pointer::Update(const Vec2& p, std::int32_t frameCount) {
    prevScreenPosition_ = screenPosition_;
    screenPosition_ = p;
    lastUpdatedFrameCount_ = frameCount;
}

// Setting both positions makes the delta zero at the press, so steering does not jump from where
// the pointer was before.
void FullScreenInputHandler::Pointer::OnDown(const Vec2& p) {
    down_ = true;
    screenPosition_ = p;
    prevScreenPosition_ = p;
}

void FullScreenInputHandler::Reflect(engine::FieldList& f) {
    f("mainCamera", mainCamera);
    f("distanceFromCamera", distanceFromCamera);
}

std::vector<const FullScreenInputHandler::IPointer*> FullScreenInputHandler::GetPointers() const {
    std::vector<const IPointer*> out;
    out.reserve(pointers_.size());
    for (auto& [id, p] : pointers_) out.push_back(&p);
    return out;
}

FullScreenInputHandler::Pointer& FullScreenInputHandler::GetPointer(std::int32_t id) {
    auto it = pointers_.find(id);
    // Map nodes stay in place on insertion, so references handed out earlier remain valid until
    // their record is erased.
    if (it == pointers_.end()) it = pointers_.emplace(id, Pointer(id, this)).first;
    return it->second;
}

Vec2 FullScreenInputHandler::ScreenSize() const {
    auto* es = engine::EventSystem::Current();
    return es ? Vec2(es->ScreenWidth(), es->ScreenHeight()) : Vec2(0);
}

std::int32_t FullScreenInputHandler::CurrentFrame() const {
    // A negative override means none is set.
    return frameOverride_ >= 0 ? frameOverride_ : std::int32_t(engine::Time::FrameCount());
}

void FullScreenInputHandler::Raycast(const engine::PointerEventData& e, std::vector<engine::RaycastResult>& results) {
    Vec2 size = ScreenSize();
    Vec2 p = e.position;
    // The far edges are excluded, and an unknown screen size of zero rejects every position.
    if (p.x < 0 || p.y < 0 || p.x >= size.x || p.y >= size.y) return;
    engine::RaycastResult r;
    r.gameObject = GetGameObject();
    r.module = this;
    r.distance = distanceFromCamera;
    Vec3 camPos{0, 0, 0}, camFwd{0, 0, 1};
    if (engine::Camera* cam = mainCamera.Get()) {
        camPos = cam->GetTransform()->Position();
        camFwd = cam->GetTransform()->Forward();
    }
    // The point lies on the camera's axis wherever the pointer is; only screenPosition tells
    // pointers apart.
    r.worldPosition = camPos + camFwd * distanceFromCamera;
    r.worldNormal = -camFwd;
    r.screenPosition = p;
    r.index = int(results.size());
    results.push_back(r);
    GetPointer(e.pointerId).Update(p, CurrentFrame());
}

void FullScreenInputHandler::OnPointerDown(engine::PointerEventData& e) { GetPointer(e.pointerId).OnDown(e.position); }

void FullScreenInputHandler::OnPointerUp(engine::PointerEventData& e) { GetPointer(e.pointerId).OnUp(); }

void FullScreenInputHandler::ManualLateUpdate() {
    dropScratch_.clear();
    std::int32_t now = CurrentFrame();
    // Ids are collected first because erasing inside this loop would invalidate its iterator. A
    // record stamped in frame 10 survives the call of frame 10 and goes in frame 11 unless tested
    // again.
    for (auto& [id, p] : pointers_)
        if (p.LastUpdatedFrameCount() < now) dropScratch_.push_back(id);
    for (std::int32_t id : dropScratch_) pointers_.erase(id);
}

}  // namespace game
