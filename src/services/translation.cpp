#include "services/translation.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/input/keyboard.h"
#include "platform/system/text_language.h"
#include "services/settings.h"

// glibc caches what it found; a new choice in the same process must look again.
extern "C" int _nl_msg_cat_cntr;

namespace {

bool translating = false;
// Every ShownText, newest first; they live until the program ends.
ShownText* shownTexts = nullptr;
std::string shownLanguage;

bool IsCLocale(const char* name) {
    return !name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

// The catalog's own "Language:" header line; empty with no catalog.
std::string CatalogLanguage() {
    static const char* const kHeaderId = "";  // the catalog's header entry, never a text
    const char* header = dgettext(kTextDomain, kHeaderId);
    if (!header || !*header) return {};
    const char* at = std::strstr(header, "Language: ");
    if (!at) return {};
    at += std::strlen("Language: ");
    return std::string(at, std::strcspn(at, "\n"));
}

void Choose(const std::string& localeFolder, const std::string& choice) {
    translating = false;
    shownLanguage.clear();
    platform::SetTextLanguage("");
    if (choice == kLanguageJapanese) return;
    if (!choice.empty()) setenv("LANGUAGE", choice.c_str(), 1);
    // gettext ignores LANGUAGE in the C locale; a player without a locale who asks for a
    // language still gets it, through the C locale's UTF-8 twin.
    const char* messages = std::setlocale(LC_MESSAGES, "");
    const char* language = std::getenv("LANGUAGE");
    if (IsCLocale(messages) && language && *language) std::setlocale(LC_MESSAGES, "C.UTF-8");
    bindtextdomain(kTextDomain, localeFolder.c_str());
    bind_textdomain_codeset(kTextDomain, "UTF-8");
    translating = true;
    shownLanguage = CatalogLanguage();
    // A catalog in Japanese is the Japanese: the game's own faces and line breaking.
    if (shownLanguage == kLanguageJapanese) shownLanguage.clear();
    platform::SetTextLanguage(shownLanguage);
}

}  // namespace

namespace {

bool WordCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// Each whole word `word` of the text replaced by `name`.
void ReplaceWord(std::string& text, const char* word, const std::string& name) {
    const size_t length = std::strlen(word);
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at)) {
        const bool whole = (at == 0 || !WordCharacter(text[at - 1])) &&
                           (at + length >= text.size() || !WordCharacter(text[at + length]));
        if (!whole) {
            at += length;
            continue;
        }
        text.replace(at, length, name);
        at += name.size();
    }
}

}  // namespace

std::string TrWithKeys(const char* japanese) {
    const char* shown = Tr(japanese);
    // The Japanese texts stay exactly as they are.
    if (shown == japanese || !shown) return shown ? shown : "";
    std::string text = shown;
    const KeyBindings& keys = Settings.Keys;
    if (keys.count[kBindShot] > 0) ReplaceWord(text, "SHOT", platform::KeyNumberName(keys.keys[kBindShot][0]));
    if (keys.count[kBindPause] > 0) ReplaceWord(text, "CANCEL", platform::KeyNumberName(keys.keys[kBindPause][0]));
    return text;
}

void RefreshShownTexts() {
    for (ShownText* t = shownTexts; t; t = t->next_) t->shown_ = TrWithKeys(t->japanese_);
}

ShownText::ShownText(const char* japanese) : japanese_(japanese), shown_(TrWithKeys(japanese)), next_(shownTexts) {
    shownTexts = this;
}

const char* Tr(const char* japanese) {
    if (!translating || !japanese || !*japanese) return japanese;
    return dgettext(kTextDomain, japanese);
}

void SetUpTranslation(const std::string& localeFolder, const std::string& choice) {
    Choose(localeFolder, choice);
    ++_nl_msg_cat_cntr;
    RefreshShownTexts();
}

const std::string& ShownLanguage() { return shownLanguage; }
