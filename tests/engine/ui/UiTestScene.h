/*
 * Sets up what a UI test needs: a scene and an event system, both made the engine's current ones
 * on construction. Tests build a canvas, hang rects under it, and describe pointer steps with the
 * static helpers.
 */
#pragma once
// A scene with an event system of a given screen size and helpers to build UI trees.
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiLayout.h"

#include <gtest/gtest.h>

struct UiTestScene {
    engine::Scene scene{"UiTest"};
    engine::EventSystem events;

    UiTestScene(float w, float h) {
        engine::Scene::SetActive(&scene);
        events.SetScreenSize(w, h);
        engine::EventSystem::SetCurrent(&events);
    }
    // Runs before the members are destroyed, so the current pointer is cleared while events still
    // exists.
    ~UiTestScene() { engine::EventSystem::SetCurrent(nullptr); }

    /// An overlay canvas whose reference resolution equals the screen (one unit per pixel).
    engine::Canvas* MakeCanvas(const char* name, int sortingOrder = 0) {
        auto* go = scene.CreateGameObject(name);
        go->AddComponent<engine::RectTransform>();
        auto* c = go->AddComponent<engine::Canvas>();
        // Copied once from the event system, so a later change of screen size doesn't reach this
        // canvas.
        c->referenceResolution = {events.ScreenWidth(), events.ScreenHeight()};
        c->sortingOrder = sortingOrder;
        go->AddComponent<engine::GraphicRaycaster>();
        return c;
    }
    /// A child element with an image.
    engine::RectTransform* MakeRect(engine::Component* parent, const char* name, engine::Vec2 aMin, engine::Vec2 aMax,
                                    engine::Vec2 pivot, engine::Vec2 pos, engine::Vec2 size, bool image = true) {
        // The parent is dereferenced unchecked, so it must not be null; a canvas or another rect
        // will do.
        auto* go = scene.CreateGameObject(name, parent->GetTransform());
        auto* rt = go->AddComponent<engine::RectTransform>();
        rt->anchorMin = aMin;
        rt->anchorMax = aMax;
        rt->pivot = pivot;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        if (image) go->AddComponent<engine::Image>();
        return rt;
    }
    // The flags tell the steps apart: a press sets the first two, a hold only the first, a release
    // only the last.
    static engine::PointerInput Press(int id, engine::Vec2 p) { return {id, p, true, true, false}; }
    static engine::PointerInput Hold(int id, engine::Vec2 p) { return {id, p, true, false, false}; }
    static engine::PointerInput Release(int id, engine::Vec2 p) { return {id, p, false, false, true}; }
};
