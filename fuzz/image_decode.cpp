// The picture decoder on arbitrary data, with and without the green colour key of PIX_ pictures.
// A decoded image must have a sane size and exactly width x height pixels, with no keyed pixel
// left.
#include <cstdlib>

#include "platform/video/renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint32_t kGreenKey = 0xFF00FF00u;
    platform::ImagePixels image;
    for (const uint32_t* key : {static_cast<const uint32_t*>(nullptr), &kGreenKey}) {
        if (!platform::DecodeImage(data, size, key, image)) continue;
        if (image.width < 1 || image.height < 1 || image.width > 4096 || image.height > 4096) std::abort();
        if (image.argb.size() != static_cast<size_t>(image.width) * image.height) std::abort();
        if (key)
            for (uint32_t pixel : image.argb)
                if (pixel == *key) std::abort();
    }
    return 0;
}
