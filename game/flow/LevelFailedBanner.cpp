/*
 * Mirrors the embedded LevelFailed on the label: Show, Hide and Advance change that state first
 * and then call Apply, which copies visibility, text and scale. Without a label the state still
 * advances.
 */
#include "game/flow/LevelFailedBanner.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

namespace game {

void LevelFailedBanner::Reflect(engine::FieldList& f) {
    f("label", label);
    // Adds scaleSpeed and messages beside label in the same list, not in a nested object.
    banner.Reflect(f);
}

void LevelFailedBanner::Update() { Advance(engine::Time::DeltaTime()); }

void LevelFailedBanner::Show() {
    banner.Show();
    Apply();
}

void LevelFailedBanner::Hide() {
    banner.Hide();
    Apply();
}

void LevelFailedBanner::Advance(float deltaTime) {
    if (!banner.Visible()) return;
    banner.Update(deltaTime);
    Apply();
}

void LevelFailedBanner::Apply() {
    engine::Text* text = label.Get();
    if (!text) return;
    engine::GameObject* g = text->GetGameObject();
    if (g->ActiveSelf() != banner.Visible()) g->SetActive(banner.Visible());
    if (!banner.Visible()) return;
    text->text = banner.Text();
    g->GetTransform()->SetLocalScale(engine::Vec3(banner.Scale()));
}

}  // namespace game
