// The settings dialog: joystick button roles, the compatibility switches, the ranking reset.
#include <array>
#include <cstring>

#include "services/debug_log.h"
#include "services/frame.h"
#include "app/launcher.h"
#include "services/rega.h"
#include "services/settings.h"
#include "services/settings_io.h"
#include "services/ranking_table.h"
#include "platform/dialog_runtime.h"
#include "platform/message_box.h"

using platform::ControlKind;
using platform::Dialog;
using platform::DialogControl;
using platform::DialogMessage;
using platform::Notify;

namespace {

constexpr int kIdOk = platform::kIdOk;
constexpr int kIdCancel = platform::kIdCancel;
constexpr int kIdResetRanking = 1000;
constexpr int kIdNoDirectInput = 1005;
constexpr int kIdWindowed = 1003;
constexpr int kIdNoSE = 1024;
constexpr int kIdNoBGM = 1007;
constexpr int kId30fps = 1025;
constexpr int kIdCpuIdle = 1027;
constexpr int kIdDebugWrite = 1023;
constexpr int kIdNoVsync = 1028;
constexpr int kIdFillScreen = 1029;
constexpr int kButtonCount = 16;

// Button 1's list is 1006; buttons 2-16 have 1008-1022.
constexpr int ComboId(int button) { return button == 0 ? 1006 : 1007 + button; }

constexpr const char* kButtonLabels[kButtonCount] = {
    "ボタン1:", "ボタン2:", "ボタン3:", "ボタン4:", "ボタン5:", "ボタン6:", "ボタン7:", "ボタン8:",
    "ボタン9:", "ボタン10:", "ボタン11:", "ボタン12:", "ボタン13:", "ボタン14:", "ボタン15:", "ボタン16:"};

constexpr size_t kControlCount = 1 + 2 * kButtonCount + 7 + 2 + 1 + 3;

constexpr std::array<DialogControl, kControlCount> MakeSettingsControls() {
    std::array<DialogControl, kControlCount> t{};
    size_t n = 0;
    t[n++] = {platform::kNoControlId, ControlKind::GroupBox, "ジョイスティック/ゲームパッドのボタンの割り当て", 7, 7, 305, 143};
    for (int b = 0; b < kButtonCount; ++b) {
        // Buttons 1-8 in the left column, 9-16 in the right, one row every 15 units.
        int column = b / 8, row = b % 8;
        int y = 24 + 15 * row;
        t[n++] = {platform::kNoControlId, ControlKind::Label, kButtonLabels[b], column ? 181 : 17, y, 34, 8};
        t[n++] = {ComboId(b), ControlKind::DropDownList, nullptr, column ? 216 : 53, y - 2, 91, 12};
    }
    t[n++] = {kIdWindowed, ControlKind::AutoCheckBox, "ウィンドウモード(&W) … ゲーム中はF1キーで切替え", 8, 157, 190, 10};
    t[n++] = {kIdNoSE, ControlKind::AutoCheckBox, "DirectSoundを利用しない(&S)", 8, 168, 190, 10};
    t[n++] = {kIdNoBGM, ControlKind::AutoCheckBox, "BGMを利用しない(&B)", 8, 179, 190, 10};
    t[n++] = {kIdNoDirectInput, ControlKind::AutoCheckBox, "DirectInputを使用せず、キーボード制御のみを利用(&I)", 8, 190, 190, 10};
    t[n++] = {kId30fps, ControlKind::AutoCheckBox, "ゲーム中の画面描画回数を半分にする(&F)", 8, 201, 304, 10};
    t[n++] = {kIdCpuIdle, ControlKind::AutoCheckBox, "CPUパワーに余裕がある場合に、CPU使用率を下げる(&C)", 8, 213, 304, 10};
    t[n++] = {kIdDebugWrite, ControlKind::AutoCheckBox,
              "デバッグログを出力する(&D) … 製作元へ報告を行う場合に資料となります(起動が遅くなります)", 8, 225, 304, 10};
    t[n++] = {kIdNoVsync, ControlKind::AutoCheckBox, "垂直同期を待たずに表示する(&V)", 8, 237, 150, 10};
    t[n++] = {kIdFillScreen, ControlKind::AutoCheckBox, "画面いっぱいに拡大する(&Z)", 162, 237, 150, 10};
    t[n++] = {platform::kNoControlId, ControlKind::SunkenLabel, "各オプションの利用方法は、付属のドキュメントを参照して下さい。", 202, 164, 110, 33};
    t[n++] = {kIdOk, ControlKind::DefaultPushButton, "OK", 93, 250, 49, 12};
    t[n++] = {kIdCancel, ControlKind::PushButton, "キャンセル", 145, 250, 49, 12};
    t[n++] = {kIdResetRanking, ControlKind::PushButton, "ランキング初期化(&E)", 198, 250, 114, 12};
    return t;
}

constexpr std::array<DialogControl, kControlCount> kSettingsControls = MakeSettingsControls();

const platform::TooltipEntry kSettingsTips[] = {
    {kIdWindowed, "ウィンドウモードで起動します。チェックを外しておくと、フルスクリーンモードで起動します"},
    {kIdNoDirectInput, "DirectInputを利用せず、キーボードでゲームを操作します。ゲームパッドがうまく動かない場合に利用します"},
    {kIdNoSE, "効果音を再生しません。起動ロゴの表示前後に止まってしまう場合に利用します"},
    {kIdNoBGM, "BGMを再生しません。"},
    {kId30fps, "画面描画周期を通常の半分にします。動作が重い場合に利用します"},
    {kIdCpuIdle, "CPUに余裕があるときに、OSに制御を返す時間を長くします。ノートパソコンでバッテリー消費を極力抑えたい場合などに使用します"},
    {kIdDebugWrite, "デバッグログを出力します。製作元に報告を行う場合の資料になります"},
    {kIdNoVsync, "画面の書き換えをディスプレイの垂直同期に合わせません。表示が遅れる場合や、動きがぎこちない場合に利用します"},
    {kIdFillScreen, "画面やウィンドウいっぱいまで、縦横比4:3を保ってなめらかに拡大します。チェックを外すと、整数倍でくっきり拡大します"},
    {kIdOk, "上記の設定内容を保存し、このダイアログを閉じます"},
    {kIdCancel, "上記の設定内容を保存せずに、このダイアログを閉じます"},
    {kIdResetRanking, "ランキングデータを0に初期化します"},
    {ComboId(0), "ジョイスティック/ゲームパッドのボタン1(ボタン番号が0からはじまる場合は0)に対する割り当て機能を決定します"},
    {ComboId(1), "ジョイスティック/ゲームパッドのボタン2(ボタン番号が0からはじまる場合は1)に対する割り当て機能を決定します"},
    {ComboId(2), "ジョイスティック/ゲームパッドのボタン3(ボタン番号が0からはじまる場合は2)に対する割り当て機能を決定します"},
    {ComboId(3), "ジョイスティック/ゲームパッドのボタン4(ボタン番号が0からはじまる場合は3)に対する割り当て機能を決定します。ボタンがない場合は無視されます"},
    {ComboId(4), "ジョイスティック/ゲームパッドのボタン5(ボタン番号が0からはじまる場合は4)に対する割り当て機能を決定します。ボタンがない場合は無視されます"},
    {ComboId(5), "ジョイスティック/ゲームパッドのボタン6(ボタン番号が0からはじまる場合は5)に対する割り当て機能を決定します。ボタンがない場合は無視されます"},
    {ComboId(6), "ジョイスティック/ゲームパッドのボタン7(ボタン番号が0からはじまる場合は6)に対する割り当て機能を決定します。ボタンがない場合は無視されます"},
    {ComboId(7), "ジョイスティック/ゲームパッドのボタン8(ボタン番号が0からはじまる場合は7)に対する割り当て機能を決定します。ボタンがない場合は無視されます"},
    {ComboId(8), "ジョイスティック/ゲームパッドのボタン9(ボタン番号が0からはじまる場合は8)に対する割り当て機能を決定します。ボタンがない場合は無視されます"},
    {ComboId(9), "ジョイスティック/ゲームパッドのボタン10(ボタン番号が0からはじまる場合は9)に対する割り当て機能を決定します。ボタンがない場合は無視されます"},
    {ComboId(10), "ジョイスティック/ゲームパッドのボタン11(ボタン番号が0からはじまる場合は10)に対する割り当て機能を決定します。ボタンがない場合は無視されます"},
    {ComboId(11), "ジョイスティック/ゲームパッドのボタン12(ボタン番号が0からはじまる場合は11)に対する割り当て機能を決定します。ボタンがない場合は無視されます"},
    {ComboId(12), "ジョイスティック/ゲームパッドのボタン13(ボタン番号が0からはじまる場合は12)に対する割り当て機能を決定します。ボタンがない場合は無視されます"},
    {ComboId(13), "ジョイスティック/ゲームパッドのボタン14(ボタン番号が0からはじまる場合は13)に対する割り当て機能を決定します。ボタンがない場合は無視されます"},
    {ComboId(14), "ジョイスティック/ゲームパッドのボタン15(ボタン番号が0からはじまる場合は14)に対する割り当て機能を決定します。ボタンがない場合は無視されます"},
    {ComboId(15), "ジョイスティック/ゲームパッドのボタン16(ボタン番号が0からはじまる場合は15)に対する割り当て機能を決定します。ボタンがない場合は無視されます"},
    {0, nullptr},
};

// The three entries of every button list and the roles they stand for.
constexpr const char* kRoleEntries[] = {"割り当てなし", "ショット/決定", "ポーズ/キャンセル"};
constexpr uint8_t kRoleOfEntry[] = {0, 1, 3};

int EntryOfRole(uint8_t role) {
    switch (role) {
    case 1:
    case 2: return 1;
    case 3: return 2;
    default: return 0;
    }
}

// The switches in the order they are stored.
struct Switch {
    int id;
    const char* valueName;
    uint8_t* flag;  // null: the debug log level
};
const Switch kSwitches[] = {
    {kIdNoDirectInput, settings_names::kNoDirectInput, &Settings.NoDirectInput},
    {kIdWindowed, settings_names::kWindowed, &Settings.bWindowed},
    {kIdNoSE, settings_names::kNoSE, &Settings.NoSE},
    {kIdNoBGM, settings_names::kNoBGM, &Settings.NoBGM},
    {kId30fps, settings_names::k30fps, &Settings.fps30},
    {kIdCpuIdle, settings_names::kCpuIdle, &Settings.CpuIdle},
    {kIdDebugWrite, settings_names::kEnableDebugWrite, nullptr},
    {kIdNoVsync, settings_names::kNoVsync, &Settings.NoVsync},
    {kIdFillScreen, settings_names::kScalingMode, &Settings.ScalingMode},
};

bool RankingIsEmpty() {
    const auto* bytes = reinterpret_cast<const unsigned char*>(rankingTable);
    for (size_t i = 0; i < sizeof rankingTable; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

platform::MessageResult Tell(Dialog& dialog, const char* text, platform::MessageIcon icon,
                             platform::MessageButtons buttons = platform::MessageButtons::Ok) {
    return platform::ShowMessageBox({dialog.window(), kWindowTitle, text, icon, buttons, false});
}

void Initialise(Dialog& dialog) {
    for (const Switch& s : kSwitches) dialog.CheckItem(s.id, s.flag ? *s.flag != 0 : debugLevel != 0);
    for (int b = 0; b < kButtonCount; ++b) {
        int id = ComboId(b);
        if (dialog.ComboCount(id) == 0)
            for (const char* entry : kRoleEntries) dialog.ComboAddString(id, entry);
        dialog.ComboSetSelection(id, EntryOfRole(Settings.Buttons[b]));
    }
    platform::AddTooltips(dialog, kSettingsTips);
    if (RankingIsEmpty()) dialog.EnableItem(kIdResetRanking, false);
    // Nothing to save until something changes.
    dialog.EnableItem(kIdOk, false);
}

void Save(Dialog& dialog) {
    for (int b = 0; b < kButtonCount; ++b) {
        int entry = dialog.ComboSelection(ComboId(b));
        if (entry >= 0 && entry < 3) Settings.Buttons[b] = kRoleOfEntry[entry];
    }
    REGA reg;
    if (!reg.OpenKey()) {
        Tell(dialog, "レジストリキーを開けません。\n設定を保存できませんでした。", platform::MessageIcon::Error);
        dialog.End(1);
        return;
    }
    bool allWritten = true;
    for (const Switch& s : kSwitches) {
        uint8_t on = dialog.IsItemChecked(s.id) ? 1 : 0;
        if (s.flag) *s.flag = on;
        else debugLevel = on;
        allWritten &= reg.WriteIntegerA(s.valueName, on);
    }
    allWritten &= reg.WriteBinaryA(settings_names::kButtons, Settings.Buttons, sizeof Settings.Buttons);
    reg.CloseKey();
    // A store that opened but refused the values must not be reported as saved.
    if (allWritten) Tell(dialog, "設定を保存しました。", platform::MessageIcon::Information);
    else Tell(dialog, "設定を保存できませんでした。", platform::MessageIcon::Error);
    dialog.End(1);
}

void ResetRanking(Dialog& dialog) {
    if (Tell(dialog, "ランキングを初期化しますか。", platform::MessageIcon::Information, platform::MessageButtons::YesNo) !=
        platform::MessageResult::Yes)
        return;
    std::memset(rankingTable, 0, sizeof rankingTable);
    DebugLog("スコアランキングの書き込みをしています");
    WriteScoredata();
    dialog.EnableItem(kIdResetRanking, false);
    Tell(dialog, "ランキングを初期化しました。", platform::MessageIcon::Information);
    // The reset is stored already: leaving can no longer undo anything.
    dialog.SetItemText(kIdCancel, "閉じる");
}

void SettingsProc(Dialog& dialog, DialogMessage message, int id, Notify notify) {
    if (message == DialogMessage::Init) {
        Initialise(dialog);
        return;
    }
    switch (id) {
    case kIdOk: Save(dialog); return;
    case kIdCancel: dialog.End(2); return;
    case kIdResetRanking: ResetRanking(dialog); return;
    case kIdWindowed:
    case kIdNoDirectInput:
    case kIdNoBGM:
    case kIdDebugWrite:
    case kIdNoSE:
    case kId30fps:
    case kIdCpuIdle:
    case kIdNoVsync:
    case kIdFillScreen: dialog.EnableItem(kIdOk, true); return;
    default:
        if (notify == Notify::SelChange) dialog.EnableItem(kIdOk, true);
        return;
    }
}

}  // namespace

const platform::DialogTemplate kSettingsDialog = {"設定 - KESTOVAR", 319, 269, "ＭＳ Ｐゴシック", 9, kSettingsControls};

void RunSettingsDialog(platform::Dialog* owner) { platform::RunModalDialog(kSettingsDialog, SettingsProc, owner); }
