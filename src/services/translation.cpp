#include "services/translation.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/system/text_language.h"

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

ShownText::ShownText(const char* japanese) : japanese_(japanese), shown_(Tr(japanese)), next_(shownTexts) {
    shownTexts = this;
}

const char* Tr(const char* japanese) {
    if (!translating || !japanese || !*japanese) return japanese;
    return dgettext(kTextDomain, japanese);
}

void SetUpTranslation(const std::string& localeFolder, const std::string& choice) {
    Choose(localeFolder, choice);
    ++_nl_msg_cat_cntr;
    for (ShownText* t = shownTexts; t; t = t->next_) t->shown_ = Tr(t->japanese_);
}

const std::string& ShownLanguage() { return shownLanguage; }
