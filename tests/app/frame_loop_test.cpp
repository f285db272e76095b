/*
 * Runs the whole program headless through HeadlessRun, steering each run with a command line, a
 * frame count and hooks called before each frame and after each present. The tests then check the
 * log, the files left in the run folder and the counts taken by the hooks. Startup and shutdown
 * steps must appear in the log in the listed order, and a switch counts only when it is the entire
 * command line. The settings switch and a second running copy never reach a frame. Other cases
 * cover half-rate presenting, recovery from a lost device, frame capture and each outcome of the
 * single-instance lock.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "services/frame.h"
#include "app/program.h"
#include "services/settings.h"
#include "graphics/display.h"
#include "platform/input/event_pump.h"
#include "platform/system/single_instance.h"
#include "support/headless_run.h"

using test_support::HeadlessRun;

TEST(FrameLoop, StartUpAndShutDownLogEveryStepInOrder) {
    HeadlessRun run;
    run.commandLine = "/d";
    run.frames = 5;
    EXPECT_EQ(run.Run(), 0);
    std::string log = run.Log();
    const char* steps[] = {"多重起動チェック", "設定とスコアデータの読み出し", "引数チェック(/S)",
                           "CCPU32.LIBを呼び出します", "引数チェック(/B)", "ウィンドウクラスを登録します",
                           "ウィンドウを生成します", "ウインドウを表示します", "Direct3Dの初期化を開始します",
                           "Direct3D初期化処理終了", "DirectSoundの初期化を開始します",
                           "DirectInputの初期化を開始します", "ウィンドウのＺ座標を指定しています", "[oplogo]",
                           "メッセージループを開始します", "WM_DESTROY受信", "メッセージループを終了します",
                           "Direct3Dを開放完了", "スコアランキングの書き込みをしています", "アプリケーションを終了します"};
    // Each search starts where the previous step was found, so a step logged before the one listed
    // ahead of it fails the test.
    size_t at = 0;
    for (const char* step : steps) {
        size_t found = log.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << step;
        at = found;
    }
}

TEST(FrameLoop, SwitchesCountOnlyAsTheWholeCommandLine) {
    struct Case {
        const char* line;
        bool logged;
    } cases[] = {{"/d", true}, {"/D", true}, {"/d ", false}, {"/d /B", false}, {"/x", false}, {"", false}};
    for (const Case& c : cases) {
        HeadlessRun run;
        run.commandLine = c.line;
        run.frames = 2;
        EXPECT_EQ(run.Run(), 0);
        // A log file in the run folder is the sign that the switch took effect.
        EXPECT_EQ(std::filesystem::exists(run.folder / "kestovarTrial.log"), c.logged) << '"' << c.line << '"';
    }
}

TEST(FrameLoop, SettingsSwitchNeverOpensTheGameWindow) {
    for (const char* line : {"/S", "/s"}) {
        HeadlessRun run;
        run.commandLine = line;
        bool frameRan = false;
        // Any frame sets this, so if it stays false the frame loop never ran.
        run.beforeFrame = [&](uint64_t) { frameRan = true; };
        EXPECT_EQ(run.Run(), 0);
        EXPECT_FALSE(frameRan);
    }
}

TEST(FrameLoop, RecordingSwitchSavesEveryPresentedFrameNumberedFromZero) {
    HeadlessRun run;
    run.commandLine = "/B";
    run.frames = 3;
    EXPECT_EQ(run.Run(), 0);
    // Three frames give numbers 0 to 2, zero-padded to ten digits; a fourth file would mean an
    // extra capture.
    for (const char* name : {"SS/KVSS_0000000000.bmp", "SS/KVSS_0000000001.bmp", "SS/KVSS_0000000002.bmp"})
        EXPECT_TRUE(std::filesystem::exists(run.folder / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(run.folder / "SS/KVSS_0000000003.bmp"));
}

TEST(FrameLoop, HalfRateCallsTheSceneEveryFrameAndPresentsEveryOther) {
    HeadlessRun run;
    run.frames = 40;
    int scenes = 0, presents = 0;
    run.beforeFrame = [&](uint64_t frame) {
        // Half rate is switched on inside the first frame, yet all 40 frames still reach the scene
        // and exactly half of them are presented.
        if (frame == 0) Settings.fps30 = 1;
        ++scenes;
    };
    run.afterPresent = [&](uint64_t) { ++presents; };
    run.Run();
    // Settings is global, so it is reset for the tests that follow.
    Settings.fps30 = 0;
    EXPECT_EQ(scenes, 40);
    EXPECT_EQ(presents, 20);
}

TEST(FrameLoop, LostDeviceIsResetAndThePictureSetReloaded) {
    HeadlessRun run;
    run.commandLine = "/d";
    run.frames = 30;
    uint64_t lastPresent = 0;
    run.beforeFrame = [&](uint64_t frame) {
        // Losing the device mid-run must produce the detection, reset and reload lines in that
        // order.
        if (frame == 10) pDevice->MarkLost(3);
    };
    run.afterPresent = [&](uint64_t frame) { lastPresent = frame; };
    EXPECT_EQ(run.Run(), 0);
    std::string log = run.Log();
    size_t lost = log.find("デバイスの消失を検知しました。復帰を試みます");
    ASSERT_NE(lost, std::string::npos);
    EXPECT_NE(log.find("D3DERR_DEVICELOST", lost), std::string::npos);
    size_t reset = log.find("デバイスをリセット", lost);
    ASSERT_NE(reset, std::string::npos);
    EXPECT_NE(log.find("画像セットのリロードを行います", reset), std::string::npos);
    EXPECT_EQ(lastPresent, 30u);  // presenting works again after the reset
}

TEST(FrameLoop, AdapterLinesNameTheRenderDriverInUse) {
    HeadlessRun run;
    run.commandLine = "/d";
    run.frames = 2;
    EXPECT_EQ(run.Run(), 0);
    // Headless runs draw with SDL's software renderer.
    EXPECT_NE(run.Log().find("ビデオカード：software"), std::string::npos) << run.Log();
}

// The adapter lines come before the device is made; a failed creation (here: no font at all)
// releases what was made before it says why. In English, so that the missing Japanese face does
// not stop the start before the device is made.
TEST(FrameLoop, AdapterLinesComeFirstAndReleaseLinesBeforeTheFailureText) {
    HeadlessRun run;
    // An empty font configuration leaves no font at all, so creating the small font fails.
    const std::string config = run.folder / "fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    std::error_code ignored;
    // Links the locale folder into the run folder; an error from the link is ignored rather than
    // failing the test.
    std::filesystem::create_directory_symlink(std::filesystem::absolute("locale"), run.folder / "locale", ignored);
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    setenv("LANGUAGE", "en", 1);
    run.commandLine = "/d";
    run.frames = 2;
    run.Run();
    // Both variables are process-wide, so they are cleared here to keep them from reaching later
    // tests.
    unsetenv("FONTCONFIG_FILE");
    unsetenv("LANGUAGE");
    const std::string log = run.Log();
    const char* steps[] = {"ディスプレイアダプタ情報取得", "----------------------------", "CreateDeviceを呼び出します",
                           "CreateDeviceを呼び出し成功", "小フォントを作成します", "スプライトを開放します",
                           "Direct3Dを開放完了", "フォント(小)の生成(CreateFont)に失敗しました。"};
    size_t at = 0;
    for (const char* step : steps) {
        size_t found = log.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << step << "\n" << log;
        at = found;
    }
}

TEST(FrameLoop, ScreenshotsOffStopsReadingFramesBack) {
    HeadlessRun run;
    run.commandLine = "/d";
    run.frames = 12;
    bool capturingAfterOff = true;
    bool capturingWhileOn = false;
    run.beforeFrame = [&](uint64_t frame) {
        // F4 pressed twice turns capture on and then off again; frame 5 falls between the two
        // presses and frame 10 comes after both.
        if (frame == 2 || frame == 6) platform::PushKeyDown(platform::HotKey::F4, false);
        if (frame == 5) capturingWhileOn = pDevice->capturingFrames();
        if (frame == 10) capturingAfterOff = pDevice->capturingFrames();
    };
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(capturingWhileOn);
    EXPECT_FALSE(capturingAfterOff);
}

TEST(SingleInstance, SecondCopyAsksTheFirstToRaiseItsWindow) {
    test_support::TempFolder folder;
    platform::SingleInstanceGuard::Outcome outcome;
    // The first Acquire in an empty folder takes the lock and gets a guard back.
    auto first = platform::SingleInstanceGuard::Acquire(folder.path(), outcome);
    ASSERT_TRUE(first);
    EXPECT_EQ(outcome, platform::SingleInstanceGuard::Outcome::First);
    EXPECT_FALSE(first->RaiseRequested());

    // Before its window exists the first copy says so at once, and keeps nothing to act on later.
    auto second = platform::SingleInstanceGuard::Acquire(folder.path(), outcome);
    EXPECT_FALSE(second);
    EXPECT_EQ(outcome, platform::SingleInstanceGuard::Outcome::OtherStarting);
    EXPECT_FALSE(first->RaiseRequested());

    first->SetWindowReady(true);
    second = platform::SingleInstanceGuard::Acquire(folder.path(), outcome);
    EXPECT_FALSE(second);
    EXPECT_EQ(outcome, platform::SingleInstanceGuard::Outcome::OtherAnswered);
    EXPECT_TRUE(first->RaiseRequested());
    // Reading the request consumes it, so a second read returns false.
    EXPECT_FALSE(first->RaiseRequested());

    // Once the first copy has gone, the next one starts normally.
    first.reset();
    auto third = platform::SingleInstanceGuard::Acquire(folder.path(), outcome);
    EXPECT_TRUE(third);
}

TEST(SingleInstance, SecondRunEndsWithCodeZeroWithoutAWindow) {
    HeadlessRun run;
    platform::SingleInstanceGuard::Outcome outcome;
    // Holding the lock as a first copy makes the program, run in the same folder, find itself
    // second.
    auto first = platform::SingleInstanceGuard::Acquire(run.folder.path(), outcome);
    ASSERT_TRUE(first);
    run.commandLine = "/d";
    bool frameRan = false;
    run.beforeFrame = [&](uint64_t) { frameRan = true; };
    EXPECT_EQ(run.Run(), 0);
    EXPECT_FALSE(frameRan);
    EXPECT_NE(run.Log().find("多重起動を検知しました。起動を中止します。"), std::string::npos);
    // The first copy had no window: the second told the player (headless: no box) and left no
    // request behind.
    EXPECT_FALSE(first->RaiseRequested());
}

// A first copy that holds the lock but never answers (stuck before listening): the second copy
// does not wait for ever and tells the player.
TEST(SingleInstance, LockHeldWithoutAnAnswerIsToldAsRunning) {
    test_support::TempFolder folder;
    // A raw exclusive flock on the lock file stands in for a first copy that never answers.
    int lock = open((folder / "kestovar.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    platform::SingleInstanceGuard::Outcome outcome;
    EXPECT_FALSE(platform::SingleInstanceGuard::Acquire(folder.path(), outcome));
    EXPECT_EQ(outcome, platform::SingleInstanceGuard::Outcome::OtherSilent);
    // Closing the descriptor releases the flock.
    close(lock);
}
