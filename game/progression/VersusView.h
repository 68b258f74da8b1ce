#pragma once
// The challenger cut-in with an authored picture: the opponent's flag and name over a clip that
// is stepped by hand in game time; play is held while it runs.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Animator;
class Image;
class Text;
class Texture2D;
}  // namespace engine

namespace game {

class ChallengerProfile;
class Main;

/// The still-picture cut-in.
class VersusView final : public engine::Component {
    ZB_COMPONENT(VersusView)
public:
    /// The picture.
    engine::Ref<engine::Image> thumbnailImage;
    /// The opponent's flag.
    engine::Ref<engine::Image> countryFlagImage;
    /// The opponent's name.
    engine::Ref<engine::Text> nameText;
    /// Plays the "Cutin" state.
    engine::Ref<engine::Animator> animator;
    /// Flags to draw from when the profile has none (sprite paths).
    std::vector<std::string> countryFlags;

    void Reflect(engine::FieldList& f) override;
    /// Show the picture, flag and name, and start the clip.
    void ManualStart(Main& main, const std::shared_ptr<engine::Texture2D>& thumbnail, const ChallengerProfile* profile);
    /// Step the clip; playing ends once it has played through.
    void ManualUpdate(float deltaTime);
    /// Whether the cut-in holds play.
    bool IsPlaying() const { return isPlaying; }
    /// Set or clear the playing flag.
    void SetIsPlaying(bool v) { isPlaying = v; }

private:
    bool isPlaying = false;
};

/// Steps a cut-in's clip in game time; false once it has played through.
bool StepCutIn(engine::Animator* animator, float deltaTime);
/// Starts a cut-in's clip at its first frame and plays its sound; false without a player.
bool StartCutIn(engine::Animator* animator, Main& main);

}  // namespace game
