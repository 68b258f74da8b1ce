#pragma once
// One of the ten rigid body parts of a ragdoll: its body, mesh, materials, contact events and
// the plane cut that severs it. The side of a cut holding the part's joint (or the head) stays on
// the body; the other side becomes a dead piece that the level keeps simulating.
#include "engine/core/Component.h"
#include "engine/core/FieldList.h"
#include "engine/core/InterfaceRef.h"
#include "engine/core/Math.h"
#include "engine/core/Mesh.h"
#include "engine/physics/ICollisionReceiver.h"
#include "engine/physics/Rigidbody.h"
#include "engine/resources/Material.h"
#include "game/mesh/Plane.h"
#include "game/ragdoll/IManPartEventReceiver.h"
#include "game/ragdoll/MeshView.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace game {

/// A body part of a ragdoll.
class ManPart final : public engine::Component, public engine::ICollisionReceiver {
    ZB_COMPONENT(ManPart)
public:
    /// Which of the ten parts this is.
    enum class PartType : std::int32_t {
        Hips = 0,
        Head = 1,
        ThighL = 2,
        ThighR = 3,
        LegL = 4,
        LegR = 5,
        UpperArmL = 6,
        UpperArmR = 7,
        ForearmL = 8,
        ForearmR = 9,
    };
    using MaterialPtr = std::shared_ptr<engine::Material>;

    // Authored on the template.
    /// Which part this is.
    PartType type = PartType::Hips;
    /// Remaining cut cooldown, seconds (run-time state; here, beside what every step reads, as a
    /// controller step counts it down on every part).
    float cutCountDown = 0;
    /// The part's body.
    engine::Ref<engine::Rigidbody> rigidbody;
    /// The part's drawn mesh; the mesh views on its object and below (down to the next part) are
    /// what a cut works on.
    engine::Ref<MeshView> meshRenderer;
    /// Part-local point where the part joins its parent.
    engine::Vec3 anchor{0, 0, 0};
    /// Part-local far end (a leg's: the sole of the foot).
    engine::Vec3 end{0, 0, 0};
    /// Minimum scaled volume each side of a cut must exceed for the cut to happen.
    float volumeThreshold = 0;
    /// Seconds after a cut during which the part cannot be cut again.
    float cutInterval = 0;
    /// Whether skin materials apply to this part.
    bool allowSkin = false;

    // Run-time state.
    /// Who gets this part's contact events; empty on severed pieces.
    engine::InterfaceRef<IManPartEventReceiver> receiver;
    /// Normal look.
    MaterialPtr defaultMaterial;
    /// Cut faces while alive.
    MaterialPtr defaultCutFaceMaterial;
    /// Look of a severed piece.
    MaterialPtr deadPartMaterial;
    /// Cut faces of a severed piece.
    MaterialPtr deadPartCutFaceMaterial;
    /// Look while flashing.
    MaterialPtr flashMaterial;
    /// Skin look; overrides defaultMaterial when set.
    MaterialPtr skinMaterial;
    /// Skin look of a severed piece; overrides deadPartMaterial when set.
    MaterialPtr skinDeadMaterial;
    /// True on severed pieces.
    bool isDead = false;
    /// Remaining flash time, seconds.
    float flashCountDown = 0;

    void Reflect(engine::FieldList& f) override;

    /// Which part this is.
    PartType Type() const { return type; }
    /// The part's body (null when absent).
    engine::Rigidbody* Rigidbody() const { return rigidbody.Get(); }
    /// anchor in world space by the part's current pose.
    engine::Vec3 AnchorPos() const;
    /// end in world space by the part's current pose.
    engine::Vec3 EndPos() const;

    /// Stores the receiver, keeps the body awake for good and builds the mesh view's mesh.
    void ManualStart(IManPartEventReceiver* inReceiver);
    /// Stores the receiver (null: none). Only a component is kept: it is held by handle.
    void SetReceiver(IManPartEventReceiver* inReceiver);
    /// The receiver, or null when none is set or it was destroyed.
    IManPartEventReceiver* Receiver() const;
    /// Counts the cut cooldown down by one physics step.
    void ManualFixedUpdate(float deltaTime);
    /// Counts the flash down by one frame and restores the normal look when it ends.
    void ManualUpdate(float deltaTime);
    /// Stores the five materials and re-applies.
    void SetMaterial(MaterialPtr inDefault, MaterialPtr cutFace, MaterialPtr deadPart, MaterialPtr deadPartCutFace,
                     MaterialPtr flash);
    /// Stores the skin materials (only when allowSkin) and re-applies.
    void SetSkin(MaterialPtr material, MaterialPtr deadMaterial);
    /// Shows flashMaterial for seconds.
    void StartFlash(float seconds);
    /// Shows material, or the normal look of the part's state when null.
    void UpdateRendererMaterial(const MaterialPtr& material);

    /// Cuts by a world plane unless the cooldown runs; a successful cut restarts the cooldown.
    void Cut(const Plane& plane);
    /// Severs the far side of a world plane into a dead piece; false when nothing was cut.
    bool TryCut(const Plane& planeWorld);
    /// Cuts this part's meshes, keeping the back side when removeFront; false (and no change)
    /// when a side of all meshes, or of the part's own mesh alone, stays at or under
    /// volumeThreshold.
    bool TryCutInner(const Plane& planeWorld, bool removeFront);
    /// A world plane in the space of a world-to-local matrix.
    static Plane CalcLocalPlane(const engine::Mat4& toLocal, const Plane& planeWorld);
    /// The head among part and its descendants.
    static bool TryGetHead(const engine::GameObject& part, ManPart*& outHead);

    /// Copies body velocities, the angular velocity cap and the seven materials from root's
    /// tree to clone's, pairwise by child index.
    static void CopyPropertiesRecursive(const engine::GameObject& root, engine::GameObject& clone);
    /// The nearest parts below root (a child with a part is taken and not searched further).
    static bool FindChildManParts1(const engine::GameObject& root, std::vector<ManPart*>& list);
    /// Destroys every part below part, deepest first.
    static void DestroyChildPartsRecursive(engine::GameObject& part);
    /// Marks root's parts and all below dead or alive and re-applies their materials.
    static void SetIsDeadRecursive(engine::GameObject& root, bool dead);
    /// Sets the receiver of root's parts and all below.
    static void SetReceiverRecursive(engine::GameObject& root, IManPartEventReceiver* inReceiver);
    /// Signed enclosed volume of a closed mesh scaled component-wise (world units).
    static float CalcVolume(const engine::Mesh& mesh, const engine::Vec3& scale);

    // Contacts of the part's own colliders.
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void CollectMeshViews(std::vector<MeshView*>& out) const;
};

}  // namespace game
