// The controls page: keys for the six inputs, roles of a pad's named buttons, autofire and the
// volume sliders. Everything works by keyboard alone and by pad alone: a key is added by
// pressing it after "add", the pad's east button gives that wait up.
#include "app/controls_dialog.h"

#include <array>
#include <cstdio>
#include <string>

#include "platform/dialogs/dialog_runtime.h"
#include "platform/input/keyboard.h"
#include "services/settings.h"
#include "services/translation.h"

using platform::ControlKind;
using platform::Dialog;
using platform::DialogControl;
using platform::DialogMessage;
using platform::Notify;

namespace {

// The page's own controls take ids from 1101 up, while OK and Cancel use the platform's ids, so
// ControlsProc can switch on one id space.
constexpr int kIdOk = platform::kIdOk;
constexpr int kIdCancel = platform::kIdCancel;
constexpr int kIdInput = 1101;
constexpr int kIdKey = 1102;
constexpr int kIdKeyNames = 1103;
constexpr int kIdAddKey = 1104;
constexpr int kIdRemoveKey = 1105;
constexpr int kIdDefaults = 1106;
constexpr int kIdStatus = 1107;
constexpr int kIdAutofire = 1108;
constexpr int kIdMusic = 1109;
constexpr int kIdMusicValue = 1110;
constexpr int kIdEffects = 1111;
constexpr int kIdEffectsValue = 1112;
// ControlsProc maps a pad list's id back to its button by subtracting this base, so the twelve ids
// must stay consecutive.
constexpr int kIdFirstPadRole = 1120;  // 1120-1131, one per pad button

// TRANSLATORS: labels before the pad buttons' lists of the controls page, 60 dialog units.
constexpr const char* kPadLabels[kPadRoleButtons] = {
    N_("下ボタン(A):"), N_("右ボタン(B):"), N_("左ボタン(X):"), N_("上ボタン(Y):"), N_("左ショルダー:"), N_("右ショルダー:"),
    N_("Back:"), N_("Start:"), N_("左スティック:"), N_("右スティック:"), N_("左トリガー:"), N_("右トリガー:")};

constexpr size_t kControlCount = 12 + 2 * kPadRoleButtons + 9;

// Builds the layout at compile time, filling slots in order through the running index n; positions
// and sizes are in dialog units, and the texts are marked with N_ for translation.
constexpr std::array<DialogControl, kControlCount> MakeControls() {
    std::array<DialogControl, kControlCount> t{};
    size_t n = 0;
    // TRANSLATORS: the controls page: a frame around the keyboard's controls, 306 dialog units.
    t[n++] = {platform::kNoControlId, ControlKind::GroupBox, N_("キーボード"), 7, 7, 306, 90};
    // TRANSLATORS: labels before the lists of inputs and of their keys, 32 dialog units.
    t[n++] = {platform::kNoControlId, ControlKind::Label, N_("入力(&N):"), 15, 22, 32, 8};
    t[n++] = {kIdInput, ControlKind::DropDownList, nullptr, 48, 20, 95, 12};
    t[n++] = {platform::kNoControlId, ControlKind::Label, N_("キー(&Y):"), 152, 22, 32, 8};
    t[n++] = {kIdKey, ControlKind::DropDownList, nullptr, 186, 20, 95, 12};
    t[n++] = {kIdKeyNames, ControlKind::Label, "", 15, 37, 290, 17};
    // TRANSLATORS: the controls page's buttons, 92 dialog units each.
    t[n++] = {kIdAddKey, ControlKind::PushButton, N_("キーを追加(&A)..."), 15, 57, 92, 13};
    t[n++] = {kIdRemoveKey, ControlKind::PushButton, N_("キーを削除(&D)"), 113, 57, 92, 13};
    t[n++] = {kIdDefaults, ControlKind::PushButton, N_("すべて既定に戻す(&R)"), 211, 57, 94, 13};
    t[n++] = {kIdStatus, ControlKind::SunkenLabel, "", 15, 74, 290, 18};
    // TRANSLATORS: the controls page: a frame around the pad buttons' lists, 306 dialog units.
    t[n++] = {platform::kNoControlId, ControlKind::GroupBox, N_("ゲームパッドのボタン"), 7, 102, 306, 106};
    // Buttons 0 to 5 go down the left column and 6 to 11 down the right. For example, b = 8 gives
    // column 1, row 2, y = 147: the label sits at x 163 and the list at x 225, y 145, two units
    // higher so its 12-unit box lines up with the 8-unit label.
    for (int b = 0; b < kPadRoleButtons; ++b) {
        const int column = b / 6, row = b % 6;
        const int y = 117 + 15 * row;
        t[n++] = {platform::kNoControlId, ControlKind::Label, kPadLabels[b], column ? 163 : 15, y, 60, 8};
        t[n++] = {kIdFirstPadRole + b, ControlKind::DropDownList, nullptr, column ? 225 : 77, y - 2, 80, 12};
    }
    // TRANSLATORS: the autofire switch, 300 dialog units.
    t[n++] = {kIdAutofire, ControlKind::AutoCheckBox, N_("連射(&T) … 戦闘中はショットを押し続けると連射します"), 8, 213, 300, 10};
    // TRANSLATORS: labels before the volume sliders, 72 dialog units.
    t[n++] = {platform::kNoControlId, ControlKind::Label, N_("BGMの音量(&M):"), 8, 229, 72, 8};
    t[n++] = {kIdMusic, ControlKind::Slider, nullptr, 82, 227, 160, 12};
    t[n++] = {kIdMusicValue, ControlKind::Label, "", 248, 229, 30, 8};
    t[n++] = {platform::kNoControlId, ControlKind::Label, N_("効果音の音量(&E):"), 8, 245, 72, 8};
    t[n++] = {kIdEffects, ControlKind::Slider, nullptr, 82, 243, 160, 12};
    t[n++] = {kIdEffectsValue, ControlKind::Label, "", 248, 245, 30, 8};
    t[n++] = {kIdOk, ControlKind::DefaultPushButton, "OK", 208, 262, 49, 12};
    t[n++] = {kIdCancel, ControlKind::PushButton, N_("キャンセル"), 263, 262, 49, 12};
    return t;
}

// Built once, at compile time.
constexpr std::array<DialogControl, kControlCount> kControls = MakeControls();

// The table ends with a zero entry.
const platform::TooltipEntry kTips[] = {
    // TRANSLATORS: tooltips of the controls page; they wrap by themselves.
    {kIdInput, N_("キーを割り当てる入力を選びます")},
    {kIdKey, N_("選んだ入力のキーです。「キーを削除」はここで選んだキーを外します")},
    {kIdAddKey, N_("押したキーを選んだ入力に加えます。ゲームパッドのBボタンで中止します")},
    {kIdRemoveKey, N_("選んだキーを入力から外します")},
    {kIdDefaults, N_("キーとゲームパッドのボタンの割り当てを最初の状態に戻します")},
    {kIdAutofire, N_("戦闘中にショットを押し続けると、最も速く連打したのと同じように撃ち続けます。会話や結果の画面は押し直すまで進みません")},
    {kIdMusic, N_("BGMの音量です。F2/F3キーでの調整はこれに加わります")},
    {kIdEffects, N_("効果音の音量です")},
    {kIdOk, N_("この画面の設定を決定して閉じます")},
    {kIdCancel, N_("この画面の変更を取り消して閉じます")},
    {0, nullptr},
};

// TRANSLATORS: the entries of the pad buttons' lists.
constexpr const char* kRoleEntries[] = {N_("割り当てなし"), N_("ショット/決定"), N_("ポーズ/キャンセル")};
// Indexed like kRoleEntries, so a list's entry number maps straight to a role.
constexpr uint8_t kRoleOfEntry[] = {kRoleNone, kRoleShot, kRolePause};

// The inverse of kRoleOfEntry: any role other than shot or pause shows as entry 0, "none".
int EntryOfRole(uint8_t role) { return role == kRoleShot ? 1 : role == kRolePause ? 2 : 0; }

// The page's one run: the choice being edited (the caller's until OK).
struct Page {
    ControlsChoice choice;
    bool accepted = false;
};
// The one state that the handlers share; RunControlsDialog resets it, so only one run of the page
// can be open at a time.
Page page;

// A missing selection (-1) or an out-of-range one falls back to input 0, so the keys arrays are
// always indexed in range.
int SelectedInput(const Dialog& dialog) {
    const int input = dialog.ComboSelection(kIdInput);
    return input >= 0 && input < kLogicalInputCount ? input : 0;
}

void Say(Dialog& dialog, const std::string& text) { dialog.SetItemText(kIdStatus, text); }

// Rebuilds the key list of the selected input and selects selectKey if that input holds it,
// otherwise the first key. With no keys, the list has no selection and Remove is disabled.
void ShowKeys(Dialog& dialog, int selectKey = -1) {
    const int input = SelectedInput(dialog);
    const KeyBindings& keys = page.choice.keys;
    dialog.ComboClear(kIdKey);
    for (int i = 0; i < keys.count[input]; ++i) dialog.ComboAddString(kIdKey, platform::KeyNumberName(keys.keys[input][i]));
    int at = 0;
    // If the same key appears twice, the last match is selected.
    for (int i = 0; i < keys.count[input]; ++i)
        if (keys.keys[input][i] == selectKey) at = i;
    dialog.ComboSetSelection(kIdKey, keys.count[input] > 0 ? at : -1);
    dialog.SetItemText(kIdKeyNames, BoundKeyNames(keys, input));
    dialog.EnableItem(kIdRemoveKey, keys.count[input] > 0);
}

// The slider value is shown as a percentage; for example, 80 becomes "80%".
void ShowVolume(Dialog& dialog, int sliderId, int labelId) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", dialog.SliderValue(sliderId));
    dialog.SetItemText(labelId, text);
}

// OK starts disabled and is enabled by the first edit.
void Changed(Dialog& dialog) { dialog.EnableItem(kIdOk, true); }

void ShowChoice(Dialog& dialog) {
    const ControlsChoice& c = page.choice;
    for (int b = 0; b < kPadRoleButtons; ++b) dialog.ComboSetSelection(kIdFirstPadRole + b, EntryOfRole(c.padRoles[b]));
    dialog.CheckItem(kIdAutofire, c.autofire != 0);
    dialog.SetSliderValue(kIdMusic, c.musicVolume);
    dialog.SetSliderValue(kIdEffects, c.effectsVolume);
    ShowVolume(dialog, kIdMusic, kIdMusicValue);
    ShowVolume(dialog, kIdEffects, kIdEffectsValue);
    ShowKeys(dialog);
}

// The input list must be filled and selected before ShowChoice, because ShowKeys reads that
// selection; each pad list gets its three entries first, because ShowChoice selects them by entry
// number.
void Initialise(Dialog& dialog) {
    for (int input = 0; input < kLogicalInputCount; ++input) dialog.ComboAddString(kIdInput, Tr(LogicalInputName(input)));
    dialog.ComboSetSelection(kIdInput, 0);
    for (int b = 0; b < kPadRoleButtons; ++b)
        for (const char* entry : kRoleEntries) dialog.ComboAddString(kIdFirstPadRole + b, Tr(entry));
    ShowChoice(dialog);
    platform::AddTooltips(dialog, kTips);
    dialog.EnableItem(kIdOk, false);
}

// A negative scancode means the wait was given up. A key without a key number is refused as
// Unknown, and a key already taken also names the input that holds it.
void KeyPressed(Dialog& dialog) {
    const int scancode = dialog.capturedScancode();
    if (scancode < 0) {
        Say(dialog, Tr("キーの追加を中止しました。"));
        return;
    }
    const int number = platform::KeyNumberOfScancode(scancode);
    const int input = SelectedInput(dialog);
    int takenBy = -1;
    const BindRefusal refusal =
        number < 0 ? BindRefusal::Unknown : CheckAddKey(page.choice.keys, input, static_cast<uint8_t>(number), &takenBy);
    if (refusal != BindRefusal::None) {
        std::string text = Tr(BindRefusalText(refusal));
        if (refusal == BindRefusal::Taken && takenBy >= 0) text += std::string(" (") + Tr(LogicalInputName(takenBy)) + ")";
        Say(dialog, text);
        return;
    }
    // Passing the new key's number makes ShowKeys select it in the list.
    AddKey(page.choice.keys, input, static_cast<uint8_t>(number));
    ShowKeys(dialog, number);
    // TRANSLATORS: the controls page after a key was added: the key's name, then the input's.
    char text[256];
    std::snprintf(text, sizeof text, Tr("%sを「%s」に割り当てました。"), platform::KeyNumberName(static_cast<uint8_t>(number)).c_str(),
                  Tr(LogicalInputName(input)));
    Say(dialog, text);
    Changed(dialog);
}

// The bounds check guards against a stale or empty selection. The key is read before RemoveKey so
// that the message can still name it.
void RemoveSelectedKey(Dialog& dialog) {
    const int input = SelectedInput(dialog);
    const int at = dialog.ComboSelection(kIdKey);
    const KeyBindings& keys = page.choice.keys;
    if (at < 0 || at >= keys.count[input]) return;
    const uint8_t key = keys.keys[input][at];
    const BindRefusal refusal = RemoveKey(page.choice.keys, input, key);
    if (refusal != BindRefusal::None) {
        Say(dialog, Tr(BindRefusalText(refusal)));
        return;
    }
    ShowKeys(dialog);
    char text[256];
    // TRANSLATORS: the controls page after a key was removed: the key's name, then the input's.
    std::snprintf(text, sizeof text, Tr("%sを「%s」から外しました。"), platform::KeyNumberName(key).c_str(), Tr(LogicalInputName(input)));
    Say(dialog, text);
    Changed(dialog);
}

// Only the keys and pad roles are reset; autofire and the volumes keep their edits. The pad roles
// come from Settings.Buttons, and nothing reaches Settings until the caller applies the choice.
void RestoreDefaults(Dialog& dialog) {
    page.choice.keys = DefaultKeyBindings();
    PadRolesFromButtons(Settings.Buttons, page.choice.padRoles);
    ShowChoice(dialog);
    Say(dialog, Tr("キーとゲームパッドのボタンを既定の割り当てに戻しました。"));
    Changed(dialog);
}

// Init arrives once before any command; after that, each message is routed by control id, and
// notify tells a key capture or a list change apart.
void ControlsProc(Dialog& dialog, DialogMessage message, int id, Notify notify) {
    if (message == DialogMessage::Init) {
        Initialise(dialog);
        return;
    }
    switch (id) {
    // Only OK sets accepted. Cancel ends with it false, so RunControlsDialog leaves the caller's
    // choice as it was.
    case kIdOk:
        page.accepted = true;
        dialog.End(1);
        return;
    case kIdCancel: dialog.End(2); return;
    // Switching the input shows that input's keys and clears the last message.
    case kIdInput:
        ShowKeys(dialog);
        Say(dialog, "");
        return;
    // The first press of the button starts the capture. When a key arrives, it comes back under
    // this same id with the KeyCaptured notify.
    case kIdAddKey:
        if (notify == Notify::KeyCaptured) {
            KeyPressed(dialog);
        } else {
            dialog.CaptureKey(kIdAddKey);
            char text[256];
            // TRANSLATORS: the controls page waits for a key: the input's name.
            std::snprintf(text, sizeof text, Tr("「%s」に割り当てるキーを押して下さい。(ゲームパッドのBボタンで中止)"),
                          Tr(LogicalInputName(SelectedInput(dialog))));
            Say(dialog, text);
        }
        return;
    case kIdRemoveKey: RemoveSelectedKey(dialog); return;
    case kIdDefaults: RestoreDefaults(dialog); return;
    case kIdAutofire:
        // Toggles are stored as 0 or 1.
        page.choice.autofire = dialog.IsItemChecked(kIdAutofire) ? 1 : 0;
        Changed(dialog);
        return;
    case kIdMusic:
        // The slider's value is stored as a byte.
        page.choice.musicVolume = static_cast<uint8_t>(dialog.SliderValue(kIdMusic));
        ShowVolume(dialog, kIdMusic, kIdMusicValue);
        Changed(dialog);
        return;
    case kIdEffects:
        page.choice.effectsVolume = static_cast<uint8_t>(dialog.SliderValue(kIdEffects));
        ShowVolume(dialog, kIdEffects, kIdEffectsValue);
        Changed(dialog);
        return;
    default:
        // Only a selection change counts; other notifications from the pad lists are ignored. The
        // entry must be 0 to 2 to index kRoleOfEntry.
        if (id >= kIdFirstPadRole && id < kIdFirstPadRole + kPadRoleButtons && notify == Notify::SelChange) {
            const int entry = dialog.ComboSelection(id);
            if (entry >= 0 && entry < 3) page.choice.padRoles[id - kIdFirstPadRole] = kRoleOfEntry[entry];
            Changed(dialog);
        }
        return;
    }
}

}  // namespace

// TRANSLATORS: the controls page's title.
const platform::DialogTemplate kControlsDialog = {N_("操作と音量 - KESTOVAR"), 320, 281, "ＭＳ Ｐゴシック", 9, kControls};

// Takes a snapshot of the live settings as a choice that the page can edit.
ControlsChoice CurrentControls() {
    ControlsChoice c;
    c.keys = Settings.Keys;
    CurrentPadRoles(c.padRoles);
    c.autofire = Settings.Autofire;
    c.musicVolume = Settings.MusicVolume;
    c.effectsVolume = Settings.EffectsVolume;
    return c;
}

// Writes a choice back into Settings and sets PadButtonsStored to 1, marking the pad roles as
// explicitly stored.
void ApplyControls(const ControlsChoice& c) {
    Settings.Keys = c.keys;
    for (int b = 0; b < kPadRoleButtons; ++b) Settings.PadButtons[b] = c.padRoles[b];
    Settings.PadButtonsStored = 1;
    Settings.Autofire = c.autofire;
    Settings.MusicVolume = c.musicVolume;
    Settings.EffectsVolume = c.effectsVolume;
}

// Resets the shared page and edits a copy of the choice. The caller's choice is overwritten only
// on OK, and the return value says so; Settings is untouched, and applying the result is left to
// ApplyControls.
bool RunControlsDialog(platform::Dialog* owner, ControlsChoice& choice) {
    page = {};
    page.choice = choice;
    platform::RunModalDialog(kControlsDialog, ControlsProc, owner);
    if (page.accepted) choice = page.choice;
    return page.accepted;
}
