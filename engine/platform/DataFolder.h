#pragma once
// Where the game keeps what it writes: the preference store, files of the services framework and
// set-aside copies of records that could not be read.
#include <string>

namespace engine {

/// The per-user data folder: $XDG_DATA_HOME/zorbatek, else ~/.local/share/zorbatek, unless set.
class DataFolder {
public:
    /// The folder in use (the one set, else the default). It may not exist yet; see Ensure.
    static std::string Path();
    /// Use this folder instead of the default (the runner's --data-dir); empty restores the default.
    static void SetPath(const std::string& path);
    /// The default folder from the environment, ignoring any folder set.
    static std::string DefaultPath();
    /// Create the folder in use when missing; false (with a logged error) when that fails.
    static bool Ensure();
    /// The folder in use joined with a file name.
    static std::string Join(const std::string& name);
};

}  // namespace engine
