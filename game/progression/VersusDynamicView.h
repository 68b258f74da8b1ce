#pragma once
// The challenger cut-in with a rendered portrait of the opponent's body. It owns the portrait
// texture from its start and releases it exactly once.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <memory>

namespace engine {
class Animator;
class Image;
class RawImage;
class RenderTexture;
}  // namespace engine

namespace game {

class ChallengerProfile;
class Main;

/// The rendered-portrait cut-in.
class VersusDynamicView final : public engine::Component {
    ZB_COMPONENT(VersusDynamicView)
public:
    /// Shows the portrait.
    engine::Ref<engine::RawImage> thumbnailImage;
    /// The opponent's flag.
    engine::Ref<engine::Image> countryFlagImage;
    /// Plays the "Cutin" state.
    engine::Ref<engine::Animator> animator;

    void Reflect(engine::FieldList& f) override;
    /// Take the portrait, show it and the flag, and start the clip.
    void ManualStart(Main& main, std::shared_ptr<engine::RenderTexture> thumbnail, const ChallengerProfile* profile);
    /// Step the clip; playing ends once it has played through.
    void ManualUpdate(float deltaTime);
    /// Clear the image and release the portrait.
    void ManualOnDestroy();
    /// Whether the cut-in holds play.
    bool IsPlaying() const { return isPlaying; }
    /// Set or clear the playing flag.
    void SetIsPlaying(bool v) { isPlaying = v; }
    /// The portrait owned, or null.
    const std::shared_ptr<engine::RenderTexture>& ThumbnailTexture() const { return thumbnailTexture; }

private:
    bool isPlaying = false;
    std::shared_ptr<engine::RenderTexture> thumbnailTexture;
};

}  // namespace game
