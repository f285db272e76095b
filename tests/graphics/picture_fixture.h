#pragma once
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "services/debug_log.h"
#include "services/frame.h"
#include "services/settings.h"
#include "graphics/data_pack.h"
#include "graphics/display.h"
#include "graphics/pack_writer.h"
#include "graphics/picture_sets.h"
#include "graphics/pictures.h"
#include "platform/video/image_file.h"
#include "platform/system/text_encoding.h"
#include "platform/video/window.h"
#include "temp_dir.h"

// An image file's bytes (PNG, or 24-bit BMP for any other extension).
inline std::vector<uint8_t> EncodeImage(const platform::ImagePixels& image, const std::string& extension) {
    TempDir dir;
    const std::string path = dir / ("image" + extension);
    if (!platform::SaveImageFile(image, path)) return {};
    return ReadBytes(path);
}

inline platform::ImagePixels SolidImage(int width, int height, uint32_t argb) {
    return {width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, argb)};
}

// A window, the software renderer and its sprite batch as the display makes them, the current
// folder moved into a fresh folder (where the picture pack and the log are), and every
// picture-related global put back to its start state.
class PictureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = platform::Window::Create("test", 640, 480, true, true);
        ASSERT_NE(window, nullptr);
    }
    static void TearDownTestSuite() {
        window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void SetUp() override {
        ASSERT_NE(getcwd(previousFolder, sizeof previousFolder), nullptr);
        ASSERT_EQ(chdir(folder.path().c_str()), 0);
        debugLevel = 0;
        logStarted = 0;
        Settings = SettingsRecord{};
        drawFrame = 1;
        hadSpareTime = 0;
        platform::RenderResult failure;
        pDevice = platform::Renderer::Create(*window, {"software", false}, &failure);
        ASSERT_TRUE(pDevice);
        pDevice->SetCaptureFrames(true);
        pSprite = std::make_unique<platform::SpriteBatch>(*pDevice);
        WritePicturePack({});
    }

    void TearDown() override {
        debugLevel = 0;
        ClearAllPictures();
        for (int16_t& w : pictureWidth) w = 0;
        for (int16_t& h : pictureHeight) h = 0;
        currentPictureSet = nullptr;
        pSprite.reset();
        pDevice.reset();
        ASSERT_EQ(chdir(previousFolder), 0);
    }

    // Every picture of the table as a small PNG of its own colour, except the ones given.
    static void WritePicturePack(const std::map<std::string, std::vector<uint8_t>>& replaced) {
        static std::vector<std::vector<uint8_t>> standard;
        if (standard.empty())
            for (int id = 0; id < NUMSURFACES; ++id)
                standard.push_back(EncodeImage(SolidImage(2 + id % 5, 3, ColourOf(id)), ".png"));
        std::vector<PackEntry> entries;
        for (int id = 0; id < NUMSURFACES; ++id) {
            auto it = replaced.find(surfaces[id]);
            entries.push_back({surfaces[id], it != replaced.end() ? it->second : standard[id]});
        }
        ASSERT_TRUE(WritePack(kPicturePackFile, entries, nullptr));
    }

    static uint32_t ColourOf(int id) { return 0xFF000000u | (static_cast<uint32_t>(id) * 0x9E3779B1u >> 8); }

    // The log's messages, without their time stamps, converted back to compare with UTF-8 texts.
    static std::vector<std::string> LogMessages() {
        std::vector<std::string> messages;
        const std::vector<uint8_t> bytes = ReadBytes(kLogFileName);
        std::string text(bytes.begin(), bytes.end());
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            const size_t stamp = line.find("] ");
            if (line.size() > 0 && line[0] == '[' && stamp != std::string::npos) messages.push_back(line.substr(stamp + 2));
            start = end + 2;
        }
        return messages;
    }
    static std::string Sjis(const char* utf8) { return platform::Utf8ToShiftJis(utf8); }

    // Ends the open frame, presents it and returns what was shown.
    platform::ImagePixels PresentFrame() {
        pSprite->End();
        pDevice->EndScene();
        pDevice->Present();
        platform::ImagePixels frame;
        EXPECT_TRUE(pDevice->ReadPresentedFrame(frame));
        return frame;
    }
    static uint32_t PixelAt(const platform::ImagePixels& frame, int x, int y) {
        return frame.argb[static_cast<size_t>(y) * frame.width + x];
    }
    void BeginFrame() {
        pDevice->BeginScene();
        pSprite->Begin();
        pDevice->Clear(0xFF000000u);
    }

    static inline std::unique_ptr<platform::Window> window;
    TempDir folder;
    char previousFolder[4096];
};
