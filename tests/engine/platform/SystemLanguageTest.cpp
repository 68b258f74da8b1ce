/*
 * Checks how a language code is cut from a locale name, and which of LC_ALL, LC_MESSAGES, LANG and
 * an override decides it.
 */
#include "engine/platform/SystemLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(SystemLanguage, TheLanguageIsTheLocaleNamesFirstPart) {
    struct Case {
        const char* locale;
        const char* language;
    };
    // Two and three letters pass; "C", "POSIX", a single letter and digits give an empty result.
    const Case cases[] = {{"ja_JP.UTF-8", "ja"}, {"en_US", "en"}, {"de", "de"}, {"fil_PH", "fil"},
                          {"C", ""}, {"POSIX", ""}, {"C.UTF-8", ""}, {"", ""}, {"x", ""}, {"1234", ""}};
    for (const Case& c : cases) EXPECT_EQ(engine::SystemLanguage::FromLocaleName(c.locale), c.language) << c.locale;
}

TEST(SystemLanguage, TheFirstVariableSetDecidesAndAnOverrideWins) {
    const char* saved[3] = {std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")};
    // Copied because setenv and unsetenv may invalidate getenv's pointers. Afterwards saved only
    // tells whether a variable was set.
    const std::string keep[3] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
    unsetenv("LC_ALL");
    setenv("LC_MESSAGES", "fr_FR.UTF-8", 1);
    setenv("LANG", "ja_JP.UTF-8", 1);
    EXPECT_EQ(engine::SystemLanguage::Get(), "fr");
    setenv("LC_ALL", "C", 1);
    // "C" names no language, yet LC_ALL still decides: the result is "en", not the "fr" of
    // LC_MESSAGES.
    EXPECT_EQ(engine::SystemLanguage::Get(), "en");
    engine::SystemLanguage::SetOverride("ko");
    EXPECT_EQ(engine::SystemLanguage::Get(), "ko");
    engine::SystemLanguage::SetOverride("");
    const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (int i = 0; i < 3; ++i) {
        if (saved[i]) setenv(names[i], keep[i].c_str(), 1);
        else unsetenv(names[i]);
    }
}
