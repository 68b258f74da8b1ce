/*
 * Draws a temporary character into a texture supplied by the caller, within a single call. Each
 * capture clones the character under the target root, poses the one shared camera, renders, and
 * then destroys the clone and switches the camera off. Because the camera is shared, every capture
 * sets position, rotation and projection anew instead of relying on what the last one left. The
 * drawing itself is done by a function shared by all instances of the service; while it is unset,
 * the same steps run but no picture is made.
 */
#include "game/progression/SkinPreviewCaptureService.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/resources/Template.h"
#include "game/progression/AvatarTable.h"
#include "game/progression/SkinTable.h"
#include "game/ragdoll/Man.h"
#include "game/ragdoll/SkinMaterials.h"

namespace game {

namespace math = engine::math;

namespace {

// A function-local static is built on first use, so the function can be set before any service
// exists, whatever the order of static initialisation.
SkinPreviewCaptureService::RenderFunction& RenderFn() {
    static SkinPreviewCaptureService::RenderFunction fn;
    return fn;
}

int PreviewLayer() {
    const int layer = engine::Layers::NameToLayer("SkinPreview");
    // A negative result means the layer name is unknown. Layer 0 is used then, because a negative
    // number could not be shifted into the camera's culling mask.
    return layer < 0 ? 0 : layer;
}

// The parts a skin type dresses.
void PartsOf(const Man::ManParts& p, SkinData::Type type, ManPart* (&out)[4]) {
    // Clearing all four slots lets callers walk the whole array and skip nulls: head and body fill
    // one slot, arms and legs four, and an unknown type none.
    for (ManPart*& o : out) o = nullptr;
    switch (type) {
        case SkinData::Type::Head: out[0] = p.Head(); break;
        case SkinData::Type::Body: out[0] = p.Hips(); break;
        case SkinData::Type::Arms: out[0] = p.UpperArmL(), out[1] = p.UpperArmR(), out[2] = p.ForearmL(), out[3] = p.ForearmR(); break;
        case SkinData::Type::Legs: out[0] = p.ThighL(), out[1] = p.ThighR(), out[2] = p.LegL(), out[3] = p.LegR(); break;
    }
}

}  // namespace

void SetPreviewLayer(engine::GameObject& root, int layer) {
    root.SetLayer(layer);
    if (auto* r = root.GetComponent<engine::MeshRenderer>()) r->castShadows = false;
    engine::Transform* t = root.GetTransform();
    // The layer is set object by object, so the whole tree is walked. A child left on another
    // layer would be missing from the picture, as the camera draws the preview layer only.
    for (int i = 0; i < t->ChildCount(); ++i) SetPreviewLayer(*t->GetChild(i)->GetGameObject(), layer);
}

void SkinPreviewCaptureService::Reflect(engine::FieldList& f) {
    f("camera", camera);
    f("targetRoot", targetRoot);
}

void SkinPreviewCaptureService::SetRenderFunction(RenderFunction render) { RenderFn() = std::move(render); }
bool SkinPreviewCaptureService::CanRender() { return static_cast<bool>(RenderFn()); }

// An instance of a template keeps its authored local position, unlike the clone of a scene object
// below. Without a target root it is parented to the service itself.
engine::GameObject* SkinPreviewCaptureService::MakeInstance(const engine::Template& prefab) {
    engine::Transform* root = targetRoot.Get();
    engine::GameObject* instance = engine::Instantiate(prefab, root ? root : GetTransform());
    if (instance) SetPreviewLayer(*instance, PreviewLayer());
    return instance;
}

engine::GameObject* SkinPreviewCaptureService::MakeInstance(const engine::GameObject& original) {
    engine::Transform* root = targetRoot.Get();
    engine::GameObject* instance = engine::Instantiate(original, root ? root : GetTransform());
    if (!instance) return nullptr;
    // A body copied from the scene brings its own local position along; zeroing it puts the clone
    // on the target root, where the camera is aimed.
    instance->GetTransform()->SetLocalPosition({0, 0, 0});
    SetPreviewLayer(*instance, PreviewLayer());
    return instance;
}

void SkinPreviewCaptureService::Render(const std::shared_ptr<engine::RenderTexture>& texture) {
    engine::Camera* cam = camera.Get();
    // Returning here leaves the clone in place; the callers run CleanUp afterwards in either case.
    if (!cam || !texture) return;
    cam->GetGameObject()->SetActive(true);
    cam->SetTargetTexture(texture);
    // Uses the same layer lookup as MakeInstance, so the mask and the clone's layer agree even in
    // the fallback case: layer 0 gives mask 1, layer 8 gives 256.
    cam->cullingMask = 1u << PreviewLayer();
    if (RenderFn())
        if (engine::Scene* scene = GetGameObject()->GetScene()) {
            RenderFn()(*scene, *cam);
            // Counted only when the render function was really called, so a run without one stays
            // at 0.
            ++renderCount;
        }
}

// Accepts null, so a capture whose clone could not be made still detaches the texture and switches
// the camera off.
void SkinPreviewCaptureService::CleanUp(engine::GameObject* instance) {
    if (engine::Camera* cam = camera.Get()) {
        cam->SetTargetTexture(nullptr);
        cam->GetGameObject()->SetActive(false);
    }
    if (instance) {
        instance->SetActive(false);
        // Destroyed at once and not at the end of the frame, so a second capture in the same frame
        // does not draw this character as well.
        engine::DestroyImmediate(instance);
    }
}

void SkinPreviewCaptureService::Capture(const std::shared_ptr<engine::RenderTexture>& texture,
                                        const engine::Template& manPrefab, const std::vector<SkinData>* skins,
                                        const engine::Vec3& cameraOffset, float cameraOrthographicSize) {
    engine::GameObject* instance = MakeInstance(manPrefab);
    if (instance && skins) {
        // The character may sit below the instance's root, and true includes inactive objects in
        // the search.
        if (Man* man = instance->GetComponentInChildren<Man>(true)) {
            // Skins are applied in list order, so of two skins for the same parts the later one is
            // seen. A skin whose material does not load leaves its parts as they were.
            for (const SkinData& skin : *skins) {
                std::shared_ptr<engine::Material> material, dead;
                LoadMaterials(skin, material, dead);
                if (!material) continue;
                ManPart* parts[4];
                PartsOf(man->Parts(), skin.SkinType(), parts);
                // A preview dresses every part of the group, whether or not it takes skins in play.
                for (ManPart* part : parts)
                    if (part) {
                        // The clone's default is replaced along with what its renderer shows, so
                        // the two agree. The clone is destroyed after the picture, so nothing has
                        // to be put back.
                        part->defaultMaterial = material;
                        part->UpdateRendererMaterial(material);
                    }
            }
        }
    }
    if (engine::Camera* cam = camera.Get()) {
        cam->GetTransform()->SetLocalPosition(cameraOffset);
        cam->GetTransform()->SetLocalRotation(math::Identity);
        // Needed on each capture, because a versus portrait leaves the shared camera in
        // perspective mode.
        cam->orthographic = true;
        cam->orthographicSize = cameraOrthographicSize;
    }
    if (instance) Render(texture);
    CleanUp(instance);
}

void SkinPreviewCaptureService::Capture(const std::shared_ptr<engine::RenderTexture>& texture,
                                        const AvatarData& avatar, const engine::Vec3& cameraOffset,
                                        float cameraOrthographicSize) {
    auto prefab = avatar.LoadPrefab();
    if (!prefab) return;  // the preview stays as it was
    engine::GameObject* instance = MakeInstance(*prefab);
    if (engine::Camera* cam = camera.Get()) {
        cam->GetTransform()->SetLocalPosition(cameraOffset);
        cam->GetTransform()->SetLocalRotation(math::Identity);
        cam->orthographic = true;
        cam->orthographicSize = cameraOrthographicSize;
    }
    if (instance) Render(texture);
    CleanUp(instance);
}

void SkinPreviewCaptureService::CaptureVersus(const std::shared_ptr<engine::RenderTexture>& texture,
                                              const engine::Template& manPrefab) {
    // Hands the template's root to the overload below, so both kinds of portrait share one framing
    // and the clone is moved to the target root.
    if (const engine::GameObject* root = manPrefab.Root()) CaptureVersus(texture, *root);
}

void SkinPreviewCaptureService::CaptureVersus(const std::shared_ptr<engine::RenderTexture>& texture,
                                              const engine::GameObject& man) {
    engine::GameObject* instance = MakeInstance(man);
    // The portrait is framed on the head: the camera stands below and in front of it, looking up,
    // as it would from (-0.713, 0.674, 1.213) at a character whose neck is 1.31 m high. Our rig
    // keeps its own neck; the head only turns towards the camera.
    engine::Vec3 neck = (targetRoot ? targetRoot->Position() : GetTransform()->Position()) + engine::Vec3{0, 1.31f, 0};
    if (instance) {
        // The camera offset below is in world axes. Without this reset, a body that was turned in
        // the scene would be drawn from a different side.
        instance->GetTransform()->SetRotation(math::Identity);
        if (Man* body = instance->GetComponentInChildren<Man>(true))
            if (ManPart* head = body->Parts().Head()) {
                head->GetTransform()->SetLocalRotation(math::Euler(13, -30, 0));
                // The real head position replaces the estimate of 1.31 above the target root,
                // which stays in use when the clone has no head part.
                neck = head->GetTransform()->Position();
            }
    }
    if (engine::Camera* cam = camera.Get()) {
        // The height offset is 0.674 - 1.31 = -0.636. For a neck at (0, 1.31, 0) the camera lands
        // on (-0.713, 0.674, 1.213); a taller or shorter character moves it up or down by the same
        // amount.
        cam->GetTransform()->SetPosition(neck + engine::Vec3{-0.713f, 0.674f - 1.31f, 1.213f});
        // 331.15 degrees is the same as -28.85, the upward tilt. World position and rotation are
        // set here, so the pose does not depend on the camera's parent.
        cam->GetTransform()->SetRotation(math::Euler(331.15f, 150.13f, 0));
        cam->orthographic = false;
        cam->fieldOfView = 20;
    }
    if (instance) Render(texture);
    CleanUp(instance);
}

}  // namespace game
