#pragma once
// Position, rotation and scale of a game object, and its place in the hierarchy.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Prefetch.h"

#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class Transform final : public Component {
    ZB_COMPONENT(Transform)
public:
    Transform() = default;
    void Reflect(FieldList& f) override;

    // Local pose, relative to the parent.
    const Vec3& LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& p) { localPosition_ = p; }
    const Quat& LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& r) { localRotation_ = glm::normalize(r); }
    const Vec3& LocalScale() const { return localScale_; }
    void SetLocalScale(const Vec3& s) { localScale_ = s; }
    /// Local rotation as Euler angles (degrees, z then x then y).
    Vec3 LocalEulerAngles() const { return math::EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vec3& e) { localRotation_ = math::Euler(e); }

    // World pose. The readers are inline: controllers read poses many times a step.
    Vec3 Position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }
    void SetPosition(const Vec3& worldPosition);
    Quat Rotation() const { return parent_ ? parent_->Rotation() * localRotation_ : localRotation_; }
    void SetRotation(const Quat& worldRotation);
    void SetPositionAndRotation(const Vec3& p, const Quat& r);
    /// Product of the scales up the hierarchy (exact without rotated non-uniform scales).
    Vec3 LossyScale() const;
    Vec3 EulerAngles() const { return math::EulerAngles(Rotation()); }
    Vec3 Forward() const { return Rotation() * math::Forward; }
    Vec3 Up() const { return Rotation() * math::Up; }
    Vec3 Right() const { return Rotation() * math::Right; }
    Mat4 LocalToWorldMatrix() const;

    /// Starts loading what the pose readers above need of this transform (its local pose and its
    /// parent link) into the cache; changes nothing.
    void PrefetchPose() const { PrefetchSpan(localPosition_, parent_); }

    /// Local point to world, and back.
    Vec3 TransformPoint(const Vec3& localPoint) const {
        Vec3 p = localPoint;
        for (const Transform* t = this; t; t = t->parent_)
            p = math::TransformPoint(t->localPosition_, t->localRotation_, t->localScale_, p);
        return p;
    }
    Vec3 InverseTransformPoint(const Vec3& worldPoint) const;
    /// Local direction to world (rotation only), and back.
    Vec3 TransformDirection(const Vec3& d) const { return Rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(Rotation()) * d; }
    /// Local vector to world (rotation and scale), and back.
    Vec3 TransformVector(const Vec3& v) const;
    Vec3 InverseTransformVector(const Vec3& v) const;

    void Translate(const Vec3& worldDelta) { SetPosition(Position() + worldDelta); }
    void Rotate(const Quat& localDelta) { SetLocalRotation(localRotation_ * localDelta); }
    void LookAt(const Vec3& worldTarget, const Vec3& up = math::Up);

    // Hierarchy.
    Transform* Parent() const { return parent_; }
    /// Move under a new parent (null: a root). With worldPositionStays the world pose is kept,
    /// else the local pose is. Refuses cycles. The object goes last among its new siblings.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* Root();
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    /// Child by name, or a path of names ("Hips/ThighL"); null when absent.
    Transform* Find(std::string_view path) const;
    /// True when this is t or lies below it.
    bool IsChildOf(const Transform* t) const;

private:
    friend class GameObject;
    friend class Scene;
    friend class CloneAccess;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;  // owned, in hierarchy order
};

}  // namespace engine
