#pragma once
// A small pilot that plays a battle through the keyboard from what it can see of the boss:
// Escape races through every conversation; in the fight it taps the shot button, lines her
// shots up with the boss (stage 1's boss follows her by itself) and steps away from any living
// part that comes close.
#include <algorithm>
#include <vector>

#include "game/battle_state.h"
#include "game/bosses/boss2.h"
#include "game/bosses/boss3.h"
#include "graphics/pictures.h"
#include "platform/input/keyboard.h"

struct Pilot {
    int onlyUnit = -1;  // stage 3: shoot at this unit alone, and hold fire once it is down
    unsigned tap = 0;

    struct Point {
        double x, y;
        bool found;
    };


    // Stage 3: wear the units down evenly, then finish them one after the other, so that the
    // first to fall has no time to come back.
    Point Boss3Aim() const {
        auto centre = [](int u) {
            return Point{boss3.x[u] + W(PIX_BOSS3A) / 2, boss3.y[u] + H(PIX_BOSS3A) / 2, boss3.life[u] > 0};
        };
        if (onlyUnit >= 0) return centre(onlyUnit);
        int best = -1;
        const bool finishing = std::max({boss3.life[0], boss3.life[1], boss3.life[2]}) <= 6;
        for (int u = 0; u < 3; ++u) {
            if (boss3.life[u] <= 0) continue;
            if (best < 0 || (finishing ? boss3.life[u] < boss3.life[best] : boss3.life[u] > boss3.life[best]))
                best = u;
        }
        return best < 0 ? Point{0, 0, false} : centre(best);
    }

    Point Aim() const {
        if (battle.stage == 1)
            return {boss2.x + W(PIX_BOSS2A) / 2, boss2.y + H(PIX_BOSS2A) / 2, boss2.life > 0};
        if (battle.stage == 2) return Boss3Aim();
        return {0, 0, false};
    }

    // The direction away from a living part that is about to touch the player.
    static bool Threat(double& awayX, double& awayY) {
        struct Body {
            double x, y, r;
        };
        Body bodies[3];
        int n = 0;
        if (battle.stage == 1 && boss2.life > 0) {
            bodies[n++] = {boss2.x + W(PIX_BOSS2A) / 2, boss2.y + H(PIX_BOSS2A) / 2, W(PIX_BOSS2A) / 2 + 6.0};
        } else if (battle.stage == 2) {
            for (int u = 0; u < 3; ++u)
                if (boss3.life[u] > 0)
                    bodies[n++] = {boss3.x[u] + W(PIX_BOSS3A) / 2, boss3.y[u] + H(PIX_BOSS3A) / 2,
                                   W(PIX_BOSS3A) / 2 + 6.0};
        }
        const int pw = W(PIC_DEVOROZ_DEFAULT_01), ph = H(PIC_DEVOROZ_DEFAULT_01);
        const double px = battle.playerX + pw / 2;
        const double py = battle.playerY + ph / 2;
        for (int i = 0; i < n; ++i) {
            const double dx = px - bodies[i].x;
            const double dy = py - bodies[i].y;
            const double margin = bodies[i].r + 60;
            if (dx * dx + dy * dy >= margin * margin) continue;
            // Away on both axes; toward the middle when pressed against an edge.
            awayY = dy != 0 ? dy : 1;
            if (battle.playerY <= 8) awayY = 1;
            if (battle.playerY >= 476 - ph - 8) awayY = -1;
            awayX = dx != 0 ? dx : -1;
            if (battle.playerX <= 8) awayX = 0;
            if (battle.playerX >= 636 - pw - 8) awayX = -1;
            return true;
        }
        return false;
    }

    // The keys to hold in this frame.
    std::vector<const char*> Keys() {
        std::vector<const char*> keys;
        const int16_t step = battle.sceneStep;
        if (step >= 1 && step < 20000) {
            keys.push_back("Escape");
            return keys;
        }
        if (step > 0 || battle.damage >= 100 || battle.pauseStep != 0) return keys;
        const Point aim = Aim();
        double awayX = 0, awayY = 0;
        if (Threat(awayX, awayY)) {
            if (awayY < 0) keys.push_back("Up");
            if (awayY > 0) keys.push_back("Down");
            if (awayX < 0) keys.push_back("Left");
            if (awayX > 0) keys.push_back("Right");
        } else if (aim.found) {
            // A straight shot's centre flies this far below the player's top edge.
            const double wantY = aim.y - (29 + H(PIC_SHOT_DEVOROZ1_01) / 2);
            const double wantX = std::clamp(aim.x - 260.0, 4.0, 300.0);
            if (battle.playerY > wantY + 2) keys.push_back("Up");
            if (battle.playerY < wantY - 2) keys.push_back("Down");
            if (battle.playerX > wantX + 4) keys.push_back("Left");
            if (battle.playerX < wantX - 4) keys.push_back("Right");
        }
        const bool holdFire = battle.stage == 2 && onlyUnit >= 0 && !aim.found;
        if (!holdFire && tap++ % 2 == 0) keys.push_back("Z");
        return keys;
    }

    void HoldKeys() {
        std::vector<int> codes;
        for (const char* name : Keys()) codes.push_back(platform::ScancodeFromKeyName(name));
        platform::SetScriptedKeyboard(codes, true);
    }
};
