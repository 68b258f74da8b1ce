#pragma once
// Renders a character wearing given skins, an avatar, or a versus portrait into a render texture
// the caller owns: an off-screen camera that sees only the "SkinPreview" layer draws one frame
// of a preview instance, which is gone again before the call returns.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/flow/MainSeams.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Camera;
class GameObject;
class RenderTexture;
class Scene;
class Template;
class Transform;
}  // namespace engine

namespace game {

class AvatarData;
class SkinData;

/// The preview renderer, a component of the main scene.
class SkinPreviewCaptureService final : public engine::Component, public ISkinPreviewCaptureService {
    ZB_COMPONENT(SkinPreviewCaptureService)
public:
    /// Draws one camera into its target texture; the window sets it, the headless runner does not.
    using RenderFunction = std::function<void(engine::Scene&, engine::Camera&)>;

    /// The preview camera, inactive between captures.
    engine::Ref<engine::Camera> camera;
    /// Where preview characters stand while they are drawn.
    engine::Ref<engine::Transform> targetRoot;

    void Reflect(engine::FieldList& f) override;
    SkinPreviewCaptureService* AsCaptureService() override { return this; }

    /// The renderer of every capture (empty: captures set up and clean up but draw nothing).
    static void SetRenderFunction(RenderFunction render);
    /// Whether captures draw.
    static bool CanRender();

    /// The character of manPrefab wearing skins (null: none), framed orthographically.
    void Capture(const std::shared_ptr<engine::RenderTexture>& texture, const engine::Template& manPrefab,
                 const std::vector<SkinData>* skins, const engine::Vec3& cameraOffset, float cameraOrthographicSize);
    /// An avatar; nothing is drawn when its template is missing.
    void Capture(const std::shared_ptr<engine::RenderTexture>& texture, const AvatarData& avatar,
                 const engine::Vec3& cameraOffset, float cameraOrthographicSize);
    /// A close-up portrait of a character for the versus cut-in.
    void CaptureVersus(const std::shared_ptr<engine::RenderTexture>& texture, const engine::Template& manPrefab);
    /// The same of a body in the scene (a clone of it is drawn; the body itself is not touched).
    void CaptureVersus(const std::shared_ptr<engine::RenderTexture>& texture, const engine::GameObject& man);
    /// Captures drawn so far (renders asked of the render function).
    int RenderCount() const { return renderCount; }

private:
    engine::GameObject* MakeInstance(const engine::Template& prefab);
    engine::GameObject* MakeInstance(const engine::GameObject& original);
    void Render(const std::shared_ptr<engine::RenderTexture>& texture);
    void CleanUp(engine::GameObject* instance);
    int renderCount = 0;
};

/// Puts an object and all below it on a layer and turns their shadow casting off.
void SetPreviewLayer(engine::GameObject& root, int layer);

}  // namespace game
