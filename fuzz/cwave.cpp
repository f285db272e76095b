// A sound effect's RIFF WAVE image from the sound pack, as CWave parses it.
#include "sound_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sound_fuzz::ExerciseWave(data, size);
    return 0;
}
