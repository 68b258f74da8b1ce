#pragma once
// Base of everything attached to a game object.
#include "engine/core/Object.h"

namespace engine {

class FieldList;
class GameObject;
class Transform;
class Routine;
class RoutineHandle;

/// Declares a component type's name; put it first in the class body.
#define ZB_COMPONENT(Type)                                              \
public:                                                                 \
    static constexpr const char* StaticTypeName = #Type;                \
    const char* TypeName() const override { return StaticTypeName; }   \
                                                                        \
private:

/// A component. Engine components (rigid bodies, colliders) and game classes derive from it.
/// Lifecycle call-backs Awake, OnEnable, OnDisable and OnDestroy reach every component; Start,
/// Update, LateUpdate and FixedUpdate reach only self-running ones. Driven components are called
/// by their owner instead (ManualStart, ManualUpdate, ...).
class Component : public Object {
public:
    ~Component() override;

    /// Registered type name ("Rigidbody").
    virtual const char* TypeName() const = 0;
    /// Lists the authored fields (see Reflection.h). Derived types call their base first.
    virtual void Reflect(FieldList&) {}
    /// True for components that the frame loop calls on their own.
    virtual bool IsSelfRunning() const { return false; }

    /// The object this component is attached to.
    GameObject* GetGameObject() const { return gameObject_; }
    /// The transform of that object.
    Transform* GetTransform() const { return transform_; }

    /// Enabled flag; a disabled component gets no Update and counts as off.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    /// Start a routine owned by this component's object; it ends when the object is destroyed.
    RoutineHandle StartRoutine(Routine routine);
    /// Stop every routine started through this component.
    void StopAllRoutines();

    // Lifecycle call-backs.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    /// Called after the component's fields were copied from an original during Instantiate,
    /// before Awake; engine components use it to rebuild run-time state that is not authored.
    virtual void OnCloned(const Component& /*original*/) {}

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Scene;
    friend class CloneAccess;
    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;  // gameObject_'s, kept here: poses are read through it all the time
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered without a matching OnDisable
    bool destroyed_ = false;
};

}  // namespace engine
