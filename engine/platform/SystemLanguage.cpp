#include "engine/platform/SystemLanguage.h"

#include <cctype>
#include <cstdlib>

namespace engine {
namespace {
std::string& Override() {
    static std::string value;
    return value;
}
}  // namespace

std::string SystemLanguage::FromLocaleName(std::string_view locale) {
    if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return "";
    std::string out;
    for (char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // ISO 639 codes are two or three letters; anything else is not a language.
    return out.size() >= 2 && out.size() <= 3 ? out : "";
}

std::string SystemLanguage::Get() {
    if (!Override().empty()) return Override();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        // The first variable that is set decides, as the C library does.
        const std::string language = FromLocaleName(value);
        return language.empty() ? "en" : language;
    }
    return "en";
}

void SystemLanguage::SetOverride(std::string language) { Override() = std::move(language); }

}  // namespace engine
