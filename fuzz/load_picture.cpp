// LoadPicture on arbitrary picture data: the input becomes the one PIX_ entry of a picture pack in
// a private folder, and is read, decoded, keyed and made into a texture of the software renderer.
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/data_pack.h"
#include "graphics/display.h"
#include "graphics/pack_writer.h"
#include "graphics/pictures.h"
#include "platform/video/window.h"

namespace {

std::unique_ptr<platform::Window> window;
std::string folder;

void CleanUp() {
    pictureTexture[PIX_BOSS2A].reset();
    pDevice.reset();
    window.reset();
    std::remove((folder + "/" + kPicturePackFile).c_str());
    rmdir(folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) std::abort();
    window = platform::Window::Create("fuzz", 640, 480, true, true);
    platform::RenderResult failure;
    if (!window || !(pDevice = platform::Renderer::Create(*window, {"software", false}, &failure))) std::abort();
    // The pack is looked up in the current folder; never the build folder's real one.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvpicture_fuzz_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()) || chdir(name.data()) != 0) std::abort();
    folder = name.data();
    std::atexit(CleanUp);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (!WritePack(kPicturePackFile, {{"PIX_BOSS2A", std::vector<uint8_t>(data, data + size)}}, nullptr)) std::abort();
    const int32_t result = LoadPicture(PIX_BOSS2A);
    if (result == 0) {
        if (!pictureTexture[PIX_BOSS2A]) std::abort();
        if (pictureWidth[PIX_BOSS2A] < 1 || pictureHeight[PIX_BOSS2A] < 1) std::abort();
    } else if (pictureTexture[PIX_BOSS2A]) {
        std::abort();
    }
    pictureTexture[PIX_BOSS2A].reset();
    return 0;
}
