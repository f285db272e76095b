// Where the only OpenGL is Mesa's rasteriser on the processor, the game's own software renderer is
// the default; a GPU's driver is kept.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/video/renderer.h"

namespace {

// The strings are what an OpenGL driver reports as its renderer name: llvmpipe, softpipe, swrast
// and "Software Rasterizer" run on the processor, while a GPU driven through Mesa and virgl must
// not be passed over, so the word Mesa alone cannot decide. An empty name counts as no software
// rasteriser.
TEST(RendererChoice, OpenGlOnTheProcessorIsPassedOver) {
    struct Case {
        const char* glRenderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 (swrast)", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (Mesa)", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::IsSoftwareRasteriser(c.glRenderer), c.software) << c.glRenderer;
}

// Unset and empty must both read as no driver named, while any name counts.
TEST(RendererChoice, TheEnvironmentNamesTheDriverOverTheChoice) {
    const char* saved = std::getenv("SDL_RENDER_DRIVER");
    // Copied because the pointer getenv gave may not survive the setenv calls below.
    const std::string keep = saved ? saved : "";
    unsetenv("SDL_RENDER_DRIVER");
    EXPECT_FALSE(platform::RenderDriverNamedByEnvironment());
    setenv("SDL_RENDER_DRIVER", "", 1);
    EXPECT_FALSE(platform::RenderDriverNamedByEnvironment());
    setenv("SDL_RENDER_DRIVER", "opengl", 1);
    EXPECT_TRUE(platform::RenderDriverNamedByEnvironment());
    // Puts back what was found, so later tests see the same environment.
    if (saved) setenv("SDL_RENDER_DRIVER", keep.c_str(), 1);
    else unsetenv("SDL_RENDER_DRIVER");
}

}  // namespace
