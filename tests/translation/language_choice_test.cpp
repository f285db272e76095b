// Which language the player sees: the environment's usual variables, overridden by the setting;
// with no catalog, in the C locale or in Japanese, the game's own text, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "platform/system/system_info.h"
#include "platform/system/text_language.h"
#include "services/translation.h"

namespace {

constexpr const char* kLine = "状況を報告してちょうだい。";
constexpr const char* kEnglishLine = "Give me a status report.";
const ShownText kShown = N_("状況を報告してちょうだい。");

std::string LocaleFolder() { return platform::FolderOf(platform::ProgramFilePath()) + "/locale"; }

struct ChoiceCase {
    const char* name;
    const char* language;  // LANGUAGE; null: unset
    const char* lcAll;     // LC_ALL; null: unset
    const char* lang;      // LANG; null: unset
    const char* setting;   // the stored choice
    bool catalogs;         // the build's catalogs, or a folder without any
    bool english;          // expected: the English text, else the Japanese itself
};

const ChoiceCase kCases[] = {
    {"CLocaleNothingSet", nullptr, nullptr, nullptr, kLanguageAuto, true, false},
    {"ExplicitCLocale", nullptr, "C", nullptr, kLanguageAuto, true, false},
    {"JapaneseLocale", nullptr, nullptr, "ja_JP.UTF-8", kLanguageAuto, true, false},
    {"UnknownLanguage", "xx", nullptr, nullptr, kLanguageAuto, true, false},
    {"LanguageEnglishInTheCLocale", "en", nullptr, nullptr, kLanguageAuto, true, true},
    {"LanguageEnglishWithAJapaneseLang", "en", nullptr, "ja_JP.UTF-8", kLanguageAuto, true, true},
    {"LanguageListFallsBackToEnglish", "xx:en", "C.UTF-8", nullptr, kLanguageAuto, true, true},
    {"LangCUtf8", nullptr, nullptr, "C.UTF-8", kLanguageAuto, true, false},
    {"SettingEnglishOverridesTheCLocale", nullptr, "C", nullptr, kLanguageEnglish, true, true},
    {"SettingEnglishOverridesLanguage", "ja", nullptr, nullptr, kLanguageEnglish, true, true},
    {"SettingJapaneseOverridesLanguageEnglish", "en", nullptr, "en_US.UTF-8", kLanguageJapanese, true, false},
    {"NoCatalogInstalled", "en", nullptr, nullptr, kLanguageEnglish, false, false},
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

void Set(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
}

// In a child: the environment and the language are the process's own.
int Check(const ChoiceCase& c) {
    Set("LANGUAGE", c.language);
    Set("LC_ALL", c.lcAll);
    Set("LC_MESSAGES", nullptr);
    Set("LANG", c.lang);
    SetUpTranslation(c.catalogs ? LocaleFolder() : "/nonexistent/kestovar-locale", c.setting);
    const char* shown = Tr(kLine);
    if (c.english) {
        if (std::strcmp(shown, kEnglishLine) != 0) return 1;
        if (kShown.str() != kEnglishLine) return 2;
        if (ShownLanguage() != "en" || platform::TextLanguage() != "en") return 3;
    } else {
        // Byte for byte, and the very same text, not a copy from some catalog.
        if (shown != kLine) return 4;
        if (kShown.str() != kLine) return 5;
        if (!ShownLanguage().empty() || !platform::TextLanguage().empty()) return 6;
    }
    // Numbers stay in the C locale whatever the language.
    char number[16];
    std::snprintf(number, sizeof number, "%.1f", 1.5);
    if (std::strcmp(number, "1.5") != 0) return 7;
    return 0;
}

class LanguageChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(LanguageChoice, ShowsTheExpectedText) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(std::exit(Check(GetParam())), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Environments, LanguageChoice, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(Translation, BeforeAnyChoiceEveryTextIsItsOwnJapanese) {
    EXPECT_EQ(Tr(kLine), kLine);
    EXPECT_EQ(Tr(""), std::string());
    EXPECT_EQ(Tr(nullptr), nullptr);
    EXPECT_EQ(kShown.str(), kLine);
}

}  // namespace
