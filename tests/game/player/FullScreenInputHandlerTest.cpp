// Pointer records of the full-screen catcher, fed through the UI's event system.
#include "game/player/FullScreenInputHandler.h"

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayout.h"

#include <gtest/gtest.h>

using namespace engine;
using game::FullScreenInputHandler;

namespace {

// Feeds made-up pointer frames through a real event system into a handler on a 1080 by 1920 screen
// and checks the pointer records it keeps. Frame drives one whole cycle: the event system raycasts
// and dispatches, then the late update drops the records that this frame did not touch. Some tests
// skip that cycle and call Raycast or GetPointer directly, which create records on their own. The
// fixture owns the scene and the event system, while camera and handler are plain pointers to
// components living in that scene.
class FullScreenInputHandlerTest : public testing::Test {
protected:
    void SetUp() override {
        Scene::SetActive(&scene);
        events.SetScreenSize(1080, 1920);
        EventSystem::SetCurrent(&events);
        auto* camGo = scene.CreateGameObject("Camera");
        camGo->GetTransform()->SetPosition({0, 5, -10});
        camera = camGo->AddComponent<Camera>();
        handler = scene.CreateGameObject("Input")->AddComponent<FullScreenInputHandler>();
        handler->mainCamera = camera;
        handler->distanceFromCamera = 3;
    }
    // The event system is a member of the fixture, so the global pointer to it has to be cleared
    // before the fixture is destroyed.
    void TearDown() override { EventSystem::SetCurrent(nullptr); }

    /// One frame: the event system processes the pointers, then the driver drops unseen records.
    void Frame(std::vector<PointerInput> input) {
        // The number must advance before Process, because records are stamped during it and the
        // late update compares against the same frame.
        handler->SetFrameOverride(++frame);
        events.Process(input);
        handler->ManualLateUpdate();
    }
    // pressed is the held state, while down and up mark a change within this frame: a press is
    // true, true; a hold is true alone; a release is false, false, true.
    static PointerInput P(int id, Vec2 p, bool pressed, bool down = false, bool up = false) { return {id, p, pressed, down, up}; }

    Scene scene{"Input"};
    EventSystem events;
    Camera* camera = nullptr;
    FullScreenInputHandler* handler = nullptr;
    int frame = 0;
};

TEST_F(FullScreenInputHandlerTest, HitsInsideTheScreenOnlyAndReportsThePointInFrontOfTheCamera) {
    std::vector<RaycastResult> hits;
    PointerEventData e;
    e.pointerId = 7;
    e.position = {1080, 100};  // x == width is outside
    handler->Raycast(e, hits);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(handler->PointerCount(), 0u);

    e.position = {540, 960};
    // Two earlier hits make the expected index 2, which shows that the handler appends and numbers
    // its hit by the list's size.
    hits.resize(2);
    handler->Raycast(e, hits);
    ASSERT_EQ(hits.size(), 3u);
    const RaycastResult& r = hits[2];
    EXPECT_EQ(r.gameObject, handler->GetGameObject());
    EXPECT_EQ(r.index, 2);
    EXPECT_FLOAT_EQ(r.distance, 3);
    // The camera stands at z = -10 looking along +z, so 3 units in front of it is -7, and the
    // normal points back at it.
    EXPECT_NEAR(r.worldPosition.z, -7, 1e-5f);
    EXPECT_NEAR(r.worldNormal.z, -1, 1e-5f);
    EXPECT_EQ(handler->PointerCount(), 1u);
}

TEST_F(FullScreenInputHandlerTest, NormalizedPositionUsesTheShorterSide) {
    Frame({P(0, {540, 960}, true, true)});
    auto pointers = handler->GetPointers();
    ASSERT_EQ(pointers.size(), 1u);
    EXPECT_NEAR(pointers[0]->NormalizedScreenPosition().x, 0.5f, 1e-4f);
    // Both axes are divided by the width of 1080: 960 / 1080 = 0.889, where dividing by the height
    // would give 0.5.
    EXPECT_NEAR(pointers[0]->NormalizedScreenPosition().y, 0.889f, 1e-3f);
}

TEST_F(FullScreenInputHandlerTest, PressAndReleaseInOneFrameIsDroppedAfterTheNextFrame) {
    Frame({P(0, {100, 100}, false, true, true)});
    ASSERT_EQ(handler->PointerCount(), 1u);
    EXPECT_FALSE(handler->GetPointers()[0]->Down());
    Frame({});
    EXPECT_EQ(handler->PointerCount(), 0u);
}

TEST_F(FullScreenInputHandlerTest, DragKeepsPreviousAndCurrentPositions) {
    Frame({P(0, {100, 100}, true, true)});
    const auto* p = handler->GetPointers()[0];
    EXPECT_TRUE(p->Down());
    // The first press sets the previous position too, so a new finger does not start with a jump
    // from (0, 0).
    EXPECT_EQ(p->ScreenPositionDelta(), Vec2(0, 0));
    Frame({P(0, {130, 90}, true)});
    EXPECT_EQ(p->PrevScreenPosition(), Vec2(100, 100));
    EXPECT_EQ(p->ScreenPositionDelta(), Vec2(30, -10));
    Frame({P(0, {130, 90}, false, false, true)});
    EXPECT_FALSE(p->Down());
    EXPECT_EQ(handler->PointerCount(), 1u);  // stays until a frame passes unseen
}

TEST_F(FullScreenInputHandlerTest, TwoFingersKeepTwoRecordsInIdOrder) {
    Frame({P(3, {800, 800}, true, true), P(1, {200, 200}, true, true)});
    auto pointers = handler->GetPointers();
    ASSERT_EQ(pointers.size(), 2u);
    EXPECT_EQ(pointers[0]->Id(), 1);
    EXPECT_EQ(pointers[1]->Id(), 3);
    Frame({P(3, {800, 820}, true)});  // finger 1 lifted and gone
    // Fetched again, since the earlier list still has an entry for the dropped record of finger 1.
    pointers = handler->GetPointers();
    ASSERT_EQ(pointers.size(), 1u);
    EXPECT_EQ(pointers[0]->Id(), 3);
}

TEST_F(FullScreenInputHandlerTest, APressOnAButtonInFrontDoesNotReachTheHandler) {
    auto* canvasGo = scene.CreateGameObject("Canvas");
    canvasGo->AddComponent<RectTransform>();
    // Equal to the screen size, so the button's 400 by 200 units are as many pixels.
    canvasGo->AddComponent<Canvas>()->referenceResolution = {1080, 1920};
    canvasGo->AddComponent<GraphicRaycaster>();
    auto* buttonGo = scene.CreateGameObject("Button", canvasGo->GetTransform());
    auto* rt = buttonGo->AddComponent<RectTransform>();
    rt->sizeDelta = {400, 200};
    buttonGo->AddComponent<Image>();
    auto* button = buttonGo->AddComponent<Button>();
    int clicks = 0;
    button->OnClick().AddListener([&] { ++clicks; });

    Frame({P(0, {540, 960}, true, true)});
    EXPECT_TRUE(button->IsPressed());
    ASSERT_EQ(handler->PointerCount(), 1u);  // still tested, so the record follows the pointer
    EXPECT_FALSE(handler->GetPointers()[0]->Down());
    Frame({P(0, {540, 960}, false, false, true)});
    EXPECT_EQ(clicks, 1);

    // Outside the button the same press steers.
    Frame({P(0, {100, 100}, true, true)});
    EXPECT_TRUE(handler->GetPointers()[0]->Down());
}

TEST_F(FullScreenInputHandlerTest, GetPointerCreatesAnEmptyRecord) {
    auto& p = handler->GetPointer(42);
    EXPECT_EQ(p.Id(), 42);
    EXPECT_FALSE(p.Down());
    EXPECT_EQ(p.ScreenPosition(), Vec2(0, 0));
    // Comparing addresses shows that the second call finds the existing record instead of making
    // another.
    EXPECT_EQ(&handler->GetPointer(42), &p);
}

}  // namespace
