#pragma once
// What the whole-game tests share: scripted keys, a player's presses on the title, and the
// process state a fresh start would have.
#include <cstring>
#include <vector>

#include "game/battle_state.h"
#include "game/play_scene.h"
#include "game/player.h"
#include "platform/input/keyboard.h"
#include "scenes/dialogue.h"
#include "scenes/tile_transition.h"
#include "scenes/title.h"
#include "services/ranking_table.h"
#include "services/settings.h"

namespace test_support {

inline void Hold(const std::vector<const char*>& names) {
    std::vector<int> codes;
    for (const char* name : names) codes.push_back(platform::ScancodeFromKeyName(name));
    platform::SetScriptedKeyboard(codes, true);
}

// Presses keys on the title like a player: one key per press, released in between, only while
// the list on screen takes input: `item` of the main list (STORY unless told), then the course.
struct TitleDriver {
    uint8_t course = kCourseNormal;
    uint8_t item = kTitleStory;
    bool released = true;

    void Frame() {
        const TitleState& t = titleState;
        const bool ready = t.alpha == 255 && !t.leaving && (t.menuState == kTitleMain || t.menuState == kTitleCourses);
        if (!ready || !released) {
            Hold({});
            released = true;
            return;
        }
        released = false;
        if (t.menuState == kTitleMain) Hold({t.menuItem == item ? "Z" : t.menuItem < item ? "Down" : "Up"});
        else if (t.courseItem < course) Hold({"Down"});
        else if (t.courseItem > course) Hold({"Up"});
        else Hold({"Z"});
    }
};

inline void FreshProcessState() {
    for (auto& t : transitionTiles) t = {};
    battle = {};
    headBlinkCounter = 0;
    ResetDialogueState();
    Settings = SettingsRecord{};
    std::memset(rankingTable, 0, sizeof rankingTable);
    knockOutStandStill = [](uint32_t) {};
    titleState = {};
}

}  // namespace test_support
