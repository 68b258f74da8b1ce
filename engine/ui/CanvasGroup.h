#pragma once
// Fades and gates a subtree: alpha multiplies down the hierarchy; a group that does not block
// raycasts or is not interactable turns that off for everything below.
#include "engine/core/Component.h"

namespace engine {

/// Group alpha and input gating for a UI subtree.
class CanvasGroup : public Component {
    ZB_COMPONENT(CanvasGroup)
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    /// When set, groups above do not affect this one.
    bool ignoreParentGroups = false;

    void Reflect(FieldList& f) override;
};

}  // namespace engine
