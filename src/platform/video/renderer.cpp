#include "platform/video/renderer.h"

#include <SDL.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/video/blit.h"
#include "platform/video/window.h"

namespace platform {

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

RenderResult ResultOfSdlError() {
    const char* error = SDL_GetError();
    if (std::strstr(error, "memory")) return RenderResult::OutOfMemory;
    if (std::strstr(error, "nvalid") || std::strstr(error, "arameter")) return RenderResult::InvalidCall;
    return RenderResult::Other;
}

// The software renderer draws into the window's surface. Asked for vsync, SDL shows that surface
// through an OpenGL texture, which without a GPU (the software renderer's reason to be) is Mesa's
// rasteriser: a fifth of a core for every frame's upload. The window system's own shared-memory
// image costs next to nothing; the frame pacer's timer paces without the retrace.
void UseNativeFramebufferForSoftware() {
    // The driver SDL will make: ours, or the one the environment names over it.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (driver && SDL_strcasecmp(driver, "software") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    else
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
}

// What the OpenGL driver of the current context calls itself ("" when it cannot be asked).
std::string CurrentGlRenderer() {
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return {};
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* name = getString(kGlRenderer);
    return name ? reinterpret_cast<const char*>(name) : "";
}

std::string rendererChoiceNote;

}  // namespace

bool IsSoftwareRasteriser(const std::string& glRenderer) {
    // Mesa's rasterisers on the processor: llvmpipe, softpipe, and the old swrast.
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (glRenderer.find(name) != std::string::npos) return true;
    return false;
}

bool RenderDriverNamedByEnvironment() {
    const char* named = SDL_getenv("SDL_RENDER_DRIVER");
    return named && *named;
}

const std::string& RendererChoiceNote() { return rendererChoiceNote; }

Texture::~Texture() {
    for (TurnedCopy& turned : turned_) turned.picture.reset();
    if (texture_) SDL_DestroyTexture(texture_);
}

std::vector<RendererChoice> Renderer::DriverTryList(bool headless) {
    std::vector<RendererChoice> list;
    if (!headless) {
        int count = SDL_GetNumRenderDrivers();
        for (int i = 0; i < count; ++i) {
            SDL_RendererInfo info;
            if (SDL_GetRenderDriverInfo(i, &info) != 0) continue;
            if (std::strcmp(info.name, "software") == 0) continue;
            if (info.flags & SDL_RENDERER_ACCELERATED) list.push_back({info.name, true});
        }
    }
    list.push_back({"software", false});
    return list;
}

std::unique_ptr<Renderer> Renderer::Create(Window& window, const RendererChoice& choice, RenderResult* failure) {
    rendererChoiceNote.clear();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, choice.driver.c_str());
    // The driver SDL would make: ours, or the one the environment names over it.
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (named && SDL_strcasecmp(named, "software") == 0) return CreateInMemory(window, failure);
    UseNativeFramebufferForSoftware();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Naming a driver turns SDL's command batching off (for programs that mix in their own GL
    // calls); all our drawing goes through SDL, so sprites are batched.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    Uint32 flags = (choice.accelerated ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE) | SDL_RENDERER_TARGETTEXTURE;
    if (choice.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* renderer = SDL_CreateRenderer(window.sdl(), -1, flags);
    if (!renderer) {
        if (failure) *failure = SDL_GetNumRenderDrivers() <= 0 ? RenderResult::NotAvailable : ResultOfSdlError();
        return nullptr;
    }
    // OpenGL on the processor (virtual machines, remote desktops, no graphics driver) costs many
    // times what our own software renderer does for the same frames: it is passed over, unless
    // SDL_RENDER_DRIVER asks for it by name.
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    const std::string made = info.name ? info.name : choice.driver;
    if (made.rfind("opengl", 0) == 0) {
        const std::string gl = CurrentGlRenderer();
        if (IsSoftwareRasteriser(gl) && !RenderDriverNamedByEnvironment()) {
            rendererChoiceNote = made + " passed over: OpenGL is the software rasteriser " + gl;
            SDL_DestroyRenderer(renderer);
            if (failure) *failure = RenderResult::NotAvailable;
            return nullptr;
        }
    }
    // An OpenGL renderer makes the X window anew, which loses a full screen done by hand.
    window.CoverScreenWithoutWindowManager();
    std::unique_ptr<Renderer> r(new Renderer(renderer, window, choice.driver));
    r->wantVsync_ = choice.vsync;
    r->ReadInfo();
    if (!r->CreateTarget()) {
        if (failure) *failure = RenderResult::OutOfVideoMemory;
        return nullptr;
    }
    return r;
}

namespace {

// The canvas is touched all over every frame: on a huge page, where the system gives them, it
// costs one page fault instead of three hundred at start-up, and fewer TLB misses after.
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kCanvasBytes = size_t{kScreenWidth} * kScreenHeight * 4;
static_assert(kCanvasBytes <= kHugePage);

void* AllocateCanvasPixels() {
    void* pixels = nullptr;
    if (posix_memalign(&pixels, kHugePage, kHugePage) != 0) return nullptr;
    madvise(pixels, kHugePage, MADV_HUGEPAGE);  // only a hint: refused where huge pages are off
    std::memset(pixels, 0, kCanvasBytes);
    return pixels;
}

}  // namespace

// SDL's software renderer drawing into a picture of ours, which the frame's own blitter may also
// draw into; presents copy it onto the window's surface.
std::unique_ptr<Renderer> Renderer::CreateInMemory(Window& window, RenderResult* failure) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    void* pixels = AllocateCanvasPixels();
    SDL_Surface* canvas = pixels ? SDL_CreateRGBSurfaceWithFormatFrom(pixels, kScreenWidth, kScreenHeight, 32,
                                                                      kScreenWidth * 4, SDL_PIXELFORMAT_ARGB8888)
                                 : nullptr;
    if (!canvas) {
        std::free(pixels);
        if (failure) *failure = RenderResult::OutOfMemory;
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_GetWindowSurface(window.sdl()) ? SDL_CreateSoftwareRenderer(canvas) : nullptr;
    if (!renderer) {
        if (failure) *failure = ResultOfSdlError();
        SDL_FreeSurface(canvas);
        std::free(pixels);
        return nullptr;
    }
    window.CoverScreenWithoutWindowManager();
    std::unique_ptr<Renderer> r(new Renderer(renderer, window, "software"));
    r->canvas_ = canvas;
    r->canvasPixels_ = pixels;
    r->ReadInfo();
    r->CreateTarget();
    return r;
}

Renderer::Renderer(SDL_Renderer* renderer, Window& window, std::string driver)
    : renderer_(renderer), window_(window), driver_(std::move(driver)) {}

Renderer::~Renderer() {
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (canvasView_) SDL_FreeSurface(canvasView_);
    if (canvas_) SDL_FreeSurface(canvas_);
    std::free(canvasPixels_);
}

void Renderer::ReadInfo() {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0) return;
    // SDL may pick another driver than the hint asked for; the log names the one drawing.
    if (info.name) driver_ = info.name;
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

bool Renderer::CreateTarget() {
    if (canvas_) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        return true;
    }
    // Every frame is drawn into a fixed 640 x 480 texture and then scaled onto the window, so the
    // game, screenshots and tests always see the same pixels whatever the window's size.
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kScreenWidth,
                                kScreenHeight);
    if (!target_) return false;
    SDL_SetRenderTarget(renderer_, target_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    return true;
}

std::unique_ptr<Texture> Renderer::CreateTexture(const ImagePixels& image, RenderResult* failure) {
    if (image.width <= 0 || image.height <= 0 ||
        image.argb.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        if (failure) *failure = RenderResult::InvalidCall;
        return nullptr;
    }
    return CreateTexture(
        image.width, image.height,
        [&image](uint32_t* pixels, int pitch) {
            for (int y = 0; y < image.height; ++y)
                std::memcpy(pixels + static_cast<size_t>(y) * pitch, image.argb.data() + static_cast<size_t>(y) * image.width,
                            static_cast<size_t>(image.width) * 4);
            return true;
        },
        failure);
}

std::unique_ptr<Texture> Renderer::CreateTexture(int width, int height, const std::function<bool(uint32_t*, int)>& fill,
                                                 RenderResult* failure) {
    if (width <= 0 || height <= 0) {
        if (failure) *failure = RenderResult::InvalidCall;
        return nullptr;
    }
    // In memory a streaming texture lends its pixels: the software renderer keeps them in one
    // place for the texture's life, so they are filled there and the sprite batch's blitter
    // reads them there.
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       canvas_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) {
        if (failure) *failure = RenderResult::OutOfVideoMemory;
        return nullptr;
    }
    std::unique_ptr<Texture> texture(new Texture(t, width, height));
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const uint32_t* pixels = nullptr;
    int pitch = 0;
    std::vector<uint32_t> staging;
    void* locked = nullptr;
    int lockedPitch = 0;
    if (canvas_ && SDL_LockTexture(t, nullptr, &locked, &lockedPitch) == 0 && lockedPitch % 4 == 0) {
        const bool filled = fill(static_cast<uint32_t*>(locked), lockedPitch / 4);
        SDL_UnlockTexture(t);
        if (!filled) {
            if (failure) *failure = RenderResult::InvalidCall;
            return nullptr;
        }
        pixels = static_cast<const uint32_t*>(locked);
        pitch = lockedPitch / 4;
        texture->pixels_ = pixels;
        texture->pitch_ = pitch;
    } else {
        staging.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        if (!fill(staging.data(), width)) {
            if (failure) *failure = RenderResult::InvalidCall;
            return nullptr;
        }
        SDL_UpdateTexture(t, nullptr, staging.data(), width * 4);
        pixels = staging.data();
        pitch = width;
    }
    // One look at each row's ends (and at the whole row while every pixel so far was opaque):
    // loading pays for this.
    constexpr int kClearRowsBetweenBands = 16;
    bool opaque = true;
    const int w = width;
    int count = 0, clearSince = 0;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * pitch;
        if (opaque) opaque = std::all_of(row, row + w, [](uint32_t p) { return p >= 0xFF000000u; });
        int first = 0;
        while (first < w && row[first] < 0x01000000u) ++first;
        if (first == w) continue;
        int last = w - 1;
        while (row[last] < 0x01000000u) --last;
        IntRect* band = count ? &texture->bands_[count - 1] : nullptr;
        if (!band || (y - clearSince >= kClearRowsBetweenBands && count < Texture::kMaxBands)) {
            band = &texture->bands_[count++];
            *band = {first, y, last + 1, y + 1};
        }
        *band = {std::min(band->left, first), band->top, std::max(band->right, last + 1), y + 1};
        clearSince = y + 1;
    }
    texture->bandCount_ = count;
    texture->opaque_ = opaque;
    return texture;
}

std::unique_ptr<Texture> Renderer::WrapTexture(SDL_Texture* texture, int width, int height) {
    return std::unique_ptr<Texture>(new Texture(texture, width, height));
}

void Renderer::BeginScene() { SDL_SetRenderTarget(renderer_, target_); }

void Renderer::Clear(uint32_t argb) {
    if (canvas_ && !SDL_GetRenderTarget(renderer_)) {
        clearPending_ = true;
        clearColour_ = argb;
        return;
    }
    SDL_SetRenderDrawColor(renderer_, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
    SDL_RenderClear(renderer_);
}

void Renderer::EndScene() {}

uint32_t* Renderer::CanvasPixels(const IntRect* covered) {
    if (!canvas_ || SDL_GetRenderTarget(renderer_)) return nullptr;
    SDL_RenderFlush(renderer_);
    uint32_t* pixels = static_cast<uint32_t*>(canvas_->pixels);
    if (clearPending_) {
        clearPending_ = false;
        // Covering every row (the menus' wall, the battle's scrolling backgrounds), the opaque
        // picture leaves only the columns beside it to clear.
        int left = 0, right = 0;
        if (covered && covered->top <= 0 && covered->bottom >= kScreenHeight) {
            left = std::clamp(covered->left, 0, kScreenWidth);
            right = std::clamp(covered->right, left, kScreenWidth);
        }
        FillPixels(pixels, kScreenWidth, left, kScreenHeight, clearColour_);
        FillPixels(pixels + right, kScreenWidth, kScreenWidth - right, kScreenHeight, clearColour_);
    }
    return pixels;
}

void Renderer::DoPendingClear() {
    if (clearPending_ && !SDL_GetRenderTarget(renderer_)) CanvasPixels();
}

RenderResult Renderer::Present() {
    if (lost_) {
        if (lostPresents_ > 0) --lostPresents_;
        return RenderResult::Lost;
    }
    if (canvas_) return PresentFromMemory();
    if (captureNext_) {
        lastFrame_.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, lastFrame_.data(), kScreenWidth * 4) !=
            0)
            lastFrame_.clear();
    }
    // Placed from the size the renderer really draws to, read now: the window may have been
    // resized, moved to another screen or made full screen since the last frame.
    SDL_SetRenderTarget(renderer_, nullptr);
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) outW = outH = 0;
    placement_ = PlacePicture(outW, outH, scaling_);
    SDL_Rect dst{placement_.x, placement_.y, placement_.width, placement_.height};
    SDL_SetTextureScaleMode(target_, placement_.smooth() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, target_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
    SDL_SetRenderTarget(renderer_, target_);
    return RenderResult::Ok;
}

RenderResult Renderer::PresentFromMemory() {
    DoPendingClear();
    SDL_RenderFlush(renderer_);
    if (captureNext_) {
        const uint32_t* pixels = static_cast<const uint32_t*>(canvas_->pixels);
        lastFrame_.assign(pixels, pixels + static_cast<size_t>(kScreenWidth) * kScreenHeight);
    }
    // Read anew each frame: the window may have been resized or made full screen since.
    SDL_Surface* out = SDL_GetWindowSurface(window_.sdl());
    if (!out) return RenderResult::Ok;
    placement_ = PlacePicture(out->w, out->h, scaling_);
    SDL_Rect dst{placement_.x, placement_.y, placement_.width, placement_.height};
    if (dst.x > 0 || dst.y > 0 || dst.w < out->w || dst.h < out->h) SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
    // The window's own format over the picture's pixels, where it differs only in what the
    // fourth byte means: copied and stretched row by row without converting.
    const bool sameLayout = out->format->BytesPerPixel == 4 && out->format->Rmask == 0x00FF0000u &&
                            out->format->Gmask == 0x0000FF00u && out->format->Bmask == 0x000000FFu;
    if (sameLayout && (!canvasView_ || canvasView_->format->format != out->format->format)) {
        if (canvasView_) SDL_FreeSurface(canvasView_);
        canvasView_ = SDL_CreateRGBSurfaceWithFormatFrom(canvas_->pixels, kScreenWidth, kScreenHeight, 32,
                                                         canvas_->pitch, out->format->format);
        if (canvasView_) SDL_SetSurfaceBlendMode(canvasView_, SDL_BLENDMODE_NONE);
    }
    SDL_Surface* from = sameLayout && canvasView_ ? canvasView_ : canvas_;
    SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
    if (dst.w == kScreenWidth && dst.h == kScreenHeight)
        SDL_BlitSurface(from, nullptr, out, &dst);
    else if (from == canvasView_ && placement_.smooth())
        SDL_SoftStretchLinear(from, nullptr, out, &dst);
    else if (from == canvasView_)
        SDL_SoftStretch(from, nullptr, out, &dst);
    else
        SDL_BlitScaled(from, nullptr, out, &dst);
    SDL_UpdateWindowSurface(window_.sdl());
    return RenderResult::Ok;
}

RenderResult Renderer::TestCooperativeLevel() const {
    if (!lost_) return RenderResult::Ok;
    return lostPresents_ > 0 ? RenderResult::Lost : RenderResult::NotReset;
}

RenderResult Renderer::Reset() {
    if (lost_ && lostPresents_ > 0) return RenderResult::Lost;
    if (canvas_) {
        clearPending_ = false;
        SDL_DestroyRenderer(renderer_);
        renderer_ = SDL_CreateSoftwareRenderer(canvas_);
        if (!renderer_) return ResultOfSdlError();
        ReadInfo();
        CreateTarget();
        lost_ = false;
        return RenderResult::Ok;
    }
    // The textures of the old renderer die with it; their owners have released them before.
    if (target_) SDL_DestroyTexture(target_);
    target_ = nullptr;
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver_.c_str());
    UseNativeFramebufferForSoftware();
    Uint32 flags = (driver_ == "software" ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED) | SDL_RENDERER_TARGETTEXTURE;
    if (wantVsync_) flags |= SDL_RENDERER_PRESENTVSYNC;
    renderer_ = SDL_CreateRenderer(window_.sdl(), -1, flags);
    if (!renderer_) return ResultOfSdlError();
    window_.CoverScreenWithoutWindowManager();
    ReadInfo();
    if (!CreateTarget()) return RenderResult::OutOfVideoMemory;
    lost_ = false;
    return RenderResult::Ok;
}

void Renderer::MarkLost(int lostPresents) {
    lost_ = true;
    lostPresents_ = lostPresents;
}

bool Renderer::ReadPresentedFrame(ImagePixels& out) const {
    if (lastFrame_.empty()) return false;
    out.width = kScreenWidth;
    out.height = kScreenHeight;
    out.argb = lastFrame_;
    return true;
}

bool Renderer::SaveBmp(const std::string& path) const {
    if (lastFrame_.empty()) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(lastFrame_.data()), kScreenWidth,
                                                              kScreenHeight, 32, kScreenWidth * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    // A plain 24-bit bitmap, as image viewers expect of a screenshot.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(surface);
    if (!rgb) return false;
    bool ok = SDL_SaveBMP(rgb, path.c_str()) == 0;
    SDL_FreeSurface(rgb);
    return ok;
}

uint64_t Renderer::availableTextureMemory() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0) return 0;
    // SDL does not tell the free video memory; report the largest texture's size as an estimate.
    return static_cast<uint64_t>(info.max_texture_width) * static_cast<uint64_t>(info.max_texture_height) * 4u;
}

}  // namespace platform
