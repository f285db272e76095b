#pragma once
#include <cstdint>
#include <string>

// Answers of ShowDialogueLine.
inline constexpr int16_t kDialogueOpeningDone = 1;
inline constexpr int16_t kDialogueResults = 2;
inline constexpr int16_t kDialogueClosingDone = 3;
inline constexpr int16_t kDialogueGoOn = 4;

// Script numbers 0..2 are the stages, -1 the failure messages (lines 1 shot down, 2 time up,
// 3 game over). Draws the line and answers what the play scene has to do.
int16_t ShowDialogueLine(int16_t script, int32_t line);

// The text of a line as shown (line breaks added where it would leave the window), or null.
const std::string* DialogueText(int16_t script, int32_t line);

// Forgets the portrait on show (tests, a new run).
void ResetDialoguePortrait();
// Also the blink phase of the "next" mark (tests that compare whole runs).
void ResetDialogueState();

// Makes the shown texts again in the language chosen at start-up (before the first battle).
void PrepareDialogueTexts();
// Every line of every script as shown, by index (the layout checks).
int DialogueLineCount();
const std::string& DialogueLineShown(int index);

// The width in pixels of one line of text in a font of `fontHeight`.
using TextWidthMeasure = int (*)(const std::string& line, int fontHeight);
// Full-width characters as wide as the font is high, the others half as wide.
int EstimatedTextWidth(const std::string& line, int fontHeight);
// In the game's face; the estimate without one.
int GameFaceTextWidth(const std::string& line, int fontHeight);

// Breaks a text so that no line is wider than `maxWidth` pixels. Japanese breaks between any two
// characters but never before closing punctuation or a small kana: closing punctuation may hang
// past the edge up to `hangWidth` (the window's frame), otherwise the character before it goes
// to the next line with it. A text without Japanese breaks between words.
std::string WrapDialogueText(const char* utf8, int maxWidth, int hangWidth, int fontHeight,
                             TextWidthMeasure measure = GameFaceTextWidth);
