/*
 * Checks its object's world height on every update and passes the current position to the
 * KrelbyBreakable found in Awake once that height is too low.
 */
#include "game/gimmicks/BreakOnHeight.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "game/gimmicks/KrelbyBreakable.h"

namespace game {

void BreakOnHeight::Reflect(engine::FieldList& f) { f("breakHeightThreshold", breakHeightThreshold); }

void BreakOnHeight::Awake() { breakable.Reset(GetGameObject()->GetComponent<KrelbyBreakable>()); }

void BreakOnHeight::Update() {
    // The comparison is strict: with a threshold of -10, an object exactly at -10 stays whole.
    if (GetTransform()->Position().y < breakHeightThreshold) BreakObject();
}

void BreakOnHeight::BreakObject() {
    if (KrelbyBreakable* b = breakable.Get()) b->Break(GetTransform()->Position());
    else engine::Log::Warning("KrelbyBreakable 脚本未找到，无法执行碎裂！");
}

}  // namespace game
