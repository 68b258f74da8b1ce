#pragma once
// The avatar catalogue: whole-body characters the player can wear instead of skins. AvatarData is
// a small record and shares its owner's header.
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/resources/Resource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Template;
}

namespace game {

class UserData;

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

    AvatarData() = default;
    /// An entry as the catalogue data would give it (tools and tests).
    AvatarData(std::int32_t inId, std::string inPrefabName, std::int32_t inUnlockRequiredPoint)
        : id(inId), prefabName(std::move(inPrefabName)), unlockRequiredPoint(inUnlockRequiredPoint) {}

    /// Unique avatar id; 0 is reserved for wearing no avatar.
    std::int32_t Id() const { return id; }
    /// Resource path of the avatar's player template.
    std::string PrefabPath() const { return "Avatars/" + prefabName; }
    /// Gauge points needed to unlock it.
    std::int32_t UnlockRequiredPoint() const { return unlockRequiredPoint; }
    /// How its preview is framed.
    const CaptureSettings& PreviewCaptureSettings() const { return previewCaptureSettings; }
    /// The player template at PrefabPath, or null (with the error "Avatar prefab not found: ").
    std::shared_ptr<engine::Template> LoadPrefab() const;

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
    AvatarTable() = default;
    /// A catalogue of these entries (tools and tests).
    explicit AvatarTable(std::vector<AvatarData> inEntries) : entries(std::move(inEntries)) {}

    /// The avatars in catalogue order.
    const std::vector<AvatarData>& Entries() const { return entries; }

    /// The first entry with that id, or null.
    const AvatarData* FindAvatarDataById(std::int32_t id) const;
    /// The entries whose id is among ids, in catalogue order (each once).
    std::vector<AvatarData> FindAllAvatarDataByIds(const std::vector<std::int32_t>& ids) const;
    /// The entries the record does not own, in catalogue order.
    std::vector<AvatarData> GetLockedAvatars(const UserData& userData) const;

    /// Authored fields, as the asset files name them.
    void Reflect(engine::FieldList& f) override { f("entries", entries); }

private:
    std::vector<AvatarData> entries;
};

}  // namespace game
