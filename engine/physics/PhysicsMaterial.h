#pragma once
// Surface properties of a collider: how it rubs and how it bounces against others.
#include "engine/core/FieldList.h"

namespace engine {

/// Friction and bounciness of a collider's surface. Authored inline on each collider.
struct PhysicsMaterial {
    /// How two values meet at a contact; when the two sides differ, the larger mode wins.
    enum class Combine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

    /// Coulomb friction coefficient, 0 or more.
    float friction = 0.6f;
    /// Restitution in [0, 1]: 0 stops dead, 1 bounces back at full speed.
    float bounciness = 0.0f;
    /// Rule for the friction of a contact.
    Combine frictionCombine = Combine::Average;
    /// Rule for the bounciness of a contact.
    Combine bounceCombine = Combine::Average;

    template <class F>
    void Reflect(F& f) {
        f("friction", friction);
        f("bounciness", bounciness);
        f("frictionCombine", frictionCombine);
        f("bounceCombine", bounceCombine);
    }

    /// The value of one contact between surfaces a and b under the stronger of the two rules.
    static float CombineValues(float a, Combine modeA, float b, Combine modeB);
};

}  // namespace engine
