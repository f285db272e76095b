// Texts never drawn over texts or past their frames, in Japanese and in English: the conversation
// with its prompt, the results board with the ranking below it, the ranking screen with its note,
// and the demonstration's caption over the stage's name. Every text and every lettered picture of
// those screens is measured by its ink (the font's pixels, the picture's opaque pixels); a text
// covered whole by an opaque picture drawn after it is hidden, and not counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/program.h"
#include "bosses/pilot.h"
#include "game/battle_state.h"
#include "game/play_scene.h"
#include "game/sprite.h"
#include "graphics/data_pack.h"
#include "graphics/pictures.h"
#include "platform/system/registry_store.h"
#include "platform/video/renderer.h"
#include "scenes/menu_common.h"
#include "scenes/ranking_scene.h"
#include "scenes/title.h"
#include "services/frame.h"
#include "services/ranking_table.h"
#include "services/rega.h"
#include "services/settings.h"
#include "support/headless_run.h"
#include "support/whole_game.h"

namespace {

using platform::IntRect;
using test_support::HeadlessRun;
using test_support::Hold;
using test_support::TitleDriver;

constexpr int kFontHeights[3] = {12, 16, 20};

bool Meets(const IntRect& a, const IntRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool Holds(const IntRect& outer, const IntRect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}
IntRect Moved(const IntRect& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
IntRect United(const IntRect& a, const IntRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}
std::string Show(const IntRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// A picture's pixels as the pack holds them (decoded once).
const platform::ImagePixels& PicturePixels(PictureId id) {
    static std::map<int, platform::ImagePixels> cache;
    auto it = cache.find(id);
    if (it != cache.end()) return it->second;
    platform::ImagePixels& image = cache[id];
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
    if (ReadPackEntry(kPicturePackFile, surfaces[id], data, size) == 1) platform::DecodeImage(data.get(), size, nullptr, image);
    return image;
}

// The box of a picture's visible pixels, relative to its corner.
IntRect PictureInk(PictureId id) {
    const platform::ImagePixels& image = PicturePixels(id);
    IntRect ink{image.width, image.height, 0, 0};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if ((image.argb[size_t(y) * size_t(image.width) + size_t(x)] >> 24) >= 48) {
                ink.left = std::min(ink.left, x), ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1), ink.bottom = std::max(ink.bottom, y + 1);
            }
    return ink.right > ink.left ? ink : IntRect{};
}

// Whether the picture drawn at (x, y) is wholly opaque over `area`.
bool Covers(PictureId id, int x, int y, const IntRect& area) {
    const platform::ImagePixels& image = PicturePixels(id);
    for (int sy = area.top; sy < area.bottom; ++sy)
        for (int sx = area.left; sx < area.right; ++sx) {
            const int px = sx - x, py = sy - y;
            if (px < 0 || py < 0 || px >= image.width || py >= image.height) return false;
            if ((image.argb[size_t(py) * size_t(image.width) + size_t(px)] >> 24) != 0xFF) return false;
        }
    return true;
}

// The windows texts stand in, and how far in from each edge their rims reach. The conversation
// window stands on the screen's bottom edge, open there.
struct Frame {
    PictureId id;
    IntRect inner;  // insets: left, top, right, bottom
};
const Frame kFrames[] = {
    {PIC_KAIWA_WINDOW_MAIN, {7, 7, 7, 0}},  {PIC_KAIWA_WINDOW_STAGE, {5, 6, 24, 6}},
    {PIC_BATTLEEND_WINDOW, {7, 7, 7, 7}},   {PIC_BATTLEEND_WINDOW2, {7, 7, 7, 7}},
    {PIC_WINDOW_RANKING1, {7, 7, 7, 7}},    {PIC_WINDOW_RANKING2, {7, 7, 7, 7}},
};

// Lettered pictures: the results board's and the ranking lists' words, digits and signs.
bool Lettered(PictureId id) {
    const char* name = surfaces[id];
    return std::strncmp(name, "PIC_BATTLEEND_MOZI_", 19) == 0;
}

struct Drawn {
    int order;
    bool text;
    std::string what;
    IntRect box;      // ink, on the screen
    PictureId picture = -1;
    int x = 0, y = 0;
};

struct Screen {
    std::string name;
    std::vector<Drawn> items;
};

std::vector<Drawn> frameItems;
SpriteLog frameSprites;

IntRect TextInk(int font, const std::string& text, int left, int top, bool shadowed) {
    static std::map<std::pair<int, std::string>, IntRect> cache;
    auto key = std::make_pair(font, text);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, platform::MeasureTextInk(text, kFontHeights[font])).first;
    // A shadowed text is drawn one pixel up and left of its place, its one-pixel drop shadow at
    // the place itself: the text's own ink counts.
    return Moved(it->second, shadowed ? left - 1 : left, shadowed ? top - 1 : top);
}

void MenuTextSeen(FontSize font, const std::string& text, int left, int top) {
    if (font < 0 || font > 2) return;
    frameItems.push_back({frameSprites.count * 2 + 1, true, text, TextInk(font, text, left, top, true)});
}

// Everything of a frame in drawing order: sprites and battle texts from the sprite log, menu texts
// between them where they came.
std::vector<Drawn> FrameItems() {
    std::vector<Drawn> items = frameItems;
    for (int i = 0; i < frameSprites.count; ++i) {
        const SpriteRecord& r = frameSprites.records[i];
        if (r.text) {
            if (r.font < 0 || r.font > 2 || r.text->empty()) continue;
            // Battle texts (white, no shadow) are drawn at their place, the conversation's shadowed ones
            // one pixel up and left.
            items.push_back({i * 2, true, *r.text, TextInk(r.font, *r.text, int(r.x), int(r.y), r.shadowed)});
        } else if (r.rotation == 0 && r.scale == 1 && r.sourceWidth < 0 && r.id >= 0 && r.id < NUMSURFACES &&
                   (r.argb >> 24) != 0) {
            const IntRect ink = PictureInk(r.id);
            items.push_back({i * 2, false, surfaces[r.id], Moved(ink, int(r.x), int(r.y)), r.id, int(r.x), int(r.y)});
        }
    }
    std::sort(items.begin(), items.end(), [](const Drawn& a, const Drawn& b) { return a.order < b.order; });
    return items;
}

// What is wrong with one frame: texts over texts, texts out of their windows.
std::vector<std::string> Faults(const std::string& screen, const std::vector<Drawn>& items) {
    std::vector<std::string> faults;
    struct Shown {
        std::string what;
        IntRect box;
        int order;
        int frame;  // index into kFrames of the window it stands in, -1 for none
        IntRect frameInner;
        int y;      // where a picture was drawn
    };
    std::vector<Shown> shown;
    std::vector<Shown> letters;
    for (size_t i = 0; i < items.size(); ++i) {
        const Drawn& d = items[i];
        if (d.box.right <= d.box.left) continue;
        const bool lettered = !d.text && Lettered(d.picture);
        if (!d.text && !lettered) continue;
        // Hidden under an opaque picture drawn after it.
        bool hidden = false;
        for (size_t j = i + 1; j < items.size() && !hidden; ++j)
            hidden = !items[j].text && items[j].picture >= 0 && !Lettered(items[j].picture) &&
                     Covers(items[j].picture, items[j].x, items[j].y, d.box);
        if (hidden) continue;
        // The window it stands in: the last one drawn before it under its corner.
        Shown s{d.what, d.box, d.order, -1, {}, d.y};
        for (size_t j = 0; j < i; ++j) {
            const Drawn& w = items[j];
            if (w.text) continue;
            for (int f = 0; f < int(std::size(kFrames)); ++f) {
                if (kFrames[f].id != w.picture) continue;
                const IntRect outer{w.x, w.y, w.x + W(w.picture), w.y + H(w.picture)};
                if (d.box.left < outer.left || d.box.left >= outer.right || d.box.top < outer.top ||
                    d.box.top >= outer.bottom)
                    continue;
                const IntRect& in = kFrames[f].inner;
                s.frame = f;
                s.frameInner = {outer.left + in.left, outer.top + in.top, outer.right - in.right,
                                std::min(outer.bottom - in.bottom, 480)};
            }
        }
        if (s.frame >= 0 && !Holds(s.frameInner, s.box))
            faults.push_back(screen + ": \"" + s.what + "\" " + Show(s.box) + " passes its window's edge " +
                             Show(s.frameInner) + " (" + surfaces[kFrames[s.frame].id] + ")");
        (lettered ? letters : shown).push_back(s);
    }
    // The lettered pictures of one line (digits, commas, signs a few pixels apart in height) make
    // one text.
    std::vector<Shown> lines;
    for (const Shown& l : letters) {
        bool joined = false;
        for (Shown& line : lines) {
            const IntRect near{line.box.left - 2, line.box.top, line.box.right + 2, line.box.bottom};
            if (Meets(near, l.box) && std::abs(l.y - line.y) <= 5) {
                line.box = United(line.box, l.box);
                line.what += " " + l.what;
                joined = true;
                break;
            }
        }
        if (!joined) lines.push_back(l);
    }
    shown.insert(shown.end(), lines.begin(), lines.end());
    for (size_t a = 0; a < shown.size(); ++a)
        for (size_t b = a + 1; b < shown.size(); ++b)
            if (Meets(shown[a].box, shown[b].box))
                faults.push_back(screen + ": \"" + shown[a].what + "\" " + Show(shown[a].box) + " and \"" +
                                 shown[b].what + "\" " + Show(shown[b].box) + " overlap");
    return faults;
}

// A whole ranking: five places of NORMAL's first stage with four-digit totals, one of its second.
void StoreRanking(platform::RegistryStore& key) {
    RankingEntry table[kRankingCourses][kRankingStageSlots][kRankingPlaces] = {};
    const RankingEntry places[kRankingPlaces] = {{5400, 44, 10}, {4400, 34, 10}, {3400, 24, 10}, {2400, 14, 10}, {1200, 2, 10}};
    for (int p = 0; p < kRankingPlaces; ++p) table[kCourseNormal][0][p] = places[p];
    table[kCourseNormal][1][0] = {12345, 20, 50};
    const auto* bytes = reinterpret_cast<const uint8_t*>(table);
    key.Set("scoredata", platform::kRegBinary, std::span<const uint8_t>(bytes, sizeof table));
}

struct Environment {
    std::optional<std::string> language, lcAll;
    Environment() {
        if (const char* v = std::getenv("LANGUAGE")) language = v;
        if (const char* v = std::getenv("LC_ALL")) lcAll = v;
    }
    ~Environment() {
        if (language) setenv("LANGUAGE", language->c_str(), 1);
        else unsetenv("LANGUAGE");
        if (lcAll) setenv("LC_ALL", lcAll->c_str(), 1);
        else unsetenv("LC_ALL");
    }
};

enum class Journey { StoryToResults, RankingScreen, Demonstration };

struct LayoutRun {
    bool english = false;
    Journey journey = Journey::StoryToResults;
    std::vector<std::string> faults;
    std::set<std::string> screensChecked;

    void Check(const std::string& screen) {
        screensChecked.insert(screen);
        for (const std::string& f : Faults(screen, FrameItems()))
            if (faults.size() < 12 && std::find(faults.begin(), faults.end(), f) == faults.end()) faults.push_back(f);
    }

    void Run() {
        test_support::FreshProcessState();
        Environment saved;
        setenv("LC_ALL", "C", 1);
        if (english) setenv("LANGUAGE", "en", 1);
        else unsetenv("LANGUAGE");
        HeadlessRun run;
        run.frames = journey == Journey::StoryToResults ? 20000 : 3000;
        std::error_code ignored;
        std::filesystem::create_directory_symlink(std::filesystem::absolute("locale"), run.folder / "locale", ignored);
        auto key = platform::RegistryStore::OpenKey(run.folder / "registry.sqlite3", kRegistryKeyPath);
        ASSERT_TRUE(key);
        StoreRanking(*key);
        key->Close();
        TitleDriver title;
        title.item = journey == Journey::RankingScreen ? kTitleRanking : kTitleStory;
        Pilot pilot;
        int resultsFrames = 0, rankingFrames = 0;
        bool demo = false;
        menuTextFontObserver = MenuTextSeen;
        run.beforeFrame = [&](uint64_t frame) {
            // What the frame before drew.
            if (currentScene == PlayScene && battle.sceneStep != 0 && battle.fadeInLevel == 0) {
                if (battle.demoFrame != -1) Check("demonstration");
                else if (battle.resultsDone) Check("results board"), ++resultsFrames;
                else Check("conversation");
            } else if (currentScene == RankingScene && rankingSceneState.fade == 255) {
                Check("ranking"), ++rankingFrames;
            }
            frameItems.clear();
            frameSprites.Clear();
            spriteLog = &frameSprites;
            Settings.demowait = 1;
            if (currentScene == PlayScene) {
                if (battle.demoFrame != -1) {
                    demo = true;
                    if (battle.demoFrame > 500) DestroyMainWindow();
                    return Hold({});
                }
                if (resultsFrames > 70) return DestroyMainWindow();
                return pilot.HoldKeys();
            }
            if (currentScene == RankingScene) {
                if (rankingFrames > 40) return DestroyMainWindow();
                return Hold({});
            }
            if (demo && currentScene == TitleScene) return DestroyMainWindow();
            if (currentScene != TitleScene) return Hold(frame < 3 ? std::vector<const char*>{"Z"} : std::vector<const char*>{});
            if (journey == Journey::Demonstration) return Hold({});
            title.Frame();
        };
        EXPECT_EQ(run.Run(), 0);
        platform::ClearScriptedKeyboard();
        menuTextFontObserver = nullptr;
        spriteLog = nullptr;
    }
};

class TextLayout : public ::testing::TestWithParam<bool> {};

TEST_P(TextLayout, NoTextOverAnotherOrPastItsWindow) {
    struct Case {
        Journey journey;
        std::vector<std::string> screens;
    };
    const Case cases[] = {
        {Journey::StoryToResults, {"conversation", "results board"}},
        {Journey::RankingScreen, {"ranking"}},
        {Journey::Demonstration, {"demonstration"}},
    };
    for (const Case& c : cases) {
        LayoutRun run;
        run.english = GetParam();
        run.journey = c.journey;
        run.Run();
        for (const std::string& screen : c.screens) EXPECT_TRUE(run.screensChecked.count(screen)) << screen << " never shown";
        for (const std::string& f : run.faults) ADD_FAILURE() << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TextLayout, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "English" : "Japanese");
                         });

}  // namespace
