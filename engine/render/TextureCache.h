#pragma once
// Textures of materials and UI sprites, resolved once per owner and path. Drawing used to load
// by path on every draw: a few map look-ups for a loaded texture, and for a missing or broken one
// a search of every resource root (and a decode, and an error line) each frame. A failed path is
// remembered and reported once; an owner is resolved again only when its path changes.
#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

class Material;
class Texture2D;

/// Per-owner texture resolution with remembered failures (one per renderer).
class TextureCache {
public:
    /// The texture at path for owner (a material, an image), or null when the path is empty,
    /// refused, missing or broken.
    Texture2D* Resolve(const Object& owner, const std::string& path);
    /// The texture of a material.
    Texture2D* Resolve(const Material& material);
    /// Let go of the textures of owners that were destroyed (so unused textures can unload).
    void DropDeadOwners();
    /// Forget everything, failures too (a changed resource root, say).
    void Clear();
    /// Owners resolved so far and still remembered.
    size_t OwnerCount() const { return owners_.size(); }

private:
    struct OwnerEntry {
        Ref<const Object> owner;  // tells a destroyed owner from a new one at the same address
        std::string path;
        std::shared_ptr<Texture2D> texture;
    };
    struct PathEntry {
        std::weak_ptr<Texture2D> texture;  // weak: only owners keep a texture loaded
        bool failed = false;
    };
    std::shared_ptr<Texture2D> Load(const std::string& path);

    std::unordered_map<const Object*, OwnerEntry> owners_;
    std::unordered_map<std::string, PathEntry> paths_;
};

}  // namespace engine
