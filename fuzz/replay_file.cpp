// Replay files of any content, read the way the game reads them before a playback: the reader
// must refuse or accept without reading outside the input or sizing anything by an unchecked
// length, and an accepted file must write back to exactly the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReplayFileData file;
    if (DecodeReplay(data, size, file) != ReplayError::Ok) return 0;
    // Played through, the codes give exactly the frames the header claims.
    ReplayCursor cursor;
    uint8_t bits = 0;
    uint64_t frames = 0;
    while (cursor.Next(file.codes.data(), file.codes.size(), bits)) {
        if (bits > 127) std::abort();
        ++frames;
    }
    if (frames != file.header.frames || file.codes.size() != file.header.codeCount) std::abort();
    const std::vector<uint8_t> again = EncodeReplay(file.header, file.codes.data(), file.codes.size());
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    return 0;
}
