// What the dialogs look like: frames saved as PNG (dialog_screens/ in the build folder, for a
// person to look at) and checked for the controls where the resource tables put them, and for
// Japanese text the dialog font can draw.
#include <SDL.h>

#include <cstdlib>
#include <deque>
#include <filesystem>

#include "app/launcher.h"
#include "services/frame.h"
#include "dialog_fixture.h"
#include "dialog_user.h"
#include "platform/dialogs/dialog_internal.h"
#include "platform/dialogs/dialog_message_box.h"
#include <imgui_internal.h>
#include "platform/video/image_file.h"

using namespace dialog_test;
using platform::ControlKind;
using platform::Dialog;

namespace {

constexpr uint32_t kFace = 0xFFF0F0F0;
constexpr uint32_t kTipFace = 0xFFFFFFE1;

struct Screen {
    platform::ImagePixels image;
    uint32_t At(int x, int y) const {
        return image.argb[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)];
    }
    int Count(platform::PixelRect r, const std::function<bool(uint32_t)>& test) const {
        int n = 0;
        for (int y = std::max(0, r.y); y < std::min(image.height, r.y + r.height); ++y)
            for (int x = std::max(0, r.x); x < std::min(image.width, r.x + r.width); ++x) n += test(At(x, y));
        return n;
    }
};

// Text, black or the gray of a disabled control.
bool Dark(uint32_t argb) { return (argb & 0xFF) < 0x90 && ((argb >> 8) & 0xFF) < 0x90 && ((argb >> 16) & 0xFF) < 0x90; }

struct Shot {
    std::string path;
    std::vector<std::pair<platform::DialogControl, platform::PixelRect>> controls;
    int tooltipFor = 0;
};

// Saves a frame and notes where every control of the table is.
DialogUser& TakeShot(DialogUser& user, const std::string& name, Shot& shot) {
    std::filesystem::create_directories("dialog_screens");
    shot.path = "dialog_screens/" + name;
    return user.Screenshot(shot.path).Do([&shot](Dialog& d) {
        shot.tooltipFor = d.tooltipShownFor();
        for (size_t i = 0; i < d.resource().controls.size(); ++i)
            shot.controls.emplace_back(d.resource().controls[i], d.ControlRectAt(i));
    });
}

void CheckShot(const Shot& shot) {
    SCOPED_TRACE(shot.path);
    Screen s;
    ASSERT_TRUE(platform::LoadImageFile(shot.path, s.image));
    // Within two pixels of another control (launcher buttons stand almost edge to edge).
    auto nearOther = [&shot](int x, int y) {
        for (const auto& [other, o] : shot.controls)
            if (other.kind != ControlKind::GroupBox && x >= o.x - 2 && x < o.x + o.width + 2 && y >= o.y && y < o.y + o.height)
                return true;
        return false;
    };
    for (const auto& [control, r] : shot.controls) {
        SCOPED_TRACE(control.text ? control.text : std::to_string(control.id));
        int midY = r.y + r.height / 2;
        switch (control.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefaultPushButton:
        case ControlKind::DropDownList:
            // A frame on the control's left and right edges (the software renderer may set a
            // one-pixel line a pixel aside), the dialog's face beyond them, text inside.
            EXPECT_GT(s.Count({r.x - 1, midY, 3, 1}, [](uint32_t c) { return c != kFace; }), 0);
            EXPECT_GT(s.Count({r.x + r.width - 2, midY, 3, 1}, [](uint32_t c) { return c != kFace; }), 0);
            for (int x : {r.x - 3, r.x + r.width + 2}) {
                if (!nearOther(x, midY)) {
                    EXPECT_EQ(s.At(x, midY), kFace);
                }
            }
            EXPECT_GT(s.Count(r, Dark), 10);
            break;
        case ControlKind::AutoCheckBox:
            EXPECT_TRUE(Dark(s.At(r.x, midY)));  // the box's left edge
            EXPECT_GT(s.Count({r.x + 16, r.y, r.width - 16, r.height}, Dark), 20);  // its label
            break;
        case ControlKind::Label:
        case ControlKind::SunkenLabel:
        case ControlKind::GroupBox: EXPECT_GT(s.Count(r, Dark), 20); break;
        case ControlKind::Bitmap: EXPECT_NE(s.At(r.x, midY), kFace); break;
        case ControlKind::Icon: EXPECT_NE(s.At(r.x + r.width / 2, midY), kFace); break;
        case ControlKind::Slider: EXPECT_GT(s.Count(r, Dark), 10); break;  // the track and thumb
        }
    }
    // The tip, when one shows, is a pale yellow box with text on it.
    int tipPixels = s.Count({0, 0, s.image.width, s.image.height}, [](uint32_t c) { return c == kTipFace; });
    if (shot.tooltipFor) EXPECT_GT(tipPixels, 500);
    else EXPECT_EQ(tipPixels, 0);
}

class DialogScreens : public DialogTest {};

TEST_F(DialogScreens, BothDialogsShowTheirControlsWhereTheTablesPutThem) {
    rankingTable[1][2][3].total = 99;
    Shot launcher, launcherTip, settings, settingsTip, settingsList;
    DialogUser user;
    TakeShot(user, "launcher.png", launcher);
    TakeShot(user.Hover(1001), "launcher_tooltip.png", launcherTip);
    user.Click(1001).In("設定 - KESTOVAR");
    TakeShot(user, "settings.png", settings);
    TakeShot(user.Hover(1015), "settings_tooltip.png", settingsTip);
    user.Click(1010).WaitUntil([](Dialog& d) { return d.listOpen(); });
    TakeShot(user, "settings_list.png", settingsList);
    user.Key(SDLK_ESCAPE).Key(SDLK_ESCAPE).In("").Key(SDLK_ESCAPE);
    user.Install();
    RunLauncher();
    ASSERT_TRUE(user.finished());
    EXPECT_EQ(launcherTip.tooltipFor, 1001);
    EXPECT_EQ(settingsTip.tooltipFor, 1015);
    for (const Shot* shot : {&launcher, &settings}) CheckShot(*shot);
    for (const Shot* shot : {&launcherTip, &settingsTip}) {
        Screen s;
        ASSERT_TRUE(platform::LoadImageFile(shot->path, s.image));
        EXPECT_GT(s.Count({0, 0, s.image.width, s.image.height}, [](uint32_t c) { return c == kTipFace; }), 500);
    }
    // The open list covers the controls below it; only its own look is checked.
    Screen list;
    ASSERT_TRUE(platform::LoadImageFile(settingsList.path, list.image));
    EXPECT_GT(list.Count({0, 0, list.image.width, list.image.height}, [](uint32_t c) { return c == 0xFF0078D7; }), 100);
}

std::vector<uint32_t> CodePoints(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        unsigned int c = 0;
        int n = ImTextCharFromUtf8(&c, text.c_str() + i, text.c_str() + text.size());
        if (n <= 0) break;
        out.push_back(c);
        i += static_cast<size_t>(n);
    }
    return out;
}

TEST_F(DialogScreens, TheDialogFontIsAJapaneseGothicThatHasEveryCharacterShown) {
    std::string file = platform::DialogFontFile("ＭＳ Ｐゴシック");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.find("mincho"), std::string::npos) << file;
    std::vector<std::string> texts = {"閉じる"};
    auto collect = [&texts](Dialog& d) {
        for (const platform::DialogControl& c : d.resource().controls) {
            if (c.kind == ControlKind::Bitmap) continue;
            if (c.text) texts.push_back(c.text);
            if (c.id == platform::kNoControlId) continue;
            texts.push_back(d.ItemTooltip(c.id));
            for (int k = 0; k < d.ComboCount(c.id); ++k) texts.push_back(d.ComboEntry(c.id, k));
        }
        texts.push_back(d.title());
    };
    DialogUser user;
    user.Do(collect).Click(1001).In("設定 - KESTOVAR").Do(collect).Key(SDLK_ESCAPE).In("").Key(SDLK_ESCAPE);
    user.Install();
    RunLauncher();
    const platform::DialogFont& font = platform::SharedDialogFont("ＭＳ Ｐゴシック", 9);
    size_t characters = 0;
    for (const std::string& text : texts)
        for (uint32_t c : CodePoints(text)) {
            ++characters;
            EXPECT_NE(font.font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
                << "U+" << std::hex << c << " in " << text;
        }
    EXPECT_GT(characters, 1500u);
}

}  // namespace

namespace {

TEST_F(DialogScreens, TheLauncherShowsItsPictureAtItsOwnSizeFromTheProgramFolder) {
    platform::ImagePixels picture;
    picture.width = picture.height = 200;
    picture.argb.assign(200 * 200, 0xFF336699);
    for (int i = 0; i < 200; ++i) picture.argb[static_cast<size_t>(i) * 200 + static_cast<size_t>(i)] = 0xFFFFFF00;
    ASSERT_TRUE(platform::SaveImageFile(picture, folder / "kvlauncher.png"));
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    platform::PixelRect at, client;
    DialogUser user;
    user.Screenshot("launcher.png").Do([&at, &client](Dialog& d) {
        at = d.PictureRectAt(0);
        client = d.ClientRect();
    }).Key(SDLK_ESCAPE);
    user.Install();
    RunLauncher();
    std::filesystem::current_path(before);
    EXPECT_EQ(at.width, 200);
    EXPECT_EQ(at.height, 200);
    EXPECT_LE(std::abs(2 * at.x + at.width - client.width), 2) << "centred across the dialog";
    Screen s;
    ASSERT_TRUE(platform::LoadImageFile(folder / "launcher.png", s.image));
    EXPECT_EQ(s.At(at.x + 20, at.y + 100), 0xFF336699u);
    EXPECT_EQ(s.At(at.x + 180, at.y + 100), 0xFF336699u);
    EXPECT_EQ(s.At(at.x + 100, at.y + 100), 0xFFFFFF00u);
    EXPECT_EQ(s.At(at.x + 100, at.y + 203), kFace);
}

}  // namespace

namespace {

// Every kind of message box, drawn by the dialog runtime: its text and button labels are the
// pixels the runtime draws for the same texts in a dialog of its own (so the box uses the dialog
// font, not the X server's core fonts), and its controls stand where the layout puts them.
class MessageBoxScreens : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        platform::SetMessageBoxObserver(nullptr);
    }
};

void NoProc(Dialog&, platform::DialogMessage, int id, platform::Notify) {}

TEST_F(MessageBoxScreens, EachKindShowsItsJapaneseTextAndButtonsInTheDialogFont) {
    struct Kind {
        const char* name;
        platform::MessageIcon icon;
        platform::MessageButtons buttons;
        const char* text;
    };
    const Kind kinds[] = {
        {"question", platform::MessageIcon::Question, platform::MessageButtons::YesNo, "ランキングを初期化しますか。"},
        {"information", platform::MessageIcon::Information, platform::MessageButtons::Ok, "設定を保存しました。"},
        {"warning", platform::MessageIcon::Exclamation, platform::MessageButtons::OkCancel, "すでに起動しています。"},
        {"error", platform::MessageIcon::Error, platform::MessageButtons::Ok,
         "レジストリキーを開けません。\n設定を保存できませんでした。"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        platform::MessageBoxRequest request{nullptr, kWindowTitle, kind.text, kind.icon, kind.buttons, false};
        Shot box;
        std::deque<std::string> texts;
        {
            DialogUser user;
            TakeShot(user.In(kWindowTitle), std::string("box_") + kind.name + ".png", box).Do([&box, &texts](Dialog&) {
                // The box's table and texts go with it: the shot keeps copies.
                for (auto& [control, r] : box.controls)
                    if (control.text) control.text = texts.emplace_back(control.text).c_str();
            });
            user.Key(SDLK_ESCAPE);
            user.Install();
            platform::ShowMessageBox(request);
            ASSERT_TRUE(user.finished());
        }
        CheckShot(box);

        // The same texts and buttons in a dialog of the runtime's own, without the icon.
        platform::MessageBoxLayout layout;
        platform::LayOutMessageBox(request, layout);
        std::vector<platform::DialogControl> same;
        for (const platform::DialogControl& c : layout.controls)
            if (c.kind != ControlKind::Icon) same.push_back(c);
        platform::DialogTemplate reference = layout.resource;
        reference.title = "reference";
        reference.controls = same;
        Shot drawn;
        {
            DialogUser user;
            TakeShot(user, std::string("box_") + kind.name + "_reference.png", drawn).Do([](Dialog& d) { d.End(2); });
            user.Install();
            platform::RunModalDialog(reference, NoProc, nullptr);
            ASSERT_TRUE(user.finished());
        }
        Screen a, b;
        ASSERT_TRUE(platform::LoadImageFile(box.path, a.image));
        ASSERT_TRUE(platform::LoadImageFile(drawn.path, b.image));
        ASSERT_EQ(a.image.width, b.image.width);
        ASSERT_EQ(a.image.height, b.image.height);
        int compared = 0;
        for (const auto& [control, r] : box.controls) {
            if (control.kind == ControlKind::Icon) continue;
            // Inside the frames: the default button's edge differs, its face and label do not.
            platform::PixelRect inner = control.kind == ControlKind::Label ? r : platform::PixelRect{r.x + 3, r.y + 3, r.width - 6, r.height - 6};
            EXPECT_GT(a.Count(inner, Dark), 20) << (control.text ? control.text : "");
            for (int y = inner.y; y < inner.y + inner.height; ++y)
                for (int x = inner.x; x < inner.x + inner.width; ++x, ++compared)
                    ASSERT_EQ(a.At(x, y), b.At(x, y)) << control.text << " at " << x << ", " << y;
        }
        EXPECT_GT(compared, 2000);
    }
}

}  // namespace
