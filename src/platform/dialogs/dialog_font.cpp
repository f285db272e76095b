/*
 * Finds the dialog font through fontconfig, builds one shared Dear ImGui font atlas from it, and
 * lays out dialog text with that font. DialogFontFile walks fontconfig's sorted candidates for a
 * file that covers Japanese, preferring a proportional one. SharedDialogFont loads that file into
 * a static atlas on its first call. When a text language is set, it loads a face for that language
 * first and merges the Japanese file under it. WrapText splits UTF-8 text into lines of a pixel
 * width measured with the atlas font, and ParseMnemonic strips '&' markers, recording the
 * underlined character and its key.
 */
#include <fontconfig/fontconfig.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/dialogs/dialog_internal.h"
#include "platform/system/font_config.h"
#include "platform/system/text_language.h"

namespace platform {

namespace {

// A font with no language set is rejected. FcLangSetHasLang returns FcLangDifferentLang only when
// no "ja" entry exists at all, so a territory-specific entry such as ja-JP also counts.
bool CoversJapanese(FcPattern* font) {
    FcLangSet* langs = nullptr;
    return FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch &&
           FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
}

bool IsProportional(FcPattern* font) {
    // Starts at FC_PROPORTIONAL, so a pattern without a spacing property reads as proportional;
    // the lookup's result can be ignored for that reason.
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
    return spacing == FC_PROPORTIONAL;
}

// Unicode ranges beyond the Japanese set that the dialogs' texts use ("…", arrows, marks).
const ImWchar kExtraRanges[] = {0x2000, 0x206F, 0x2190, 0x21FF, 0x2460, 0x24FF, 0x25A0, 0x25FF, 0x2600, 0x26FF, 0};

// Returns the byte count of a UTF-8 sequence from its lead byte; for example, 0xE3 (most kana)
// gives 3. Continuation bytes and invalid leads count as 1, so callers always advance.
size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// Characters that stay at the end of a line rather than begin the next one.
bool NeverStartsLine(const std::string& ch) {
    // Compared as whole strings, so each entry must be exactly one character as WrapText cuts it.
    static const char* const kHanging[] = {" ", "、", "。", "，", "．", "）", ")", "」", "』", "ー", "…", ",", ".", "!", "?", "！", "？"};
    for (const char* h : kHanging)
        if (ch == h) return true;
    return false;
}

// The proportional sans-serif fontconfig prefers for a language other than Japanese.
std::string LanguageFontFile(const std::string& language) {
    if (!FontConfigReady()) return {};
    // Unlike DialogFontFile, this takes only fontconfig's single best match and asks for
    // proportional spacing in the pattern itself.
    const std::string name = "sans-serif:spacing=proportional:lang=" + language;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (!pattern) return {};
    // Substitution must run before matching so that properties the name leaves unset are filled
    // in.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    std::string file;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

}  // namespace

std::string DialogFontFile(const char* face) {
    if (!FontConfigReady()) return {};
    // A null face falls back to "sans-serif". Adding ":lang=ja" makes fontconfig rank fonts that
    // cover Japanese first.
    std::string name = std::string(face ? face : "sans-serif") + ":lang=ja";
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (!pattern) return {};
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse keeps the untrimmed sorted list, so every candidate is checked by hand below.
    FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    std::string firstJapanese, proportional;
    if (fonts) {
        // The dialog face is a proportional gothic: the first proportional Japanese font in
        // fontconfig's order of preference, else its first Japanese font.
        for (int i = 0; i < fonts->nfont && proportional.empty(); ++i) {
            FcPattern* font = fonts->fonts[i];
            FcChar8* file = nullptr;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
            if (!CoversJapanese(font)) continue;
            if (firstJapanese.empty()) firstJapanese = reinterpret_cast<const char*>(file);
            if (IsProportional(font)) proportional = reinterpret_cast<const char*>(file);
        }
        FcFontSetDestroy(fonts);
    }
    FcPatternDestroy(pattern);
    // Returns empty when fontconfig is not ready, parsing fails or no listed font covers Japanese.
    return proportional.empty() ? firstJapanese : proportional;
}

const DialogFont& SharedDialogFont(const char* face, int points) {
    static DialogFont shared;
    static std::unique_ptr<ImFontAtlas> atlas;
    static ImVector<ImWchar> ranges;
    // Only the first call builds the font; later calls return it whatever face or points they
    // pass.
    if (shared.font) return shared;

    // The range vectors are statics because the atlas reads their Data pointers until it is built
    // and they must live as long as it.
    atlas = std::make_unique<ImFontAtlas>();
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(atlas->GetGlyphRangesJapanese());
    builder.AddRanges(kExtraRanges);
    builder.BuildRanges(&ranges);

    // Points at 96 pixels per inch, as the dialogs were designed.
    float pixels = std::round(points * 96.0f / 72.0f);
    // Oversampling of 1 with horizontal snapping keeps glyphs on whole pixels at the rounded size;
    // for example, 9 points becomes 9 × 96 / 72 = 12 pixels.
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    std::string file = DialogFontFile(face);
    ImFont* font = nullptr;
    // Another language draws with its own face; the Japanese face fills in what it lacks (the
    // language list names Japanese in Japanese).
    const std::string& language = TextLanguage();
    // An empty language skips the extra face, and the Japanese file is used alone.
    const std::string languageFile = language.empty() ? std::string() : LanguageFontFile(language);
    if (!languageFile.empty()) {
        static ImVector<ImWchar> latinRanges;
        ImFontGlyphRangesBuilder latin;
        latin.AddRanges(atlas->GetGlyphRangesDefault());
        latin.AddRanges(kExtraRanges);
        latin.BuildRanges(&latinRanges);
        // The language face goes first and owns the default Latin ranges. With MergeMode, the
        // Japanese file then adds only the glyphs the first font lacks.
        font = atlas->AddFontFromFileTTF(languageFile.c_str(), pixels, &config, latinRanges.Data);
        if (font && !file.empty()) {
            ImFontConfig merged = config;
            merged.MergeMode = true;
            atlas->AddFontFromFileTTF(file.c_str(), pixels, &merged, ranges.Data);
        }
    }
    // Reached when no language face was wanted or it failed to load.
    if (!font && !file.empty()) font = atlas->AddFontFromFileTTF(file.c_str(), pixels, &config, ranges.Data);
    if (!font) {
        std::fprintf(stderr, "kestovar: no Japanese font for the dialogs (fontconfig found \"%s\")\n", file.c_str());
        ImFontConfig fallback;
        fallback.SizePixels = pixels;
        // ImGui's built-in font lacks Japanese glyphs but keeps dialogs drawable at the same pixel
        // size.
        font = atlas->AddFontDefault(&fallback);
    }
    atlas->Build();

    shared.atlas = atlas.get();
    shared.font = font;
    shared.size = pixels;
    // Base units as the system measures a dialog font: the average width of the Latin letters,
    // rounded, and the font's height.
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int lettersWidth = static_cast<int>(std::lround(font->CalcTextSizeA(pixels, FLT_MAX, 0, letters).x));
    // lettersWidth / 26 is twice the average width of the 52 letters, and (x + 1) / 2 rounds half
    // of it. For example, 312 pixels gives 12, then 13 / 2 = 6, matching the 6.0 average.
    shared.baseX = std::max(1, (lettersWidth / 26 + 1) / 2);
    shared.baseY = std::max(1, static_cast<int>(std::lround(pixels)));
    return shared;
}

// Measures each character alone and adds the widths, so kerning between neighbours is ignored.
// Each "\n" pushes the current line, even an empty one, so blank lines survive. A trailing "\n"
// adds no final empty line, and empty text yields no lines.
std::vector<std::string> WrapText(ImFont* font, float size, const std::string& text, float width) {
    std::vector<std::string> lines;
    std::string line;
    float lineWidth = 0;
    // Text without Japanese breaks between words; Japanese between any two characters.
    bool betweenWords = true;
    // Any byte at 0xE3 or above counts, meaning lead bytes of sequences from U+3000 up;
    // continuation bytes are never that high.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0xE3) betweenWords = false;
    for (size_t i = 0; i < text.size();) {
        // The min keeps a truncated sequence at the end of the string inside the text.
        size_t n = std::min(Utf8Length(static_cast<unsigned char>(text[i])), text.size() - i);
        std::string ch = text.substr(i, n);
        i += n;
        if (ch == "\r") continue;
        if (ch == "\n") {
            lines.push_back(line);
            line.clear();
            lineWidth = 0;
            continue;
        }
        float w = font->CalcTextSizeA(size, FLT_MAX, 0, ch.c_str(), ch.c_str() + ch.size()).x;
        // An empty line never breaks, so a character wider than width still gets a line of its
        // own. A hanging character stays on its line even when it overflows.
        if (lineWidth + w > width && !line.empty() && !NeverStartsLine(ch)) {
            // A blank at position 0 is not used. The blank at the break is dropped: "ab cd"
            // overflowing at "e" pushes "ab" and carries "cd", which is then remeasured.
            const size_t space = betweenWords ? line.rfind(' ') : std::string::npos;
            if (space != std::string::npos && space > 0) {
                std::string carried = line.substr(space + 1);
                lines.push_back(line.substr(0, space));
                line = carried;
                lineWidth = font->CalcTextSizeA(size, FLT_MAX, 0, line.c_str(), line.c_str() + line.size()).x;
            } else {
                // Breaks between characters, as in Japanese text or a Latin word with no usable
                // blank before it.
                lines.push_back(line);
                line.clear();
                lineWidth = 0;
            }
        }
        line += ch;
        lineWidth += w;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// For example, "&Save" gives shown "Save", underline bytes 0–1 and key 's'. "&&" gives one literal
// '&'. A trailing '&' is dropped, and later single '&'s are removed without marking anything. The
// marked character itself is appended by the next iteration, which is why underlineBegin is taken
// before it.
MnemonicText ParseMnemonic(const std::string& text) {
    MnemonicText out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out.shown += text[i];
            continue;
        }
        if (i + 1 >= text.size()) break;
        if (text[i + 1] == '&') {
            out.shown += '&';
            ++i;
            continue;
        }
        // A multibyte mnemonic gets an underline but leaves key 0, so a later '&' can still take
        // both the underline and the key.
        if (out.key == 0) {
            size_t n = std::min(Utf8Length(static_cast<unsigned char>(text[i + 1])), text.size() - i - 1);
            out.underlineBegin = out.shown.size();
            out.underlineEnd = out.shown.size() + n;
            if (n == 1) out.key = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
        }
    }
    return out;
}

}  // namespace platform
