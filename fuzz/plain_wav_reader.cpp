// A scrambled ".m" music file, as CPlainWavFileReader opens, reads and seeks it.
#include "sound_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sound_fuzz::ExercisePlainReader(data, size);
    return 0;
}
