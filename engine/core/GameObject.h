#pragma once
// A scene object: name, active flag, layer, one Transform and its components.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    /// A new active object under parent, or a root of the scene (the active scene when null).
    static GameObject* Create(std::string name, Transform* parent = nullptr, Scene* scene = nullptr);
    ~GameObject() override;

    Transform* GetTransform() const { return transform_; }
    /// The scene that owns this object.
    Scene* GetScene() const { return scene_; }

    bool ActiveSelf() const { return activeSelf_; }
    /// Active, and every ancestor active too.
    bool ActiveInHierarchy() const;
    /// Switch the active flag; components below get OnEnable or OnDisable as their state changes.
    void SetActive(bool active);

    /// Layer index 0..31 (names in Layers).
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = (layer >= 0 && layer < 32) ? layer : 0; }

    /// Add a component of type T.
    template <class T>
    T* AddComponent() { return static_cast<T*>(Attach(std::make_unique<T>())); }
    /// Add a component by its registered type name; null (with an error) when unknown.
    Component* AddComponent(const std::string& typeName);
    /// Attach a component made elsewhere; returns it.
    Component* Attach(std::unique_ptr<Component> component);

    /// First component of type T (or derived) on this object.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    bool TryGetComponent(T*& out) const { return (out = GetComponent<T>()) != nullptr; }
    /// Every component of type T on this object, appended to out.
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    /// Self first, then descendants depth first in hierarchy order; inactive objects are skipped
    /// unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    /// Self first, then ancestors.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInParent(std::vector<T*>& out, bool includeInactive = false) const;

    /// All components in order (the Transform first).
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    /// First object with this name among the active objects of the active scene.
    static GameObject* Find(std::string_view name);

private:
    friend class Scene;
    friend class CloneAccess;
    friend class Transform;
    friend class Component;
    GameObject(std::string name, Scene* scene);
    template <class F>
    void VisitDepthFirst(bool includeInactive, F&& f) const;

    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroyQueued_ = false;
};

template <class F>
void GameObject::VisitDepthFirst(bool includeInactive, F&& f) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    if (f(this)) return;
    // Stack walk in hierarchy order: children pushed in reverse so the first is visited first.
    std::vector<const GameObject*> stack;
    for (int i = transform_->ChildCount() - 1; i >= 0; --i) stack.push_back(transform_->children_[i].get());
    while (!stack.empty()) {
        const GameObject* g = stack.back();
        stack.pop_back();
        if (!includeInactive && !g->activeSelf_) continue;
        if (f(g)) return;
        for (int i = g->transform_->ChildCount() - 1; i >= 0; --i) stack.push_back(g->transform_->children_[i].get());
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    VisitDepthFirst(includeInactive, [&](const GameObject* g) { return (found = g->GetComponent<T>()) != nullptr; });
    return found;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    VisitDepthFirst(includeInactive, [&](const GameObject* g) {
        g->GetComponents<T>(out);
        return false;
    });
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = transform_; t; t = t->Parent()) {
        const GameObject* g = t->GetGameObject();
        if (!includeInactive && !g->ActiveInHierarchy()) continue;
        if (T* c = g->GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInParent(std::vector<T*>& out, bool includeInactive) const {
    for (const Transform* t = transform_; t; t = t->Parent()) {
        const GameObject* g = t->GetGameObject();
        if (!includeInactive && !g->ActiveInHierarchy()) continue;
        g->GetComponents<T>(out);
    }
}

/// Component templates that need GameObject complete.
template <class T>
T* GetComponent(const Component* c) { return c->GetGameObject()->GetComponent<T>(); }

}  // namespace engine
