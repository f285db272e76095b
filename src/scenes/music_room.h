#pragma once
#include <cstdint>

namespace platform {
class Window;
}

// The music room: the four tracks with their comments. Entered with 1, run with 0.
void MusicRoomScene(platform::Window& window, intptr_t param);

struct MusicRoomState {
    uint8_t selection;     // index into musicTracks
    uint8_t keyLatch;      // the input last acted on, so that each press acts once
    int32_t nowPlaying;    // the track last chosen (the title's track 0 on entry)
    int32_t pendingTrack;  // started once the fade-out is complete; -1 = none
    int32_t bgmFade;
    double cursorAngle;
    int32_t alpha;
    uint8_t leaving;
    uint32_t frameCounter;  // drives the lattice
    int32_t angleCounter;   // 0..359
};
extern MusicRoomState musicRoomState;

// The comment shown for a track ("\n" breaks lines); empty for an unknown track.
const char* TrackComment(int track);
