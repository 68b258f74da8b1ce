#pragma once
// Loading by path ("Levels/Level_001", no extension) from one or more resource roots, cached.
//
// A path is looked up in every root in order (an overlay root searched first shadows files of
// the default one). Paths that are absolute, contain "." or ".." segments, backslashes or colons,
// or resolve outside the root are refused with a warning and count as missing: path pieces can
// come from the save file, which a user can edit. A missing asset loads as null without a message
// (callers decide whether that is worth a warning); a broken one loads as null with one error
// naming the file, the JSON path and the problem.
#include "engine/core/AsyncOperation.h"
#include "engine/core/FieldList.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceLoader.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class Template;

class Resources {
public:
    /// Replace the roots (directories), searched in order.
    static void SetRoots(std::vector<std::string> roots);
    /// Put a root in front of the others (tests, mods, the runner's --resources).
    static void AddRootFront(std::string root);
    static const std::vector<std::string>& Roots();
    /// The project's own resource folder (assets/Resources next to the executable's sources).
    static std::string DefaultRoot();

    /// Load (or take from the cache) the asset of type T at path; null when missing or broken.
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path);
    /// Start an asynchronous load: the file is read off the main thread and the asset is built
    /// on the main thread at a later frame. Poll IsDone() or await it in a routine.
    template <class T>
    static std::shared_ptr<ResourceRequest<T>> LoadAsync(std::string_view path);
    /// Load any JSON asset whose "$type" is registered (templates need no "$type").
    static std::shared_ptr<Resource> LoadAny(std::string_view path);
    /// Drop cached assets that nobody else holds. Finishes on a later frame.
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
    /// Forget every cached asset.
    static void ClearCache();
    static size_t CachedCount();

    /// Register a data asset type under the name its files give in "$type".
    template <class T>
    static void RegisterAssetType(const std::string& name) {
        RegisterAny(name, [](std::string_view p) -> std::shared_ptr<Resource> { return Load<T>(p); });
    }
    /// Every JSON asset path under the roots, without extension, sorted and unique.
    static std::vector<std::string> ListJsonAssets();

    /// True when a logical path may be looked up; else why not.
    static bool IsSafePath(std::string_view path, std::string* why = nullptr);
    /// IsSafePath, logging the warning of a refused path.
    static bool CheckPath(std::string_view path);
    /// The file of path with one of the extensions in the first root that has it, or "".
    static std::string ResolveFile(std::string_view path, const std::vector<std::string>& extensions);

    // Cache access for the templates below.
    static std::shared_ptr<Resource> CacheGet(std::type_index type, const std::string& path);
    static void CachePut(std::type_index type, const std::string& path, std::shared_ptr<Resource> asset);
    /// Read a file whole; false on failure.
    static bool ReadFile(const std::string& file, std::string& out);
    /// Run a job off the main thread.
    static void RunInBackground(std::function<void()> job);
    /// Log the one error of a failed load.
    static void ReportLoadError(const AssetSource& src, const std::string& where, const std::string& problem);
    /// Read a data asset that make creates from the JSON object of its fields; null (with the one
    /// error logged) when the text or a field is bad.
    static std::shared_ptr<DataAsset> LoadDataAsset(const AssetSource& src, std::shared_ptr<DataAsset> (*make)());

private:
    static void RegisterAny(const std::string& name, std::function<std::shared_ptr<Resource>(std::string_view)> load);
};

/// Parse JSON text with comments allowed and a nesting limit. Throws LoadError (where is
/// "line L, column C" for syntax errors).
Json ParseJsonText(const std::string& text);

template <class T>
std::shared_ptr<T> Resources::Load(std::string_view pathView) {
    std::string path(pathView);
    if (!CheckPath(path)) return nullptr;
    if (auto hit = CacheGet(typeid(T), path)) return std::static_pointer_cast<T>(hit);
    AssetSource src{path, ResolveFile(path, ResourceLoader<T>::Extensions()), {}};
    if (src.file.empty()) return nullptr;
    if (!ReadFile(src.file, src.text)) {
        ReportLoadError(src, "", "the file cannot be read");
        return nullptr;
    }
    std::shared_ptr<T> asset = ResourceLoader<T>::Load(src);
    if (!asset) return nullptr;
    asset->SetPath(path);
    CachePut(typeid(T), path, asset);
    return asset;
}

template <class T>
std::shared_ptr<ResourceRequest<T>> Resources::LoadAsync(std::string_view pathView) {
    auto request = std::make_shared<ResourceRequest<T>>();
    std::string path(pathView);
    if (!CheckPath(path)) {
        request->MarkDone();
        return request;
    }
    if (auto hit = CacheGet(typeid(T), path)) {
        request->SetAsset(std::static_pointer_cast<T>(hit));
        request->MarkDone();
        return request;
    }
    std::string file = ResolveFile(path, ResourceLoader<T>::Extensions());
    if (file.empty()) {
        request->MarkDone();
        return request;
    }
    RunInBackground([request, path, file] {
        auto text = std::make_shared<std::string>();
        bool ok = ReadFile(file, *text);
        MainThreadQueue::Post([request, path, file, text, ok] {
            if (auto hit = CacheGet(typeid(T), path)) {  // loaded meanwhile
                request->SetAsset(std::static_pointer_cast<T>(hit));
            } else if (!ok) {
                ReportLoadError({path, file, {}}, "", "the file cannot be read");
            } else if (auto asset = ResourceLoader<T>::Load({path, file, *text})) {
                asset->SetPath(path);
                CachePut(typeid(T), path, asset);
                request->SetAsset(asset);
            }
            request->MarkDone();
        });
    });
    return request;
}

/// Data assets: a JSON object of their fields (an optional "$type" is checked by LoadAny only).
template <class T>
struct ResourceLoader<T, std::enable_if_t<std::is_base_of_v<DataAsset, T>>> {
    static std::vector<std::string> Extensions() { return {".json"}; }
    static std::shared_ptr<T> Load(const AssetSource& src) {
        return std::static_pointer_cast<T>(Resources::LoadDataAsset(
            src, [] { return std::static_pointer_cast<DataAsset>(std::make_shared<T>()); }));
    }
};

/// Templates: see TemplateLoader.h for the format.
template <>
struct ResourceLoader<Template> {
    static std::vector<std::string> Extensions() { return {".json"}; }
    static std::shared_ptr<Template> Load(const AssetSource& src);
};

}  // namespace engine
