#pragma once
// The full-screen catcher of steering input: a raycaster of the UI's event system that answers
// every hit inside the screen (behind all UI), keeps one record per live pointer, and drops a
// record once its pointer went a frame without being tested.
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"

#include <cstdint>
#include <map>
#include <vector>

namespace game {

class FullScreenInputHandler : public engine::BaseRaycaster, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
    ZB_COMPONENT(FullScreenInputHandler)
public:
    /// Read-only view of a pointer record.
    class IPointer {
    public:
        virtual ~IPointer() = default;
        /// The event system's pointer id.
        virtual std::int32_t Id() const = 0;
        virtual bool Down() const = 0;
        /// Pixels, origin bottom left.
        virtual engine::Vec2 ScreenPosition() const = 0;
        virtual engine::Vec2 PrevScreenPosition() const = 0;
        /// ScreenPosition − PrevScreenPosition.
        virtual engine::Vec2 ScreenPositionDelta() const = 0;
        /// ScreenPosition divided by the shorter screen side.
        virtual engine::Vec2 NormalizedScreenPosition() const = 0;
    };

    /// One pointer's record.
    class Pointer final : public IPointer {
    public:
        explicit Pointer(std::int32_t id, const FullScreenInputHandler* owner = nullptr) : id_(id), owner_(owner) {}
        std::int32_t Id() const override { return id_; }
        bool Down() const override { return down_; }
        void SetDown(bool d) { down_ = d; }
        engine::Vec2 ScreenPosition() const override { return screenPosition_; }
        void SetScreenPosition(const engine::Vec2& p) { screenPosition_ = p; }
        engine::Vec2 PrevScreenPosition() const override { return prevScreenPosition_; }
        void SetPrevScreenPosition(const engine::Vec2& p) { prevScreenPosition_ = p; }
        engine::Vec2 ScreenPositionDelta() const override { return screenPosition_ - prevScreenPosition_; }
        engine::Vec2 NormalizedScreenPosition() const override;
        /// Engine frame at which the pointer was last seen.
        std::int32_t LastUpdatedFrameCount() const { return lastUpdatedFrameCount_; }
        void SetLastUpdatedFrameCount(std::int32_t f) { lastUpdatedFrameCount_ = f; }

        /// Previous position becomes the old current one; current and last-seen frame are set.
        void Update(const engine::Vec2& screenPosition, std::int32_t frameCount);
        /// Down, with both positions at screenPosition.
        void OnDown(const engine::Vec2& screenPosition);
        /// Not down.
        void OnUp() { down_ = false; }

    private:
        std::int32_t id_;
        const FullScreenInputHandler* owner_;
        bool down_ = false;
        engine::Vec2 screenPosition_{0, 0};
        engine::Vec2 prevScreenPosition_{0, 0};
        std::int32_t lastUpdatedFrameCount_ = 0;
    };

    /// The event camera.
    engine::Ref<engine::Camera> mainCamera;
    /// Distance in front of the camera at which every hit is reported, metres.
    float distanceFromCamera = 10.0f;

    void Reflect(engine::FieldList& f) override;

    /// Live records in id order.
    std::vector<const IPointer*> GetPointers() const;
    /// The record of id, created (not down, positions zero) when missing.
    Pointer& GetPointer(std::int32_t id);
    /// Number of live records.
    size_t PointerCount() const { return pointers_.size(); }

    engine::Camera* EventCamera() const override { return mainCamera.Get(); }
    /// Hit test of the event system: one hit for every pointer inside the screen.
    void Raycast(const engine::PointerEventData& e, std::vector<engine::RaycastResult>& results) override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    /// Drop records not seen this frame (the driver calls it after every rendered frame).
    void ManualLateUpdate();

    /// Screen size in pixels (the event system's; tests may set it).
    engine::Vec2 ScreenSize() const;
    /// Engine frame number used for records (Time::FrameCount unless overridden by tests).
    std::int32_t CurrentFrame() const;
    void SetFrameOverride(std::int32_t frame) { frameOverride_ = frame; }

private:
    std::map<std::int32_t, Pointer> pointers_;
    std::vector<std::int32_t> dropScratch_;
    std::int32_t frameOverride_ = -1;
};

}  // namespace game
