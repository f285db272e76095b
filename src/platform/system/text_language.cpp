/*
 * One shared string holds the text language; TextLanguage returns a reference to it.
 */
#include "platform/system/text_language.h"

namespace platform {

namespace {
std::string textLanguage;
}

void SetTextLanguage(const std::string& language) { textLanguage = language; }
const std::string& TextLanguage() { return textLanguage; }

}  // namespace platform
