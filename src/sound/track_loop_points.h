#pragma once
#include <cstdint>
#include <iterator>

// Loop start and loop end of each track in sample frames. The content build works them out from
// the music scores (bar boundaries) into music_loop_points.h; without it, the values that fit the
// original tracks stand in. This is the one place that picks.
#if __has_include("music_loop_points.h")
#include "music_loop_points.h"
inline constexpr const auto& kTrackLoopPoints = kMusicLoopPoints;
static_assert(std::size(kMusicLoopPoints) == 4, "one pair of loop points per track");
#else
inline constexpr uint32_t kTrackLoopPoints[4][2] = {
    {69632, 3411947},
    {78985, 5370985},
    {1685350, 6539159},
    {2145405, 5005946},
};
#endif
