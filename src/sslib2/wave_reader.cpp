/*
 * Defines the shared loop-point globals and FileExists, which treats a name with *, ? or [ as a
 * glob pattern, else needs an existing regular file.
 */
#include "sslib2/wave_reader.h"

#include <glob.h>
#include <sys/stat.h>

#include <cstring>

uint32_t loopStartFrame = 0;
uint32_t loopEndFrame = 0;

bool FileExists(const char* name) {
    if (name == nullptr) return false;
    if (std::strpbrk(name, "*?[") != nullptr) {
        // A pattern: true when some file matches it.
        glob_t found{};
        bool any = ::glob(name, 0, nullptr, &found) == 0 && found.gl_pathc > 0;
        ::globfree(&found);
        return any;
    }
    struct stat st {};
    return ::stat(name, &st) == 0 && S_ISREG(st.st_mode);
}
