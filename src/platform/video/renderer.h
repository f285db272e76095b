#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/placement.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace platform {

class Window;

// A decoded image: ARGB8888 pixels, rows top to bottom.
struct ImagePixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};

struct Vec2 {
    float x, y;
};
struct IntRect {
    int left, top, right, bottom;
    bool operator==(const IntRect&) const = default;
};

// One picture in video memory.
class Texture {
public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    int width() const { return width_; }
    int height() const { return height_; }
    SDL_Texture* sdl() const { return texture_; }

private:
    friend class Renderer;
    friend class SpriteBatch;
    Texture(SDL_Texture* texture, int width, int height) : texture_(texture), width_(width), height_(height) {}
    SDL_Texture* texture_;
    int width_;
    int height_;
    // Turned or scaled draws the sprite batch met twice, kept drawn (see DrawFromTurnedCopy):
    // everything about a draw but the whole-pixel part of its place.
    struct TurnedKey {
        IntRect source{};
        float sx = 0, sy = 0, cx = 0, cy = 0, rotation = 0, fractionX = 0, fractionY = 0;
        bool where = false;  // kept where it is: fractionX and fractionY are the whole place
        bool operator==(const TurnedKey&) const = default;
    };
    struct TurnedCopy {
        TurnedKey key;
        int left = 0, top = 0;  // the copy's corner from the whole-pixel part of the place
        std::unique_ptr<Texture> picture;
    };
    static constexpr int kTurnedCopies = 4;
    mutable TurnedCopy turned_[kTurnedCopies];
    mutable int nextTurned_ = 0;
    mutable TurnedKey lastTurned_;
    // This picture is such a copy: it blends as the triangles that drew it would have.
    bool turnedCopy_ = false;
    // Where a renderer that draws into memory keeps the pixels (rows `pitch_` pixels apart), for
    // the sprite batch's own blitter; null on other renderers.
    const uint32_t* pixels_ = nullptr;
    int pitch_ = 0;
    // Every pixel fully opaque: drawn untinted at full alpha, blending leaves it as it is.
    bool opaque_ = false;
    // The pixels that are not wholly transparent lie in these bands of rows, top to bottom;
    // blending the others changes nothing. Rows wholly clear for long enough part two bands.
    static constexpr int kMaxBands = 4;
    IntRect bands_[kMaxBands] = {{0, 0, width_, height_}};
    int bandCount_ = 1;
};

// Results of device calls; the display code maps them onto its error numbers.
enum class RenderResult { Ok, Lost, NotReset, NotAvailable, OutOfVideoMemory, OutOfMemory, InvalidCall, Other };

// True when an OpenGL renderer string (GL_RENDERER) names a rasteriser running on the processor.
bool IsSoftwareRasteriser(const std::string& glRenderer);
// The player (or a benchmark) named the render driver: then it is used whatever it runs on.
bool RenderDriverNamedByEnvironment();
// Why the last renderer made was chosen or passed over, for the debug log ("" when nothing to say).
const std::string& RendererChoiceNote();

struct RendererChoice {
    std::string driver;  // SDL render driver name, "software" last
    bool accelerated = false;
    bool vsync = false;  // present on the display's vertical retrace where the driver offers it
};

// The 640 x 480 drawing surface of the window (SDL_Renderer with a logical size).
class Renderer {
public:
    // The drivers to try, strongest first, the software renderer last. Headless runs try only
    // the software renderer.
    static std::vector<RendererChoice> DriverTryList(bool headless);
    static std::unique_ptr<Renderer> Create(Window& window, const RendererChoice& choice, RenderResult* failure);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    std::unique_ptr<Texture> CreateTexture(const ImagePixels& image, RenderResult* failure);
    // A texture whose pixels `fill` writes: width x height ARGB words, rows `pitch` words apart.
    // In memory it writes straight into the texture, so a picture is decoded without a copy
    // between. Null when the texture cannot be made or `fill` returns false.
    std::unique_ptr<Texture> CreateTexture(int width, int height, const std::function<bool(uint32_t*, int)>& fill,
                                           RenderResult* failure);

    void BeginScene();
    void Clear(uint32_t argb);
    void EndScene();
    // Ok, or Lost while the device is gone.
    RenderResult Present();
    // Ok when the device works, Lost while it cannot be used yet, NotReset when it can be reset.
    RenderResult TestCooperativeLevel() const;
    RenderResult Reset();

    // The last presented frame as 640 x 480 ARGB pixels (screenshots, tests).
    bool ReadPresentedFrame(ImagePixels& out) const;
    bool SaveBmp(const std::string& path) const;

    // An SDL_RENDER_DEVICE_RESET event (or a test) marks the device lost; after `lostPresents`
    // failed presents it becomes resettable.
    void MarkLost(int lostPresents = 1);
    // Keep a copy of the frames presented from now on (screenshots, the headless runner).
    void SetCaptureFrames(bool capture) { captureNext_ = capture; }
    bool capturingFrames() const { return captureNext_; }
    uint64_t availableTextureMemory() const;
    // Takes ownership of a texture made directly on this renderer (the font cache).
    static std::unique_ptr<Texture> WrapTexture(SDL_Texture* texture, int width, int height);
    // The render driver really in use, as SDL names it (opengl, opengles2, software...).
    const std::string& driverName() const { return driver_; }
    // Whether presents wait for the vertical retrace.
    bool vsync() const { return vsync_; }
    void SetScalingMode(ScalingMode mode) { scaling_ = mode; }
    // Where the last present put the picture, in output pixels.
    const Placement& placement() const { return placement_; }
    SDL_Renderer* sdl() const { return renderer_; }
    // The 640 x 480 picture's pixels, for drawing into them directly, with everything drawn
    // through SDL so far already in them; null unless the software renderer draws into memory and
    // the picture is the current target. `covered`: a rectangle the caller is about to fill with
    // opaque pixels, which a clear still waiting need not fill first.
    uint32_t* CanvasPixels(const IntRect* covered = nullptr);
    // In memory a clear waits for the frame's first drawing, which may cover it (a full-screen
    // wall); whatever draws through SDL does it first.
    void DoPendingClear();

private:
    Renderer(SDL_Renderer* renderer, Window& window, std::string driver);
    static std::unique_ptr<Renderer> CreateInMemory(Window& window, RenderResult* failure);
    bool CreateTarget();
    void ReadInfo();
    RenderResult PresentFromMemory();
    SDL_Renderer* renderer_;
    SDL_Texture* target_ = nullptr;
    // The software renderer draws into this picture in memory and shows it on the window's own
    // surface: SDL's renderer on the window would keep its pixels to itself.
    SDL_Surface* canvas_ = nullptr;
    void* canvasPixels_ = nullptr;  // the canvas's memory, ours: SDL's surface only borrows it
    SDL_Surface* canvasView_ = nullptr;  // the canvas's pixels in the window surface's format
    bool clearPending_ = false;
    uint32_t clearColour_ = 0;
    bool captureNext_ = false;
    Window& window_;
    std::string driver_;
    bool wantVsync_ = false;
    bool vsync_ = false;
    ScalingMode scaling_ = ScalingMode::WholeFactor;
    Placement placement_;
    int lostPresents_ = 0;
    bool lost_ = false;
    std::vector<uint32_t> lastFrame_;
};


// Draws pictures with the combination rule of the game: the source rectangle is scaled about
// its own top-left corner, turned by `rotation` (radians, positive = counterclockwise on screen)
// about `center` (relative to that corner), and placed with its corner on `translation`.
// Sprites neither turned nor scaled take the renderer's plain copy, the others textured triangles;
// where the software renderer draws into memory, a turned draw met again is copied from a copy
// the same triangles drew once.
class SpriteBatch {
public:
    explicit SpriteBatch(Renderer& renderer) : renderer_(renderer) {}
    void Begin() {}
    void Draw(const Texture* texture, const IntRect* source, const Vec2* scaling, const Vec2* center,
              float rotation, const Vec2* translation, uint32_t argb);
    void End() {}
    // Every sprite as triangles, the way all were drawn before the plain copy path (the frame
    // comparison tests and benchmarks draw both ways).
    static void SetGeometryOnly(bool on);
    static bool GeometryOnly();

private:
    void DrawUpright(const Texture* texture, const IntRect& src, float x, float y, uint32_t argb);
    void BlitUpright(uint32_t* canvas, const Texture* texture, const IntRect& src, float x, float y, uint32_t argb);
    void DrawTurned(const Texture* texture, const IntRect& src, float sx, float sy, float cx, float cy,
                    float rotation, float tx, float ty, uint32_t argb);
    bool MakeTurnedCopy(const Texture* texture, const Texture::TurnedKey& key, Texture::TurnedCopy& copy);
    bool DrawFromTurnedCopy(const Texture* texture, const IntRect& src, float sx, float sy, float cx, float cy,
                            float rotation, float tx, float ty, uint32_t argb);
    Renderer& renderer_;
};

// The width in pixels of one line of text (no line breaks) in the game's face at a pixel height,
// as TextFont draws it (emboldened: one pixel more); 0 when there is no face. TextLineHeight:
// the distance between its lines.
int MeasureTextWidth(const std::string& utf8, int pixelHeight);
// Whether the game's face lacks the semi-bold weight and its texts are drawn emboldened.
bool TextFontEmboldened();
int TextLineHeight(int pixelHeight);
// Where the ink of a text (lines broken at "\r\n") lies, relative to its top-left corner as
// TextFont draws it; empty when there is no face or no ink.
IntRect MeasureTextInk(const std::string& utf8, int pixelHeight);

// Text in a Japanese gothic face at a pixel height; "\r\n" breaks lines.
class TextFont {
public:
    static std::unique_ptr<TextFont> Create(Renderer& renderer, int pixelHeight, std::string* error);
    ~TextFont();
    TextFont(const TextFont&) = delete;
    TextFont& operator=(const TextFont&) = delete;
    // Lines are broken at "\r\n"; with a wrap width, also where a line would pass it.
    void DrawText(const std::string& utf8, int left, int top, uint32_t argb, int wrapWidth = 0);
    // The device was reset: cached glyph textures belong to the old renderer.
    void DropCache();
    int height() const { return height_; }

private:
    TextFont(Renderer& renderer, void* font, int height);
    struct GlyphCache;
    Renderer& renderer_;
    void* font_;  // TTF_Font
    int height_;
    std::unique_ptr<GlyphCache> cache_;
};

// Decodes PNG, JPEG, BMP or TGA from memory. Pixels exactly equal to `colorKey` (when given)
// become 0x00000000. False when the data is not an image we can read.
bool DecodeImage(const void* data, size_t size, const uint32_t* colorKey, ImagePixels& out);
// The same in two steps, for decoding into memory of the caller's: the size the file declares
// (false when it is not an image of ours or is too large), then the pixels, rows `pitch` words
// apart.
bool ReadImageSize(const void* data, size_t size, int& width, int& height);
bool DecodeImageInto(const void* data, size_t size, const uint32_t* colorKey, uint32_t* pixels, int pitch);

}  // namespace platform
