// A battle that meets trouble on its way: the display device lost in the middle of the fight, and
// music files that are missing, cut short or garbled. The battle goes on in every case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/frame.h"
#include "app/program.h"
#include "game/battle_state.h"
#include "game/play_scene.h"
#include "game/player.h"
#include "graphics/display.h"
#include "graphics/picture_sets.h"
#include "graphics/pictures.h"
#include "platform/input/keyboard.h"
#include "scenes/dialogue.h"
#include "scenes/tile_transition.h"
#include "sound/sound.h"
#include "support/headless_run.h"

namespace {

namespace fs = std::filesystem;
using test_support::HeadlessRun;

PlayStartRecord startRecord{1, 1, 0};

// Stands in for the title: its track plays, then the course select enters the play scene.
void CourseSelect(platform::Window& window, intptr_t) {
    StartBgmTrack(0);
    PlayScene(window, reinterpret_cast<intptr_t>(&startRecord));
}

void Hold(std::vector<const char*> names) {
    std::vector<int> codes;
    for (const char* name : names) codes.push_back(platform::ScancodeFromKeyName(name));
    platform::SetScriptedKeyboard(codes, true);
}

uint64_t Hash(const std::vector<uint32_t>& pixels) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t pixel : pixels) h = (h ^ pixel) * 1099511628211ull;
    return h;
}

struct BattleRun {
    uint64_t frames = 700;
    int loseDeviceAtFightFrame = -1;  // fight frames counted from the first with sceneStep 0
    std::string dataFolder;

    std::vector<uint64_t> digest;    // battle state, one entry per frame in the play scene
    std::vector<uint64_t> pictures;  // hashes of every 8th presented frame from frame 400 on
    int fightFrames = 0;
    uint64_t lostAtFrame = 0;
    int exitCode = -1;
    std::string log;

    void Run() {
        for (auto& t : transitionTiles) t = {};
        battle = {};
        headBlinkCounter = 0;
        ResetDialogueState();
        HeadlessRun run;
        run.commandLine = "/d";
        run.frames = frames;
        run.dataFolder = dataFolder;
        run.beforeFrame = [this](uint64_t frame) {
            if (pDevice) pDevice->SetCaptureFrames(frame >= 400 && frame % 8 == 0);
            if (frame == 10) {
                currentScene = CourseSelect;
                Hold({});
                return;
            }
            if (currentScene != PlayScene) return;
            if (battle.sceneStep == 0 && battle.needsStageSetup == false) {
                if (fightFrames++ == loseDeviceAtFightFrame && pDevice) {
                    pDevice->MarkLost(3);
                    lostAtFrame = frame;
                }
            }
            if (battle.sceneStep != 0) Hold({"Left_Ctrl"});
            else Hold(frame % 2 == 0 ? std::vector<const char*>{"Z"} : std::vector<const char*>{});
            digest.push_back(uint64_t(uint16_t(battle.sceneStep)) << 48 ^ uint64_t(uint32_t(battle.playerY)) << 24 ^
                             uint64_t(uint16_t(battle.timeLeft)) << 32 ^ battle.score);
        };
        run.afterPresent = [this](uint64_t frame) {
            platform::ImagePixels image;
            if (frame < 400 || frame % 8 != 1 || !pDevice || !pDevice->ReadPresentedFrame(image)) return;
            pictures.push_back(Hash(image.argb));
        };
        exitCode = run.Run();
        platform::ClearScriptedKeyboard();
        log = run.Log();
    }
};

}  // namespace

// The device is lost for three presents in the middle of the fight: it is reset, the play set's
// pictures come back, and the battle runs on frame for frame as it would have without the loss.
TEST(BattleTrouble, DeviceLostInTheFightIsResetAndTheBattleGoesOnUnchanged) {
    BattleRun calm;
    calm.Run();
    BattleRun lost;
    lost.loseDeviceAtFightFrame = 60;
    lost.Run();

    ASSERT_EQ(lost.exitCode, 0);
    ASSERT_GT(lost.fightFrames, 200) << "the fight never ran long enough";
    ASSERT_GT(lost.lostAtFrame, 0u);
    ASSERT_LT(lost.lostAtFrame, 380u) << "the pictures compared must all come after the loss";
    const size_t at = lost.log.find("デバイスの消失を検知しました。復帰を試みます");
    ASSERT_NE(at, std::string::npos);
    const size_t reload = lost.log.find("画像セットのリロードを行います", at);
    ASSERT_NE(reload, std::string::npos);
    EXPECT_EQ(lost.log.find("デバイスの復帰に失敗しました"), std::string::npos);
    EXPECT_EQ(lost.digest, calm.digest);
    ASSERT_GT(calm.pictures.size(), 20u);
    EXPECT_EQ(lost.pictures, calm.pictures) << "the pictures after the reset differ from an undisturbed run";
}

namespace {

// A program folder's worth of data files: links to the build's, with some of them replaced.
class DamagedData {
public:
    DamagedData() {
        for (const char* name : {"kvdata01_trial.dat", "kvdata02.dat", "kvdata03.m", "kvdata04.m", "kvdata05.m",
                                 "kvdata06.m", "kvdata03.mx", "kvdata04.mx", "kvdata05.mx", "kvdata06.mx"}) {
            const fs::path from = fs::current_path() / name;
            if (fs::exists(from)) fs::create_symlink(from, folder_ / name);
        }
    }
    std::string path() const { return folder_.path(); }
    bool Has(const std::string& name) const { return fs::exists(folder_ / name); }
    void Remove(const std::string& name) { fs::remove(folder_ / name); }
    // A private copy, cut to a share of its length and with `noise` bytes from `at` overwritten.
    void Damage(const std::string& name, double keep, size_t at, size_t noise) {
        const std::string target = folder_ / name;
        std::string bytes = test_support::ReadFile(fs::read_symlink(target).string());
        fs::remove(target);
        bytes.resize(static_cast<size_t>(bytes.size() * keep));
        uint32_t state = 12345;
        for (size_t i = at; i < at + noise && i < bytes.size(); ++i) {
            state = state * 1103515245u + 12345u;
            bytes[i] = static_cast<char>(state >> 16);
        }
        std::ofstream(target, std::ios::binary) << bytes;
    }

private:
    test_support::TempFolder folder_;
};

}  // namespace

// Whatever became of the music files, the stage plays exactly as it does with good ones: the
// music goes quiet or plays what it can, the log says so where it should, and the run ends in
// order (the music thread never hangs on a broken file).
TEST(BattleTrouble, DamagedMusicNeverChangesTheBattle) {
    BattleRun calm;
    calm.frames = 450;
    calm.Run();
    ASSERT_EQ(calm.exitCode, 0);
    ASSERT_GT(calm.fightFrames, 60);

    struct Case {
        const char* what;
        void (*damage)(DamagedData&);
        const char* logLine;  // expected in the log, or null for "no read error logged"
    } cases[] = {
        {"stage track's wave file missing: the Ogg file plays", [](DamagedData& d) { d.Remove("kvdata04.m"); }, nullptr},
        {"both files of the stage track missing",
         [](DamagedData& d) {
             d.Remove("kvdata04.m");
             d.Remove("kvdata04.mx");
         },
         "kvdata04.m/kvdata04.mx 読み出しエラー"},
        {"both files of the title track missing",
         [](DamagedData& d) {
             d.Remove("kvdata03.m");
             d.Remove("kvdata03.mx");
         },
         "kvdata03.m/kvdata03.mx 読み出しエラー"},
        {"wave file's header garbled", [](DamagedData& d) { d.Damage("kvdata04.m", 1.0, 0, 64); }, nullptr},
        {"wave file cut to a third", [](DamagedData& d) { d.Damage("kvdata04.m", 0.33, 0, 0); }, nullptr},
        {"wave file cut inside its header", [](DamagedData& d) { d.Damage("kvdata04.m", 0.0000001, 0, 0); }, nullptr},
        {"wave file's sound garbled", [](DamagedData& d) { d.Damage("kvdata04.m", 1.0, 4096, 1 << 20); }, nullptr},
        {"Ogg file alone, garbled",
         [](DamagedData& d) {
             d.Remove("kvdata04.m");
             d.Damage("kvdata04.mx", 1.0, 200, 4096);
         },
         nullptr},
        {"Ogg file alone, cut to a third",
         [](DamagedData& d) {
             d.Remove("kvdata04.m");
             d.Damage("kvdata04.mx", 0.33, 0, 0);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DamagedData data;
        if (!data.Has("kvdata04.m") || !data.Has("kvdata04.mx")) GTEST_SKIP() << "no music files in this build";
        c.damage(data);
        BattleRun run;
        run.frames = calm.frames;
        run.dataFolder = data.path();
        run.Run();
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.digest, calm.digest);
        if (c.logLine) EXPECT_NE(run.log.find(c.logLine), std::string::npos) << c.logLine;
        else EXPECT_EQ(run.log.find("読み出しエラー"), std::string::npos);
        EXPECT_NE(run.log.find("アプリケーションを終了します"), std::string::npos);
    }
}
