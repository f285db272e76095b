#include "graphics/pictures.h"

#include <cstring>

#include "services/debug_log.h"
#include "graphics/data_pack.h"
#include "platform/video/image_file.h"
#include "graphics/display.h"

namespace {

// The colour that becomes transparent, chosen by the name's prefix.
struct PrefixKey {
    const char* prefix;
    bool keyed;
    uint32_t key;
};
constexpr PrefixKey kPrefixKeys[] = {
    {"PIC_", false, 0},           // the image's own alpha
    {"PIX_", true, 0xFF00FF00u},  // pure green
    {"PIY_", true, 0xFF008080u},  // teal
};

const PrefixKey* PrefixOf(const char* name) {
    for (const PrefixKey& entry : kPrefixKeys)
        if (std::strncmp(name, entry.prefix, 4) == 0) return &entry;
    return nullptr;
}

void LogWithName(const char* message, const char* name) {
    DebugLog(message);
    DebugLog(name);
}

}  // namespace

int32_t LoadPicture(PictureId id) {
    if (static_cast<uint16_t>(id) > NUMSURFACES - 1) {
        DebugLog("これ以上のリソースはありません");
        return -1;
    }
    const char* name = surfaces[id];
    if (pictureTexture[id]) {
        if (debugLevel >= 2) LogWithName("以下のリソースは読み込み済みです：", name);
        return 0;
    }
    if (debugLevel >= 2) LogWithName("以下のリソースは読み込みます：", name);

    const PrefixKey* prefix = PrefixOf(name);
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
    if (prefix == nullptr || !ReadPackEntry(platform::DataFilePath(kPicturePackFile).c_str(), name, data, size)) {
        LogWithName("以下のピクチャデータを取得しようとして失敗しました：", name);
        return -1;
    }

    // The image information first: without it nothing is known of the picture.
    int width = 0, height = 0;
    if (!platform::ReadImageSize(data.get(), size, width, height)) {
        LogWithName("以下のピクチャデータの取得に失敗しました：", name);
        return kD3DXERR_INVALIDDATA;
    }
    pictureWidth[id] = static_cast<int16_t>(width);
    pictureHeight[id] = static_cast<int16_t>(height);

    // Decoded straight into the texture where the renderer has its pixels in memory. Pixels that
    // do not decode are a failed creation: the size read above stays.
    const uint32_t* key = prefix->keyed ? &prefix->key : nullptr;
    bool filled = false, decoded = false;
    platform::RenderResult failure = platform::RenderResult::InvalidCall;
    if (pDevice) {
        pictureTexture[id] = pDevice->CreateTexture(
            width, height,
            [&](uint32_t* pixels, int pitch) {
                filled = true;
                return decoded = platform::DecodeImageInto(data.get(), size, key, pixels, pitch);
            },
            &failure);
    }
    // No texture to decode into: the data alone tells whether the picture was readable.
    if (!filled) {
        platform::ImagePixels image;
        decoded = platform::DecodeImage(data.get(), size, key, image);
    }
    data.reset();
    if (!decoded) {
        pictureTexture[id].reset();
        LogWithName("以下のピクチャデータの作成に失敗しました：", name);
        return kD3DXERR_INVALIDDATA;
    }
    if (!pictureTexture[id]) {
        LogWithName("以下のピクチャデータの作成に失敗しました：", name);
        return RenderResultCode(failure);
    }
    return 0;
}
