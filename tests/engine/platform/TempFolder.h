/*
 * The constructor makes a uniquely named directory and the destructor deletes it with its
 * contents, so tests running side by side do not meet. Join builds paths inside it, while Write
 * and Read are static and take full paths.
 */
#pragma once
// A fresh folder under /tmp for one test, removed afterwards, and small file helpers.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zorbatek_test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zorbatek-test-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself, so pattern then holds the real name. On
        // failure the path stays empty.
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code overload reports failure without throwing from the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    std::string Join(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

    static void Write(const std::string& path, const std::string& text) {
        // The temporary stream closes at the end of the statement, so a following read sees the
        // text.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    /// Names in the folder that start with a prefix.
    std::vector<std::string> Names(const std::string& prefix = "") const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_)) {
            const std::string n = e.path().filename().string();
            if (n.rfind(prefix, 0) == 0) names.push_back(n);
        }
        return names;
    }

private:
    std::string path_;
};

}  // namespace zorbatek_test
