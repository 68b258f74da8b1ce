#pragma once
// The system language, from the locale.
#include <string>
#include <string_view>

namespace engine {

/// The user's language as a lower-case ISO 639 code ("ja", "en").
class SystemLanguage {
public:
    /// The language of the locale (LC_ALL, then LC_MESSAGES, then LANG); "en" when none is set
    /// or the locale is "C" / "POSIX". An override set with SetOverride wins.
    static std::string Get();
    /// The language part of a locale name: "ja_JP.UTF-8" -> "ja", "C" -> "" (none).
    static std::string FromLocaleName(std::string_view locale);
    /// Report this language whatever the locale; empty clears it.
    static void SetOverride(std::string language);
};

}  // namespace engine
