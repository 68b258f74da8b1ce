#pragma once
// Small helpers the views share: showing and hiding a widget that may be missing, and the size of
// a widget's rectangle for a render texture.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class RectTransform;
}

namespace game {

/// Shows or hides the object of a widget; a missing widget is skipped.
template <class T>
void SetShown(const engine::Ref<T>& widget, bool shown) {
    if (T* w = widget.Get()) w->GetGameObject()->SetActive(shown);
}

/// Whether a widget exists and shows.
template <class T>
bool IsShown(const engine::Ref<T>& widget) {
    T* w = widget.Get();
    return w && w->GetGameObject()->ActiveSelf();
}

/// A rectangle's size in whole canvas units (towards zero), or fallback when it has none of its own
/// (stretched between anchors) or is missing.
engine::Vec2 WholeSizeOf(const engine::RectTransform* rect, const engine::Vec2& fallback);

}  // namespace game
