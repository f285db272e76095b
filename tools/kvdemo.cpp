// Makes the demonstration's input table.
//   kvdemo record [--pack PACK | --sizes FILE] OUT.keys
//       Starts the game headless, chooses STORY on NORMAL and plays stage 1 with the built-in
//       player: it reads the conversations, dodges the boss's fans, fires volleys paced so that
//       the boss falls late in the time limit, and leaves the results board on screen at the end.
//       Writes the inputs of the play scene's first 5198 frames as a key script (frame 0 is the
//       frame the play scene is entered; lines "FRAME KEY ...", keys Z, Up, Down, Left, Right)
//       and prints what happened. The picture sizes come from PACK, or a stand-in pack of the
//       sizes listed in FILE ("NAME WIDTH HEIGHT" lines): the battle's hit tests use them.
//   kvdemo table KEYS OUT.cpp
//       Turns a key script into the source of DemoInputTable (one byte per frame: 0x01 shot,
//       0x02 up, 0x04 down, 0x08 left, 0x10 right).
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/support/sized_picture_pack.h"
#include "services/frame.h"
#include "app/program.h"
#include "services/rega.h"
#include "game/battle_state.h"
#include "game/bosses/boss_framework.h"
#include "game/demo_input_table.h"
#include "game/play_scene.h"
#include "game/pools.h"
#include "graphics/pictures.h"
#include "platform/system/clock.h"
#include "platform/input/keyboard.h"
#include "platform/input/scripted_input.h"
#include "scenes/title.h"

namespace {

namespace fs = std::filesystem;

constexpr int kQuietFrames = 294;     // the table starts with this many empty frames
constexpr int kReadFrames = 100;      // a conversation line stays this long
constexpr int kKillTarget = 4450;     // the boss should fall about here
constexpr int kLookAhead = 36;        // frames of bullet flight the player looks ahead
constexpr int kStep = 4;              // pixels per frame of the player

struct Key {
    uint8_t bit;
    const char* name;
};
constexpr Key kKeys[] = {{kDemoShot, "Z"}, {kDemoUp, "Up"}, {kDemoDown, "Down"}, {kDemoLeft, "Left"},
                         {kDemoRight, "Right"}};

int Usage() {
    std::fprintf(stderr,
                 "usage: kvdemo record [--pack PACK | --sizes FILE] OUT.keys\n"
                 "       kvdemo table KEYS OUT.cpp\n");
    return 2;
}

// ---- the built-in player ----

struct Player {
    std::array<uint8_t, kDemoInputTableSize> table{};
    int index = 0;  // the play scene frame the next input is for
    int16_t lastStep = 1;
    int lineFrames = 0;
    bool lastShot = false;
    int volleyPhase = 0;
    int fightStart = -1;
    int killFrame = -1;
    int lastMove = 4;
    int knockOuts = 0;
    int shotsFired = 0;
    double minDamage = 0;
    int moves = 0;
};


// How close the enemy bullets come to the player's hit circle (negative = a hit) in the next
// frames when she keeps moving by (dx, dy).
double Clearance(int dx, int dy) {
    const int pw = W(PIC_DEVOROZ_DEFAULT_01), ph = H(PIC_DEVOROZ_DEFAULT_01);
    double px = battle.playerX, py = battle.playerY;
    double worst = 1e9;
    for (int t = 1; t <= kLookAhead; ++t) {
        if (dy < 0 && py > kStep) py += dy;
        if (dy > 0 && py < 476 - ph) py += dy;
        if (dx < 0 && px > kStep) px += dx;
        if (dx > 0 && px < 636 - pw) px += dx;
        for (const EnemyBullet& b : enemyBullets) {
            if (b.picture == 0) continue;
            const double bx = b.x + std::cos(b.angle) * b.speed * t + W(b.picture) / 2;
            const double by = b.y + std::sin(b.angle) * b.speed * t + H(b.picture) / 2;
            const double r = H(b.picture) / 2 + 6;
            const double d = std::hypot(px + pw / 2 - bx, py + ph / 2 - by) - r;
            // Near dangers count for more than far ones.
            worst = std::min(worst, d + t * 0.6);
        }
    }
    return worst;
}

uint8_t Fight(Player& p) {
    if (p.fightStart < 0) p.fightStart = p.index;
    const int fx = battle.playerX, fy = battle.playerY;
    // Where she likes to be: left of the middle, roaming up and down slowly (the boss follows).
    const double homeX = 90 + 50 * std::sin(p.index / 230.0);
    const double homeY = 190 + 130 * std::sin(p.index / 170.0);
    int best = 4;
    double bestScore = -1e18;
    for (int m = 0; m < 9; ++m) {
        const int dx = (m % 3 - 1) * kStep, dy = (m / 3 - 1) * kStep;
        const double clear = std::min(Clearance(dx, dy), 30.0);
        const double nx = fx + dx, ny = fy + dy;
        double score = clear * 20 - std::fabs(nx - homeX) * 0.5 - std::fabs(ny - homeY) * 0.4;
        if (nx > 250) score -= (nx - 250) * 5;  // the boss's reach
        if (m == p.lastMove) score += 3;        // no jitter
        if (score > bestScore) {
            bestScore = score;
            best = m;
        }
    }
    p.lastMove = best;
    uint8_t bits = 0;
    if (best % 3 == 0) bits |= kDemoLeft;
    if (best % 3 == 2) bits |= kDemoRight;
    if (best / 3 == 0) bits |= kDemoUp;
    if (best / 3 == 2) bits |= kDemoDown;
    if (best != 4) ++p.moves;

    // Volleys (three shots while held for nine frames), paced against a falling life line.
    const double life = BossLifePercent();
    const double span = std::max(600, kKillTarget - 60 - p.fightStart);
    const double wanted = 100.0 * std::clamp(1.0 - double(p.index - p.fightStart - 150) / span, 0.0, 1.0);
    const bool fire = battle.readyTimer < 20 && life > 0 && (life > wanted || p.volleyPhase > 0);
    if (fire) {
        if (p.volleyPhase < 9) bits |= kDemoShot;
        p.volleyPhase = (p.volleyPhase + 1) % 10;
    } else {
        p.volleyPhase = 0;
    }
    return bits;
}

uint8_t Decide(Player& p) {
    if (p.index < kQuietFrames || battle.deathTimer > 0 || battle.fadeInLevel != 0) {
        p.lineFrames = 0;
        return 0;
    }
    const int16_t step = battle.sceneStep;
    if (step <= 0 && battle.timeLeft >= 0 && battle.damage < 100) return Fight(p);
    if (step >= 1 && step < 20000) {
        if (step != p.lastStep) {
            p.lastStep = step;
            p.lineFrames = 0;
        }
        ++p.lineFrames;
        // The results board stays until the end of the demonstration.
        if (step == 10002) return 0;
        if (p.lineFrames >= kReadFrames && !p.lastShot) return kDemoShot;
    }
    return 0;
}

void HoldKeys(uint8_t bits) {
    std::vector<int> codes;
    for (const Key& k : kKeys)
        if (bits & k.bit) codes.push_back(platform::ScancodeFromKeyName(k.name));
    platform::SetScriptedKeyboard(codes, true);
}

bool WriteKeys(const std::string& path, const std::array<uint8_t, kDemoInputTableSize>& table) {
    std::ofstream out(path, std::ios::binary);
    out << "# Demonstration inputs: frame of the play scene, then the keys held from it on.\n";
    int last = -1;
    for (int i = 0; i < kDemoInputTableSize; ++i) {
        if (table[i] == last) continue;
        last = table[i];
        out << i;
        if (table[i] == 0) out << " -";
        for (const Key& k : kKeys)
            if (table[i] & k.bit) out << ' ' << k.name;
        out << '\n';
    }
    return bool(out);
}

int Record(const std::string& pack, const std::string& sizes, const std::string& outFile) {
    char pattern[] = "/tmp/kvdemo-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string folder = pattern;
    std::error_code ec;
    if (!pack.empty()) {
        fs::copy_file(pack, folder + "/kvdata01_trial.dat", ec);
    } else if (!test_support::WriteSizedPicturePack(folder + "/kvdata01_trial.dat", sizes)) {
        std::fprintf(stderr, "kvdemo: no picture sizes in %s\n", sizes.c_str());
        return 1;
    }
    setenv("KESTOVAR_REGISTRY", (folder + "/registry.sqlite3").c_str(), 1);
    {
        REGA reg;  // straight to the title, no launcher
        if (reg.OpenKey()) {
            reg.WriteIntegerA("noOpeningDialog", 1);
            reg.CloseKey();
        }
    }
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';

    Player p;
    bool pressed = false;
    ProgramOptions options;
    options.programFile = folder + "/kestovar";
    options.headless = true;
    options.clock = platform::Clock::Virtual();
    options.instanceDir = folder;
    options.recordReplays = false;
    options.beforeFrame = [&](uint64_t) {
        if (currentScene == TitleScene) {
            // STORY, then NORMAL where the course select opens.
            const TitleState& t = titleState;
            const bool ready = t.alpha == 255 && !t.leaving && (t.menuState == kTitleMain || t.menuState == kTitleCourses);
            pressed = ready && !pressed;
            HoldKeys(pressed ? kDemoShot : 0);
            return;
        }
        if (currentScene != PlayScene || p.index >= kDemoInputTableSize) {
            HoldKeys(0);
            return;
        }
        if (p.index == 0) p.index = 1;  // the entry frame ran inside the title's frame, with no keys
        if (battle.deathTimer == 1) ++p.knockOuts;
        if (p.killFrame < 0 && p.fightStart >= 0 && BossLifePercent() <= 0) p.killFrame = p.index;
        const uint8_t bits = Decide(p);
        p.lastShot = bits & kDemoShot;
        p.table[p.index++] = bits;
        HoldKeys(bits);
    };
    options.afterFrame = [&](uint64_t frame) { return p.index < kDemoInputTableSize && frame < 20000; };
    RunProgram(std::move(options));
    platform::ClearScriptedKeyboard();
    if (cwd[0] && chdir(cwd) != 0) {
    }
    fs::remove_all(folder, ec);

    std::printf("fight from frame %d, boss down at frame %d (life left %.1f%%), knock-outs %d, damage %.0f,\n"
                "score %u, moving on %d frames, last step %d\n",
                p.fightStart, p.killFrame, BossLifePercent(), p.knockOuts, battle.damage, battle.score, p.moves,
                battle.sceneStep);
    if (p.index < kDemoInputTableSize) {
        std::fprintf(stderr, "kvdemo: the play scene ran only %d frames\n", p.index);
        return 1;
    }
    return WriteKeys(outFile, p.table) ? 0 : 1;
}

int Table(const std::string& keysFile, const std::string& outFile) {
    platform::InputScript script;
    std::string error;
    if (!platform::LoadInputScript(keysFile, script, error)) {
        std::fprintf(stderr, "kvdemo: %s\n", error.c_str());
        return 1;
    }
    std::array<uint8_t, kDemoInputTableSize> table{};
    for (size_t s = 0; s < script.steps.size(); ++s) {
        uint8_t bits = 0;
        for (int code : script.steps[s].scancodes) {
            bool known = false;
            for (const Key& k : kKeys)
                if (code == platform::ScancodeFromKeyName(k.name)) bits |= k.bit, known = true;
            if (!known) {
                std::fprintf(stderr, "kvdemo: frame %llu: only Z and the arrow keys are recorded\n",
                             static_cast<unsigned long long>(script.steps[s].frame));
                return 1;
            }
        }
        const uint64_t from = script.steps[s].frame;
        const uint64_t to = s + 1 < script.steps.size() ? script.steps[s + 1].frame : kDemoInputTableSize;
        for (uint64_t i = from; i < to && i < uint64_t(kDemoInputTableSize); ++i) table[i] = bits;
    }
    for (int i = 0; i < kQuietFrames; ++i) {
        if (table[i] != 0) {
            std::fprintf(stderr, "kvdemo: the first %d frames must be empty (frame %d is not)\n", kQuietFrames, i);
            return 1;
        }
    }
    std::ofstream out(outFile, std::ios::binary);
    out << "#include \"game/demo_input_table.h\"\n\n"
           "// A recorded play of stage 1 (made with tools/kvdemo from assets/demo/stage1.keys): the opening\n"
           "// conversation, a fight that dodges the boss's fans and brings it down late in the time\n"
           "// limit, the closing lines and the results board.\n"
           "const uint8_t DemoInputTable[kDemoInputTableSize] = {\n";
    for (int i = 0; i < kDemoInputTableSize; i += 24) {
        out << "   ";
        for (int j = i; j < std::min(i + 24, kDemoInputTableSize); ++j) out << ' ' << int(table[j]) << ',';
        out << '\n';
    }
    out << "};\n";
    return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "table") return Table(args[1], args[2]);
    if (!args.empty() && args[0] == "record") {
        std::string pack, out;
        std::string sizes = (fs::path(__FILE__).parent_path() / "../tests/support/content_picture_sizes.txt").string();
        for (size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--pack" && i + 1 < args.size()) pack = args[++i];
            else if (args[i] == "--sizes" && i + 1 < args.size()) sizes = args[++i];
            else if (out.empty()) out = args[i];
            else return Usage();
        }
        if (out.empty()) return Usage();
        return Record(pack, sizes, out);
    }
    return Usage();
}
