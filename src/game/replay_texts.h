#pragma once
#include "services/translation.h"

// Every text a player sees about replays, in one place (for the translators).
namespace replay_texts {
// TRANSLATORS: shown while a replay plays, where the demonstration's caption is, medium font,
// 200 pixels.
inline constexpr const char* kCaption = N_("リプレイ再生中");
// TRANSLATORS: help line at the bottom of the ranking screen when the stage has replays, small
// font, 636 pixels.
inline constexpr const char* kRankingHelp = N_("Rキーで順位のリプレイを再生（←→で順位を選択）");
// TRANSLATORS: on the ranking screen, right of the help line above, when a place's replay file has
// gone or cannot be read; small font, 300 pixels.
inline constexpr const char* kRankingLost = N_("×：リプレイファイルがないか、読めません");
// TRANSLATORS: why a replay file is refused, in an error box or a terminal line.
inline constexpr const char* kUnreadable = N_("リプレイファイルを開けませんでした。");
inline constexpr const char* kTooShort = N_("リプレイファイルが短すぎます。途中で切れています。");
inline constexpr const char* kMagic = N_("リプレイファイルではありません。");
inline constexpr const char* kFutureVersion = N_("新しいバージョンのゲームで作られたリプレイファイルです。再生できません。");
inline constexpr const char* kBadVersion = N_("リプレイファイルの形式が正しくありません。");
inline constexpr const char* kTooLong = N_("リプレイファイルの長さが異常です。再生できません。");
inline constexpr const char* kCut = N_("リプレイファイルが途中で切れています。");
inline constexpr const char* kChecksum = N_("リプレイファイルが壊れています。");
inline constexpr const char* kBadRuns = N_("リプレイファイルの内容が壊れています。");
inline constexpr const char* kFingerprint =
    N_("このリプレイファイルは別のバージョンのゲーム、または別の画像データで記録されたものです。再生できません。");
}  // namespace replay_texts
