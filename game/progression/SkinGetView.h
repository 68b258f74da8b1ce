#pragma once
// The skin just won, shown large on the default character until a tap on the background.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/progression/SkinTable.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Button;
class CanvasGroup;
class Image;
class RawImage;
class RenderTexture;
class Template;
}  // namespace engine

namespace game {

class Main;
class SkinPreviewCaptureService;

/// The skin-get view.
class SkinGetView final : public engine::Component {
    ZB_COMPONENT(SkinGetView)
public:
    /// Framing per skin type.
    struct Settings {
        SkinData::Type skinType = SkinData::Type::Head;
        /// The default character's template.
        std::shared_ptr<engine::Template> manPrefab;
        engine::Vec3 cameraOffset{0, 0, 0};
        float cameraOrthographicSize = 1;

        /// The type framed.
        SkinData::Type SkinType() const { return skinType; }
        /// The character drawn.
        const std::shared_ptr<engine::Template>& ManPrefab() const { return manPrefab; }
        /// The preview camera's local position.
        const engine::Vec3& CameraOffset() const { return cameraOffset; }
        /// Half height of the preview camera's view.
        float CameraOrthographicSize() const { return cameraOrthographicSize; }

        /// Authored fields.
        template <class F>
        void Reflect(F& f) {
            f("skinType", skinType);
            f("manPrefab", manPrefab);
            f("cameraOffset", cameraOffset);
            f("cameraOrthographicSize", cameraOrthographicSize);
        }
    };
    /// A fade of the whole view.
    struct VisibleAnimationState {
        float FromAlpha = 0;
        float ToAlpha = 1;
        float Duration = 0;
        float ElapsedTime = 0;
        /// Closed when it ends.
        bool CloseRequest = false;
    };

    /// Full-screen tap target that closes the view.
    engine::Ref<engine::Button> background;
    /// Fades the whole view.
    engine::Ref<engine::CanvasGroup> canvasGroup;
    /// Light burst behind the skin.
    engine::Ref<engine::Image> rotateLight;
    /// Shows the rendered skin.
    engine::Ref<engine::RawImage> icon;
    /// Framing per skin type.
    std::vector<Settings> settings;
    /// Texture size when the icon has no laid-out size.
    engine::Vec2 fallbackIconSize{512, 512};

    void Reflect(engine::FieldList& f) override;

    /// Fade in and render the skin.
    void ManualStart(Main& main, SkinPreviewCaptureService* captureService, const SkinData& skin);
    /// Freeze play, turn the light, fade.
    void ManualUpdate(float deltaTime);
    /// Release the rendered skin.
    void ManualOnDestroy();
    /// Close, once the fade-in is over.
    void OnBackgroundClicked();
    /// Set once the fade-out has ended.
    bool Closed() const { return closed; }
    /// The rendered skin, or null.
    const std::shared_ptr<engine::RenderTexture>& RenderTexture() const { return renderTexture; }
    /// The framing of a type: the last one authored for it, or null.
    const Settings* FramingOf(SkinData::Type type) const;

private:
    engine::Ref<Main> main;
    std::shared_ptr<engine::RenderTexture> renderTexture;
    std::optional<VisibleAnimationState> visibleAnimationState;
    bool closed = false;
};

}  // namespace game
