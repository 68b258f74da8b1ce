#include "services/framework/SaveDataPathUtil.h"

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string_view>

namespace Quarn::Vimmo {
namespace {

namespace fs = std::filesystem;

// Why the text of a relative path cannot name a file inside the folder, or nullptr.
const char* TextProblem(std::string_view text) {
    if (text.empty()) return "the name is empty";
    if (text.size() > 1024) return "the name is too long";
    for (const char c : text) {
        if (c == '\0') return "it holds a NUL character";
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "it holds a control character";
    }
    const fs::path relative(text);
    if (relative.has_root_path() || relative.has_root_name()) return "it is absolute";
    int depth = 0;
    for (const auto& part : relative.lexically_normal()) {
        if (part == "..") {
            if (--depth < 0) return "it climbs out of the data folder";
        } else if (part != "." && !part.empty()) {
            ++depth;
        }
    }
    const fs::path normal = relative.lexically_normal();
    if (depth == 0 || !normal.has_filename() || normal.filename() == "." || normal.filename() == "..") {
        return "it names no file";
    }
    return nullptr;
}

// Why the joined path leaves the folder once its links are followed, or nullptr. A link whose
// target is missing cannot be resolved now and could be made to point anywhere, so it is refused.
const char* ResolvedProblem(const fs::path& folder, const fs::path& joined) {
    std::error_code ec;
    const fs::path realFolder = fs::weakly_canonical(folder, ec);
    if (ec) return "the data folder cannot be resolved";
    fs::path prefix = folder;
    for (const auto& part : joined.lexically_relative(folder)) {
        prefix /= part;
        const fs::file_status link = fs::symlink_status(prefix, ec);
        if (fs::is_symlink(link) && !fs::exists(prefix, ec)) return "a link on the way leads nowhere";
        if (!fs::exists(link)) break;  // nothing further exists, so nothing further links
    }
    const fs::path real = fs::weakly_canonical(joined, ec);
    if (ec) return "the path cannot be resolved";
    const fs::path inside = real.lexically_relative(realFolder);
    if (inside.empty() || *inside.begin() == ".." || inside == ".") return "it resolves outside the data folder";
    return nullptr;
}

}  // namespace

std::string SaveDataPathUtil::GetFolderPath() { return engine::DataFolder::Path(); }

std::string SaveDataPathUtil::MakeFullPath(const std::string& relativePath) {
    const fs::path folder(GetFolderPath());
    const char* problem = TextProblem(relativePath);
    fs::path joined;
    if (problem == nullptr) {
        joined = (folder / relativePath).lexically_normal();
        problem = ResolvedProblem(folder.lexically_normal(), joined);
    }
    if (problem != nullptr) {
        // Quoted as JSON, so that a newline or NUL in the name cannot forge log lines.
        const std::string quoted =
            nlohmann::json(relativePath).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        engine::Log::ErrorF("SaveDataPathUtil.MakeFullPath(): {} is not a path inside the data folder: {}", quoted,
                            problem);
        return {};
    }
    return joined.string();
}

}  // namespace Quarn::Vimmo
