#pragma once
// A loaded template: an object tree kept in a prototype scene that never runs, ready to be
// instantiated into a running scene.
#include "engine/core/Scene.h"
#include "engine/resources/Resource.h"

#include <memory>

namespace engine {

class Template : public Resource {
public:
    Template();
    ~Template() override;
    /// The root object of the prototype tree.
    GameObject* Root() const { return root_; }
    /// The prototype scene; builders add the tree here.
    Scene& Prototypes() { return *prototypes_; }
    void SetRoot(GameObject* root) { root_ = root; }

    /// The first component of type T on the root (a "Player template" is its Player).
    template <class T>
    T* RootComponent() const { return root_ ? root_->GetComponent<T>() : nullptr; }

private:
    std::unique_ptr<Scene> prototypes_;
    GameObject* root_ = nullptr;
};

/// Instantiate a template into the active scene (or under parent).
GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
GameObject* Instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);

}  // namespace engine
