#include "app/program.h"

#include <sys/stat.h>
#include <unistd.h>

#include "app/frame_pacer.h"
#include "services/debug_log.h"
#include "services/file_locations.h"
#include "services/frame.h"
#include "app/launcher.h"
#include "app/music_level.h"
#include "services/settings.h"
#include "services/settings_io.h"
#include "graphics/display.h"
#include "graphics/opening_logo.h"
#include "graphics/screenshot.h"
#include "game/play_scene.h"
#include "game/replay.h"
#include "input/input.h"
#include "platform/audio/audio.h"
#include "platform/system/clock.h"
#include "platform/input/event_pump.h"
#include "platform/system/font_config.h"
#include "platform/dialogs/message_box.h"
#include "platform/video/placement.h"
#include "platform/system/single_instance.h"
#include "platform/system/system_info.h"
#include "platform/video/video_session.h"
#include "platform/video/window.h"
#include "platform/video/image_file.h"
#include "sound/sound.h"
#include "scenes/dialogue.h"
#include "services/translation.h"

uint64_t framesRun = 0;

namespace {

constexpr uint32_t kFrameMs = FramePacer::kFrameMs;

std::string AbsolutePath(const std::string& path) {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}
// Never translated: shown where no font can draw the player's language but English.
constexpr const char* kNoJapaneseFontText =
    "KESTOVAR cannot start: no font that can draw Japanese is installed.\n"
    "Install one, for example with:\n"
    "    sudo apt install fonts-ipafont-gothic\n"
    "(or choose English in the settings: kestovar-reg set language REG_SZ en)";
constexpr uint32_t kInactiveSleepMs = 300;
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;

bool quitPosted = false;
// The run's pacing and its options, for the window procedure's display changes.
FramePacer* pacer = nullptr;
const ProgramOptions* runOptions = nullptr;

// Tells the pacer what the display offers now (after a device was made, a screen change).
void UpdatePacing() {
    if (!pacer) return;
    if (runOptions && runOptions->displayRefreshHz > 0)
        pacer->SetDisplay(runOptions->displayVsync, runOptions->displayRefreshHz);
    else
        pacer->SetDisplay(pDevice && pDevice->vsync(), mainWindow ? mainWindow->RefreshRate() : 0);
}

platform::Size WindowedClientSize() {
    if (runOptions && runOptions->headless) return {kClientWidth, kClientHeight};
    platform::Size area;
    if (!platform::UsableDesktopArea(area.width, area.height)) area = {};
    return platform::WindowedSize({Settings.WindowWidth, Settings.WindowHeight}, area);
}

// The size the player left the window at is the next run's first window.
void RememberWindowSize() {
    if (!mainWindow || mainWindow->fullscreen() || (runOptions && runOptions->headless)) return;
    int w = 0, h = 0;
    mainWindow->ClientSize(w, h);
    if (w <= 0 || h <= 0 || (w == Settings.WindowWidth && h == Settings.WindowHeight)) return;
    Settings.WindowWidth = w;
    Settings.WindowHeight = h;
    WriteWindowSizeSetting();
}

void ShowStartupError(const char* text) {
    DebugLog(text);
    platform::ShowMessageBox({nullptr, Tr(kWindowTitle), Tr(text), platform::MessageIcon::Error,
                              platform::MessageButtons::Ok, false});
}

void LogOsAndMemory() {
    DebugLog("-----");
    platform::OsVersion os = platform::ReadOsVersion();
    DebugLogF("%s ver.%d.%02d.%d (%s)", os.name.c_str(), os.major, os.minor, os.build, os.release.c_str());
    platform::MemoryStatus m = platform::ReadMemoryStatus();
    DebugLogF("メモリ使用率：%lu%%", static_cast<unsigned long>(m.loadPercent));
    DebugLogF("物理メモリ：%lu/%lu バイト", static_cast<unsigned long>(m.physicalAvailable),
              static_cast<unsigned long>(m.physicalTotal));
    DebugLogF("ページング：%lu/%lu バイト", static_cast<unsigned long>(m.pagingAvailable),
              static_cast<unsigned long>(m.pagingTotal));
    DebugLogF("仮想メモリ：%lu/%lu バイト", static_cast<unsigned long>(m.virtualAvailable),
              static_cast<unsigned long>(m.virtualTotal));
    DebugLog("-----");
}

void SwitchDisplayMode() {
    if (Settings.bWindowed) {
        DebugLog("フルスクリーンモードへ切り替えます。");
        RememberWindowSize();
        Settings.bWindowed = 0;
        platform::ShowCursor(false);
    } else {
        DebugLog("ウィンドウモードへ切り替えます。");
        Settings.bWindowed = 1;
        platform::ShowCursor(true);
    }
    ReleaseDisplay();
    mainWindow->SetFullscreen(!Settings.bWindowed);
    if (Settings.bWindowed) {
        platform::Size size = WindowedClientSize();
        mainWindow->SetClientSize(size.width, size.height);
        platform::ShowCursor(true);
    }
    InitDisplay(1, 0);
    UpdatePacing();
    WriteWindowedSetting();
    // A mode whose device cannot be made leaves a hidden window that nobody can reach: end the
    // program instead of idling invisibly.
    if (!pDevice) ProgramExitScene(*mainWindow, 1);
}

// The F2/F3 level is kept for the next run and shown for a moment over the game.
void MusicLevelChanged() {
    Settings.BgmVolume = bgmVolume;
    WriteBgmVolumeSetting();
    ShowMusicLevel(bgmVolume);
}

// The window procedure's share of the work: activation, hot keys, closing.
void HandleWindowEvent(const platform::WindowEvent& event) {
    switch (event.kind) {
    case platform::WindowEvent::Close: DestroyMainWindow(); break;
    case platform::WindowEvent::FocusGained:
        appActive = 1;
        SetSoundInForeground(true);
        break;
    case platform::WindowEvent::FocusLost:
        appActive = 0;
        SetSoundInForeground(false);
        PauseFightSoon();
        break;
    case platform::WindowEvent::Minimized: PauseFightSoon(); break;
    case platform::WindowEvent::DeviceReset:
        if (pDevice) pDevice->MarkLost();
        break;
    case platform::WindowEvent::DisplayChanged: UpdatePacing(); break;
    case platform::WindowEvent::KeyDown:
        switch (event.key) {
        case platform::HotKey::F1: SwitchDisplayMode(); break;
        case platform::HotKey::AltEnter:
            // Held down it would switch back and forth.
            if (!event.repeat) SwitchDisplayMode();
            break;
        case platform::HotKey::F2:
            if (bgmVolume < 0) {
                DebugLog("BGMボリューム＋");
                bgmVolume += 100;
                SetBgmVolume(0);
                MusicLevelChanged();
            }
            break;
        case platform::HotKey::F3:
            if (bgmVolume > -10000) {
                DebugLog("BGMボリューム－");
                bgmVolume -= 100;
                SetBgmVolume(0);
                MusicLevelChanged();
            }
            break;
        case platform::HotKey::F4:
            if (screenshotOn) {
                DebugLog("スクリーンショット中断");
                screenshotOn = 0;
                // Reading every frame back costs a copy from video memory: stop it too.
                if (pDevice) pDevice->SetCaptureFrames(false);
            } else if (debugLevel != 0) {
                DebugLog("スクリーンショット開始");
                screenshotOn = 1;
            }
            break;
        default: break;
        }
        break;
    case platform::WindowEvent::Other: break;
    }
}

bool DrawingThisFrame() { return !drawingOff && (!Settings.fps30 || drawFrame == 1); }

void RunOneFrame(ProgramOptions& options) {
    if (options.beforeFrame) options.beforeFrame(framesRun);
    bool drawing = DrawingThisFrame() && pDevice;
    if (drawing) {
        pDevice->BeginScene();
        pSprite->Begin();
        pDevice->Clear(0xFF000000u);
    }
    lastFrameTime = frameTime;
    currentScene(*mainWindow, 0);
    if (drawing) DrawMusicLevel();
    ++framesRun;
    // Tested again: a scene that had to draw on an undrawn frame (the loading screen) set
    // drawFrame itself.
    if (DrawingThisFrame() && pDevice) {
        pSprite->End();
        pDevice->EndScene();
        if (screenshotOn) pDevice->SetCaptureFrames(true);
        if (pDevice->Present() == platform::RenderResult::Lost) {
            DebugLog("デバイスの消失を検知しました。復帰を試みます");
            if (ResetDisplay() != 0) {
                DebugLog("デバイスの復帰に失敗しました");
                ProgramExitScene(*mainWindow, 1);
            } else {
                UpdatePacing();
            }
        } else {
            if (options.presentWait) options.presentWait();
            if (screenshotOn) SaveScreenshot();
            if (options.afterPresent) options.afterPresent(framesRun);
        }
    }
    if (Settings.fps30) drawFrame ^= 1;
    if (hadSpareTime == 1) hadSpareTime = 0;
}

void FrameLoop(ProgramOptions& options, platform::Clock& clock, platform::SingleInstanceGuard* guard) {
    while (!quitPosted) {
        if (guard && guard->RaiseRequested()) {
            mainWindow->Restore();
            mainWindow->Raise();
        }
        platform::WindowEvent event;
        if (platform::PollWindowEvent(event)) {
            HandleWindowEvent(event);
            continue;
        }
        if (appActive == 0) {
            clock.Sleep(kInactiveSleepMs);
            continue;
        }
        frameTime = clock.NowMs();
        // Half rate presents every other frame only: the present cannot pace it.
        bool everyFramePresented = Settings.fps30 == 0;
        if (!pacer->FrameDue(frameTime, lastFrameTime, everyFramePresented, Settings.CpuIdle != 0)) {
            hadSpareTime = 1;
            continue;
        }
        // Paced by the present, the wait happened inside it: the machine kept up when the last
        // present made the next retrace.
        if (pacer->FrameStarting() && pacer->PresentPaced(everyFramePresented)) hadSpareTime = 1;
        RunOneFrame(options);
        if (options.headless) RenderSoundFor(kFrameMs);
        if (options.afterFrame && !options.afterFrame(framesRun)) DestroyMainWindow();
    }
}

void ResetProcessState() {
    pacer = nullptr;
    runOptions = nullptr;
    currentScene = nullptr;
    appActive = 0;
    lastFrameTime = frameTime = 0;
    hadSpareTime = 0;
    drawFrame = 1;
    drawingOff = 0;
    screenshotOn = 0;
    screenshotCounter = 0;
    framesRun = 0;
    quitPosted = false;
    logStarted = 0;
}

}  // namespace

void DestroyMainWindow() {
    if (quitPosted) return;
    DebugLog("WM_DESTROY受信");
    quitPosted = true;
}

void ProgramExitScene(platform::Window& window, intptr_t param) {
    if (param != 1) return;
    DebugLog("[program_exit]");
    currentScene = ProgramExitScene;
    StopBgmForExit();
    DestroyMainWindow();
}

int RunProgram(ProgramOptions options) {
    ResetProcessState();
    // The fonts are looked up only after the window and the first pictures: on a second core
    // fontconfig reads its configuration meanwhile.
    platform::StartFontConfigLoading();
    drawingOff = options.drawNothing ? 1 : 0;
    // Whatever runs in this process afterwards (tests) draws again.
    struct DrawingBackOn {
        ~DrawingBackOn() { drawingOff = 0; }
    } drawingBackOn;
    platform::SetMessageBoxesHeadless(options.headless);
    displayHeadless = options.headless;
    platform::VideoSession sdl(options.headless);
    std::unique_ptr<platform::Clock> clock = options.clock ? std::move(options.clock) : platform::Clock::Real();
    FramePacer framePacer(*clock);
    runOptions = &options;
    // The knock-out's stand-still passes on the run's own clock (at once in virtual time).
    static platform::Clock* standStillClock;
    standStillClock = clock.get();
    knockOutStandStill = [](uint32_t ms) { standStillClock->Sleep(ms); };

    // 2. The data files: in the program's own folder (the working folder then), or in the
    // installed share folder.
    if (options.programFile.empty()) options.programFile = platform::ProgramFilePath();
    const FileLocations& locations = ResolveFileLocations(platform::FolderOf(options.programFile));
    // A replay named relative to where the game was started, before the working folder changes.
    if (!options.replayFile.empty() && options.replayFile[0] != '/') options.replayFile = AbsolutePath(options.replayFile);
    if (locations.besideProgram) {
        platform::SetDataFolder("");
        if (!locations.dataFolder.empty() && chdir(locations.dataFolder.c_str()) != 0) {
            // Failures are ignored: the data files are then looked for where we are.
        }
    } else {
        // An installed game reads its data by their full paths and works in the player's own
        // folder, so that nothing it or a library leaves in the working folder (SDL's disk audio
        // driver, say) lands below its prefix, even when run as root.
        platform::SetDataFolder(locations.dataFolder);
        if (MakeFolders(locations.logFolder) && chdir(locations.logFolder.c_str()) != 0) {
            // Failures are ignored: the working folder stays where the game was started.
        }
    }
    // The player's language: the environment's at once (the box below), the setting's once read.
    SetUpTranslation(locations.localeFolder, kLanguageAuto);
    // 3. The log switches count only as the whole command line.
    if (options.commandLine == "/D") debugLevel = 2;
    else if (options.commandLine == "/d") debugLevel = 1;
    else debugLevel = 0;

    // 5. One copy at a time.
    DebugLog("多重起動チェック");
    platform::SingleInstanceGuard::Outcome outcome;
    std::unique_ptr<platform::SingleInstanceGuard> guard =
        platform::SingleInstanceGuard::Acquire(options.instanceDir, outcome);
    if (!guard) {
        DebugLog("多重起動を検知しました。起動を中止します。");
        // Only a first copy whose game window is up has raised it; in its launcher, settings
        // dialog or start-up (or stuck) the player must be told.
        if (outcome != platform::SingleInstanceGuard::Outcome::OtherAnswered)
            platform::ShowMessageBox({nullptr, Tr(kWindowTitle), Tr("すでに起動しています。"), platform::MessageIcon::None,
                                      platform::MessageButtons::Ok, false});
        return 0;
    }
    if (debugLevel >= 1) LogOsAndMemory();

    // 7. Settings and the ranking.
    DebugLog("設定とスコアデータの読み出し");
    ReadSettingsAtStartup(options.programFile);
    bgmVolume = Settings.BgmVolume;
    if (Settings.language[0] != '\0') SetUpTranslation(locations.localeFolder, Settings.language);
    else RefreshShownTexts();  // the help lines name the player's keys
    PrepareDialogueTexts();
    // Without a Japanese face every Japanese text would be boxes and "????": said in English,
    // which any font can draw, with what to install.
    if (ShownLanguage().empty() && !platform::HasJapaneseFont()) {
        DebugLog("日本語フォントが見つかりません");
        platform::ShowMessageBox({nullptr, "KESTOVAR", kNoJapaneseFontText, platform::MessageIcon::Error,
                                  platform::MessageButtons::Ok, false});
        return 1;
    }

    ConfigureReplays(options.recordReplays,
                     options.replayFolder.empty() ? locations.replayFolder : options.replayFolder);
    // A replay named on the command line is checked before any window opens.
    const bool playReplay = !options.replayFile.empty();
    if (playReplay) {
        const ReplayError error = LoadReplayForPlayback(options.replayFile);
        if (error != ReplayError::Ok) {
            DebugLog(ReplayErrorText(error));
            replayReport.refused = replayReport.finished = true;
            platform::ShowMessageBox({nullptr, Tr(kWindowTitle), Tr(ReplayErrorText(error)), platform::MessageIcon::Error,
                                      platform::MessageButtons::Ok, false});
            return 3;
        }
    }

    // 8. The settings dialog alone.
    DebugLog("引数チェック(/S)");
    if (options.commandLine == "/S" || options.commandLine == "/s") {
        DebugLog("設定ダイアログを表示します");
        RunSettingsDialog();
        return 0;
    }
    // 9. The launcher (not in front of a replay asked for by name).
    if (Settings.noOpeningDialog == 0 && !playReplay) {
        DebugLog("起動ダイアログを表示します");
        if (RunLauncher() != 1) {
            DebugLog("ゲームを起動せずに終了します");
            return 1;
        }
        // Keys changed in the launcher's dialogs are named in this very run's help lines.
        RefreshShownTexts();
        PrepareDialogueTexts();
    } else {
        DebugLog("起動ダイアログをスキップします");
    }
    // 10. The system report.
    if (debugLevel >= 1) {
        DebugLog("CCPU32.LIBを呼び出します");
        // The screen and keyboard are known once video runs, launcher or not.
        platform::StartVideo();
        std::string report = platform::SystemReport();
        if (!report.empty()) {
            DebugLog(report);
            DebugLog("-----");
        } else {
            DebugLog("CCPU32.LIB呼び出し失敗");
        }
    }
    // 11. Recording from the start.
    DebugLog("引数チェック(/B)");
    if (options.commandLine == "/B" || options.commandLine == "/b") {
        screenshotOn = 1;
        MakeFolders(locations.screenshotFolder);
    }
    // 12-14. The window.
    DebugLog("ウィンドウクラスを登録します");
    if (!platform::StartVideo()) {
        ShowStartupError(N_("ウィンドウクラスの登録に失敗しました。"));
        return 1;
    }
    DebugLog("ウィンドウを生成します");
    platform::Size windowed = WindowedClientSize();
    std::unique_ptr<platform::Window> window =
        platform::Window::Create(Tr(kWindowTitle), windowed.width, windowed.height, Settings.bWindowed != 0, true);
    if (!window) {
        ShowStartupError(N_("メインウィンドウの生成に失敗しました。"));
        return 1;
    }
    mainWindow = window.get();
    DebugLog("ウインドウを表示します");
    window->Show();
    // From here a second copy raises this window instead of being told we are starting.
    guard->SetWindowReady(true);

    // 15-17. Devices.
    DebugLog("Direct3Dの初期化を開始します");
    if (InitDisplay(1, 1) < 0) {
        guard->SetWindowReady(false);
        mainWindow = nullptr;
        return 0;
    }
    pacer = &framePacer;
    UpdatePacing();
    DebugLog("DirectSoundの初期化を開始します");
    // Headless runs mix in virtual time, one frame's worth after each frame.
    if (options.headless) platform::UseNullAudio(options.audioCapture);
    else platform::UseDeviceAudio();
    InitSound(*window);
    DebugLog("DirectInputの初期化を開始します");
    InitInput(*window);
    DebugLog("ウィンドウのＺ座標を指定しています");
    window->Raise();
    // The dummy video driver sends no focus events: a headless run is active from the start.
    if (options.headless) appActive = 1;

    if (playReplay) ReplayCommandLineScene(*window, 1);
    else OpeningLogoScene(*window, 1);
    DebugLog("メッセージループを開始します");
    FrameLoop(options, *clock, guard.get());

    DebugLog("メッセージループを終了します");
    guard->SetWindowReady(false);
    pacer = nullptr;
    RememberWindowSize();
    ReleaseInput();
    ReleaseSound();
    ReleaseDisplay();
    mainWindow = nullptr;
    window.reset();
    DebugLog("スコアランキングの書き込みをしています");
    WriteScoredata();
    DebugLog("アプリケーションを終了します");
    return 0;
}
