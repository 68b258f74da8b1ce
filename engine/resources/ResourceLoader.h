#pragma once
// What an asset type's own header names to plug into Resources without the JSON reading: the
// per-type loader it specialises and the request of an asynchronous load. Resources.h has the
// loading itself.
#include "engine/core/AsyncOperation.h"

#include <memory>
#include <string>

namespace engine {

/// What a loader gets: the logical path, the file it came from and its bytes.
struct AssetSource {
    std::string path;
    std::string file;
    std::string text;
};

/// Per-type loading. Data assets (DataAsset) and templates have loaders in Resources.h; other
/// engine modules specialise it for their types (audio clips, textures).
template <class T, class Enable = void>
struct ResourceLoader;

/// Operation of an asynchronous load; Asset() is set once IsDone().
template <class T>
class ResourceRequest : public AsyncOperation {
public:
    std::shared_ptr<T> Asset() const { return asset_; }
    void SetAsset(std::shared_ptr<T> a) { asset_ = std::move(a); }

private:
    std::shared_ptr<T> asset_;
};

}  // namespace engine
