#pragma once
// Every text a player sees about replays, in one place (for the translators).
namespace replay_texts {
inline constexpr const char* kCaption = "リプレイ再生中";
inline constexpr const char* kRankingHelp = "Rキーで順位のリプレイを再生（←→で順位を選択）";
inline constexpr const char* kUnreadable = "リプレイファイルを開けませんでした。";
inline constexpr const char* kTooShort = "リプレイファイルが短すぎます。途中で切れています。";
inline constexpr const char* kMagic = "リプレイファイルではありません。";
inline constexpr const char* kFutureVersion = "新しいバージョンのゲームで作られたリプレイファイルです。再生できません。";
inline constexpr const char* kBadVersion = "リプレイファイルの形式が正しくありません。";
inline constexpr const char* kTooLong = "リプレイファイルの長さが異常です。再生できません。";
inline constexpr const char* kCut = "リプレイファイルが途中で切れています。";
inline constexpr const char* kChecksum = "リプレイファイルが壊れています。";
inline constexpr const char* kBadRuns = "リプレイファイルの内容が壊れています。";
inline constexpr const char* kFingerprint =
    "このリプレイファイルは別のバージョンのゲーム、または別の画像データで記録されたものです。再生できません。";
}  // namespace replay_texts
