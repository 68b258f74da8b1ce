#pragma once
// Places a game's own files in the per-user data folder.
#include <string>

namespace Quarn::Vimmo {

/// Paths in the persistent data folder.
class SaveDataPathUtil {
public:
    /// The persistent data folder (engine::DataFolder).
    static std::string GetFolderPath();
    /// The folder joined with relativePath. A path that is absolute, climbs out of the folder
    /// (".."), names no file ("", "saves/"), holds a NUL or control character, or leads out of
    /// the folder through a link (or through a link to nothing) is refused with a logged error and
    /// gives "", so no name can reach files elsewhere.
    static std::string MakeFullPath(const std::string& relativePath);
};

}  // namespace Quarn::Vimmo
