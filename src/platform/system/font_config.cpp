#include "platform/system/font_config.h"

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

namespace {

struct Loader {
    std::mutex mutex;
    std::thread thread;
    bool started = false;
    // A run that never asked for a font still waits for the thread before the process ends.
    ~Loader() {
        if (thread.joinable()) thread.join();
    }
};

Loader& TheLoader() {
    static Loader loader;
    return loader;
}

}  // namespace

void StartFontConfigLoading() {
    Loader& loader = TheLoader();
    std::lock_guard<std::mutex> lock(loader.mutex);
    if (loader.started) return;
    loader.started = true;
    try {
        loader.thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to be had: FontConfigReady loads it when first asked.
    }
}

bool FontConfigReady() {
    Loader& loader = TheLoader();
    {
        std::lock_guard<std::mutex> lock(loader.mutex);
        loader.started = true;
        if (loader.thread.joinable()) loader.thread.join();
    }
    return FcInit();
}

bool HasJapaneseFont() {
    if (!FontConfigReady()) return false;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
    if (!pattern) return false;
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    const bool found = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    if (objects) FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace platform
