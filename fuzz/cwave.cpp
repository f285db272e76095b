// A sound effect's RIFF WAVE image from the sound pack, as CWave parses it.
#include <cstdlib>

#include "sound_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A broken promise is a finding, as a crash would be.
    if (sound_fuzz::ExerciseWave(data, size).broken != nullptr) std::abort();
    return 0;
}
