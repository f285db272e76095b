#pragma once
#include <string>

// The player's texts go through the gettext catalog "kestovar", with the game's own Japanese
// as the message id: with no catalog, or in Japanese, every text is the Japanese itself.
inline constexpr const char* kTextDomain = "kestovar";

// Marks a text for the catalog where it cannot be looked up yet (tables, dialog templates);
// it is translated with Tr where it is shown.
#define N_(japanese) japanese

// The text in the player's language. Before SetUpTranslation (tools, tests) and with the
// Japanese language chosen, the Japanese text itself, the same pointer.
const char* Tr(const char* japanese);
inline std::string TrString(const char* japanese) { return Tr(japanese); }

// A player's text held as a string for the whole run (the menus and the battle draw it every
// frame without allocating): made in Japanese, made again when SetUpTranslation chooses the
// language. Only for objects that live as long as the program (namespace scope).
class ShownText {
public:
    ShownText(const char* japanese);  // NOLINT: tables of them are written as lists of texts
    ShownText(const ShownText&) = delete;
    ShownText& operator=(const ShownText&) = delete;
    operator const std::string&() const { return shown_; }
    const std::string& str() const { return shown_; }
    const char* japanese() const { return japanese_; }

private:
    friend void RefreshShownTexts();
    const char* japanese_;
    std::string shown_;
    ShownText* next_;
};

// The text in the player's language with the words SHOT and CANCEL of a translated help line
// replaced by the first key of shot/decide and of pause/cancel ("Z: play   Esc: back"). The
// Japanese texts are left as they are.
std::string TrWithKeys(const char* japanese);
// Makes every ShownText again (after the language or the keys changed).
void RefreshShownTexts();

// The language setting stored as "language": "" follows the environment, else a catalog's
// language code ("ja" shows the Japanese whatever the environment says).
inline constexpr const char* kLanguageAuto = "";
inline constexpr const char* kLanguageJapanese = "ja";
inline constexpr const char* kLanguageEnglish = "en";

// Chooses the language once at start-up from `choice` and the usual variables (LANGUAGE,
// LC_ALL, LC_MESSAGES, LANG) and binds the catalogs found below `localeFolder`. Only the
// messages category of the locale changes; numbers and everything else stay in the C locale.
void SetUpTranslation(const std::string& localeFolder, const std::string& choice);

// The language of the catalog in use ("en", ...), or "" when the texts are the Japanese.
const std::string& ShownLanguage();
