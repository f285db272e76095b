#include "scenes/dialogue.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>

#include "game/battle_state.h"
#include "game/sprite.h"
#include "platform/video/renderer.h"
#include "services/translation.h"

namespace {

enum Speaker : uint8_t { kNobody, kDevoroz, kDodode };

struct ScriptLine {
    int16_t script;
    int32_t line;
    Speaker speaker;
    PictureId face;
    PictureId portrait;  // 0 = none
    const char* text;
};

constexpr PictureId KM_1 = PIC_JINBUTU_KM_1;
constexpr PictureId KM_2 = PIC_JINBUTU_KM_2;
constexpr PictureId KM_3 = PIC_JINBUTU_KM_3;
constexpr PictureId KM_4 = PIC_JINBUTU_KM_4;
constexpr PictureId KM_5 = PIC_JINBUTU_KM_5;
constexpr PictureId K1 = PIC_KAIWA_DEVOROZ1;
constexpr PictureId K2 = PIC_KAIWA_DEVOROZ2;
constexpr PictureId K3 = PIC_KAIWA_DEVOROZ3;
constexpr PictureId K4 = PIC_KAIWA_DEVOROZ4;
constexpr PictureId K5 = PIC_KAIWA_DEVOROZ5;
constexpr PictureId M = PIC_DODODE;

constexpr ScriptLine kScript[] = {
    // TRANSLATORS: the conversation window: 486 pixels wide, medium font (16 pixels), three
    // lines at most; English breaks between words by itself, "\r\n" forces a break. doda
    // (Devoroz) is the cool virus-removal heroine, ririror (Dodode) her eager navigator who ends
    // every sentence with "Myu".
    {0, 1, kDevoroz, K2, KM_2, N_("状況を報告してちょうだい。")},
    {0, 2, kDodode, M, KM_2, N_("ハイ、ご報告するですミュウ。")},
    {0, 3, kDodode, M, KM_2,
     N_("かつて、タルブレン工房のゲームに登場してきたボスキャラたちが、コンピュータウィルスとなってタルブレン工房のサーバに取り付いているんですミュウ。")},
    {0, 4, kDodode, M, KM_2, N_("ヒドイやつらですミュウ。")},
    {0, 5, kDevoroz, K3, KM_3,
     N_("それで、あたしがウィルス駆除プログラム「ウィルスクラッシャー」になって、サーバに侵入しているのよね。\r\nオーケー。そこまでは分かっているわ。")},
    {0, 6, kDevoroz, K3, KM_3, N_("あたしたちはどこへ向かっているのかしら？")},
    {0, 7, kDodode, M, KM_3,
     N_("ハイですミュウ。\r\nボクたちは、一番ウィルス反応の近い「メインメモリ」に取り付いているウィルスの除去に向かっているんですミュウ。\r\nそろそろ到着するですミュウ。")},
    {0, 8, kDevoroz, K2, KM_2, N_("わかったわ。そろそろ到着ね。\r\nあ、見たことのありそうなヤツが見えてきた。あいつね。")},
    {0, 9, kDodode, M, KM_2, N_("あいつですミュウ。あいつをやっつけるんですミュウ。")},
    {0, 10, kDevoroz, K5, KM_5, N_("よし。それじゃあ、行くわよ～～～。")},
    {1, 1, kDevoroz, K1, KM_1, N_("ここがハードディスクね。なんだか熱くなってきたわ。")},
    {1, 2, kDodode, M, KM_1, N_("そうですミュウ。\r\nハードディスクはすぐに熱くなるんですミュウ。")},
    {1, 3, kDodode, M, KM_1, N_("夏場にデフラグなんかかけた日には、もう……")},
    {1, 4, kDevoroz, K2, KM_2, N_("ほら、来たわよ。")},
    {1, 5, kDodode, M, KM_2, N_("わ！来ましたミュウ！　やっつけるんですミュウ！")},
    {1, 6, kDevoroz, K4, KM_4, N_("わかってるわよ！")},
    {2, 1, kDodode, M, 0, N_("まもなく到着しますですミュウ。")},
    {2, 2, kDevoroz, K1, KM_1, N_("最近はビデオカードも熱くなってきたわね。")},
    {2, 3, kDodode, M, KM_1,
     N_("ハイですミュウ。近頃のビデオカードはどんどん熱くなってきているですミュウ。\r\nビデオカードの上で目玉焼きが焼けますミュウ。")},
    {2, 4, kDevoroz, K3, KM_3, N_("でた。卵じゃないから目玉焼きは焼けないけど。")},
    {2, 5, kDodode, M, KM_3,
     N_("あ、あいつは！　気を付けてほしいですミュウ。あいつら３体が重なっていますですミュウ。\r\n３体をほぼ同時にやっつけないと、復活してしまうですミュウ。")},
    {2, 6, kDodode, M, KM_3, N_("それが、あのウィルスの恐ろしいところなんですミュウ。")},
    {2, 7, kDevoroz, K3, KM_1, N_("あんた、あのウィルスのなんなのよ…。")},
    {2, 8, kDodode, M, KM_1, N_("とにかく、あいつらのせいで、たくさんの人が苦しんだですミュウ。")},
    {2, 9, kDevoroz, K2, KM_2, N_("うわ、増えた！")},
    {2, 10, kDodode, M, KM_2,
     N_("上の残り時間にも注意してほしいですミュウ。\r\n６０秒以内に倒さないと、dodaさまはウィルスに浸食されて、”ボンッ！”ですミュウ。")},
    {0, 10000, kDevoroz, K5, KM_5, N_("目標を駆除！！")},
    {1, 10000, kDevoroz, K5, KM_5, N_("目標を駆除！！")},
    {2, 10000, kDevoroz, K5, KM_5, N_("目標を駆除！！")},
    {0, 10001, kDodode, M, KM_5,
     N_("おつかれさまですミュウ！！\r\n続いてハードディスクに取り付いたウィルスを駆除しにいくですミュウ！！")},
    {1, 10001, kDodode, M, KM_5,
     N_("おつかれさまですミュウ！！\r\n続いてビデオカードに取り付いたウィルスを駆除しにいくですミュウ！！")},
    // After the last virus of the server there is nowhere left to go but home.
    {2, 10001, kDodode, M, KM_5,
     N_("おつかれさまですミュウ！！\r\nこれでサーバのウィルスはぜんぶ駆除できたですミュウ！！")},
    {2, -1, kDodode, M, 0,
     N_("復活してしまったですミュウ！！\r\nこいつらは３匹同時に倒さないといけないですミュウ！！")},
    {-1, 1, kDodode, M, 0, N_("駆除失敗ですミュウ！ 最初からやり直しですミュウ！")},
    {-1, 2, kDodode, M, 0, N_("タイムオーバーですミュウ！　駆除失敗ですミュウ！")},
    {-1, 3, kDodode, M, 0, N_("ゲームオーバーですミュウ！ 再起動して最初からやり直しですミュウ！")},
};
constexpr int kScriptSize = int(sizeof(kScript) / sizeof(kScript[0]));

constexpr int kTextLeft = 108;
constexpr int kTextTop = 402;
constexpr int kTextRight = 594;
constexpr int kMediumFontHeight = 16;
// The inside of the window's frame (the window is 594 wide at x 23, its rim 6 pixels deep):
// hanging punctuation stays within it.
constexpr int kFrameInnerRight = 23 + 594 - 6;
constexpr int kHangWidth = kFrameInnerRight - kTextLeft;

// The shown texts are made once, in the player's language, before the first battle so that a
// conversation allocates nothing.
struct ShownTexts {
    std::string lines[kScriptSize];
    std::string devoroz{"doda"};
    std::string dodode{"ririror"};
    std::string stageTitles[3];
    std::string promptTalk;
    std::string promptDemo;
    std::string promptResults;
    void Make(TextWidthMeasure measure) {
        for (int i = 0; i < kScriptSize; ++i) {
            lines[i] = WrapDialogueText(Tr(kScript[i].text), kTextRight - kTextLeft, kHangWidth, kMediumFontHeight,
                                        measure);
        }
        // TRANSLATORS: the stage's caption over the conversation, medium font, about 200 pixels.
        stageTitles[0] = Tr("STAGE1 メインメモリ");
        stageTitles[1] = Tr("STAGE2 ハードディスク");
        stageTitles[2] = Tr("STAGE3 ビデオカード");
        // TRANSLATORS: the keys under the conversation, small font, from x 331 to the right edge (305 pixels).
        // The line stands on the screen's bottom edge: no letters that reach below it (g, j, p, q, y).
        promptTalk = TrWithKeys("SHOT:会話を進める  CANCEL:スキップ");
        // TRANSLATORS: the keys under the demonstration's conversation, small font, 275 pixels.
        promptDemo = TrWithKeys("SHOT/CANCEL:タイトル画面へ戻る");
        // TRANSLATORS: the keys under the results board, small font, 200 pixels.
        promptResults = TrWithKeys("SHOT/CANCEL:閉じる");
    }
};

ShownTexts& Texts() {
    static ShownTexts texts;
    static bool made = false;
    if (!made) {
        // Before main: estimated widths, so that no font is looked for yet.
        texts.Make(EstimatedTextWidth);
        made = true;
    }
    return texts;
}
// In Japanese before the first battle frame, even where start-up never chooses a language.
[[maybe_unused]] const ShownTexts& textsAtStartup = Texts();

constexpr uint32_t kYellow = 0xFFFFFF00u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int16_t kFadeStep = 15;

struct PortraitState {
    PictureId shown;  // 0 = none
    int16_t level;
};
PortraitState portrait;
double markPhase = 0;

int FindLine(int16_t script, int32_t line) {
    for (int i = 0; i < kScriptSize; ++i) {
        if (kScript[i].script == script && kScript[i].line == line) return i;
    }
    return -1;
}

double PortraitY(PictureId id) { return 480 - pictureHeight[id]; }

void DrawPortrait(PictureId wanted) {
    PortraitState& p = portrait;
    if (wanted == p.shown) {
        if (p.shown != 0) Sprite(p.shown, 0, PortraitY(p.shown));
        return;
    }
    if (wanted == 0) {
        Sprite(p.shown, 0, PortraitY(p.shown), AlphaColor(uint32_t(255 - p.level)));
        p.level += kFadeStep;
        if (p.level >= 255) p = {0, 0};
        return;
    }
    if (p.shown != 0) Sprite(p.shown, 0, PortraitY(p.shown));
    Sprite(wanted, 0, PortraitY(wanted), AlphaColor(uint32_t(p.level)));
    p.level += kFadeStep;
    if (p.level >= 255) p = {wanted, 0};
}

int16_t ControlAnswer(int16_t script, int32_t line) {
    if (script < 0 || script > 2) return kDialogueGoOn;
    const int32_t openingEnd = script == 1 ? 7 : 11;
    if (line == openingEnd) return kDialogueOpeningDone;
    if (line == 10002) return kDialogueResults;
    if (line == 10003) return kDialogueClosingDone;
    return kDialogueGoOn;
}

}  // namespace

namespace {

// Japanese (or any text with characters from the CJK blocks on) breaks between characters.
bool BreaksBetweenCharacters(const char* utf8) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p)
        if (*p >= 0xE3) return true;
    return false;
}

size_t CharacterLength(unsigned char c) { return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4; }

// Other languages break between words.
std::string WrapBetweenWords(const char* utf8, int maxWidth, int fontHeight, TextWidthMeasure measure) {
    std::string out, line;
    const std::string text = utf8;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        line.clear();
        size_t word = start;
        while (word < end) {
            size_t next = text.find(' ', word);
            if (next == std::string::npos || next > end) next = end;
            const std::string piece = text.substr(word, next - word);
            std::string longer = line.empty() ? piece : line + ' ' + piece;
            if (!line.empty() && measure(longer, fontHeight) > maxWidth) {
                out += line + "\r\n";
                longer = piece;
            }
            line = longer;
            word = next + 1;
        }
        out += line;
        if (end >= text.size()) break;
        out += "\r\n";
        start = end + 2;
    }
    return out;
}

bool StartsWithAnyOf(const std::string& text, size_t at, std::initializer_list<const char*> set) {
    for (const char* p : set)
        if (text.compare(at, std::strlen(p), p) == 0) return true;
    return false;
}

// Closing punctuation: never at a line's start, and it may hang past the edge.
bool Hangs(const std::string& text, size_t at) {
    return StartsWithAnyOf(text, at, {"、", "。", "！", "？", "」", "』", "）", "…"});
}

// Never at a line's start either, but it does not hang: small kana and the long vowel mark.
bool NeverStartsALine(const std::string& text, size_t at) {
    return Hangs(text, at) || StartsWithAnyOf(text, at, {"ー", "～", "ァ", "ィ", "ゥ", "ェ", "ォ", "ッ", "ャ", "ュ", "ョ",
                                                         "ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "っ", "ゃ", "ゅ", "ょ"});
}

}  // namespace

int EstimatedTextWidth(const std::string& line, int fontHeight) {
    int width = 0;
    for (size_t i = 0; i < line.size(); i += CharacterLength(static_cast<unsigned char>(line[i])))
        width += static_cast<unsigned char>(line[i]) < 0x80 ? fontHeight / 2 : fontHeight;
    return width;
}

int GameFaceTextWidth(const std::string& line, int fontHeight) {
    const int measured = platform::MeasureTextWidth(line, fontHeight);
    return measured > 0 ? measured : EstimatedTextWidth(line, fontHeight);
}

std::string WrapDialogueText(const char* utf8, int maxWidth, int hangWidth, int fontHeight, TextWidthMeasure measure) {
    if (!BreaksBetweenCharacters(utf8)) return WrapBetweenWords(utf8, maxWidth, fontHeight, measure);
    const std::string text = utf8;
    std::string out, line;
    out.reserve(text.size() + 32);
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "\r\n") == 0) {
            out += line + "\r\n";
            line.clear();
            i += 2;
            continue;
        }
        const std::string character = text.substr(i, CharacterLength(static_cast<unsigned char>(text[i])));
        std::string longer = line + character;
        if (!line.empty() && measure(longer, fontHeight) > maxWidth) {
            if (!NeverStartsALine(text, i)) {
                out += line + "\r\n";
                longer = character;
            } else if (!Hangs(text, i) || measure(longer, fontHeight) > hangWidth) {
                // Pushed out: the line's last character that may begin a line begins the next.
                size_t cut = line.size();
                while (cut > 0) {
                    size_t at = cut - 1;
                    while (at > 0 && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80) --at;
                    cut = at;
                    if (!NeverStartsALine(line, at)) break;
                }
                if (cut > 0) {
                    out += line.substr(0, cut) + "\r\n";
                    longer = line.substr(cut) + character;
                }
            }
        }
        line = std::move(longer);
        i += character.size();
    }
    return out + line;
}

const std::string* DialogueText(int16_t script, int32_t line) {
    const int i = FindLine(script, line);
    return i < 0 ? nullptr : &Texts().lines[i];
}

void PrepareDialogueTexts() { Texts().Make(GameFaceTextWidth); }

int DialogueLineCount() { return kScriptSize; }

const std::string& DialogueLineShown(int index) { return Texts().lines[index]; }

void ResetDialoguePortrait() { portrait = {0, 0}; }

void ResetDialogueState() {
    ResetDialoguePortrait();
    markPhase = 0;
}

int16_t ShowDialogueLine(int16_t script, int32_t line) {
    const bool stageScript = script >= 0 && script <= 2;
    if (stageScript && line == 20000) return kDialogueGoOn;

    const int16_t answer = ControlAnswer(script, line);
    const int index = FindLine(script, line);
    const ScriptLine* entry = index >= 0 ? &kScript[index] : nullptr;
    const ShownTexts& texts = Texts();

    if (stageScript && line >= 0) {
        DrawPortrait(entry ? entry->portrait : 0);
    }
    if (!stageScript || line < 0 || answer == kDialogueOpeningDone || answer == kDialogueClosingDone) {
        ResetDialoguePortrait();
    }

    Sprite(PIC_KAIWA_WINDOW_MAIN, 23, 361);
    if (entry) Sprite(entry->face, 38, 401);

    if (stageScript && line > 0) {
        if (battle.demoFrame != -1) {
            ShadowText(kFontSmall, texts.promptDemo, 361, 466, kYellow);
        } else if (answer == kDialogueResults) {
            ShadowText(kFontSmall, texts.promptResults, 436, 466, kYellow);
        } else {
            ShadowText(kFontSmall, texts.promptTalk, 331, 466, kYellow);
        }
    }
    if (entry) {
        ShadowText(kFontMedium, entry->speaker == kDevoroz ? texts.devoroz : texts.dodode, 64, 375, kWhite);
        ShadowText(kFontMedium, texts.lines[index], kTextLeft, kTextTop, kWhite);
    }
    if (stageScript && line >= 0) {
        Sprite(PIC_KAIWA_WINDOW_STAGE, 23, 50);
        ShadowText(kFontMedium, texts.stageTitles[script], 33, 63, kWhite);
        markPhase += std::numbers::pi / 30;
        if (markPhase >= 2 * std::numbers::pi) markPhase -= 2 * std::numbers::pi;
        Sprite(PIC_SELECT, 593, 441, AlphaColor(uint32_t(int(127 + 127 * std::sin(markPhase)))));
    }
    return answer;
}
