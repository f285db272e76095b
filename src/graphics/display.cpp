/*
 * Creates, rebuilds and releases the display: the renderer device, the sprite batch, three fonts
 * and the current picture set, all held in shared globals. InitDisplay tries the render drivers in
 * order until one creates a device, then makes the sprite batch, loads the picture set and creates
 * the fonts. ResetDisplay tests the device, drops the font caches and pictures, resets the device
 * and calls InitDisplay again without creating a new one. ReleaseDisplay tears everything down.
 * Each step is logged in Japanese, and failures end in an error box and a Direct3D-style code from
 * RenderResultCode.
 */
#include "graphics/display.h"

#include <cstdio>
#include <string>

#include "services/debug_log.h"
#include "services/frame.h"
#include "services/settings.h"
#include "graphics/picture_sets.h"
#include "platform/dialogs/message_box.h"
#include "platform/video/video_session.h"
#include "platform/video/window.h"
#include "services/translation.h"

std::unique_ptr<platform::Renderer> pDevice;
std::unique_ptr<platform::SpriteBatch> pSprite;
// Index 0 is the small font, 1 the medium and 2 the large, as kFontRows defines them.
std::unique_ptr<platform::TextFont> pDxFont[3];
// Set to the logo set on the first creation and reloaded by every later InitDisplay.
const PictureId* currentPictureSet = nullptr;

// When true, DriverTryList receives it and vertical sync is turned off.
bool displayHeadless = false;

namespace {

// The Direct3D object of old had a life apart from the device; here the video subsystem plays
// that part.
bool videoStarted = false;

// The code is converted to unsigned before printing, so -1 is written as 4294967295.
std::string Decimal(int32_t code) { return std::to_string(static_cast<uint32_t>(code)); }

// Type A: nothing is released (the check runs before anything exists); top-most.
// The log keeps the Japanese; the box shows `shown` when the text has a translation.
int32_t FailTypeA(const std::string& text, const std::string& shown = {}) {
    platform::ShowCursor(true);
    if (mainWindow) mainWindow->Hide();
    DebugLog(text);
    platform::ShowMessageBox({mainWindow, Tr(kWindowTitle), shown.empty() ? text : shown, platform::MessageIcon::Error,
                              platform::MessageButtons::Ok, true});
    return kE_FAIL;
}

// Type B: everything is released; not top-most. `logged` is written after the release lines,
// except for the logo, whose text comes first.
enum class LogFailure { AfterRelease, BeforeRelease };
// ReleaseDisplay also clears videoStarted, so a later InitDisplay starts the video again.
int32_t FailTypeB(const std::string& logged, const std::string& text, LogFailure when = LogFailure::AfterRelease) {
    if (when == LogFailure::BeforeRelease) DebugLog(logged);
    ReleaseDisplay();
    if (when == LogFailure::AfterRelease) DebugLog(logged);
    platform::ShowCursor(true);
    if (mainWindow) mainWindow->Hide();
    platform::ShowMessageBox({mainWindow, Tr(kWindowTitle), text, platform::MessageIcon::Error,
                              platform::MessageButtons::Ok, false});
    return kE_FAIL;
}

// The reasons are written twice: in Japanese for the log (`say` = Japanese) and in the
// player's language for the box (`say` = Tr).
using Say = const char* (*)(const char*);
// The Say used for the log lines: it leaves the Japanese as it is, where Tr would translate it.
const char* Japanese(const char* text) { return text; }

// TRANSLATORS: the reasons below follow "...failed.\r\nReason: " in an error box; keep the codes.
std::string CreateDeviceReason(int32_t code, bool windowed, Say say) {
    // The windowed and full-screen texts differ only in their errno numbers.
    if (code == kD3DERR_INVALIDCALL)
        return say(windowed ? N_("D3DERR_INVALIDCALL:パラメタ不正等(errno=0002)") : N_("D3DERR_INVALIDCALL:パラメタ不正等(errno=0005)"));
    if (code == kD3DERR_NOTAVAILABLE)
        return say(windowed ? N_("D3DERR_NOTAVAILABLE:このビデオカードでは未サポート(errno=0003)")
                            : N_("D3DERR_NOTAVAILABLE:このビデオカードでは未サポート(errno=0006)"));
    // Our renderer tells a lack of system memory apart from video memory; the player's text is
    // the same for both.
    if (code == kD3DERR_OUTOFVIDEOMEMORY || code == kE_OUTOFMEMORY)
        return say(windowed ? N_("D3DERR_OUTOFVIDEOMEMORY:メモリ不足(errno=0004)") : N_("D3DERR_OUTOFVIDEOMEMORY:メモリ不足(errno=0007)"));
    // An unknown code becomes its decimal number, which is never translated.
    return Decimal(code);
}

std::string LogoFailureReason(int32_t code, Say say) {
    // -1 is the code from LoadPictureSet that is reported as a failed read of the picture data.
    if (code == -1)
        return say(N_("ピクチャーデータの読み込みに失敗。kvdata01_trial.datが壊れている可能性があります。再インストールしてください。(errno=0010)"));
    if (code == kD3DERR_NOTAVAILABLE) return say(N_("D3DERR_NOTAVAILABLE:このビデオカードは未サポート(errno=0011)"));
    if (code == kD3DERR_OUTOFVIDEOMEMORY) return say(N_("D3DERR_OUTOFVIDEOMEMORY:ビデオメモリ不足(errno=0012)"));
    if (code == kD3DERR_INVALIDCALL) return say(N_("D3DERR_INVALIDCALL:パラメタ不正(errno=0013)"));
    if (code == kD3DXERR_INVALIDDATA) return say(N_("D3DXERR_INVALIDDATA:データが無効(errno=0014)"));
    if (code == kE_OUTOFMEMORY) return say(N_("E_OUTOFMEMORY:システムメモリ不足(errno=0015)"));
    return Decimal(code);
}

struct FontRow {
    int height;
    const char* create;
    const char* convert;
    const char* done;
    const char* gdiFailure;
    const char* fontFailure;
    const char* invalidCall;
    const char* outOfMemory;
};

// The three font heights are 12, 16 and 20 pixels, in the order small, medium, large.
const FontRow kFontRows[3] = {
    {12, "小フォントを作成します", "小フォントをDirect3D用に変換します", "小フォント作成完了",
     N_("フォント(小)の生成(CreateFont)に失敗しました。\r\n原因："), "フォント(小)の生成(D3DXCreateFont)に失敗しました。\r\n原因：",
     "D3DERR_INVALIDCALL:パラメタ不正(errno=0016)", "E_OUTOFMEMORY:システムメモリ不足(errno=0017)"},
    {16, "中フォントを作成します", "中フォントをDirect3D用に変換します", "中フォント作成完了",
     N_("フォント(中)の生成(CreateFont)に失敗しました。\r\n原因："), "フォント(中)の生成(D3DXCreateFont)に失敗しました。\r\n原因：",
     "D3DERR_INVALIDCALL:パラメタ不正(errno=0018)", "E_OUTOFMEMORY:システムメモリ不足(errno=0019)"},
    {20, "大フォントを作成します", "大フォントをDirect3D用に変換します", "大フォント作成完了",
     N_("フォント(大)の生成(CreateFont)に失敗しました。\r\n原因："), "フォント(大)の生成(D3DXCreateFont)に失敗しました。\r\n原因：",
     "D3DERR_INVALIDCALL:パラメタ不正(errno=0020)", "E_OUTOFMEMORY:システムメモリ不足(errno=0021)"},
};

// The font file is the GDI font's counterpart: a missing face fails at "CreateFont".
int32_t CreateFonts() {
    // The fonts are created small first. A failure goes through FailTypeB, which also releases the
    // fonts already made.
    for (int i = 0; i < 3; ++i) {
        const FontRow& row = kFontRows[i];
        DebugLog(row.create);
        std::string error;
        DebugLog(row.convert);
        // The old font is freed before the new one is created, so the two never exist at once.
        pDxFont[i].reset();
        pDxFont[i] = platform::TextFont::Create(*pDevice, row.height, &error);
        if (!pDxFont[i]) {
            // Control characters in the reason become spaces, so the reason stays on one line in
            // the log and in the box.
            std::string reason = error.empty() ? "FormatMessage() error" : error;
            for (char& c : reason)
                if (static_cast<unsigned char>(c) < 0x20) c = ' ';
            // The log gets the Japanese prefix and the box the translated one; both get the same
            // reason.
            return FailTypeB(row.gdiFailure + reason, Tr(row.gdiFailure) + reason);
        }
        DebugLog(row.done);
    }
    return 0;
}

// Written before the device is made, whatever comes of it: the card line names the render
// drivers that will be tried, strongest first.
void LogAdapter(const std::vector<platform::RendererChoice>& tries) {
    DebugLog("ディスプレイアダプタ情報取得");
    DebugLog("----------------------------");
    std::string video = platform::VideoDriverName();
    if (video.empty()) {
        DebugLog("ディスプレイアダプタ情報取得失敗");
        return;
    }
    platform::LibraryVersion v = platform::SdlLibraryVersion();
    DebugLogF("ドライバ：%s", video.c_str());
    std::string drivers;
    // The driver names are joined with ", ", in try order.
    for (const platform::RendererChoice& choice : tries) drivers += (drivers.empty() ? "" : ", ") + choice.driver;
    DebugLogF("ビデオカード：%s", drivers.c_str());
    DebugLogF("デバイス名：%s", platform::DisplayName(0).c_str());
    // The fourth version number and the adapter ids are always written as zero.
    DebugLogF("バージョン：%u.%u.%u.%u", v.major, v.minor, v.patch, 0u);
    DebugLogF("VendorId:0x%x, DeviceId:0x%x, SubSysId:0x%x, Revision:0x%x", 0u, 0u, 0u, 0u);
    DebugLog("----------------------------");
}

}  // namespace

// RenderResult::Other, and any value not listed, gives kE_FAIL.
int32_t RenderResultCode(platform::RenderResult result) {
    switch (result) {
    case platform::RenderResult::Ok: return 0;
    case platform::RenderResult::Lost: return kD3DERR_DEVICELOST;
    case platform::RenderResult::NotReset: return kD3DERR_DEVICENOTRESET;
    case platform::RenderResult::NotAvailable: return kD3DERR_NOTAVAILABLE;
    case platform::RenderResult::OutOfVideoMemory: return kD3DERR_OUTOFVIDEOMEMORY;
    case platform::RenderResult::OutOfMemory: return kE_OUTOFMEMORY;
    case platform::RenderResult::InvalidCall: return kD3DERR_INVALIDCALL;
    case platform::RenderResult::Other: break;
    }
    return kE_FAIL;
}

// With create 0, the existing pDevice is reused and must be set; ResetDisplay calls InitDisplay(0,
// 0). firstTime selects the logo set and makes a failed picture load fatal.
int32_t InitDisplay(int create, int firstTime) {
    DebugLog("Direct3Dを初期化しています");
    if (create) {
        if (firstTime) currentPictureSet = kOpeningLogoPictureSet;
        // Every slot below NUMSURFACES must hold a picture pointer, and the slot at NUMSURFACES
        // must stay null.
        for (int i = 0; i < NUMSURFACES; ++i)
            if (surfaces[i] == nullptr)
                return FailTypeA("Surface内部矛盾チェックエラー：surfaces[" + std::to_string(i) + "]がNULLです。");
        if (surfaces[NUMSURFACES] != nullptr)
            return FailTypeA("Surface内部矛盾チェックエラー：surfaces[NUMSURFACES]がNULLではありません。");

        DebugLog("Direct3Dの初回呼び出しです");
        // The video subsystem is started once and is not started again until ReleaseDisplay clears
        // the flag.
        if (!videoStarted) {
            if (!platform::StartVideo())
                return FailTypeA("Direct3Dの作成に失敗しました。(errno=0001)", Tr("Direct3Dの作成に失敗しました。(errno=0001)"));
            videoStarted = true;
        }

        bool windowed = Settings.bWindowed != 0;
        DebugLog(windowed ? "ウィンドウモードです。CreateDeviceを、規定回数までモードをゆるめながら呼び出します"
                          : "フルスクリーンモードです。CreateDeviceを、規定回数までモードをゆるめながら呼び出します");
        const std::vector<platform::RendererChoice> tries = platform::Renderer::DriverTryList(displayHeadless);
        if (debugLevel >= 1) LogAdapter(tries);
        // If the try list is empty, the failure is reported as NotAvailable.
        platform::RenderResult last = platform::RenderResult::NotAvailable;
        for (platform::RendererChoice choice : tries) {
            // Presentation waits for the vertical retrace unless the player turned it off;
            // headless runs have no display to wait for.
            choice.vsync = Settings.NoVsync == 0 && !displayHeadless;
            DebugLog("CreateDeviceを呼び出します");
            // Create writes its result into `last`, so after all tries fail, the reason shown is
            // that of the last driver tried.
            pDevice = platform::Renderer::Create(*mainWindow, choice, &last);
            if (!platform::RendererChoiceNote().empty()) DebugLog(platform::RendererChoiceNote());
            if (pDevice) break;
            DebugLog("CreateDevice呼び出し失敗");
        }
        if (!pDevice) {
            const char* failed = windowed ? N_("ウィンドウモードでのDIRECT3Dデバイスの作成に失敗しました。\r\n原因：")
                                          : N_("フルスクリーンモードでのDIRECT3Dデバイスの作成に失敗しました。\r\n原因：");
            const int32_t code = RenderResultCode(last);
            return FailTypeB(failed + CreateDeviceReason(code, windowed, Japanese),
                             Tr(failed) + CreateDeviceReason(code, windowed, Tr));
        }
        // Scaling mode 1 fills the window; any other value scales by whole factors.
        pDevice->SetScalingMode(Settings.ScalingMode == 1 ? platform::ScalingMode::Fill
                                                          : platform::ScalingMode::WholeFactor);
        if (windowed) {
            DebugLog("CreateDeviceを呼び出し成功");
        } else {
            DebugLog("CreateDeviceを呼び出し成功。マウスカーソルを不可視にします");
            platform::ShowCursor(false);
        }
    }

    if (debugLevel >= 1) {
        // pDevice is dereferenced here, so a call with create 0 before any device exists would
        // fail at this line.
        uint64_t bytes = pDevice->availableTextureMemory();
        DebugLogF("残テクスチャメモリ(推定)：%u bytes (%u MB)", static_cast<uint32_t>(bytes),
                  static_cast<uint32_t>(bytes >> 20));
    }
    // The sprite batch is made once and kept across resets.
    if (!pSprite) {
        DebugLog("スプライトを作成します");
        pSprite = std::make_unique<platform::SpriteBatch>(*pDevice);
    }

    if (!firstTime) {
        DebugLog("画像セットのリロードを行います");
        // On a reload, the result of LoadPictureSet is not checked.
        LoadPictureSet(currentPictureSet, false);
    } else {
        DebugLog("オープニングロゴを読みだします");
        int32_t result = LoadPictureSet(currentPictureSet, false);
        if (result != 0) {
            const char* failed = N_("ロゴ用テクスチャの作成に失敗しました。\r\n原因：");
            return FailTypeB(failed + LogoFailureReason(result, Japanese), Tr(failed) + LogoFailureReason(result, Tr),
                             LogFailure::BeforeRelease);
        }
    }

    // The fonts are recreated on every call, reset included.
    if (int32_t result = CreateFonts(); result != 0) return result;
    DebugLog("Direct3D初期化処理終了");
    return 0;
}

// Teardown order: sprite batch, fonts from large to small, pictures, device, then the video flag.
// Each step checks whether its object exists, so a second call logs only the closing line.
void ReleaseDisplay() {
    if (pSprite) {
        DebugLog("スプライトを開放します");
        pSprite.reset();
    }
    const char* fontLines[3] = {"小フォント解放", "中フォント解放", "大フォント解放"};
    for (int i = 2; i >= 0; --i)
        if (pDxFont[i]) {
            DebugLog(fontLines[i]);
            pDxFont[i].reset();
        }
    ClearAllPictures();
    if (pDevice) {
        DebugLog("Direct3Dデバイスを開放します");
        pDevice.reset();
    }
    if (videoStarted) {
        DebugLog("Direct3Dを開放します");
        // Only the flag is cleared here; the next InitDisplay calls StartVideo again.
        videoStarted = false;
    }
    DebugLog("Direct3Dを開放完了");
}

int32_t ResetDisplay() {
    DebugLog("Direct3Dをリセットします");
    if (!pDevice) return kE_FAIL;
    platform::RenderResult level = pDevice->TestCooperativeLevel();
    // Ok means the device needs nothing, and the call answers 0.
    if (level == platform::RenderResult::Ok) return 0;
    // A lost device is left as it is, and the call still answers 0.
    if (level == platform::RenderResult::Lost) {
        DebugLog("D3DERR_DEVICELOST");
        return 0;
    }
    const char* fontLines[3] = {"pDxFont[0]復帰", "pDxFont[1]復帰", "pDxFont[2]復帰"};
    // Only the font caches are dropped; the sprite batch is just logged and kept.
    auto notify = [&] {
        if (pSprite) DebugLog("pSprite復帰");
        for (int i = 2; i >= 0; --i)
            if (pDxFont[i]) {
                DebugLog(fontLines[i]);
                pDxFont[i]->DropCache();
            }
    };
    notify();
    ClearAllPictures();
    // For levels other than NotReset, the caches and pictures are cleared but the device is not
    // reset, and the call answers 0.
    if (level != platform::RenderResult::NotReset) return 0;

    DebugLog(Settings.bWindowed ? "d3dpp.Windowed == TRUE" : "d3dpp.Windowed != TRUE");
    DebugLog("デバイスをリセット");
    platform::RenderResult reset = pDevice->Reset();
    if (reset == platform::RenderResult::Ok) {
        // After a successful reset, InitDisplay(0, 0) reloads the current picture set and
        // recreates the fonts on the same device.
        notify();
        return InitDisplay(0, 0);
    }
    int32_t code = RenderResultCode(reset);
    std::string text;
    // TRANSLATORS: an error box when the display could not be restored; keep the codes.
    if (code == kD3DERR_DEVICELOST)
        text = N_("D3DERR_DEVICELOST:デバイスは消失していますが、リセットできませんでした。再起動の必要があるかもしれません。(errno=R001)");
    else if (code == kD3DERR_DRIVERINTERNALERROR)
        text = N_("D3DERR_DRIVERINTERNALERROR:ドライバの内部エラー。ビデオカードドライバをアップグレードしてください。(errno=R002)");
    else if (code == kD3DERR_INVALIDCALL)
        text = N_("D3DERR_INVALIDCALL:パラメタ不正。プログラムの制作元に連絡してください。(errno=R003)");
    else if (code == kD3DERR_OUTOFVIDEOMEMORY)
        text = N_("D3DERR_OUTOFVIDEOMEMORY:Direct3D が処理を行うのに十分なビデオメモリがありません。ビデオメモリを増やしてください。(errno=R004)");
    else if (code == kE_OUTOFMEMORY)
        text = N_("E_OUTOFMEMORY:Direct3D が呼び出しを完了するための十分なメモリを割り当てることができませんでした。システムメモリまたはビデオメモリを増設してください。(errno=R005)");
    else {
        // Only an unknown code is logged; the known texts go straight to the box.
        text = "pDevice->Resetのエラー（エラーコード：" + Decimal(code) + "）";
        DebugLog(text);
    }
    // The box is titled "Reset" and is top-most. Nothing is released here, unlike FailTypeB.
    platform::ShowMessageBox({mainWindow, "Reset", Tr(text.c_str()), platform::MessageIcon::Error, platform::MessageButtons::Ok, true});
    return kE_FAIL;
}
