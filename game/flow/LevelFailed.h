#pragma once
// Logic of the banner shown when a level is failed: which text it shows and its pop-in scale.
// The user-interface component that draws it owns one of these, calls Update once per rendered
// frame and shows Text() at Scale() while Visible().
#include <string>
#include <utility>
#include <vector>

namespace game {

/// State and per-frame easing of the level-failed banner.
class LevelFailed {
public:
    /// Pop in from scale 0 with a text drawn uniformly from Messages() (empty when there are none).
    void Show();
    /// Hide the banner (also its state before the first Show).
    void Hide() { visible = false; }
    /// Advance the pop-in while visible: the scale approaches 1 exponentially at ScaleSpeed() per
    /// second, independent of the frame rate.
    void Update(float deltaTime);

    /// Whether the label is shown.
    bool Visible() const { return visible; }
    /// Uniform scale of the label.
    float Scale() const { return scale; }
    /// The text to show.
    const std::string& Text() const { return text; }

    /// Rate of the pop-in, per second.
    float ScaleSpeed() const { return scaleSpeed; }
    /// Texts to choose from.
    const std::vector<std::string>& Messages() const { return messages; }
    /// Set the rate of the pop-in, per second.
    void SetScaleSpeed(float v) { scaleSpeed = v; }
    /// Set the texts to choose from.
    void SetMessages(std::vector<std::string> v) { messages = std::move(v); }

    /// Authored fields, for the component that embeds the banner.
    template <class F>
    void Reflect(F& f) {
        f("scaleSpeed", scaleSpeed);
        f("messages", messages);
    }

private:
    float scaleSpeed = 10.0f;
    std::vector<std::string> messages;

    bool visible = false;
    float scale = 0.0f;
    std::string text;
};

}  // namespace game
