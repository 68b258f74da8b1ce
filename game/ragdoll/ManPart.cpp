/*
 * Runs one body part of a ragdoll: it picks the materials its mesh shows, passes contacts on to a
 * receiver, and splits the part in two along a plane. A touch by a Laser or Cutter yields a world
 * plane, which goes through the cooldown in Cut to TryCut. TryCut clones the part with everything
 * below it, has TryCutInner keep opposite sides on original and clone, and leaves each hanging
 * part on just one of them. TryCutInner measures all meshes before it changes one, so a refused
 * cut leaves them as they were. The isDead flag selects the materials, so it is applied again
 * after a cut, when a mesh may have gained a second sub-mesh.
 */
#include "game/ragdoll/ManPart.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "game/mesh/MeshCutZ.h"
#include "game/ragdoll/Cutter.h"
#include "game/ragdoll/IManPartPieceRegistry.h"
#include "game/ragdoll/Laser.h"
#include "game/ragdoll/Man.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <cstring>

namespace game {

using engine::GameObject;
using engine::Vec3;

namespace {

// Trail renderers belong to the renderer module; they are found by type name so that the body
// does not depend on it.
void DestroyTrailRenderers(GameObject& root, bool recursive) {
    // Matches are gathered first and destroyed afterwards, because destroying a component while
    // its object's list is being walked would upset the walk.
    std::vector<engine::Component*> doomed;
    auto collect = [&](const GameObject& g) {
        for (auto& c : g.Components())
            if (std::strcmp(c->TypeName(), "TrailRenderer") == 0) doomed.push_back(c.get());
    };
    if (recursive) {
        std::vector<engine::Component*> all;
        root.GetComponentsInChildren<engine::Component>(all, true);
        for (engine::Component* c : all)
            if (std::strcmp(c->TypeName(), "TrailRenderer") == 0) doomed.push_back(c);
    } else {
        collect(root);
    }
    for (engine::Component* c : doomed) engine::DestroyImmediate(c);
}

// The nearest component above the object (its own excluded) that takes severed pieces.
IManPartPieceRegistry* FindPieceRegistry(const GameObject& from, engine::Transform*& outTransform) {
    // Starts at the parent, so a registry on the object itself is skipped. If several ancestors
    // qualify, the nearest wins.
    for (engine::Transform* t = from.GetTransform()->Parent(); t; t = t->Parent())
        for (auto& c : t->GetGameObject()->Components())
            if (auto* r = dynamic_cast<IManPartPieceRegistry*>(c.get())) {
                outTransform = t;
                return r;
            }
    // With no registry both results are null; TryCut then clones without a parent transform and
    // skips the registration.
    outTransform = nullptr;
    return nullptr;
}

// The test is strict: a point exactly on the plane counts as behind it. TryCut and TryCutInner
// both rely on this one rule, so a borderline point falls on the same side in each.
bool FrontOf(const Plane& p, const Vec3& point) { return p.GetDistanceToPoint(point) > 0; }

Vec3 ToLocalPoint(const engine::Mat4& toLocal, const Vec3& world) { return Vec3(toLocal * engine::Vec4(world, 1.0f)); }

// Centre of the box around the positions (the mesh's stored bounds may be stale).
Vec3 BoxCentre(const engine::Mesh& mesh) {
    const auto& p = mesh.Positions();
    // Guards the read of p[0] below; a mesh without vertices gets the origin as its centre.
    if (p.empty()) return Vec3(0);
    Vec3 lo = p[0], hi = p[0];
    for (const Vec3& v : p) lo = glm::min(lo, v), hi = glm::max(hi, v);
    return 0.5f * (lo + hi);
}

}  // namespace

// Only these fields are authored. Materials, the dead flag and the countdowns are run-time state,
// which is why TryCut copies the materials to a clone by hand.
void ManPart::Reflect(engine::FieldList& f) {
    f("partType", type);  // "type" names the component in template data
    f("rigidbody", rigidbody);
    f("meshRenderer", meshRenderer);
    f("anchor", anchor);
    f("end", end);
    f("volumeThreshold", volumeThreshold);
    f("cutInterval", cutInterval);
    f("allowSkin", allowSkin);
}

Vec3 ManPart::AnchorPos() const { return GetTransform()->TransformPoint(anchor); }
Vec3 ManPart::EndPos() const { return GetTransform()->TransformPoint(end); }

// Call with the receiver that is to hear of this part's contacts. Body and mesh view are optional
// and are skipped when absent.
void ManPart::ManualStart(IManPartEventReceiver* inReceiver) {
    SetReceiver(inReceiver);
    if (engine::Rigidbody* rb = rigidbody.Get()) {
        rb->WakeUp();
        // With a threshold of 0 a body that still moves a little is not put to sleep, so it keeps
        // responding to small drives.
        rb->SetSleepThreshold(0);
    }
    if (MeshView* view = meshRenderer.Get()) view->ManualStart();
}

void ManPart::SetReceiver(IManPartEventReceiver* inReceiver) {
    receiver = engine::InterfaceRef<IManPartEventReceiver>::FromInterface(inReceiver);
}

// May be null, as it is for severed pieces, so callers test the result each time.
IManPartEventReceiver* ManPart::Receiver() const { return receiver.Get(); }

// Runs down the pause between cuts, which Cut reads. With cutInterval 0.5 and steps of 0.125 the
// part can be cut again after four steps.
void ManPart::ManualFixedUpdate(float deltaTime) {
    if (cutCountDown > 0) cutCountDown -= deltaTime;
}

void ManPart::ManualUpdate(float deltaTime) {
    if (flashCountDown > 0) {
        flashCountDown -= deltaTime;
        // The flash ends on the update that takes the countdown to zero or below; passing null
        // brings back the skin or default material.
        if (flashCountDown <= 0) UpdateRendererMaterial(nullptr);
    }
}

void ManPart::SetMaterial(MaterialPtr inDefault, MaterialPtr cutFace, MaterialPtr deadPart, MaterialPtr deadPartCutFace,
                          MaterialPtr flash) {
    defaultMaterial = std::move(inDefault);
    defaultCutFaceMaterial = std::move(cutFace);
    deadPartMaterial = std::move(deadPart);
    deadPartCutFaceMaterial = std::move(deadPartCutFace);
    flashMaterial = std::move(flash);
    UpdateRendererMaterial(nullptr);
}

// Either material may be null: UpdateRendererMaterial then falls back to the matching one from
// SetMaterial. Parts with allowSkin off keep their default look.
void ManPart::SetSkin(MaterialPtr material, MaterialPtr deadMaterial) {
    if (!allowSkin) return;
    skinMaterial = std::move(material);
    skinDeadMaterial = std::move(deadMaterial);
    UpdateRendererMaterial(nullptr);
}

void ManPart::StartFlash(float seconds) {
    flashCountDown = seconds;
    UpdateRendererMaterial(flashMaterial);
}

// The given material wins, then the skin for the current alive or dead state, then the default for
// that state. A dead part with a skin but no dead skin therefore shows deadPartMaterial. Cut faces
// follow only the dead state, so neither a flash nor a skin changes them.
void ManPart::UpdateRendererMaterial(const MaterialPtr& material) {
    MeshView* view = meshRenderer.Get();
    if (!view) return;
    MaterialPtr main = material;
    if (!main) {
        main = isDead ? skinDeadMaterial : skinMaterial;
        if (!main) main = isDead ? deadPartMaterial : defaultMaterial;
    }
    const MaterialPtr& cutFace = isDead ? deadPartCutFaceMaterial : defaultCutFaceMaterial;
    // A cut mesh carries its cut faces in sub-mesh 1.
    if (view->SubMeshCount() > 1) view->SetMaterials({main, cutFace});
    else view->SetMaterials({main});
}

// --- Cutting -----------------------------------------------------------------------------------

void ManPart::Cut(const Plane& plane) {
    // The pause starts only after a successful cut, so a refused plane does not block the next
    // contact.
    if (cutCountDown <= 0 && TryCut(plane)) cutCountDown = cutInterval;
}

// Returns true only if the original was cut. The order matters: the clone must be made while the
// meshes are whole, and the hanging parts are shared out only once both halves are known to exist.
bool ManPart::TryCut(const Plane& planeWorld) {
    GameObject* self = GetGameObject();
    engine::Transform* t = GetTransform();
    engine::Transform* levelTransform = nullptr;
    IManPartPieceRegistry* level = FindPieceRegistry(*self, levelTransform);

    if (MeshView* view = meshRenderer.Get()) DestroyTrailRenderers(*view->GetGameObject(), false);

    // The piece starts as a copy of the part with everything below it, in the same place.
    const Vec3 position = t->Position();
    const engine::Quat rotation = t->Rotation();
    GameObject* clone = engine::InstantiateTree(*self, levelTransform, self->GetScene(), &position, &rotation);
    if (!clone) return false;
    // Removes the joint on the clone's root, which would tie the piece to the body it is cut from.
    // Joints further down stay, so the limbs below still hang together.
    if (auto* joint = clone->GetComponent<engine::CharacterJoint>()) engine::DestroyImmediate(joint);
    DestroyTrailRenderers(*clone, true);
    // Must run while both trees still have the same shape, since it pairs objects by child index.
    CopyPropertiesRecursive(*self, *clone);

    // Taken once, before the cut; the part does not move during this method, so the same matrix
    // serves for the head and for every child anchor below.
    const engine::Mat4 toLocal = glm::inverse(t->LocalToWorldMatrix());
    const Plane planeLocal = CalcLocalPlane(toLocal, planeWorld);

    ManPart* cloneHead = nullptr;
    ManPart* partHead = nullptr;
    const bool cloneHasHead = TryGetHead(*clone, cloneHead);
    const bool partHasHead = TryGetHead(*self, partHead);
    if (cloneHasHead && !partHasHead) {
        // A copy cannot hold what its original lacks; refuse the cut rather than throw.
        engine::Log::Exception("ありえないことが起こっている");
        engine::DestroyImmediate(clone);
        return false;
    }
    // The kept side: the one with the head on it when the head is at or below this part (so a
    // cut hips keeps the head even with its anchor across the plane), else the joint's side.
    bool headSide = false;
    // The anchor is already in the part's local space, like planeLocal, so it needs no conversion.
    // It also remains the reference when this part is the head itself.
    Vec3 reference = anchor;
    if (cloneHasHead && partHasHead) {
        headSide = true;
        if (partHead != this) {
            engine::Rigidbody* headBody = partHead->Rigidbody();
            Vec3 headPos = headBody ? headBody->Position() : partHead->GetTransform()->Position();
            reference = ToLocalPoint(toLocal, headPos);
        }
    }
    // Example: with the plane at local y = 1, its normal up, and the reference at y = 0, the
    // distance is -1. The reference is behind, so removeFront is true: the original keeps the back
    // and the clone the front.
    const bool removeFront = !FrontOf(planeLocal, reference);

    ManPart* clonePart = clone->GetComponent<ManPart>();
    // The clone gets the inverted flag, so the two calls keep complementary halves. Both measure
    // both sides of the same geometry, so they should reach the same verdict.
    const bool cloneOk = clonePart && clonePart->TryCutInner(planeWorld, !removeFront);
    const bool partOk = TryCutInner(planeWorld, removeFront);
    bool cloneSucceeded = cloneOk;
    if (cloneOk != partOk) {
        engine::Log::Error("ありえない気がする");
        cloneSucceeded = cloneOk && !partOk;
    }
    if (cloneSucceeded) {
        // The piece no longer reports contacts to the body's receiver, and all its parts switch to
        // their dead materials.
        SetReceiverRecursive(*clone, nullptr);
        SetIsDeadRecursive(*clone, true);
        if (level) level->RegisterManPartPiece(*clonePart);
    } else {
        engine::DestroyImmediate(clone);
        clone = nullptr;
    }
    if (!partOk) return false;

    if (headSide) {
        // Parts hanging from this one stay on the side they are attached on: the body keeps the
        // ones on its side, the piece the others.
        std::vector<ManPart*> children;
        // The children are listed before one is destroyed, so the destruction cannot disturb the
        // search. The test below picks anchors on the removed side; the one for the clone is its
        // exact opposite, so each child survives once.
        FindChildManParts1(*self, children);
        for (ManPart* c : children)
            if (FrontOf(planeLocal, ToLocalPoint(toLocal, c->AnchorPos())) == removeFront)
                engine::DestroyImmediate(c->GetGameObject());
        if (clone) {
            children.clear();
            FindChildManParts1(*clone, children);
            for (ManPart* c : children)
                if (FrontOf(planeLocal, ToLocalPoint(toLocal, c->AnchorPos())) != removeFront)
                    engine::DestroyImmediate(c->GetGameObject());
        }
    } else {
        DestroyChildPartsRecursive(*self);  // they leave with the piece
    }

    // Sets this part's state on the whole body, which also reapplies every part's materials; the
    // freshly cut mesh needs this to get one for its cut faces. A piece with no Man above it does
    // the same for itself and what hangs below.
    if (Man* man = self->GetComponentInParent<Man>(true)) SetIsDeadRecursive(*man->GetGameObject(), isDead);
    else SetIsDeadRecursive(*self, isDead);
    return true;
}

// Appends to out and leaves it untouched when the part has no mesh view, which makes TryCutInner
// refuse.
void ManPart::CollectMeshViews(std::vector<MeshView*>& out) const {
    MeshView* view = meshRenderer.Get();
    if (!view) return;
    // The renderer's object and below, but not into the next part: its meshes are its own.
    std::vector<const GameObject*> stack{view->GetGameObject()};
    while (!stack.empty()) {
        const GameObject* g = stack.back();
        stack.pop_back();
        g->GetComponents<MeshView>(out);
        engine::Transform* gt = g->GetTransform();
        // Pushed in reverse so that the stack hands the children back in their natural order.
        for (int i = gt->ChildCount() - 1; i >= 0; --i) {
            const GameObject* c = gt->GetChild(i)->GetGameObject();
            if (!c->GetComponent<ManPart>()) stack.push_back(c);
        }
    }
}

// Works in two passes. The first cuts copies and sums volumes without touching the part; the
// second installs the results, and is reached only if the volume checks pass. Returns false when
// nothing was changed.
bool ManPart::TryCutInner(const Plane& planeWorld, bool removeFront) {
    std::vector<MeshView*> views;
    CollectMeshViews(views);
    if (views.empty()) return false;

    // A mesh the cutter refuses (bad asset data) is not lost: it stays whole on the side its
    // centre lies on and is dropped from the other.
    enum class Fate : std::uint8_t { None, Cut, Whole, Dropped };
    std::vector<Fate> fate(views.size(), Fate::None);
    std::vector<engine::Mesh> kept(views.size());
    const MeshView* own = meshRenderer.Get();
    float frontTotal = 0, backTotal = 0, ownFront = 0, ownBack = 0;
    long vertexTotal = 0;
    for (size_t i = 0; i < views.size(); ++i) {
        const std::shared_ptr<engine::Mesh>& mesh = views[i]->SharedMesh();
        if (!mesh) continue;
        engine::Transform* vt = views[i]->GetTransform();
        // Each mesh may have its own position, rotation and scale, so the world plane is converted
        // afresh for each view.
        const Plane planeLocal = CalcLocalPlane(glm::inverse(vt->LocalToWorldMatrix()), planeWorld);
        const Vec3 scale = vt->LossyScale();
        float front = 0, back = 0;
        engine::Mesh frontMesh, backMesh;
        if (MeshCutZ::Cut(*mesh, planeLocal, 1, frontMesh, backMesh)) {
            front = CalcVolume(frontMesh, scale);
            back = CalcVolume(backMesh, scale);
            kept[i] = removeFront ? std::move(backMesh) : std::move(frontMesh);
            fate[i] = Fate::Cut;
            vertexTotal += kept[i].VertexCount();
        } else {
            // A mesh that fails validation counts as having no volume, so its indices are never
            // used to compute one.
            const float whole = mesh->Validate().empty() ? CalcVolume(*mesh, scale) : 0.0f;
            const bool inFront = FrontOf(planeLocal, BoxCentre(*mesh));
            (inFront ? front : back) = whole;
            // Example: with removeFront true, a mesh whose centre is in front is Dropped here and,
            // as the clone runs with the flag inverted, Whole there.
            fate[i] = inFront != removeFront ? Fate::Whole : Fate::Dropped;
            if (fate[i] == Fate::Whole) vertexTotal += mesh->VertexCount();
        }
        frontTotal += front;
        backTotal += back;
        if (views[i] == own) ownFront = front, ownBack = back;
    }
    // Both sides must exceed the threshold, not merely reach it. With a threshold of 0.01, volumes
    // of 0.3 and 0.01 refuse the cut. Written as a negated test, it also refuses when a volume is
    // not a number.
    if (!(backTotal > volumeThreshold && vertexTotal > 0 && frontTotal > volumeThreshold)) return false;
    // The part's own mesh becomes its body's hull on both sides: a sliver of it makes a body
    // without volume, however much the meshes below it (the eyes) add, and one the cutter
    // refuses would leave a side without it, so either refuses the cut.
    if (own && own->SharedMesh() && !(ownBack > volumeThreshold && ownFront > volumeThreshold)) return false;

    for (size_t i = 0; i < views.size(); ++i) {
        MeshView* view = views[i];
        GameObject* g = view->GetGameObject();
        if (fate[i] == Fate::Dropped || (fate[i] == Fate::Cut && kept[i].VertexCount() == 0)) {
            g->SetActive(false);
            continue;
        }
        if (fate[i] != Fate::Cut) continue;
        // The half goes into a new mesh object, shared by the view and its hull. The old mesh is
        // left unmodified, so other views that use it keep their shape.
        auto mesh = std::make_shared<engine::Mesh>(std::move(kept[i]));
        view->SetSharedMesh(mesh);
        std::vector<engine::Collider*> colliders;
        g->GetComponents<engine::Collider>(colliders);
        // The new hull keeps the surface of the collider it replaces.
        engine::PhysicsMaterial surface;
        // The surface is read before the colliders are destroyed just below. Triggers are passed
        // over; if there is no solid collider, the default surface is used.
        for (engine::Collider* c : colliders)
            if (!c->IsTrigger()) {
                surface = c->material;
                break;
            }
        for (engine::Collider* c : colliders) engine::DestroyImmediate(c);
        auto* hull = g->AddComponent<engine::MeshCollider>();
        hull->material = surface;
        hull->convex = true;
        hull->SetSharedMesh(mesh);
        // The view's reference would otherwise still point at a collider destroyed above; a view
        // that had none is left without.
        if (view->meshCollider.WasSet()) view->meshCollider.Reset(hull);
    }
    return true;
}

// Converts a point on the plane and the normal separately. The normal needs the inverse transpose,
// or uneven scaling would tilt it off the plane. Example: the world plane y = 2 has normal (0, 1,
// 0) and distance -2; for an object at the origin scaled by 2, the point (0, 2, 0) becomes (0, 1,
// 0) and the local distance is -1. The world normal must have unit length, or the starting point
// misses the plane.
Plane ManPart::CalcLocalPlane(const engine::Mat4& toLocal, const Plane& planeWorld) {
    const Vec3 point = ToLocalPoint(toLocal, -planeWorld.normal * planeWorld.distance);
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(toLocal)));
    const Vec3 normal = engine::math::Normalized(normalMatrix * planeWorld.normal);
    return Plane(normal, -glm::dot(normal, point));
}

// The search includes the given object itself, so a head part finds itself.
bool ManPart::TryGetHead(const GameObject& part, ManPart*& outHead) {
    std::vector<ManPart*> parts;
    part.GetComponentsInChildren<ManPart>(parts, true);
    for (ManPart* p : parts)
        if (p->type == PartType::Head) {
            outHead = p;
            return true;
        }
    outHead = nullptr;
    return false;
}

// Carries over the motion, so that the piece flies on as the part was moving, and the materials.
// Objects are matched purely by child index, so both trees must have the same order; the smaller
// child count bounds the walk.
void ManPart::CopyPropertiesRecursive(const GameObject& root, GameObject& clone) {
    engine::Rigidbody* from = root.GetComponent<engine::Rigidbody>();
    engine::Rigidbody* to = clone.GetComponent<engine::Rigidbody>();
    if (from && to) {
        to->SetVelocity(from->Velocity());
        to->SetAngularVelocity(from->AngularVelocity());
        to->SetMaxAngularVelocity(from->MaxAngularVelocity());
    }
    const ManPart* a = root.GetComponent<ManPart>();
    ManPart* b = clone.GetComponent<ManPart>();
    if (a && b) {
        b->defaultMaterial = a->defaultMaterial;
        b->defaultCutFaceMaterial = a->defaultCutFaceMaterial;
        b->deadPartMaterial = a->deadPartMaterial;
        b->deadPartCutFaceMaterial = a->deadPartCutFaceMaterial;
        b->flashMaterial = a->flashMaterial;
        b->skinMaterial = a->skinMaterial;
        b->skinDeadMaterial = a->skinDeadMaterial;
    }
    const int n = std::min(root.GetTransform()->ChildCount(), clone.GetTransform()->ChildCount());
    for (int i = 0; i < n; ++i)
        CopyPropertiesRecursive(*root.GetTransform()->GetChild(i)->GetGameObject(),
                                *clone.GetTransform()->GetChild(i)->GetGameObject());
}

// Finds the nearest parts below root and does not descend past them: in a chain of root, A and B,
// only A is listed. Objects that are not parts are searched through.
bool ManPart::FindChildManParts1(const GameObject& root, std::vector<ManPart*>& list) {
    bool found = false;
    engine::Transform* t = root.GetTransform();
    for (int i = 0; i < t->ChildCount(); ++i) {
        GameObject* c = t->GetChild(i)->GetGameObject();
        if (ManPart* p = c->GetComponent<ManPart>()) {
            list.push_back(p);
            found = true;
        } else {
            // The recursive call stands first on purpose: after the operator it would be skipped
            // once found is true, and parts would go missing from the list.
            found = FindChildManParts1(*c, list) || found;
        }
    }
    return found;
}

void ManPart::DestroyChildPartsRecursive(GameObject& part) {
    engine::Transform* t = part.GetTransform();
    // Counts down, so that destroying a child does not shift the ones still to be visited.
    // Children that are not parts stay, but parts beneath them are removed.
    for (int i = t->ChildCount() - 1; i >= 0; --i) {
        GameObject* c = t->GetChild(i)->GetGameObject();
        DestroyChildPartsRecursive(*c);
        if (c->GetComponent<ManPart>()) engine::DestroyImmediate(c);
    }
}

void ManPart::SetIsDeadRecursive(GameObject& root, bool dead) {
    std::vector<ManPart*> parts;
    root.GetComponentsInChildren<ManPart>(parts, true);
    for (ManPart* p : parts) {
        p->isDead = dead;
        p->UpdateRendererMaterial(nullptr);
    }
}

void ManPart::SetReceiverRecursive(GameObject& root, IManPartEventReceiver* inReceiver) {
    std::vector<ManPart*> parts;
    root.GetComponentsInChildren<ManPart>(parts, true);
    for (ManPart* p : parts) p->SetReceiver(inReceiver);
}

// Adds up signed tetrahedra spanned by each triangle and the mean vertex. On a closed mesh the
// parts outside the surface cancel, so the choice of that point does not alter the total; a point
// close to the mesh keeps rounding small. A unit cube at scale (2, 1, 1) gives 2. All sub-meshes
// count, since without its cut faces a half would not be closed.
float ManPart::CalcVolume(const engine::Mesh& mesh, const Vec3& scale) {
    const auto& p = mesh.Positions();
    if (p.empty()) return 0;
    Vec3 c(0);
    for (const Vec3& v : p) c += v;
    c /= static_cast<float>(p.size());
    float volume = 0;
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        const auto& idx = mesh.Indices(s);
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            const Vec3 a = scale * (p[idx[i]] - c);
            const Vec3 b = scale * (p[idx[i + 1]] - c);
            const Vec3 e = scale * (p[idx[i + 2]] - c);
            volume += glm::dot(glm::cross(a, b), e) / 6.0f;
        }
    }
    return volume;
}

// --- Contacts ----------------------------------------------------------------------------------

void ManPart::OnCollisionEnter(const engine::Collision& collision) {
    // The cut comes before the report, so the receiver is told of the contact after the part may
    // already have been split.
    GameObject* other = collision.gameObject;
    if (other && other->GetComponent<Laser>() && collision.ContactCount() > 0) {
        const Vec3 u = other->GetTransform()->Up();
        const Vec3 v = engine::math::Normalized(collision.relativeVelocity);
        // The plane holds both the laser's up axis and the direction of the relative motion, as a
        // beam sweeping through would. With up along y and motion along x, the normal is -z. It
        // passes through the first contact point, hence the check on the count.
        const Vec3 n = engine::math::Normalized(glm::cross(u, v));
        const Vec3 p = collision.GetContact(0).point;
        Cut(Plane(n, -glm::dot(n, p)));
    }
    if (other && other->GetComponent<Cutter>()) {
        // A Cutter cuts along its own plane: through its position, at right angles to its up axis,
        // whatever the motion.
        const Vec3 n = engine::math::Normalized(other->GetTransform()->Up());
        const Vec3 p = other->GetTransform()->Position();
        Cut(Plane(n, -glm::dot(n, p)));
    }
    if (IManPartEventReceiver* r = Receiver()) r->OnCollisionEnterPart(*this, collision);
}

void ManPart::OnTriggerEnter(engine::Collider& other) {
    GameObject* g = other.GetGameObject();
    if (g->GetComponent<Laser>()) {
        engine::Rigidbody* rb = rigidbody.Get();
        const Vec3 bodyPos = rb ? rb->Position() : GetTransform()->Position();
        const engine::Bounds box = other.Bounds();
        // Triggers supply no contact point, so the point of the laser's box nearest to the body is
        // used. For a box from 0 to 1 on each axis and a body at (3, 0.5, -2) that is (1, 0.5, 0).
        const Vec3 p = glm::clamp(bodyPos, box.Min(), box.Max());
        // The part's velocity at that point, spin included, stands in for the relative velocity a
        // collision would report.
        const Vec3 w = rb ? rb->GetPointVelocity(p) : engine::math::Zero;
        const Vec3 n = engine::math::Normalized(glm::cross(g->GetTransform()->Up(), w));
        Cut(Plane(n, -glm::dot(n, p)));
    }
    if (g->GetComponent<Cutter>()) {
        const Vec3 n = engine::math::Normalized(g->GetTransform()->Up());
        const Vec3 p = g->GetTransform()->Position();
        Cut(Plane(n, -glm::dot(n, p)));
    }
    if (IManPartEventReceiver* r = Receiver()) r->OnTriggerEnterPart(*this, other);
}

void ManPart::OnTriggerExit(engine::Collider& other) {
    if (IManPartEventReceiver* r = Receiver()) r->OnTriggerExitPart(*this, other);
}

}  // namespace game
