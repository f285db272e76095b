// A scrambled ".m" music file, as CPlainWavFileReader opens, reads and seeks it.
#include <cstdlib>

#include "sound_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A broken promise is a finding, as a crash would be.
    if (sound_fuzz::ExercisePlainReader(data, size).broken != nullptr) std::abort();
    return 0;
}
