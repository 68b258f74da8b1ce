#pragma once
// A scene owns its root objects and runs their lifecycle. A scene that is not running (the
// prototype tree of a loaded template) holds objects that get no call-backs at all.
#include "engine/core/GameObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class RoutineRunner;

/// Per-scene state of a module that engine/core sits below (the physics world): the scene owns
/// it and frees it once its objects are gone.
class SceneExtension {
public:
    virtual ~SceneExtension() = default;
};

class Scene {
public:
    /// A running scene delivers lifecycle call-backs; a prototype scene never does.
    explicit Scene(std::string name = "Scene", bool running = true);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// The scene that new objects without a parent go to.
    static Scene* Active();
    static void SetActive(Scene* scene);

    const std::string& Name() const { return name_; }
    bool IsRunning() const { return running_; }
    /// True while the scene is being destroyed: no new routines start then.
    bool IsTearingDown() const { return tearingDown_; }
    /// Root objects in hierarchy order.
    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }
    /// A new object under parent (which must belong to this scene) or a new root.
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    /// First active object with this name, depth first over the roots.
    GameObject* Find(std::string_view name) const;

    /// The routines of this scene's objects.
    RoutineRunner& Routines() { return *routines_; }
    /// The physics world's slot, filled by engine/physics with the scene's first physics
    /// component; freed after the objects, so that components leaving during teardown find it.
    std::unique_ptr<SceneExtension>& PhysicsSlot() { return physics_; }

    // Frame phases, called by the frame loop in this order.
    void FixedUpdate();
    void Update();
    void LateUpdate();
    /// Carry out every Destroy of this frame.
    void ProcessDestroyQueue();

    /// Queue an object or component for destruction at the end of the frame.
    void QueueDestroy(Object* object);
    void DestroyImmediate(GameObject* object);
    void DestroyImmediate(Component* component);

    /// Objects of this scene, counted over the whole hierarchy (tests, reports).
    int ObjectCount() const;

private:
    friend class GameObject;
    friend class Transform;
    friend class Component;
    friend class CloneAccess;

    // Ownership moves between roots_ and parents' child lists.
    std::unique_ptr<GameObject> Detach(GameObject* object);
    void AttachRoot(std::unique_ptr<GameObject> object, int index = -1);
    // Lifecycle propagation.
    void Activate(GameObject* object);     // object became active in the hierarchy
    void Deactivate(GameObject* object);   // object stops being active in the hierarchy
    void Enable(Component* c);
    void Disable(Component* c);
    void AwakeAndEnable(Component* c);
    void RunPendingStarts();
    void SetSceneRecursive(GameObject* object);

    std::string name_;
    bool running_;
    bool tearingDown_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Ref<Component>> selfRunning_;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<GameObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    std::unique_ptr<SceneExtension> physics_;  // declared first of the two: outlives the routine runner
    std::unique_ptr<RoutineRunner> routines_;
};

/// Deep clone of an object tree under parent (or as a root of the active scene): every authored
/// field is copied and every reference into the original tree is remapped to the clone. Names are
/// kept as they are, the root's too, since game code finds parts by name.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
/// The same, with the clone's world pose set.
GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
/// Clone the object of a component and return the matching component of the clone.
template <class T>
T* Instantiate(const T& component, Transform* parent = nullptr);
/// Into a given scene (a parent's scene wins), with an optional world pose.
GameObject* InstantiateTree(const GameObject& original, Transform* parent, Scene* scene,
                            const Vec3* position = nullptr, const Quat* rotation = nullptr);

/// Destroy at the end of the frame (a game object with its children, or one component).
void Destroy(Object* object);
/// Destroy at once.
void DestroyImmediate(Object* object);

/// Index of a component among its object's components of any type (clone mapping).
int ComponentIndex(const Component& c);

template <class T>
T* Instantiate(const T& component, Transform* parent) {
    GameObject* clone = Instantiate(*component.GetGameObject(), parent);
    return clone ? static_cast<T*>(clone->Components()[ComponentIndex(component)].get()) : nullptr;
}

}  // namespace engine
