#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/system/font_config.h"
#include "platform/video/renderer.h"
#include "platform/system/text_language.h"

namespace platform {

namespace {

// The game's fonts are semi-bold. A face without that weight (the Japanese gothics have only
// the regular one) is drawn emboldened, as the system the game was made for does for weights
// from 600: each glyph laid over itself one pixel to the right, so that menus and captions have
// the weight they were drawn for. Unlike that system we keep the glyphs' advances: every text
// keeps the width it was placed and wrapped for, one pixel more at its end.
bool emboldenTextFont = false;

struct FaceMatch {
    std::string file;
    int weight = FC_WEIGHT_REGULAR;
};

FaceMatch MatchFace(const std::string& name) {
    FaceMatch found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (!pattern) return found;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            found.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &found.weight);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

// The game's face, "ＭＳ ゴシック", resolved to the Japanese gothic the system has; in another
// language, the sans-serif face fontconfig prefers for that language. Its semi-bold weight when
// the family has one; otherwise its regular face, emboldened (a bold face is heavier and wider
// than the texts were placed for).
std::string FindTextFontFile() {
    static std::string cachedLanguage;
    static std::string cached;
    const std::string& language = TextLanguage();
    if (!cached.empty() && cachedLanguage == language) return cached;
    cached.clear();
    cachedLanguage = language;
    emboldenTextFont = false;
    if (!FontConfigReady()) return {};
    const std::string name = language.empty() ? "ＭＳ ゴシック:lang=ja" : "sans-serif:lang=" + language;
    FaceMatch face = MatchFace(name + ":weight=demibold");
    if (face.weight != FC_WEIGHT_DEMIBOLD) {
        face = MatchFace(name);
        emboldenTextFont = face.weight < FC_WEIGHT_DEMIBOLD;
    }
    cached = face.file;
    return cached;
}

void SetUpFont(TTF_Font* font) { TTF_SetFontHinting(font, TTF_HINTING_LIGHT); }

// The rendered text (white, coverage in alpha) over itself one pixel to the right.
SDL_Surface* Emboldened(SDL_Surface* text) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, text->w + 1, text->h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* argb = out ? SDL_ConvertSurfaceFormat(text, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (!argb) {
        if (out) SDL_FreeSurface(out);
        return nullptr;
    }
    for (int y = 0; y < text->h; ++y) {
        const uint32_t* from = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        uint32_t* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + y * out->pitch);
        uint32_t left = 0;
        for (int x = 0; x <= text->w; ++x) {
            const uint32_t here = x < text->w ? from[x] >> 24 : 0;
            to[x] = std::max(here, left) << 24 | 0xFFFFFFu;
            left = here;
        }
    }
    SDL_FreeSurface(argb);
    return out;
}

struct TtfLibrary {
    TtfLibrary() { ok = TTF_Init() == 0; }
    bool ok;
};

bool EnsureTtf() {
    static TtfLibrary library;
    return library.ok;
}

// One face per pixel height for measuring, kept for the run.
struct MeasuringFonts {
    std::string file;
    std::unordered_map<int, TTF_Font*> fonts;
    ~MeasuringFonts() {
        for (auto& [height, font] : fonts)
            if (font) TTF_CloseFont(font);
    }
};

}  // namespace

// The face at a pixel height for measuring, opened once per face and height.
static TTF_Font* MeasuringFont(int pixelHeight) {
    if (!EnsureTtf()) return nullptr;
    static MeasuringFonts measuring;
    const std::string file = FindTextFontFile();
    if (file != measuring.file) {
        for (auto& [height, font] : measuring.fonts)
            if (font) TTF_CloseFont(font);
        measuring.fonts.clear();
        measuring.file = file;
    }
    auto it = measuring.fonts.find(pixelHeight);
    if (it == measuring.fonts.end()) {
        TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixelHeight);
        if (font) SetUpFont(font);
        it = measuring.fonts.emplace(pixelHeight, font).first;
    }
    return it->second;
}

bool TextFontEmboldened() {
    FindTextFontFile();
    return emboldenTextFont;
}

int MeasureTextWidth(const std::string& utf8, int pixelHeight) {
    TTF_Font* font = utf8.empty() ? nullptr : MeasuringFont(pixelHeight);
    int w = 0, h = 0;
    if (!font || TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return 0;
    return emboldenTextFont ? w + 1 : w;  // the emboldened last glyph reaches one pixel further
}

IntRect MeasureTextInk(const std::string& utf8, int pixelHeight) {
    TTF_Font* font = utf8.empty() ? nullptr : MeasuringFont(pixelHeight);
    if (!font) return {};
    std::string text;
    for (size_t i = 0; i < utf8.size(); ++i)
        if (!(utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')) text.push_back(utf8[i]);
    SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    SDL_Surface* surface = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (rendered) SDL_FreeSurface(rendered);
    if (!surface) return {};
    IntRect ink{surface->w, surface->h, 0, 0};
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            // Faint edge pixels of antialiasing count as paper.
            if ((row[x] >> 24) < 48) continue;
            ink.left = std::min(ink.left, x);
            ink.top = std::min(ink.top, y);
            ink.right = std::max(ink.right, x + 1);
            ink.bottom = std::max(ink.bottom, y + 1);
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return ink.right > ink.left ? ink : IntRect{};
}

int TextLineHeight(int pixelHeight) {
    TTF_Font* font = MeasuringFont(pixelHeight);
    return font ? TTF_FontLineSkip(font) : pixelHeight;
}

struct TextFont::GlyphCache {
    std::unordered_map<std::string, std::unique_ptr<Texture>> lines;
    std::string key;  // reused for every look-up, so that drawing a known text allocates nothing
};

TextFont::TextFont(Renderer& renderer, void* font, int height)
    : renderer_(renderer), font_(font), height_(height), cache_(std::make_unique<GlyphCache>()) {}

std::unique_ptr<TextFont> TextFont::Create(Renderer& renderer, int pixelHeight, std::string* error) {
    if (!EnsureTtf()) {
        if (error) *error = TTF_GetError();
        return nullptr;
    }
    std::string file = FindTextFontFile();
    if (file.empty()) {
        if (error) *error = TextLanguage().empty() ? "no Japanese gothic font found" : "no font for " + TextLanguage();
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelHeight);
    if (!font) {
        if (error) *error = TTF_GetError();
        return nullptr;
    }
    SetUpFont(font);
    return std::unique_ptr<TextFont>(new TextFont(renderer, font, pixelHeight));
}

TextFont::~TextFont() {
    cache_.reset();
    if (font_) TTF_CloseFont(static_cast<TTF_Font*>(font_));
}

void TextFont::DropCache() { cache_->lines.clear(); }

void TextFont::DrawText(const std::string& utf8, int left, int top, uint32_t argb, int wrapWidth) {
    if (utf8.empty()) return;
    // Texts repeat from frame to frame: each distinct text is rendered once, in white, and tinted
    // per draw. The cache is bounded so a long run with changing texts cannot grow without end.
    std::string& key = cache_->key;
    key.assign(std::to_string(wrapWidth)).append(1, '\n').append(utf8);
    auto it = cache_->lines.find(key);
    if (it == cache_->lines.end()) {
        if (cache_->lines.size() >= 512) cache_->lines.clear();
        std::string text;
        text.reserve(utf8.size());
        for (size_t i = 0; i < utf8.size(); ++i) {
            if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
            text.push_back(utf8[i]);
        }
        SDL_Color white{255, 255, 255, 255};
        TTF_Font* font = static_cast<TTF_Font*>(font_);
        SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white,
                                                              static_cast<Uint32>(wrapWidth > 0 ? wrapWidth : 0));
        if (surface && emboldenTextFont) {
            SDL_Surface* bold = Emboldened(surface);
            if (bold) std::swap(surface, bold);
            SDL_FreeSurface(bold);
        }
        std::unique_ptr<Texture> texture;
        if (surface) {
            SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_.sdl(), surface);
            if (t) {
                SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
                texture = Renderer::WrapTexture(t, surface->w, surface->h);
            }
            SDL_FreeSurface(surface);
        }
        it = cache_->lines.emplace(key, std::move(texture)).first;
    }
    const Texture* texture = it->second.get();
    if (!texture) return;
    SDL_SetTextureColorMod(texture->sdl(), (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    SDL_SetTextureAlphaMod(texture->sdl(), argb >> 24);
    SDL_Rect dst{left, top, texture->width(), texture->height()};
    renderer_.DoPendingClear();
    SDL_RenderCopy(renderer_.sdl(), texture->sdl(), nullptr, &dst);
}

}  // namespace platform
