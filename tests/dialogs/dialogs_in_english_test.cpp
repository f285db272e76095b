// The launcher and the settings dialog in English: every title, label, button, check box and
// list entry fits its control in the dialog font, and a frame of each shows the labels whole.
// Each language runs in a child process: the language and the dialog font are chosen once.
#include <cstdlib>
#include <filesystem>

#include "app/launcher.h"
#include "dialog_fixture.h"
#include "dialog_user.h"
#include "platform/dialogs/dialog_internal.h"
#include "platform/video/image_file.h"
#include "platform/system/system_info.h"
#include "services/settings_io.h"
#include "services/translation.h"

using namespace dialog_test;
using platform::ControlKind;
using platform::Dialog;

namespace {

// Translations are looked up in a "locale" folder beside the test program itself, so the child
// finds them whatever the working directory is.
std::string LocaleFolder() { return platform::FolderOf(platform::ProgramFilePath()) + "/locale"; }

// A pixel counts as ink only when each of its three low bytes is below 0x90; the top byte is
// ignored. For example 0xFF808080 is dark, while 0xFF909090 is not.
bool Dark(uint32_t argb) { return (argb & 0xFF) < 0x90 && ((argb >> 8) & 0xFF) < 0x90 && ((argb >> 16) & 0xFF) < 0x90; }

// Counts every failed check in the child process. ShowBothInEnglish exits with this count, so a
// single misfit already fails the parent's EXPECT_EXIT.
int misfits = 0;

// Writes the text, its measured size and the room it had to stderr, where the death test shows it,
// and then counts it.
void Misfit(const std::string& what, float width, float room) {
    std::fprintf(stderr, "%s: %.0f pixels, room for %.0f\n", what.c_str(), width, room);
    ++misfits;
}

// Checks every control of the dialog on show against its rectangle.
void CheckFits(Dialog& d) {
    // Measures in the very face and point size that the dialog's resource names, so widths match
    // what the dialog draws.
    const platform::DialogFont& f = platform::SharedDialogFont(d.resource().fontFace, d.resource().fontPoints);
    auto width = [&f](const std::string& text) {
        // The mnemonic marker is stripped first, so only the shown characters are measured. With
        // FLT_MAX as the wrap width the result is the width of a single unwrapped line.
        const std::string shown = platform::ParseMnemonic(text).shown;
        return f.font->CalcTextSizeA(f.size, FLT_MAX, 0, shown.c_str(), shown.c_str() + shown.size()).x;
    };
    for (size_t i = 0; i < d.resource().controls.size(); ++i) {
        const platform::DialogControl& c = d.resource().controls[i];
        // The control's rectangle in pixels, after the dialog's own units have been converted with
        // this font.
        const platform::PixelRect r = d.ControlRectAt(i);
        const float w = float(r.width);
        // A control without text is measured as an empty string, which has width 0 and never
        // misfits.
        const std::string text = c.text ? Tr(c.text) : "";
        switch (c.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefaultPushButton:
            // Buttons are measured by the text they show now (ItemText), not the resource text,
            // and must leave 4 pixels of their rectangle free.
            if (width(d.ItemText(c.id)) > w - 4) Misfit(d.ItemText(c.id), width(d.ItemText(c.id)), w - 4);
            break;
        case ControlKind::AutoCheckBox:
            // A check box's text gets 17 pixels less than its rectangle, a group box's 16 and a
            // drop-down entry's 20.
            if (width(text) > w - 17) Misfit(text, width(text), w - 17);
            break;
        case ControlKind::GroupBox:
            if (width(text) > w - 16) Misfit(text, width(text), w - 16);
            break;
        case ControlKind::Label:
        case ControlKind::SunkenLabel: {
            const float inset = c.kind == ControlKind::SunkenLabel ? 1 : 0;
            // Labels wrap, so the check is on height: the text is wrapped to the width left after
            // the inset, which is 1 pixel on each side for a sunken label.
            const size_t lines = platform::WrapText(f.font, f.size, platform::ParseMnemonic(text).shown, w - 2 * inset).size();
            // n lines take n × (size + 1) − 1 pixels. For example, 3 lines at size 12 need 3 × 13
            // − 1 = 38 pixels, which must fit within r.height minus twice the inset.
            const float height = float(lines) * (f.size + 1) - 1;
            if (height > float(r.height) - 2 * inset)
                Misfit(text + " (" + std::to_string(lines) + " lines in " + std::to_string(r.width) + " pixels, " +
                           std::to_string(int(width(text))) + " wide)",
                       height, float(r.height) - 2 * inset);
            break;
        }
        case ControlKind::DropDownList:
            // Every entry of the list is checked, not only the selected one, because any entry can
            // be shown when the list opens.
            for (int k = 0; k < d.ComboCount(c.id); ++k)
                if (width(d.ComboEntry(c.id, k)) > w - 20) Misfit(d.ComboEntry(c.id, k), width(d.ComboEntry(c.id, k)), w - 20);
            break;
        // These kinds carry no text to measure.
        case ControlKind::Bitmap:
        case ControlKind::Icon:
        case ControlKind::Slider: break;
        }
    }
}

// In the frame: no text ink right of any text control's rectangle where nothing else stands.
void CheckShot(const std::string& path, const std::vector<platform::PixelRect>& rects) {
    platform::ImagePixels image;
    if (!platform::LoadImageFile(path, image)) {
        Misfit("no frame " + path, 0, 0);
        return;
    }
    // The image is stored row by row, width pixels per row. The index is computed in size_t so the
    // product cannot overflow int.
    auto at = [&image](int x, int y) { return image.argb[size_t(y) * size_t(image.width) + size_t(x)]; };
    // A pixel within 2 pixels of any text rectangle belongs to that control. A rectangle never
    // covers its own strip, which starts at its right edge + 2.
    auto covered = [&rects](int x, int y) {
        for (const platform::PixelRect& o : rects)
            if (x >= o.x - 2 && x < o.x + o.width + 2 && y >= o.y - 2 && y < o.y + o.height + 2) return true;
        return false;
    };
    // For each rectangle, the 10 columns from right + 2 to right + 11 are scanned over its clipped
    // rows. For example, x = 10 and width = 100 scans columns 112 to 121.
    for (const platform::PixelRect& r : rects)
        for (int y = std::max(0, r.y); y < std::min(image.height, r.y + r.height); ++y)
            for (int x = r.x + r.width + 2; x < std::min(image.width, r.x + r.width + 12); ++x)
                if (!covered(x, y) && Dark(at(x, y))) {
                    // Only the first ink found is reported, so one overrun counts once per frame.
                    Misfit(path + " ink at " + std::to_string(x) + "," + std::to_string(y), 0, 0);
                    return;
                }
}

// The launcher's picture whole inside the dialog and centred across it, whatever the English
// dialog font makes of the dialog's units.
void CheckPicture(Dialog& d) {
    for (size_t i = 0; i < d.resource().controls.size(); ++i) {
        if (d.resource().controls[i].kind != ControlKind::Bitmap) continue;
        const platform::PixelRect p = d.PictureRectAt(i), client = d.ClientRect();
        // The picture must have a positive width and lie wholly inside the client area.
        if (p.width <= 0 || p.x < 0 || p.y < 0 || p.x + p.width > client.width || p.y + p.height > client.height)
            Misfit("the launcher's picture at " + std::to_string(p.x) + "," + std::to_string(p.y) + " " +
                       std::to_string(p.width) + "x" + std::to_string(p.height),
                   float(p.x + p.width), float(client.width));
        // Centred means |2x + w − clientWidth| ≤ 2. With a client width of 400 and a picture width
        // of 300, x = 51 gives 2 and passes, while x = 52 gives 4 and fails.
        if (std::abs(2 * p.x + p.width - client.width) > 2)
            Misfit("the launcher's picture is not centred", float(p.x), float((client.width - p.width) / 2));
    }
}

// All non-bitmap rectangles: they are both the strips CheckShot scans and the areas that excuse
// ink next to another control.
std::vector<platform::PixelRect> TextRects(Dialog& d) {
    std::vector<platform::PixelRect> rects;
    for (size_t i = 0; i < d.resource().controls.size(); ++i)
        if (d.resource().controls[i].kind != ControlKind::Bitmap) rects.push_back(d.ControlRectAt(i));
    return rects;
}

// In the child: both dialogs in English, checked and photographed; exits with the misfits.
[[noreturn]] void ShowBothInEnglish() {
    SetUpTranslation(LocaleFolder(), kLanguageEnglish);
    // Exit codes 101 to 103 mark a broken run. They stay apart from misfit counts because those
    // are capped at 100.
    if (ShownLanguage() != kLanguageEnglish) std::exit(101);
    // The launcher's picture from the build, wherever the test works.
    platform::SetDataFolder(platform::FolderOf(platform::ProgramFilePath()));
    std::vector<platform::PixelRect> launcher, settings;
    std::string launcherTitle, settingsTitle;
    DialogUser user;
    // Steps added before any In wait for no title and run in whatever dialog comes first, which is
    // the launcher.
    user.Screenshot("dialog_screens/launcher_en.png")
        .Do([&](Dialog& d) {
            CheckFits(d);
            CheckPicture(d);
            launcher = TextRects(d);
            launcherTitle = d.title();
        })
        .Click(1001)
        .In(Tr("設定 - KESTOVAR"))
        .Screenshot("dialog_screens/settings_en.png")
        .Do([&](Dialog& d) {
            CheckFits(d);
            settings = TextRects(d);
            settingsTitle = d.title();
        })
        .Key(SDLK_ESCAPE)
        .In("")
        .Key(SDLK_ESCAPE);
    user.Install();
    RunLauncher();
    // RunLauncher returns once the launcher closes. Steps left over mean the script never reached
    // its end.
    if (!user.finished()) std::exit(102);
    // Both titles must come out in English: the launcher's must contain "Trial", and the settings
    // title must be translated.
    if (launcherTitle.find("Trial") == std::string::npos || settingsTitle != "Settings - KESTOVAR") std::exit(103);
    // The frames are checked only after RunLauncher has returned, against the rectangles recorded
    // while the dialogs were open.
    CheckShot("dialog_screens/launcher_en.png", launcher);
    CheckShot("dialog_screens/settings_en.png", settings);
    std::exit(std::min(misfits, 100));
}

class DialogsInEnglish : public DialogTest {};

TEST_F(DialogsInEnglish, EveryLabelFitsItsControlAndShowsWhole) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Created in the parent, so the child's screenshots have a folder to go into.
    std::filesystem::create_directories("dialog_screens");
    EXPECT_EXIT(ShowBothInEnglish(), ::testing::ExitedWithCode(0), "");
}

class LanguageSetting : public DialogTest {
protected:
    void Store(const std::string& text) {
        auto key = platform::RegistryStore::OpenKey(registryPath, kRegistryKeyPath);
        ASSERT_TRUE(key);
        // Written as a string value that includes its terminating NUL, hence text.size() + 1
        // bytes.
        key->Set("language", platform::kRegSz,
                 std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.c_str()), text.size() + 1));
        key->Close();
    }
};

// Each language named in itself; the choice is stored for the next start and changes nothing
// shown now.
TEST_F(LanguageSetting, TheListNamesEachLanguageInItselfAndOkStoresTheChoice) {
    Store("ja");
    ASSERT_TRUE(ReadSettingsAtStartup("/k"));
    // The stored "ja" is read back at startup before the dialog opens.
    EXPECT_STREQ(Settings.language, "ja");
    std::vector<std::string> entries;
    int selected = -1;
    DialogUser user;
    user.In("設定 - KESTOVAR")
        .Do([&](Dialog& d) {
            for (int k = 0; k < d.ComboCount(1040); ++k) entries.push_back(d.ComboEntry(1040, k));
            selected = d.ComboSelection(1040);
        })
        .Choose(1040, 2)
        .Click(platform::kIdOk);
    user.Install();
    // Set after Install, which still counts because Drive reads frameBudget on every frame through
    // the captured this.
    user.frameBudget = 5000;
    RunSettingsDialog(nullptr);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(entries, (std::vector<std::string>{"自動", "日本語", "English"}));
    // The list opens on index 1, the entry that matches the stored "ja".
    EXPECT_EQ(selected, 1);
    auto stored = Stored("language");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, platform::kRegSz);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored->data.data())), "en");
    EXPECT_STREQ(Settings.language, "en");
    // The message still comes back untranslated: the language loaded at start stays in force for
    // this run.
    EXPECT_STREQ(Tr("設定を保存しました。"), "設定を保存しました。");
}

// Anything but a language code follows the environment, and never overruns the setting.
TEST_F(LanguageSetting, AStoredValueThatIsNoLanguageCodeFollowsTheEnvironment) {
    // A path, a value with a semicolon, 200 characters and an empty string, each of which must be
    // rejected.
    for (const std::string& bad : {std::string("../../etc"), std::string("en;rm"), std::string(200, 'e'), std::string("")}) {
        SCOPED_TRACE(bad);
        // Setting "en" first shows that reading cleared the setting rather than leaving the old
        // value in place.
        std::snprintf(Settings.language, sizeof Settings.language, "%s", "en");
        Store(bad);
        ASSERT_TRUE(ReadSettingsAtStartup("/k"));
        EXPECT_STREQ(Settings.language, "");
    }
}

}  // namespace
