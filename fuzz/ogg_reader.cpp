// A scrambled ".mx" music file, as COggFileReader opens, decodes and seeks it.
#include "sound_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sound_fuzz::ExerciseOggReader(data, size);
    return 0;
}
