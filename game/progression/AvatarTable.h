#pragma once
// The avatar catalogue: whole-body characters the player can wear instead of skins. AvatarData is
// a small record and shares its owner's header. The lookups live with the progression code.
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/resources/Resource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

/// One avatar of the catalogue.
class AvatarData {
public:
    /// How the avatar's preview is framed.
    struct CaptureSettings {
        /// Local position of the preview camera.
        engine::Vec3 offset{0.0f, 0.0f, 0.0f};
        /// Half height of the preview camera's view.
        float orthographicSize = 0.0f;

        /// Local position of the preview camera.
        const engine::Vec3& Offset() const { return offset; }
        /// Half height of the preview camera's view.
        float OrthographicSize() const { return orthographicSize; }

        /// Authored fields.
        template <class F>
        void Reflect(F& f) {
            f("offset", offset);
            f("orthographicSize", orthographicSize);
        }
    };

    /// Unique avatar id; 0 is reserved for wearing no avatar.
    std::int32_t Id() const { return id; }
    /// Resource path of the avatar's player template.
    std::string PrefabPath() const { return "Avatars/" + prefabName; }
    /// Gauge points needed to unlock it.
    std::int32_t UnlockRequiredPoint() const { return unlockRequiredPoint; }
    /// How its preview is framed.
    const CaptureSettings& PreviewCaptureSettings() const { return previewCaptureSettings; }

    /// Authored fields.
    template <class F>
    void Reflect(F& f) {
        f("id", id);
        f("prefabName", prefabName);
        f("unlockRequiredPoint", unlockRequiredPoint);
        f("previewCaptureSettings", previewCaptureSettings);
    }

private:
    std::int32_t id = 0;
    std::string prefabName;
    std::int32_t unlockRequiredPoint = 0;
    CaptureSettings previewCaptureSettings;
};

/// The avatar catalogue in display order.
class AvatarTable : public engine::DataAsset {
public:
    /// The avatars in catalogue order.
    const std::vector<AvatarData>& Entries() const { return entries; }

    /// Authored fields, as the asset files name them.
    void Reflect(engine::FieldList& f) override { f("entries", entries); }

private:
    std::vector<AvatarData> entries;
};

}  // namespace game
