#pragma once

// A real SDL window of 1280 x 720 with an OpenGL 2.1 context, under a private Xvfb with
// Mesa's software renderer, shared by every test of the executable. The content root is a
// temporary folder holding the shader stages and whatever PNG files a test writes.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"

namespace qrn::gltest {

constexpr int32_t kWindowWidth = 1280;
constexpr int32_t kWindowHeight = 720;

// Starts Xvfb, the window and the context once; false (with the reason) when it could not.
bool StartWindow(std::string& why);
// The folder the file layer reads from.
const std::filesystem::path& ContentRoot();
// Writes a file below the content root and rescans the content.
void WriteContent(const std::string& name, const std::vector<uint8_t>& bytes);

using Rgb = std::array<int, 3>;

// A w x h texture of one colour (bytes r, g, b, a), sampled nearest; needs the window's context.
std::shared_ptr<DynamicTexture> FlatTexture(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

class GLTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Binds view 0 (1280 x 720 window, 1920 x 1080 design, mode 1) and clears it.
    void BeginFrame(uint8_t r, uint8_t g, uint8_t b);
    // The RGB of the window pixel at (x, y), y from the top.
    Rgb Pixel(int x, int y) const;
    // The window pixel under a point of the design screen.
    Rgb PixelAt(float virtualX, float virtualY) const;
    static void ExpectNear(const Rgb& got, const Rgb& want, int tolerance, const std::string& what);

    std::unique_ptr<QuadBatch> quads;
    std::unique_ptr<PrimitiveBatch> primitives;
};

} // namespace qrn::gltest
