#pragma once
#include <cstdint>

namespace platform {
class Window;
}

// The title menu; entered with 1 (music starts) or 2 (the music already playing is kept).
void TitleScene(platform::Window& window, intptr_t param);

// Main list items, and the value that marks a started demonstration.
enum : uint8_t { kTitleStory = 0, kTitleRanking = 1, kTitleMusicRoom = 2, kTitleExit = 3, kTitleDemo = 99 };
// Course list items (the first three are the course numbers).
enum : uint8_t { kCourseEasy = 0, kCourseNormal = 1, kCourseHard = 2, kCourseReturn = 3 };
// Menu states: the main list, the cross-fade to the course list, the course list, and back.
enum : uint8_t { kTitleMain = 0, kTitleOpeningCourses = 1, kTitleCourses = 2, kTitleClosingCourses = 3 };

struct TitleState {
    uint8_t menuItem;
    uint8_t courseItem;
    uint8_t menuState;
    int32_t crossFade;   // 0..255 while the lists change places
    uint8_t keyLatch;    // the direction last acted on, so that a held key moves once
    uint32_t idleFrames; // frames without up or down
    int32_t alpha;       // the scene's fade level
    uint8_t leaving;
    uint32_t frameCounter;  // drives the lattice
    int32_t angleCounter;   // 0..359
    int32_t bgmFade;        // the title's music fade; kept when entered with 2
};
extern TitleState titleState;
