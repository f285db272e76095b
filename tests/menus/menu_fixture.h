#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "services/frame.h"
#include "services/settings.h"
#include "game/battle_state.h"
#include "game/play_scene.h"
#include "services/ranking_table.h"
#include "game/results.h"
#include "game/sprite.h"
#include "graphics/pictures.h"
#include "input/input.h"
#include "platform/input/keyboard.h"
#include "platform/video/window.h"
#include "scenes/menu_common.h"
#include "scenes/music_room.h"
#include "scenes/ranking_scene.h"
#include "scenes/title.h"
#include "sound/sound.h"

// Runs the menu scenes on a hidden window with a scripted keyboard. Effects are counted through
// the round-robin cursors of their rows, which advance on every play even without a sound device.
class MenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = platform::Window::Create("menu test", 640, 480, true, true);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    static void TearDownTestSuite() {
        window.reset();
        SDL_Quit();
    }
    void SetUp() override {
        savedSettings = Settings;
        Settings = SettingsRecord{};
        Settings.NoDirectInput = 1;  // keys are read at the query, so the script is seen at once
        // Effects count through their cursors, which only move with sound on (an earlier run of
        // the whole program in this process may have switched it off for its run).
        savedNoSE = NoSE;
        NoSE = 0;
        InitInput(*window);
        Hold({});
        // Sizes for a build without pictures; a scene that loads its set from a picture pack
        // gets the real ones.
        for (int i = 0; i < NUMSURFACES; ++i) {
            pictureWidth[i] = 32;
            pictureHeight[i] = 32;
        }
        std::fill(&rankingTable[0][0][0], &rankingTable[0][0][0] + sizeof(rankingTable) / sizeof(RankingEntry),
                  RankingEntry{});
        saveRankingTable = [] {};
        knockOutStandStill = [](uint32_t) {};
        titleState = {};
        log = std::make_unique<SpriteLog>();
        spriteLog = log.get();
        texts.clear();
        textSink = &texts;
        menuTextObserver = [](const std::string& utf8, int, int, uint32_t argb) {
            textSink->push_back({utf8, argb});
        };
        SnapshotEffects();
    }
    void TearDown() override {
        menuTextObserver = nullptr;
        spriteLog = nullptr;
        ReleaseInput();
        platform::ClearScriptedKeyboard();
        Settings = savedSettings;
        NoSE = savedNoSE;
    }

    static void Hold(std::initializer_list<const char*> names) {
        std::vector<int> codes;
        for (const char* name : names) codes.push_back(platform::ScancodeFromKeyName(name));
        platform::SetScriptedKeyboard(codes, true);
    }

    // One frame of the running scene; the effects it played are counted.
    void Frame() {
        log->Clear();
        texts.clear();
        SnapshotEffects();
        currentScene(*window, 0);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Holds the keys for `frames` frames, then lets go for one frame.
    void Press(std::initializer_list<const char*> names, int frames = 3) {
        Hold(names);
        Frames(frames);
        Hold({});
        Frame();
    }
    template <typename F>
    bool RunUntil(F condition, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (condition()) return true;
            Frame();
        }
        return condition();
    }

    // How often an effect was played in the last frame (at most its copies - 1 can be told apart).
    int Played(int effect) const {
        const EffectRow& row = effectTable[effect];
        return (row.cursor - cursors[effect] + row.copies) % row.copies;
    }
    void SnapshotEffects() {
        for (int i = 0; i < kSoundEffectCount; ++i) cursors[i] = effectTable[i].cursor;
    }

    std::vector<SpriteRecord> Drawn(PictureId id) const {
        std::vector<SpriteRecord> out;
        for (int i = 0; i < log->count; ++i)
            if (log->records[i].id == id) out.push_back(log->records[i]);
        return out;
    }
    bool TextShown(const std::string& text) const {
        return std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.first == text; });
    }

    static inline std::unique_ptr<platform::Window> window;
    static inline std::vector<std::pair<std::string, uint32_t>>* textSink = nullptr;
    SettingsRecord savedSettings;
    uint8_t savedNoSE = 0;
    std::unique_ptr<SpriteLog> log;
    std::vector<std::pair<std::string, uint32_t>> texts;
    int cursors[kSoundEffectCount] = {};
};
