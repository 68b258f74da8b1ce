/*
 * Builds scene objects with their Transform in place and keeps components and active state in step
 * with the owning scene. Both AddComponent forms go through Attach, which sets the back pointers
 * before handing the component to a running scene. SetActive likewise calls the scene only while
 * it is running and the object's state in the hierarchy really changes.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

GameObject::GameObject(std::string name, Scene* scene) : Object(std::move(name)), scene_(scene) {
    auto t = std::make_unique<Transform>();
    t->gameObject_ = this;
    t->transform_ = t.get();
    transform_ = t.get();
    components_.push_back(std::move(t));
}

// The Transform was pushed first, so it is popped last and transform_ stays valid while the other
// components are destroyed.
GameObject::~GameObject() {
    // Children first (they live in the transform), then components last-added first.
    transform_->children_.clear();
    while (!components_.empty()) components_.pop_back();
}

GameObject* GameObject::Create(std::string name, Transform* parent, Scene* scene) {
    // A parent's scene wins over the scene argument, so parent and child share one scene.
    if (parent) scene = parent->GetGameObject()->GetScene();
    if (!scene) scene = Scene::Active();
    if (!scene) {
        Log::Error("GameObject::Create: there is no active scene");
        return nullptr;
    }
    return scene->CreateGameObject(std::move(name), parent);
}

bool GameObject::ActiveInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->Parent())
        if (!t->GetGameObject()->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool running = scene_ && scene_->IsRunning();
    // Under an inactive parent both samples are false, so only the flag changes and the scene is
    // not called.
    bool before = running && ActiveInHierarchy();
    activeSelf_ = active;
    bool after = running && ActiveInHierarchy();
    if (before && !after) scene_->Deactivate(this);
    if (!before && after) scene_->Activate(this);
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    // The refused component is still owned by the argument and is destroyed with it.
    if (dynamic_cast<Transform*>(component.get())) {
        Log::Error("AddComponent: an object has exactly one Transform");
        return nullptr;
    }
    Component* c = component.get();
    c->gameObject_ = this;
    c->transform_ = transform_;
    components_.push_back(std::move(component));
    if (scene_ && scene_->IsRunning() && ActiveInHierarchy()) scene_->AwakeAndEnable(c);
    return c;
}

Component* GameObject::AddComponent(const std::string& typeName) {
    auto c = ComponentRegistry::Create(typeName);
    if (!c) {
        Log::ErrorF("AddComponent: unknown component type \"{}\"", typeName);
        return nullptr;
    }
    return Attach(std::move(c));
}

GameObject* GameObject::Find(std::string_view name) {
    Scene* s = Scene::Active();
    return s ? s->Find(name) : nullptr;
}

}  // namespace engine
