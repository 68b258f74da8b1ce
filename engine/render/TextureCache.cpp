/*
 * Answers texture requests from two maps: one by owner, which holds the textures strongly, and one
 * by path, which holds them weakly and remembers failures. An unchanged owner is answered from the
 * first map alone; otherwise the path map is asked, and the resource loader last.
 */
#include "engine/render/TextureCache.h"

#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/resources/Material.h"
#include "engine/resources/Resources.h"

namespace engine {

Texture2D* TextureCache::Resolve(const Object& owner, const std::string& path) {
    auto it = owners_.find(&owner);
    // A null texture counts as a hit too, so a failed path stays null for this owner until its
    // path changes or Clear runs.
    if (it != owners_.end() && it->second.owner.Get() == &owner && it->second.path == path) return it->second.texture.get();
    OwnerEntry& e = owners_[&owner];
    e.owner = &owner;
    e.path = path;
    e.texture = path.empty() ? nullptr : Load(path);
    return e.texture.get();
}

Texture2D* TextureCache::Resolve(const Material& material) { return Resolve(material, material.texture); }

std::shared_ptr<Texture2D> TextureCache::Load(const std::string& path) {
    PathEntry& p = paths_[path];
    if (p.failed) return nullptr;
    // The lock fails once no one holds the texture any more, and the path is then loaded again.
    if (auto t = p.texture.lock()) return t;
    auto t = Resources::Load<Texture2D>(path);
    if (!t) {
        p.failed = true;
        // A refused path and a broken file have had their one message from the loader; a
        // missing file has none.
        if (Resources::IsSafePath(path) && Resources::ResolveFile(path, ResourceLoader<Texture2D>::Extensions()).empty())
            Log::WarningF("Renderer: texture \"{}\" not found; drawn without it", path);
        return nullptr;
    }
    p.texture = t;
    return t;
}

void TextureCache::DropDeadOwners() {
    for (auto it = owners_.begin(); it != owners_.end();) {
        if (it->second.owner) ++it;
        else it = owners_.erase(it);
    }
}

void TextureCache::Clear() {
    owners_.clear();
    paths_.clear();
}

}  // namespace engine
