/*
 * Turns a logical path into a file under one of the roots, reads it, and keeps the built asset in
 * a cache keyed by type and path. The roots, the cache and the registered loaders sit in one
 * process-wide state without a lock, so they belong to the main thread; a background load only
 * reads bytes there and posts the building back. A path has to pass the text check before it is
 * resolved, because resolving joins it to a root as it stands. JSON text goes through one parser
 * that reports failures as a LoadError with a place, which the loaders log once and turn into
 * null.
 */
#include "engine/resources/Resources.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/resources/Template.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace engine {
namespace {

// The type is part of the key, so one path loaded as two types gives two separate entries and the
// cast after a cache hit stays valid.
struct CacheKey {
    std::type_index type;
    std::string path;
    bool operator<(const CacheKey& o) const { return type != o.type ? type < o.type : path < o.path; }
};

struct State {
    std::vector<std::string> roots;
    std::map<CacheKey, std::shared_ptr<Resource>> cache;
    // Keyed by the "$type" name a file gives; LoadAny looks here after reading that name.
    std::map<std::string, std::function<std::shared_ptr<Resource>(std::string_view)>> anyLoaders;
    bool rootsSet = false;
};

// The default root is filled in on first use. The flag, not an empty list, marks that as done, so
// roots deliberately set to none stay none.
State& S() {
    static State s;
    if (!s.rootsSet) {
        s.rootsSet = true;
        s.roots = {Resources::DefaultRoot()};
    }
    return s;
}

// One background thread for file reads; jobs run in the order queued.
class Worker {
public:
    // The thread starts with the first job pushed and is joined when static objects are destroyed
    // at exit.
    static Worker& Get() {
        static Worker w;
        return w;
    }
    void Push(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        // Notified after the lock is released, so the woken thread does not at once block on the
        // mutex.
        cv_.notify_one();
    }
    // The flag is set under the mutex, so it cannot slip in between the waiting thread's check and
    // its sleep. Jobs still queued are run before join returns, because Run leaves only when the
    // queue is empty.
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

private:
    Worker() : thread_([this] { Run(); }) {}
    void Run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                // The condition covers spurious wake-ups and jobs pushed before the thread first
                // got here, whose notification nobody heard.
                cv_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
                if (stop_ && jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.erase(jobs_.begin());
            }
            // Run outside the lock, so a slow read does not hold up Push. A job must not throw: an
            // exception leaving the thread's function ends the program.
            job();
        }
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::function<void()>> jobs_;
    bool stop_ = false;
    // Must stay the last member. Members are initialised in this order, and Run uses the mutex,
    // the queue and the flag as soon as the thread starts.
    std::thread thread_;
};

constexpr int kMaxJsonDepth = 128;

}  // namespace

#ifndef ZORBATEK_RESOURCE_DIR
#define ZORBATEK_RESOURCE_DIR "assets/Resources"
#endif

std::string Resources::DefaultRoot() { return ZORBATEK_RESOURCE_DIR; }

void Resources::SetRoots(std::vector<std::string> roots) {
    S().roots = std::move(roots);
    // Cached assets were found under the old roots. Code that already holds one keeps it; only
    // later loads see the new roots.
    ClearCache();
}

void Resources::AddRootFront(std::string root) {
    S().roots.insert(S().roots.begin(), std::move(root));
    // A cached path may now resolve to a file in the new root, and a stale entry would hide it.
    ClearCache();
}

const std::vector<std::string>& Resources::Roots() { return S().roots; }

// Judges the text alone and never touches the disk; ResolveFile does the check against links. why
// is written only on refusal.
bool Resources::IsSafePath(std::string_view path, std::string* why) {
    auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (path.empty()) return refuse("the path is empty");
    if (path.size() > 512) return refuse("the path is too long");
    // Joining an absolute path to a root with the filesystem library would discard the root.
    if (path.front() == '/' || path.front() == '~') return refuse("absolute paths leave the resource root");
    for (char ch : path) {
        if (ch == '\\' || ch == ':') return refuse("backslashes and colons are not allowed");
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would count as below
        // 0x20; the cast lets them through.
        if (static_cast<unsigned char>(ch) < 0x20) return refuse("control characters are not allowed");
    }
    size_t start = 0;
    // The comparison includes the end so that a trailing slash is caught: for "a/", start becomes
    // 2, equal to the size, and the empty last segment is refused.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view seg = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (seg.empty()) return refuse("empty path segments are not allowed");
        if (seg == "." || seg == "..") return refuse("\".\" and \"..\" segments leave the resource root");
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

bool Resources::CheckPath(std::string_view path) {
    std::string why;
    if (IsSafePath(path, &why)) return true;
    Log::WarningF("Resources: refused path \"{}\": {}", path, why);
    return false;
}

// Roots are the outer loop, so an earlier root wins even when it has only the last extension of
// the list. The path must have passed IsSafePath.
std::string Resources::ResolveFile(std::string_view path, const std::vector<std::string>& extensions) {
    for (const auto& root : S().roots) {
        std::error_code ec;
        // The root is resolved too, so a root that is itself reached through a link still compares
        // as the parent of its files.
        fs::path canonicalRoot = fs::weakly_canonical(root, ec);
        if (ec) continue;
        for (const auto& ext : extensions) {
            // The extension is appended to the text, so a dot within the name, as in "v1.2", is
            // kept.
            fs::path candidate = fs::path(root) / (std::string(path) + ext);
            if (!fs::is_regular_file(candidate, ec)) continue;
            // A symbolic link may still point outside: compare the resolved file with the root.
            fs::path real = fs::weakly_canonical(candidate, ec);
            if (ec) continue;
            // With root /a/res, /a/res/L/1.json gives "L/1.json" and is accepted, while /a/x.json
            // gives "../x.json" and is refused. An empty result means no relative path exists.
            auto rel = real.lexically_relative(canonicalRoot);
            if (rel.empty() || *rel.begin() == "..") {
                Log::WarningF("Resources: refused path \"{}\": it resolves outside the resource root", path);
                // Ends the search: later roots are not tried for a path that was refused here.
                return {};
            }
            return candidate.string();
        }
    }
    return {};
}

// Uses no shared state, which is what lets LoadAsync call it on the worker thread. Binary mode
// keeps the bytes as they are, so error offsets match the file. An empty file succeeds with empty
// text.
bool Resources::ReadFile(const std::string& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    out = ss.str();
    return true;
}

void Resources::RunInBackground(std::function<void()> job) { Worker::Get().Push(std::move(job)); }

void Resources::ReportLoadError(const AssetSource& src, const std::string& where, const std::string& problem) {
    std::string file = src.file.empty() ? src.path : src.file;
    if (where.empty()) Log::ErrorF("Resources: cannot load \"{}\" ({}): {}", src.path, file, problem);
    else Log::ErrorF("Resources: cannot load \"{}\" ({}): at {}: {}", src.path, file, where, problem);
}

std::shared_ptr<DataAsset> Resources::LoadDataAsset(const AssetSource& src, std::shared_ptr<DataAsset> (*make)()) {
    try {
        Json j = ParseJsonText(src.text);
        // Only LoadAny needs this key; left in, it would be taken for an unknown field and fail
        // the load.
        if (j.is_object()) j.erase("$type");
        std::shared_ptr<DataAsset> asset = make();
        ReadContext ctx;
        FieldList f;
        // The list refers to the fields of this very object, so reading the JSON fills the asset
        // in place. When a field fails, the exception drops the half-filled asset.
        asset->Reflect(f);
        detail::ReadFields(f, j, ctx, "data asset");
        return asset;
    } catch (const LoadError& e) {
        ReportLoadError(src, e.where, e.what());
    } catch (const std::exception& e) {
        ReportLoadError(src, "", e.what());
    }
    return nullptr;
}

std::shared_ptr<Resource> Resources::CacheGet(std::type_index type, const std::string& path) {
    auto& c = S().cache;
    auto it = c.find(CacheKey{type, path});
    return it == c.end() ? nullptr : it->second;
}

void Resources::CachePut(std::type_index type, const std::string& path, std::shared_ptr<Resource> asset) {
    S().cache[CacheKey{type, path}] = std::move(asset);
}

void Resources::ClearCache() { S().cache.clear(); }
size_t Resources::CachedCount() { return S().cache.size(); }

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
    auto op = std::make_shared<AsyncOperation>();
    // Done on the main thread at the next frame, like every other finishing step of a load.
    MainThreadQueue::Post([op] {
        auto& c = S().cache;
        // Releasing one asset can release others it held: repeat until nothing more goes.
        for (bool again = true; again;) {
            again = false;
            for (auto it = c.begin(); it != c.end();) {
                // A count of 1 means only the cache holds it. If a level holds a material and the
                // material comes first, pass one skips the material (count 2) and erases the
                // level, pass two erases the material, and pass three finds nothing and ends the
                // loop. Assets that hold each other stay.
                if (it->second.use_count() == 1) {
                    it = c.erase(it);
                    again = true;
                } else {
                    ++it;
                }
            }
        }
        op->MarkDone();
    });
    return op;
}

void Resources::RegisterAny(const std::string& name, std::function<std::shared_ptr<Resource>(std::string_view)> load) {
    // Registering a name again replaces its loader.
    S().anyLoaders[name] = std::move(load);
}

// Reads the file even when the asset is cached, since the type in it is needed to form the cache
// key. The parse here only finds that type; the typed Load then uses its own cache entry or reads
// the file again.
std::shared_ptr<Resource> Resources::LoadAny(std::string_view path) {
    if (!CheckPath(path)) return nullptr;
    AssetSource src{std::string(path), ResolveFile(path, {".json"}), {}};
    if (src.file.empty() || !ReadFile(src.file, src.text)) return nullptr;
    std::string type = "Template";
    try {
        Json j = ParseJsonText(src.text);
        if (j.is_object() && j.contains("$type")) {
            if (!j["$type"].is_string()) throw LoadError("/$type", "expected a type name");
            type = j["$type"].get<std::string>();
        }
    } catch (const LoadError& e) {
        ReportLoadError(src, e.where, e.what());
        // Returning here keeps it to one logged error, as the typed load would fail on the same
        // text.
        return nullptr;
    } catch (const std::exception& e) {
        ReportLoadError(src, "", e.what());
        return nullptr;
    }
    // Templates are built in and need no registration.
    if (type == "Template") return Load<Template>(path);
    auto it = S().anyLoaders.find(type);
    if (it == S().anyLoaders.end()) {
        ReportLoadError(src, "/$type", "unknown asset type \"" + type + "\"");
        return nullptr;
    }
    return it->second(path);
}

std::vector<std::string> Resources::ListJsonAssets() {
    // The set sorts the paths and folds a file shadowed in several roots into one entry.
    std::set<std::string> found;
    for (const auto& root : S().roots) {
        std::error_code ec;
        if (!fs::is_directory(root, ec)) continue;
        // A failed step sets ec and ends the walk of this root; what was found so far is kept.
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file() || it->path().extension() != ".json") continue;
            fs::path rel = it->path().lexically_relative(root);
            rel.replace_extension();
            // Forward slashes on every platform, because IsSafePath refuses backslashes:
            // "Levels/Level_001.json" is listed as "Levels/Level_001".
            found.insert(rel.generic_string());
        }
    }
    return {found.begin(), found.end()};
}

namespace {

// "line L, column C" of a byte offset into text (1-based; the offset counts from 1).
std::string TextPlace(const std::string& text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// A pass that builds nothing and keeps where the parser gave up: the library's other errors
// (a number too large for a double) carry no place of their own.
struct ErrorPlace : Json::json_sax_t {
    // Stays 0 when the pass met no error, which the caller reads as no place known.
    size_t byte = 0;
    std::string token;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& last, const nlohmann::detail::exception&) override {
        byte = position;
        token = last;
        // False stops the parser at the first error.
        return false;
    }
};

// The library's text without its "[json.exception.<kind>.<id>] " prefix.
std::string ExceptionText(const Json::exception& e) {
    std::string msg = e.what();
    auto pos = msg.find("] ");
    return pos == std::string::npos ? msg : msg.substr(pos + 2);
}

}  // namespace

Json ParseJsonText(const std::string& text) {
    // The parser itself is iterative; the limit keeps later recursive walks (dumps, merges) safe.
    Json::parser_callback_t limit = [](int depth, Json::parse_event_t, Json&) {
        if (depth > kMaxJsonDepth) throw LoadError("/", "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        return true;
    };
    try {
        // The two flags make errors throw and let comments be skipped.
        return Json::parse(text, limit, true, true);
    } catch (const Json::parse_error& e) {
        // The library's text repeats the place; keep only what went wrong.
        std::string msg = e.what();
        auto pos = msg.find(": ", msg.find("parse error"));
        if (pos != std::string::npos) msg = msg.substr(pos + 2);
        throw LoadError(TextPlace(text, e.byte), "malformed JSON: " + msg);
    } catch (const Json::exception& e) {
        // Any other refusal of the text (a number literal out of a double's range) is a load
        // error of the asset like a syntax error, placed at the start of its token.
        ErrorPlace place;
        // Needs the same strictness and comment flags as the parse above, or it could stop at
        // another place.
        Json::sax_parse(text, &place, Json::input_format_t::json, true, true);
        // The position is that of the token's last byte: a five-character "1e999" ending at byte
        // 12 starts at 12 - 5 + 1 = 8. The comparison keeps the unsigned subtraction from
        // wrapping.
        const size_t start = place.byte > place.token.size() ? place.byte - place.token.size() + 1 : place.byte;
        throw LoadError(place.byte ? TextPlace(text, start) : "", "malformed JSON: " + ExceptionText(e));
    }
}

}  // namespace engine
