#pragma once
#include <cstdint>

// Loop start and loop end of each track in sample frames (bar boundaries of the scores). The one
// place to change when the music changes.
inline constexpr uint32_t kTrackLoopPoints[4][2] = {
    {69632, 3411947},
    {78985, 5370985},
    {1685350, 6539159},
    {2145405, 5005946},
};
