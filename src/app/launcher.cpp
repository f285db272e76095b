#include "app/launcher.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "app/controls_dialog.h"
#include "services/debug_log.h"
#include "services/settings_io.h"
#include "platform/dialogs/message_box.h"
#include "services/frame.h"
#include "platform/dialogs/dialog_runtime.h"
#include "version.h"
#include "services/translation.h"

using platform::ControlKind;
using platform::Dialog;
using platform::DialogControl;
using platform::DialogMessage;
using platform::Notify;

namespace {

constexpr int kIdStart = 1;
constexpr int kIdSettings = 1001;
constexpr int kIdQuit = 2;
constexpr int kIdControls = 1002;

#define KESTOVAR_STRINGIZE2(x) #x
#define KESTOVAR_STRINGIZE(x) KESTOVAR_STRINGIZE2(x)
// The version resource's FileVersion, as the resource compiler writes it.
constexpr const char* kFileVersion = KESTOVAR_STRINGIZE(KESTOVAR_VERSION_MAJOR) ", " KESTOVAR_STRINGIZE(
    KESTOVAR_VERSION_MINOR) ", " KESTOVAR_STRINGIZE(KESTOVAR_VERSION_PATCH) ", " KESTOVAR_STRINGIZE(KESTOVAR_VERSION_TWEAK);

// Bitmap 130: the launcher picture, kvlauncher.png (or .bmp) in the program's folder, made by
// the picture build.
const DialogControl kLauncherControls[] = {
    {platform::kNoControlId, ControlKind::Bitmap, "kvlauncher", 19, 7, 114, 133},
    // TRANSLATORS: the launcher's buttons, 45 dialog units (about 68 pixels) wide; "&" marks the
    // key letter.
    {kIdStart, ControlKind::DefaultPushButton, N_("スタート(&S)"), 7, 145, 45, 13},
    {kIdSettings, ControlKind::PushButton, N_("設定(&O)..."), 53, 145, 45, 13},
    {kIdQuit, ControlKind::PushButton, N_("終了(&X)"), 99, 145, 45, 13},
    // TRANSLATORS: the launcher's button to the controls page, under the others, 137 dialog units.
    {kIdControls, ControlKind::PushButton, N_("操作方法・キーの割り当て(&K)..."), 7, 161, 137, 12},
};

const platform::TooltipEntry kLauncherTips[] = {
    // TRANSLATORS: tooltips of the launcher's buttons; they wrap by themselves.
    {kIdStart, N_("ゲームを開始します")},
    {kIdSettings, N_("ジョイスティック/ゲームパッドの割り当てや、ゲームが動かない場合の各種調整を行います")},
    {kIdQuit, N_("ゲームを開始せずに終了します")},
    {kIdControls, N_("ゲームの操作に使うキーとゲームパッドのボタンを確かめ、変更します")},
    {0, nullptr},
};

struct VersionSuffix {
    const char* specialBuild;
    const char* suffix;
};
const VersionSuffix kVersionSuffixes[] = {
    {"alpha", "α"},
    {"beta", "β"},
    // TRANSLATORS: the kind of build in the launcher's title.
    {"trial", N_(" 体験版")},
    {"Developing Version", N_("未完成ごめんなさい版")},
    {"limited trial edition", N_(" 先行体験版")},
    {"trialbeta", N_(" 試供版")},
};

const char* SuffixOf(const char* specialBuild) {
    if (!specialBuild) return "";
    for (const VersionSuffix& v : kVersionSuffixes)
        if (strcasecmp(specialBuild, v.specialBuild) == 0) return v.suffix;
    return specialBuild;
}

// From the launcher the page's OK stores at once: there is no settings dialog to do it.
void OpenControls(Dialog& dialog) {
    ControlsChoice choice = CurrentControls();
    if (!RunControlsDialog(&dialog, choice)) return;
    ApplyControls(choice);
    const bool stored = WriteControlSettings();
    platform::ShowMessageBox({dialog.window(), Tr(kWindowTitle), Tr(stored ? "設定を保存しました。" : "設定を保存できませんでした。"),
                              stored ? platform::MessageIcon::Information : platform::MessageIcon::Error,
                              platform::MessageButtons::Ok, false});
}

void LauncherProc(Dialog& dialog, DialogMessage message, int id, Notify) {
    if (message == DialogMessage::Init) {
        // The log keeps the Japanese title; the window shows the player's.
        std::string title = LauncherTitle(kFileVersion, KESTOVAR_SPECIAL_BUILD);
        if (!title.empty()) {
            DebugLog(title);
            dialog.SetTitle(LauncherTitle(kFileVersion, KESTOVAR_SPECIAL_BUILD, Tr));
        }
        platform::AddTooltips(dialog, kLauncherTips);
        return;
    }
    switch (id) {
    case kIdStart: dialog.End(1); break;
    case kIdQuit: dialog.End(2); break;
    case kIdSettings: RunSettingsDialog(&dialog); break;
    case kIdControls: OpenControls(dialog); break;
    default: break;
    }
}

}  // namespace

const platform::DialogTemplate kLauncherDialog = {kWindowTitle, 151, 178, "ＭＳ Ｐゴシック", 9, kLauncherControls};

std::string LauncherTitle(const char* fileVersion, const char* specialBuild, const char* (*say)(const char*)) {
    unsigned v[4];
    if (!fileVersion || std::sscanf(fileVersion, "%u,%u,%u,%u", &v[0], &v[1], &v[2], &v[3]) != 4) return {};
    if (!say) say = [](const char* japanese) { return japanese; };
    const char* suffix = SuffixOf(specialBuild);
    // The edition is named once: a suffix that already says 体験版 takes the place of the fixed one.
    const bool named = std::strstr(suffix, "体験版") != nullptr;
    // TRANSLATORS: the launcher's title: the version's four numbers, then the kind of build.
    const char* format = named ? "KESTOVAR ver.%u.%u%u.%02u%s" : say(N_("KESTOVAR ver.%u.%u%u.%02u%s 体験版"));
    char title[256];
    std::snprintf(title, sizeof title, format, v[0], v[1], v[2], v[3], suffix == specialBuild ? suffix : say(suffix));
    return title;
}

int RunLauncher() { return platform::RunModalDialog(kLauncherDialog, LauncherProc, nullptr); }
