#include "services/framework/SaveDataPathUtil.h"

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

#include <filesystem>

namespace Quarn::Vimmo {

std::string SaveDataPathUtil::GetFolderPath() { return engine::DataFolder::Path(); }

std::string SaveDataPathUtil::MakeFullPath(const std::string& relativePath) {
    const std::filesystem::path relative(relativePath);
    bool escapes = relative.has_root_path() || relative.has_root_name();
    int depth = 0;
    for (const auto& part : relative.lexically_normal()) {
        if (part == "..") {
            if (--depth < 0) escapes = true;
        } else if (part != "." && !part.empty()) {
            ++depth;
        }
    }
    if (escapes) {
        engine::Log::ErrorF("SaveDataPathUtil.MakeFullPath(): \"{}\" is not a path inside the data folder", relativePath);
        return {};
    }
    return (std::filesystem::path(GetFolderPath()) / relative).lexically_normal().string();
}

}  // namespace Quarn::Vimmo
