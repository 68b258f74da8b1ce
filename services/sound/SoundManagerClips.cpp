// The clip cache of the sound manager.
#include "services/sound/SoundManager.h"

#include "engine/core/Log.h"

#include <cxxabi.h>

#include <cstdlib>
#include <iterator>
#include <typeinfo>

namespace Quarn::Vimmo {
namespace {

std::string TypeNameOf(const engine::Resource& r) {
    const char* mangled = typeid(r).name();
    int status = 0;
    // The demangler allocates its result with malloc, so it is copied into name and released with
    // free, which accepts the null of a failure.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

}  // namespace

// A root of Sounds gives paths like Sounds/Beep; an empty root adds no slash, so names stay
// relative.
SoundManager::ClipManager::ClipManager(const std::string& root, int size)
    : cacheSize(size), rootPath(root.empty() ? root : root + "/") {}

SoundManager::ClipManager::~ClipManager() { Dispose(); }

std::shared_ptr<SoundManager::Clip> SoundManager::ClipManager::Load(const std::string& name, bool useNativeAudio) {
    auto it = clips.find(name);
    if (it != clips.end()) {
        Clip& c = *it->second;
        // splice moves the node without invalidating iterators, so listNode stays right.
        rankedClips.splice(rankedClips.begin(), rankedClips, c.listNode);
        SettleLoad(c);
        // A clip whose load failed stays cached too and comes back with its exception, without a
        // new attempt until it is unloaded.
        return it->second;
    }
    auto clip = std::make_shared<Clip>(name, useNativeAudio);
    clip->loadRequest = engine::AudioBackend::Get().LoadClipAsync(rootPath + name);
    // The list holds plain pointers to clips owned by the map, so a node has to go before its map
    // entry.
    rankedClips.push_front(clip.get());
    clip->listNode = rankedClips.begin();
    clip->inList = true;
    clips.emplace(name, clip);
    SettleLoad(*clip);  // a backend that had it at hand finished already: play within this call
    return clip;
}

void SoundManager::ClipManager::Unload(const std::shared_ptr<Clip>& clip) {
    if (!clip) return;
    auto it = clips.find(clip->Name());
    // A handle kept from before a reload must not evict the newer clip of the same name.
    if (it == clips.end() || it->second != clip) return;
    if (clip->inList) rankedClips.erase(clip->listNode);
    clip->inList = false;
    clip->audioClip_.reset();
    clip->loadRequest.reset();
    // Erased last: UnloadUnused and ManualUpdate pass the map's own pointer by reference, so clip
    // is gone after this.
    clips.erase(it);
}

void SoundManager::ClipManager::TryUnload(const std::string& name) {
    auto it = clips.find(name);
    if (it == clips.end()) return;
    std::shared_ptr<Clip> clip = it->second;
    // Gives up one reference: a count of 2 becomes 1 and the clip stays, 1 becomes 0 and it goes
    // unless it is loading.
    if (clip->referenceCount > 0) --clip->referenceCount;
    if (clip->referenceCount == 0 && !clip->Loading()) Unload(clip);
}

void SoundManager::ClipManager::UnloadUnused() {
    for (auto it = rankedClips.begin(); it != rankedClips.end();) {
        // Steps on first, because Unload erases the node of c.
        Clip* c = *it++;
        if (!c->Referenced() && !c->Loading()) Unload(clips.find(c->Name())->second);
    }
}

bool SoundManager::ClipManager::IsLoading(const std::string& name) const {
    auto it = clips.find(name);
    return it != clips.end() && it->second->Loading();
}

float SoundManager::ClipManager::GetClipLength(const std::string& name) const {
    auto it = clips.find(name);
    return it != clips.end() ? it->second->Length() : 0.0f;
}

void SoundManager::ClipManager::SettleLoad(Clip& clip) {
    if (!clip.loadRequest || !clip.loadRequest->IsDone()) return;
    std::shared_ptr<engine::Resource> asset = clip.loadRequest->Asset();
    // Dropped whatever the outcome, so later calls return at the top and a failure is logged once.
    clip.loadRequest.reset();
    if (!asset) {
        clip.exception_ = "can't load asset name=" + clip.Name();
    } else if (auto audio = std::dynamic_pointer_cast<engine::AudioClip>(asset)) {
        clip.audioClip_ = std::move(audio);
        return;
    } else {
        clip.exception_ = "the asset is not AudioClip type=" + TypeNameOf(*asset);
    }
    engine::Log::Exception(clip.exception_);
}

void SoundManager::ClipManager::ManualUpdate(float /*deltaTime*/) {
    for (Clip* c : rankedClips) SettleLoad(*c);
    // From the least recently requested towards the front; `it` is the node after the one
    // looked at, so unloading that one leaves it valid.
    auto it = rankedClips.end();
    while (it != rankedClips.begin() && Count() > cacheSize) {
        auto current = std::prev(it);
        Clip* c = *current;
        // Clips in use are skipped, so the cache can stay above cacheSize. With order A B C D,
        // size 2 and D playing, C and then B go.
        if (c->Referenced() || c->Loading()) {
            it = current;
            continue;
        }
        Unload(clips.find(c->Name())->second);
    }
}

void SoundManager::ClipManager::Dispose() {
    for (auto& [name, clip] : clips) {
        // Others may still hold the clip, so its audio is dropped here and it is marked as off the
        // list.
        clip->inList = false;
        clip->audioClip_.reset();
        clip->loadRequest.reset();
    }
    clips.clear();
    rankedClips.clear();
}

// Leaves the ranking alone, unlike Load.
std::shared_ptr<SoundManager::Clip> SoundManager::ClipManager::Find(std::string_view name) const {
    auto it = clips.find(name);
    return it != clips.end() ? it->second : nullptr;
}

std::vector<std::string> SoundManager::ClipManager::RankedNames() const {
    std::vector<std::string> names;
    for (const Clip* c : rankedClips) names.push_back(c->Name());
    return names;
}

}  // namespace Quarn::Vimmo
