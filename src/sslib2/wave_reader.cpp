#include "sslib2/wave_reader.h"

#include <sys/stat.h>

uint32_t loopStartFrame = 0;
uint32_t loopEndFrame = 0;

bool FileExists(const char* name) {
    struct stat st {};
    return name != nullptr && ::stat(name, &st) == 0 && S_ISREG(st.st_mode);
}
