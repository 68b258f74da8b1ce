/*
 * Owns trees of game objects, walks their components through Awake, OnEnable, Start, the frame
 * updates, OnDisable and OnDestroy, and clones whole trees. Call-backs may create, disable or
 * destroy objects, so the loops that run them use indices or snapshots of weak references and
 * check each entry again before use. State flags on a component are set before the matching
 * call-back, which keeps a nested request from running it twice. Destroy only queues, while
 * DestroyImmediate frees at once. Cloning copies fields first, redirects references next and wakes
 * the result last.
 */
#include "engine/core/Scene.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

#include <algorithm>

namespace engine {
namespace {

Scene* g_active = nullptr;

// Every object of a subtree, parents before children, in hierarchy order.
void CollectTree(GameObject* g, std::vector<Ref<GameObject>>& out) {
    out.push_back(g);
    Transform* t = g->GetTransform();
    for (int i = 0; i < t->ChildCount(); ++i) CollectTree(t->GetChild(i)->GetGameObject(), out);
}

// Weak references, so that a component destroyed by a sibling's call-back reads as null instead of
// dangling.
std::vector<Ref<Component>> ComponentsOf(GameObject* g) {
    std::vector<Ref<Component>> out;
    for (auto& c : g->Components()) out.push_back(c.get());
    return out;
}

}  // namespace

Scene::Scene(std::string name, bool running)
    : name_(std::move(name)), running_(running), routines_(std::make_unique<RoutineRunner>()) {}

Scene::~Scene() {
    if (g_active == this) g_active = nullptr;
    // Routines may hold locals that refer to objects: end them first. The runner itself stays,
    // as OnDestroy handlers below may still stop (or try to start) routines.
    tearingDown_ = true;
    routines_->StopEverything();
    while (!roots_.empty()) DestroyImmediate(roots_.back().get());
    // Physics goes only after the last object, so OnDestroy handlers still run while it exists.
    physics_.reset();
}

Scene* Scene::Active() { return g_active; }
void Scene::SetActive(Scene* scene) { g_active = scene; }

// The new object belongs to its parent's child list, or to roots_ without a parent; the returned
// pointer only borrows it.
GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
    if (parent && parent->GetGameObject()->GetScene() != this) {
        Log::Error("CreateGameObject: the parent belongs to another scene");
        return nullptr;
    }
    std::unique_ptr<GameObject> g(new GameObject(std::move(name), this));
    GameObject* raw = g.get();
    if (parent) {
        raw->transform_->parent_ = parent;
        parent->children_.push_back(std::move(g));
    } else {
        roots_.push_back(std::move(g));
    }
    if (running_ && raw->ActiveInHierarchy()) Activate(raw);
    return raw;
}

// With duplicate names the first match wins, root by root and depth first within each.
GameObject* Scene::Find(std::string_view name) const {
    for (auto& r : roots_) {
        GameObject* found = nullptr;
        r->VisitDepthFirst(false, [&](const GameObject* g) {
            if (g->Name() != name) return false;
            found = const_cast<GameObject*>(g);
            return true;
        });
        if (found) return found;
    }
    return nullptr;
}

int Scene::ObjectCount() const {
    int n = 0;
    for (auto& r : roots_)
        r->VisitDepthFirst(true, [&](const GameObject*) {
            ++n;
            return false;
        });
    return n;
}

// Hands ownership to the caller, who must attach the object again or let it be freed. Its scene_
// stays as it was. Null comes back when the owner's list does not hold the object.
std::unique_ptr<GameObject> Scene::Detach(GameObject* object) {
    Transform* t = object->GetTransform();
    auto& list = t->parent_ ? t->parent_->children_ : object->scene_->roots_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() != object) continue;
        std::unique_ptr<GameObject> owned = std::move(*it);
        list.erase(it);
        t->parent_ = nullptr;
        return owned;
    }
    return nullptr;
}

// An index outside the list appends: with 3 roots, 1 inserts before the second root, while -1 and
// 4 go to the end. scene_ is not touched here.
void Scene::AttachRoot(std::unique_ptr<GameObject> object, int index) {
    object->GetTransform()->parent_ = nullptr;
    if (index < 0 || index > static_cast<int>(roots_.size())) roots_.push_back(std::move(object));
    else roots_.insert(roots_.begin() + index, std::move(object));
}

void Scene::SetSceneRecursive(GameObject* object) {
    std::vector<Ref<GameObject>> tree;
    CollectTree(object, tree);
    for (auto& g : tree) g->scene_ = this;
}

// --- Lifecycle -------------------------------------------------------------------------------

void Scene::AwakeAndEnable(Component* c) {
    // Awake may destroy its own component; keep reveals that before the last check touches c.
    Ref<Component> keep(c);
    // An earlier call-back may have switched the object off meanwhile: it wakes when it is on.
    if (!c->GetGameObject()->ActiveInHierarchy()) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    if (keep && c->enabled_ && !c->enabledCalled_ && c->GetGameObject()->ActiveInHierarchy()) Enable(c);
}

void Scene::Enable(Component* c) {
    // AwakeAndEnable sets awoken_ and comes back here if the component is to be on, so the detour
    // does not repeat.
    if (!c->awoken_) {
        AwakeAndEnable(c);
        return;
    }
    if (c->enabledCalled_ || c->destroyed_) return;
    c->enabledCalled_ = true;
    if (c->IsSelfRunning()) {
        // A component stays in selfRunning_ while disabled, so enabling it again must not add a
        // second entry, or it would be updated twice per frame.
        bool known = std::any_of(selfRunning_.begin(), selfRunning_.end(), [&](const Ref<Component>& r) { return r.Get() == c; });
        if (!known) selfRunning_.push_back(c);
        // Off and on again before Start leaves two entries here; RunPendingStarts skips the second
        // because started_ is set by then.
        if (!c->started_) pendingStart_.push_back(c);
    }
    c->OnEnable();
}

void Scene::Disable(Component* c) {
    // Without an earlier OnEnable there is no OnDisable, so the two stay paired. List entries
    // remain; the update loops filter by IsActiveAndEnabled.
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    c->OnDisable();
}

void Scene::Activate(GameObject* object) {
    // Snapshot first: call-backs may add or remove objects and components.
    std::vector<Ref<GameObject>> tree;
    CollectTree(object, tree);
    for (auto& g : tree) {
        // Checked again at each object's turn, as an earlier Awake may have switched it off or
        // destroyed it.
        if (!g || !g->ActiveInHierarchy()) continue;
        for (auto& c : ComponentsOf(g.Get()))
            if (c && !c->destroyed_) AwakeAndEnable(c.Get());
    }
}

void Scene::Deactivate(GameObject* object) {
    std::vector<Ref<GameObject>> tree;
    CollectTree(object, tree);
    for (auto& g : tree) {
        if (!g) continue;
        for (auto& c : ComponentsOf(g.Get()))
            if (c) Disable(c.Get());
    }
}

void Scene::RunPendingStarts() {
    // Start may enable further components; they start in the same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].Get();
        if (!c || c->started_ || !c->IsActiveAndEnabled()) continue;
        c->started_ = true;
        c->Start();
    }
    // Components that are switched off keep their place and start in a later pass.
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [](const Ref<Component>& r) { return !r || r->started_; }),
                        pendingStart_.end());
}

void Scene::FixedUpdate() {
    RunPendingStarts();
    // n is fixed before the loop, so components appended by call-backs wait for the next pass.
    for (size_t i = 0, n = selfRunning_.size(); i < n; ++i)
        if (Component* c = selfRunning_[i].Get(); c && c->started_ && c->IsActiveAndEnabled()) c->FixedUpdate();
}

void Scene::Update() {
    // Runs the starts again, so a component enabled during FixedUpdate gets its Start before its
    // first Update.
    RunPendingStarts();
    for (size_t i = 0, n = selfRunning_.size(); i < n; ++i)
        if (Component* c = selfRunning_[i].Get(); c && c->started_ && c->IsActiveAndEnabled()) c->Update();
}

// No starts run here: a component first enabled during Update is skipped until a later FixedUpdate
// or Update has started it.
void Scene::LateUpdate() {
    for (size_t i = 0, n = selfRunning_.size(); i < n; ++i)
        if (Component* c = selfRunning_[i].Get(); c && c->started_ && c->IsActiveAndEnabled()) c->LateUpdate();
    // Dead entries are dropped only here, after the pass, so indices hold while the update loops
    // run.
    selfRunning_.erase(std::remove_if(selfRunning_.begin(), selfRunning_.end(), [](const Ref<Component>& r) { return !r; }),
                       selfRunning_.end());
}

// --- Destruction -----------------------------------------------------------------------------

void Scene::QueueDestroy(Object* object) {
    if (auto* g = dynamic_cast<GameObject*>(object)) {
        if (!g->destroyQueued_) {
            g->destroyQueued_ = true;
            destroyObjects_.push_back(g);
        }
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("Destroy: a Transform goes with its object; destroy the object instead");
            return;
        }
        // A component may be queued twice; its reference reads null once the first entry has
        // destroyed it.
        destroyComponents_.push_back(c);
    }
}

void Scene::ProcessDestroyQueue() {
    // Destroying may queue more (OnDestroy of one object destroying another): loop until quiet.
    while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
        auto comps = std::move(destroyComponents_);
        // The batch was moved out so that OnDestroy can queue more while it is walked; clear gives
        // the moved-from vector a known empty state.
        destroyComponents_.clear();
        for (auto& c : comps)
            if (c) DestroyImmediate(c.Get());
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& g : objs)
            if (g) DestroyImmediate(g.Get());
    }
}

void Scene::DestroyImmediate(Component* c) {
    if (!c || c->destroyed_) return;
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("DestroyImmediate: a Transform goes with its object; destroy the object instead");
        return;
    }
    GameObject* g = c->GetGameObject();
    Ref<Component> keep(c);
    if (running_) {
        // OnDisable comes before OnDestroy and may itself destroy c, which is why keep is tested
        // before c is read again. A component that never woke gets no OnDestroy.
        Disable(c);
        if (keep && c->awoken_ && !c->destroyed_) {
            c->destroyed_ = true;
            c->OnDestroy();
        }
    }
    if (!keep) return;
    c->destroyed_ = true;
    // Routines are tagged with the address of the component that started them, so they are ended
    // before the erase below frees it.
    routines_->StopAll(c);
    auto& list = g->components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            list.erase(it);
            break;
        }
}

// Works in passes over the tree: OnDisable first, then OnDestroy with parents before children, and
// only then the freeing, so handlers do not meet a tree half freed by this call.
void Scene::DestroyImmediate(GameObject* object) {
    if (!object) return;
    Ref<GameObject> keep(object);
    std::vector<Ref<GameObject>> tree;
    CollectTree(object, tree);
    if (running_) {
        if (object->ActiveInHierarchy()) Deactivate(object);
        for (auto& g : tree) {
            if (!g) continue;
            for (auto& c : ComponentsOf(g.Get())) {
                if (!c || c->destroyed_) continue;
                c->destroyed_ = true;
                if (c->awoken_) c->OnDestroy();
            }
        }
    }
    if (!keep) return;  // an OnDestroy destroyed it already
    // Also reaches components that the pass above left out, such as those of a scene that is not
    // running or those added by an OnDestroy.
    for (auto& g : tree)
        if (g)
            for (auto& c : g->Components()) {
                c->destroyed_ = true;
                routines_->StopAll(c.get());
            }
    // Each Transform owns its children, so freeing this one object frees the whole subtree.
    std::unique_ptr<GameObject> owned = Detach(object);
    owned.reset();
}

// --- Free functions ----------------------------------------------------------------------------

void Destroy(Object* object) {
    if (!object) return;
    GameObject* g = dynamic_cast<GameObject*>(object);
    if (!g)
        if (auto* c = dynamic_cast<Component*>(object)) g = c->GetGameObject();
    // The object stays alive until the scene processes its queue; one without a scene is left
    // alone.
    if (g && g->GetScene()) g->GetScene()->QueueDestroy(object);
}

void DestroyImmediate(Object* object) {
    if (!object) return;
    if (auto* g = dynamic_cast<GameObject*>(object)) {
        if (g->GetScene()) g->GetScene()->DestroyImmediate(g);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (c->GetGameObject() && c->GetGameObject()->GetScene()) c->GetGameObject()->GetScene()->DestroyImmediate(c);
    }
}

// The Transform sits at index 0, which is also the answer when the list does not hold c.
int ComponentIndex(const Component& c) {
    const auto& list = c.GetGameObject()->Components();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &c) return static_cast<int>(i);
    return 0;
}

namespace {

// Remembers which clone came from which original, for the passes that run once the whole tree
// exists.
struct ClonePair {
    Component* clone;
    const Component* original;
};

// Builds the clone tree without call-backs; the caller places it and then activates it.
std::unique_ptr<GameObject> CloneRecursive(const GameObject& src, Scene* scene, RemapTable& map,
                                           std::vector<ClonePair>& pairs);

}  // namespace

class CloneAccess {
public:
    static std::unique_ptr<GameObject> NewObject(const std::string& name, Scene* scene) {
        return std::unique_ptr<GameObject>(new GameObject(name, scene));
    }
    static void AddChild(Transform* parent, std::unique_ptr<GameObject> child) {
        child->GetTransform()->parent_ = parent;
        parent->children_.push_back(std::move(child));
    }
    // Runs no Awake or OnEnable; Activate does that once the tree is placed. enabled_ is taken
    // over here because waking looks at it.
    static void AddComponentSilently(GameObject* g, std::unique_ptr<Component> c, const Component& original) {
        c->gameObject_ = g;
        c->transform_ = g->GetTransform();
        c->enabled_ = original.enabled_;
        g->components_.push_back(std::move(c));
    }
    static void AddRoot(Scene* scene, std::unique_ptr<GameObject> root) { scene->AttachRoot(std::move(root)); }
    static void Activate(Scene* scene, GameObject* g) { scene->Activate(g); }
    static void CopyObject(GameObject* dst, const GameObject& src) {
        dst->activeSelf_ = src.activeSelf_;
        dst->layer_ = src.layer_;
        Transform* t = dst->GetTransform();
        const Transform* s = src.GetTransform();
        t->localPosition_ = s->localPosition_;
        t->localRotation_ = s->localRotation_;
        t->localScale_ = s->localScale_;
    }
};

namespace {

std::unique_ptr<GameObject> CloneRecursive(const GameObject& src, Scene* scene, RemapTable& map,
                                           std::vector<ClonePair>& pairs) {
    auto dst = CloneAccess::NewObject(src.Name(), scene);
    CloneAccess::CopyObject(dst.get(), src);
    GameObject* raw = dst.get();
    // The map leads from each original to its clone. The Transform gets an entry of its own, so
    // references to either can be redirected.
    map[static_cast<const Object*>(&src)] = raw;
    map[static_cast<const Object*>(src.GetTransform())] = raw->GetTransform();
    for (size_t i = 1; i < src.Components().size(); ++i) {  // [0] is the Transform
        const Component& oc = *src.Components()[i];
        auto cc = ComponentRegistry::Create(oc.TypeName());
        if (!cc) {
            Log::ErrorF("Instantiate: component type \"{}\" is not registered; left out of the clone", oc.TypeName());
            // No map entry is made, so a Ref to a left-out component keeps pointing at the
            // original.
            continue;
        }
        FieldList fd, fs;
        cc->Reflect(fd);
        const_cast<Component&>(oc).Reflect(fs);
        // Fields are paired by position, which relies on both Reflect calls listing them in the
        // same order; the double bound stops at the shorter list.
        for (size_t k = 0; k < fd.Entries().size() && k < fs.Entries().size(); ++k)
            fd.Entries()[k].ops->copy(fd.Entries()[k].field, fs.Entries()[k].field);
        map[static_cast<const Object*>(&oc)] = cc.get();
        pairs.push_back({cc.get(), &oc});
        CloneAccess::AddComponentSilently(raw, std::move(cc), oc);
    }
    const Transform* st = src.GetTransform();
    for (int i = 0; i < st->ChildCount(); ++i) {
        auto child = CloneRecursive(*st->GetChild(i)->GetGameObject(), scene, map, pairs);
        CloneAccess::AddChild(raw->GetTransform(), std::move(child));
    }
    return dst;
}

}  // namespace

GameObject* InstantiateTree(const GameObject& original, Transform* parent, Scene* scene, const Vec3* position,
                            const Quat* rotation) {
    // A parent decides the scene, whichever one was passed in.
    if (parent) scene = parent->GetGameObject()->GetScene();
    if (!scene) {
        Log::Error("Instantiate: there is no active scene");
        return nullptr;
    }
    RemapTable map;
    std::vector<ClonePair> pairs;
    std::unique_ptr<GameObject> root = CloneRecursive(original, scene, map, pairs);
    // Waits for the whole tree, since a field may refer to something cloned later. A door's Ref to
    // its own child moves to the cloned child, while a Ref to a player outside the tree stays.
    for (auto& p : pairs) {
        FieldList f;
        p.clone->Reflect(f);
        for (auto& e : f.Entries()) e.ops->remap(e.field, map);
    }
    // A loop of its own, so OnCloned finds the references of all clones already redirected.
    for (auto& p : pairs) p.clone->OnCloned(*p.original);
    GameObject* raw = root.get();
    if (parent) CloneAccess::AddChild(parent, std::move(root));
    else CloneAccess::AddRoot(scene, std::move(root));
    // Placed before it wakes, so Awake already sees the final pose.
    if (position) raw->GetTransform()->SetPosition(*position);
    if (rotation) raw->GetTransform()->SetRotation(*rotation);
    if (scene->IsRunning() && raw->ActiveInHierarchy()) CloneAccess::Activate(scene, raw);
    return raw;
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    return InstantiateTree(original, parent, Scene::Active());
}

// The pose replaces the one copied from the original for the root only; children keep their local
// pose.
GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent) {
    return InstantiateTree(original, parent, Scene::Active(), &position, &rotation);
}

}  // namespace engine
