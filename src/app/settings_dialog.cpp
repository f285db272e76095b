// The settings dialog: joystick button roles, the compatibility switches, the ranking reset.
#include <array>
#include <cstdio>
#include <cstring>

#include "game/replay.h"
#include "services/debug_log.h"
#include "services/frame.h"
#include "app/controls_dialog.h"
#include "app/launcher.h"
#include "services/rega.h"
#include "services/settings.h"
#include "services/settings_io.h"
#include "services/ranking_table.h"
#include "platform/dialogs/dialog_runtime.h"
#include "platform/dialogs/message_box.h"
#include "services/translation.h"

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
constexpr int kIdLanguage = 1040;
constexpr int kIdNoVsync = 1028;
constexpr int kIdFillScreen = 1029;
constexpr int kIdControls = 1030;
constexpr int kButtonCount = 16;

// Button 1's list is 1006; buttons 2-16 have 1008-1022.
constexpr int ComboId(int button) { return button == 0 ? 1006 : 1007 + button; }

// TRANSLATORS: labels before the button lists, 34 dialog units (about 51 pixels in English).
constexpr const char* kButtonLabels[kButtonCount] = {
    N_("ボタン1:"), N_("ボタン2:"), N_("ボタン3:"), N_("ボタン4:"), N_("ボタン5:"), N_("ボタン6:"), N_("ボタン7:"), N_("ボタン8:"),
    N_("ボタン9:"), N_("ボタン10:"), N_("ボタン11:"), N_("ボタン12:"), N_("ボタン13:"), N_("ボタン14:"), N_("ボタン15:"), N_("ボタン16:")};

constexpr size_t kControlCount = 1 + 2 * kButtonCount + 7 + 2 + 1 + 2 + 3 + 1;

constexpr std::array<DialogControl, kControlCount> MakeSettingsControls() {
    std::array<DialogControl, kControlCount> t{};
    size_t n = 0;
    // TRANSLATORS: the settings dialog's frame around the button lists, 305 dialog units wide.
    t[n++] = {platform::kNoControlId, ControlKind::GroupBox, N_("ジョイスティック/ゲームパッドのボタンの割り当て"), 7, 7, 305, 143};
    for (int b = 0; b < kButtonCount; ++b) {
        // Buttons 1-8 in the left column, 9-16 in the right, one row every 15 units.
        int column = b / 8, row = b % 8;
        int y = 24 + 15 * row;
        t[n++] = {platform::kNoControlId, ControlKind::Label, kButtonLabels[b], column ? 181 : 17, y, 34, 8};
        t[n++] = {ComboId(b), ControlKind::DropDownList, nullptr, column ? 216 : 53, y - 2, 91, 12};
    }
    // TRANSLATORS: check boxes of the settings dialog: the first four 190 dialog units wide (about
    // 270 pixels of text in English), the last three 304; "&" marks the key letter.
    t[n++] = {kIdWindowed, ControlKind::AutoCheckBox, N_("ウィンドウモード(&W) … ゲーム中はF1キーで切替え"), 8, 157, 190, 10};
    t[n++] = {kIdNoSE, ControlKind::AutoCheckBox, N_("DirectSoundを利用しない(&S)"), 8, 168, 190, 10};
    t[n++] = {kIdNoBGM, ControlKind::AutoCheckBox, N_("BGMを利用しない(&B)"), 8, 179, 190, 10};
    t[n++] = {kIdNoDirectInput, ControlKind::AutoCheckBox, N_("DirectInputを使用せず、キーボード制御のみを利用(&I)"), 8, 190, 190, 10};
    t[n++] = {kId30fps, ControlKind::AutoCheckBox, N_("ゲーム中の画面描画回数を半分にする(&F)"), 8, 201, 304, 10};
    t[n++] = {kIdCpuIdle, ControlKind::AutoCheckBox, N_("CPUパワーに余裕がある場合に、CPU使用率を下げる(&C)"), 8, 213, 304, 10};
    t[n++] = {kIdDebugWrite, ControlKind::AutoCheckBox,
              N_("デバッグログを出力する(&D) … 製作元へ報告を行う場合に資料となります(起動が遅くなります)"), 8, 225, 304, 10};
    // TRANSLATORS: a framed note right of the check boxes, three lines of 110 dialog units.
    t[n++] = {platform::kNoControlId, ControlKind::SunkenLabel, N_("各オプションの利用方法は、付属のドキュメントを参照して下さい。"), 202, 164, 110, 33};
    // TRANSLATORS: the label before the language list, right of the window switch, 38 dialog
    // units (about 57 pixels in English).
    t[n++] = {platform::kNoControlId, ControlKind::Label, N_("言語:"), 202, 153, 38, 8};
    t[n++] = {kIdLanguage, ControlKind::DropDownList, nullptr, 242, 151, 70, 12};
    // TRANSLATORS: two check boxes side by side below the others, 150 dialog units each.
    t[n++] = {kIdNoVsync, ControlKind::AutoCheckBox, N_("垂直同期を待たずに表示する(&V)"), 8, 237, 150, 10};
    t[n++] = {kIdFillScreen, ControlKind::AutoCheckBox, N_("画面いっぱいに拡大する(&Z)"), 162, 237, 150, 10};
    // TRANSLATORS: opens the controls page (keys, pad buttons, autofire, volumes), 82 dialog units.
    t[n++] = {kIdControls, ControlKind::PushButton, N_("操作と音量(&K)..."), 8, 250, 82, 12};
    t[n++] = {kIdOk, ControlKind::DefaultPushButton, "OK", 93, 250, 49, 12};
    t[n++] = {kIdCancel, ControlKind::PushButton, N_("キャンセル"), 145, 250, 49, 12};
    t[n++] = {kIdResetRanking, ControlKind::PushButton, N_("ランキング初期化(&E)"), 198, 250, 114, 12};
    return t;
}

constexpr std::array<DialogControl, kControlCount> kSettingsControls = MakeSettingsControls();

const platform::TooltipEntry kSettingsTips[] = {
    // TRANSLATORS: tooltips of the settings dialog; they wrap by themselves.
    {kIdWindowed, N_("ウィンドウモードで起動します。チェックを外しておくと、フルスクリーンモードで起動します")},
    {kIdNoDirectInput, N_("DirectInputを利用せず、キーボードでゲームを操作します。ゲームパッドがうまく動かない場合に利用します")},
    {kIdNoSE, N_("効果音を再生しません。起動ロゴの表示前後に止まってしまう場合に利用します")},
    {kIdNoBGM, N_("BGMを再生しません。")},
    {kId30fps, N_("画面描画周期を通常の半分にします。動作が重い場合に利用します")},
    {kIdCpuIdle, N_("CPUに余裕があるときに、OSに制御を返す時間を長くします。ノートパソコンでバッテリー消費を極力抑えたい場合などに使用します")},
    {kIdDebugWrite, N_("デバッグログを出力します。製作元に報告を行う場合の資料になります")},
    {kIdNoVsync, N_("画面の書き換えをディスプレイの垂直同期に合わせません。表示が遅れる場合や、動きがぎこちない場合に利用します")},
    {kIdFillScreen, N_("画面やウィンドウいっぱいまで、縦横比4:3を保ってなめらかに拡大します。チェックを外すと、整数倍でくっきり拡大します")},
    {kIdOk, N_("上記の設定内容を保存し、このダイアログを閉じます")},
    {kIdCancel, N_("上記の設定内容を保存せずに、このダイアログを閉じます")},
    {kIdResetRanking, N_("ランキングデータを0に初期化します")},
    {kIdControls, N_("キーボードのキーやゲームパッドのボタンの割り当て、連射、BGMと効果音の音量を設定します")},
    {kIdLanguage, N_("ゲームと設定画面の言語を選びます。「自動」はシステムの言語に従います。次の起動から使われます")},
    {ComboId(0), N_("ジョイスティック/ゲームパッドのボタン1(ボタン番号が0からはじまる場合は0)に対する割り当て機能を決定します")},
    {ComboId(1), N_("ジョイスティック/ゲームパッドのボタン2(ボタン番号が0からはじまる場合は1)に対する割り当て機能を決定します")},
    {ComboId(2), N_("ジョイスティック/ゲームパッドのボタン3(ボタン番号が0からはじまる場合は2)に対する割り当て機能を決定します")},
    {ComboId(3), N_("ジョイスティック/ゲームパッドのボタン4(ボタン番号が0からはじまる場合は3)に対する割り当て機能を決定します。ボタンがない場合は無視されます")},
    {ComboId(4), N_("ジョイスティック/ゲームパッドのボタン5(ボタン番号が0からはじまる場合は4)に対する割り当て機能を決定します。ボタンがない場合は無視されます")},
    {ComboId(5), N_("ジョイスティック/ゲームパッドのボタン6(ボタン番号が0からはじまる場合は5)に対する割り当て機能を決定します。ボタンがない場合は無視されます")},
    {ComboId(6), N_("ジョイスティック/ゲームパッドのボタン7(ボタン番号が0からはじまる場合は6)に対する割り当て機能を決定します。ボタンがない場合は無視されます")},
    {ComboId(7), N_("ジョイスティック/ゲームパッドのボタン8(ボタン番号が0からはじまる場合は7)に対する割り当て機能を決定します。ボタンがない場合は無視されます")},
    {ComboId(8), N_("ジョイスティック/ゲームパッドのボタン9(ボタン番号が0からはじまる場合は8)に対する割り当て機能を決定します。ボタンがない場合は無視されます")},
    {ComboId(9), N_("ジョイスティック/ゲームパッドのボタン10(ボタン番号が0からはじまる場合は9)に対する割り当て機能を決定します。ボタンがない場合は無視されます")},
    {ComboId(10), N_("ジョイスティック/ゲームパッドのボタン11(ボタン番号が0からはじまる場合は10)に対する割り当て機能を決定します。ボタンがない場合は無視されます")},
    {ComboId(11), N_("ジョイスティック/ゲームパッドのボタン12(ボタン番号が0からはじまる場合は11)に対する割り当て機能を決定します。ボタンがない場合は無視されます")},
    {ComboId(12), N_("ジョイスティック/ゲームパッドのボタン13(ボタン番号が0からはじまる場合は12)に対する割り当て機能を決定します。ボタンがない場合は無視されます")},
    {ComboId(13), N_("ジョイスティック/ゲームパッドのボタン14(ボタン番号が0からはじまる場合は13)に対する割り当て機能を決定します。ボタンがない場合は無視されます")},
    {ComboId(14), N_("ジョイスティック/ゲームパッドのボタン15(ボタン番号が0からはじまる場合は14)に対する割り当て機能を決定します。ボタンがない場合は無視されます")},
    {ComboId(15), N_("ジョイスティック/ゲームパッドのボタン16(ボタン番号が0からはじまる場合は15)に対する割り当て機能を決定します。ボタンがない場合は無視されます")},
    {0, nullptr},
};

// The three entries of every button list and the roles they stand for.
// TRANSLATORS: the entries of the button lists, 91 dialog units wide (about 110 pixels of text).
constexpr const char* kRoleEntries[] = {N_("割り当てなし"), N_("ショット/決定"), N_("ポーズ/キャンセル")};
constexpr uint8_t kRoleOfEntry[] = {0, 1, 3};

// The language list: each language named in itself, so a player who cannot read the one shown
// still finds their own; the stored codes in the same order.
// TRANSLATORS: the language list's first entry: follow the system's language.
constexpr const char* kLanguageEntries[] = {N_("自動"), "日本語", "English"};
constexpr const char* kLanguageCodes[] = {kLanguageAuto, kLanguageJapanese, kLanguageEnglish};

int EntryOfLanguage(const char* code) {
    for (int i = 0; i < 3; ++i)
        if (std::strcmp(code, kLanguageCodes[i]) == 0) return i;
    return 0;
}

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

// The controls page's choice, taken over by OK and forgotten by Cancel.
ControlsChoice controls;
bool controlsChanged = false;

bool RankingIsEmpty() {
    const auto* bytes = reinterpret_cast<const unsigned char*>(rankingTable);
    for (size_t i = 0; i < sizeof rankingTable; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

platform::MessageResult Tell(Dialog& dialog, const char* text, platform::MessageIcon icon,
                             platform::MessageButtons buttons = platform::MessageButtons::Ok, int defaultButton = 0) {
    return platform::ShowMessageBox({dialog.window(), Tr(kWindowTitle), Tr(text), icon, buttons, false, defaultButton});
}

void Initialise(Dialog& dialog) {
    controls = CurrentControls();
    controlsChanged = false;
    for (const Switch& s : kSwitches) dialog.CheckItem(s.id, s.flag ? *s.flag != 0 : debugLevel != 0);
    for (int b = 0; b < kButtonCount; ++b) {
        int id = ComboId(b);
        if (dialog.ComboCount(id) == 0)
            for (const char* entry : kRoleEntries) dialog.ComboAddString(id, Tr(entry));
        dialog.ComboSetSelection(id, EntryOfRole(Settings.Buttons[b]));
    }
    if (dialog.ComboCount(kIdLanguage) == 0)
        for (const char* entry : kLanguageEntries) dialog.ComboAddString(kIdLanguage, Tr(entry));
    dialog.ComboSetSelection(kIdLanguage, EntryOfLanguage(Settings.language));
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
    if (controlsChanged) ApplyControls(controls);
    REGA reg;
    if (!reg.OpenKey()) {
        Tell(dialog, N_("レジストリキーを開けません。\n設定を保存できませんでした。"), platform::MessageIcon::Error);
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
    // The language is used from the next start; what the game shows now stays as it is.
    const int language = dialog.ComboSelection(kIdLanguage);
    if (language >= 0 && language < 3) {
        std::snprintf(Settings.language, sizeof Settings.language, "%s", kLanguageCodes[language]);
        allWritten &= reg.WriteStringA(settings_names::kLanguage, Settings.language);
    }
    reg.CloseKey();
    if (controlsChanged) allWritten &= WriteControlSettings();
    // A store that opened but refused the values must not be reported as saved.
    if (allWritten) Tell(dialog, N_("設定を保存しました。"), platform::MessageIcon::Information);
    else Tell(dialog, N_("設定を保存できませんでした。"), platform::MessageIcon::Error);
    dialog.End(1);
}

void ResetRanking(Dialog& dialog) {
    // No is the default: the ranking and every replay go only when Yes is chosen on purpose.
    if (Tell(dialog, N_("ランキングを初期化しますか。"), platform::MessageIcon::Information, platform::MessageButtons::YesNo,
             1) != platform::MessageResult::Yes)
        return;
    std::memset(rankingTable, 0, sizeof rankingTable);
    DebugLog("スコアランキングの書き込みをしています");
    WriteScoredata(ScoredataWrite::kReplace);
    RemoveRankingReplays();
    dialog.EnableItem(kIdResetRanking, false);
    Tell(dialog, N_("ランキングを初期化しました。"), platform::MessageIcon::Information);
    // The reset is stored already: leaving can no longer undo anything.
    dialog.SetItemText(kIdCancel, Tr("閉じる"));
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
    case kIdControls:
        if (RunControlsDialog(&dialog, controls)) {
            controlsChanged = true;
            dialog.EnableItem(kIdOk, true);
        }
        return;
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

const platform::DialogTemplate kSettingsDialog = {N_("設定 - KESTOVAR"), 319, 269, "ＭＳ Ｐゴシック", 9, kSettingsControls};

void RunSettingsDialog(platform::Dialog* owner) { platform::RunModalDialog(kSettingsDialog, SettingsProc, owner); }
