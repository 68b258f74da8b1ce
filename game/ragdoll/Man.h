#pragma once
// The body of a ragdoll: names its ten parts, its eyes and its tackle trigger. The template's
// hierarchy mirrors the joint tree (hips at the top).
#include "engine/core/Component.h"
#include "engine/core/FieldList.h"
#include "engine/physics/Collider.h"
#include "game/ragdoll/EyeControl.h"
#include "game/ragdoll/ManPart.h"

#include <array>

namespace game {

/// The component on a ragdoll's root object.
class Man final : public engine::Component {
    ZB_COMPONENT(Man)
public:
    /// The named parts of a body; a destroyed part counts as absent.
    class ManParts {
    public:
        /// Pelvis and trunk, root of the joint tree.
        ManPart* Hips() const { return hips.Get(); }
        /// Head.
        ManPart* Head() const { return head.Get(); }
        /// Upper legs.
        ManPart* ThighL() const { return thighL.Get(); }
        ManPart* ThighR() const { return thighR.Get(); }
        /// Lower legs; their end points are the feet.
        ManPart* LegL() const { return legL.Get(); }
        ManPart* LegR() const { return legR.Get(); }
        /// Upper arms.
        ManPart* UpperArmL() const { return upperArmL.Get(); }
        ManPart* UpperArmR() const { return upperArmR.Get(); }
        /// Lower arms.
        ManPart* ForearmL() const { return forearmL.Get(); }
        ManPart* ForearmR() const { return forearmR.Get(); }
        /// The eyes, or null.
        EyeControl* Eyes() const { return eyes.Get(); }
        /// The tackle trigger around the body, or null.
        engine::Collider* TriggerCollider() const { return triggerCollider.Get(); }
        /// A part by its slot in the fixed order hips .. forearmR (null when absent).
        ManPart* At(int index) const { return (index >= 0 && index < kCount) ? Slot(index).Get() : nullptr; }

        /// Number of part slots.
        static constexpr int kCount = 10;

        /// Authored fields, in order.
        template <class F>
        void Reflect(F& f) {
            f("hips", hips);
            f("head", head);
            f("thighL", thighL);
            f("thighR", thighR);
            f("legL", legL);
            f("legR", legR);
            f("upperArmL", upperArmL);
            f("upperArmR", upperArmR);
            f("forearmL", forearmL);
            f("forearmR", forearmR);
            f("eyes", eyes);
            f("triggerCollider", triggerCollider);
        }

        engine::Ref<ManPart> hips, head, thighL, thighR, legL, legR, upperArmL, upperArmR, forearmL, forearmR;
        engine::Ref<EyeControl> eyes;
        engine::Ref<engine::Collider> triggerCollider;

    private:
        const engine::Ref<ManPart>& Slot(int i) const {
            // A constant table of members: every walk over the parts asks for each slot twice.
            static constexpr engine::Ref<ManPart> ManParts::*kSlots[kCount] = {
                &ManParts::hips, &ManParts::head,      &ManParts::thighL,    &ManParts::thighR,   &ManParts::legL,
                &ManParts::legR, &ManParts::upperArmL, &ManParts::upperArmR, &ManParts::forearmL, &ManParts::forearmR};
            return this->*kSlots[i];
        }
    };

    /// The lazily checked sequence of existing parts in the fixed order.
    class PartRange {
    public:
        class Iterator {
        public:
            Iterator(const ManParts* p, int i) : parts_(p), index_(i) { Skip(); }
            ManPart* operator*() const { return parts_->At(index_); }
            Iterator& operator++() {
                ++index_;
                Skip();
                return *this;
            }
            bool operator!=(const Iterator& o) const { return index_ != o.index_; }

        private:
            void Skip() {
                while (index_ < ManParts::kCount && !parts_->At(index_)) ++index_;
            }
            const ManParts* parts_;
            int index_;
        };
        explicit PartRange(const ManParts* p) : parts_(p) {}
        Iterator begin() const { return Iterator(parts_, 0); }
        Iterator end() const { return Iterator(parts_, ManParts::kCount); }

    private:
        const ManParts* parts_;
    };

    /// The body's parts record.
    const ManParts& Parts() const { return parts; }
    /// The same, for set-up code and tests.
    ManParts& MutableParts() { return parts; }
    /// The parts that still exist, hips .. forearmR; each checked when the walk reaches it.
    PartRange EnumerateParts() const { return PartRange(&parts); }

    void Reflect(engine::FieldList& f) override;

private:
    ManParts parts;
};

}  // namespace game
