/*
 * Stores a pose relative to the parent and derives world values on demand by following the parent
 * links, so moving a parent needs no update of its children. The world setters convert their
 * argument into the parent's space and store the result. Ownership runs the other way: a parent's
 * child list or the scene's root list owns the object, while parent_ is a plain back pointer.
 * SetParent therefore has to move ownership and back pointer together.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

namespace engine {

void Transform::Reflect(FieldList& f) {
    f("position", localPosition_);
    f("rotation", localRotation_);
    f("scale", localScale_);
}

void Transform::SetPosition(const Vec3& p) { localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p; }

void Transform::SetRotation(const Quat& r) {
    // Undoing the parent's rotation leaves the part this transform must add; normalizing keeps
    // rounding in the product from drifting away from unit length.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->Rotation()) * r : r);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& r) {
    SetPosition(p);
    SetRotation(r);
}

Vec3 Transform::LossyScale() const { return parent_ ? parent_->LossyScale() * localScale_ : localScale_; }

Mat4 Transform::LocalToWorldMatrix() const {
    Mat4 local = math::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->LocalToWorldMatrix() * local : local;
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    // The recursion reaches the root first and then undoes one level at a time on the way down,
    // the reverse of TransformPoint's walk upwards.
    Vec3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
    return math::InverseTransformPoint(localPosition_, localRotation_, localScale_, inParent);
}

Vec3 Transform::TransformVector(const Vec3& v) const {
    Vec3 inParent = localRotation_ * (localScale_ * v);
    return parent_ ? parent_->TransformVector(inParent) : inParent;
}

Vec3 Transform::InverseTransformVector(const Vec3& v) const {
    Vec3 inParent = parent_ ? parent_->InverseTransformVector(v) : v;
    // With a zero translation the point inverse undoes rotation and scale only, which is what a
    // vector needs.
    return math::InverseTransformPoint(math::Zero, localRotation_, localScale_, inParent);
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
    Vec3 d = target - Position();
    // A target at the object's own position gives no direction, so the rotation is then left as it
    // is.
    if (glm::length(d) > 1e-6f) SetRotation(math::LookRotation(d, up));
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[index]->GetTransform();
}

int Transform::GetSiblingIndex() const {
    if (parent_) {
        for (int i = 0; i < parent_->ChildCount(); ++i)
            if (parent_->children_[i].get() == GetGameObject()) return i;
    } else if (Scene* s = GetGameObject()->GetScene()) {
        for (size_t i = 0; i < s->Roots().size(); ++i)
            if (s->Roots()[i].get() == GetGameObject()) return static_cast<int>(i);
    }
    // An object with neither parent nor scene reports 0.
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : GetGameObject()->GetScene()->roots_;
    int from = GetSiblingIndex();
    if (index < 0) index = 0;
    if (index >= static_cast<int>(list.size())) index = static_cast<int>(list.size()) - 1;
    if (from == index) return;
    auto moved = std::move(list[from]);
    list.erase(list.begin() + from);
    // The index counts places after the removal: moving A to 2 in A B C D leaves B C D, then gives
    // B C A D.
    list.insert(list.begin() + index, std::move(moved));
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        // Without a slash the count is npos and substr takes the whole rest. An empty path returns
        // this transform itself, and "Hips/" finds the same child as "Hips".
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto& c : t->children_)
            if (c->Name() == name) {
                next = c->GetTransform();
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* t) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == t) return true;
    return false;
}

bool Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* self = GetGameObject();
    if (newParent == parent_) return true;
    // IsChildOf also accepts the transform itself, so this one test refuses both self-parenting
    // and longer cycles, before anything has been changed.
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("SetParent: an object cannot become a child of itself or of its descendants");
        return false;
    }
    Scene* oldScene = self->GetScene();
    Scene* newScene = newParent ? newParent->GetGameObject()->GetScene() : oldScene;
    // The world pose must be read before the move, because these readers go through parent_, which
    // is about to change.
    Vec3 worldPos = Position();
    Quat worldRot = Rotation();
    Vec3 worldScale = LossyScale();
    bool wasActive = self->ActiveInHierarchy() && oldScene && oldScene->IsRunning();

    std::unique_ptr<GameObject> owned = oldScene->Detach(self);
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(std::move(owned));
    } else {
        newScene->AttachRoot(std::move(owned));
    }
    if (newScene != oldScene) newScene->SetSceneRecursive(self);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 ps = parent_ ? parent_->LossyScale() : math::One;
        // Dividing by the parent's scale keeps the world size: 6 under a parent of 2 is stored as
        // 3. On an axis where the parent's scale is almost zero, the world value is stored
        // undivided instead of growing without bound.
        auto div = [](float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; };
        localScale_ = Vec3(div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z));
    }
    bool isActive = self->ActiveInHierarchy() && newScene->IsRunning();
    // Compared with the state before the move, so a move between two active parents in one running
    // scene triggers neither call.
    if (wasActive && !isActive) oldScene->Deactivate(self);
    if (!wasActive && isActive) newScene->Activate(self);
    return true;
}

}  // namespace engine
