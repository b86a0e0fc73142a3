// The start hook's render targets and the environment ramp: sizes and formats of the targets, the
// ramp's rows from the environments' light curves, and the release.
#include "Game/Front/GameRenderTargets.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Game/Definitions/Base/EnvironmentDefinition.h"

namespace qrn {
namespace {

std::unique_ptr<EnvironmentDefinition> ReadEnvironment(const std::string& lights)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(("<Environment>" + lights + "</Environment>").c_str()));
    auto environment = std::make_unique<EnvironmentDefinition>();
    environment->Read(document.child("Environment"));
    return environment;
}

struct Rgba
{
    int r, g, b, a;
};

Rgba PixelAt(const std::vector<std::uint8_t>& pixels, int row, int column)
{
    const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(row) * kEnvironmentRampWidth + column) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void ExpectPixel(const std::vector<std::uint8_t>& pixels, int row, int column, Rgba want, int tolerance = 0)
{
    const Rgba got = PixelAt(pixels, row, column);
    EXPECT_LE(std::abs(got.r - want.r), tolerance) << "row " << row << " column " << column;
    EXPECT_LE(std::abs(got.g - want.g), tolerance) << "row " << row << " column " << column;
    EXPECT_LE(std::abs(got.b - want.b), tolerance) << "row " << row << " column " << column;
    EXPECT_LE(std::abs(got.a - want.a), tolerance) << "row " << row << " column " << column;
}

TEST(EnvironmentRampTest, RowsFollowTheLightCurvesByDepthClampedToBytes)
{
    // a: from warm at depth 0 to cold at 300; b: out of range values, its last key at 150; c: no keys.
    const auto a = ReadEnvironment(R"(<Light Depth="0" Ambient="1, 0.5, 0" LightMapFactor="0"/>
                                      <Light Depth="300" Ambient="0, 0.5, 1" LightMapFactor="1"/>)");
    const auto b = ReadEnvironment(R"(<Light Depth="0" Ambient="2, -1, 0.5" LightMapFactor="3"/>
                                      <Light Depth="150" Ambient="0.25, -1, 0.5" LightMapFactor="3"/>)");
    const auto c = ReadEnvironment("");
    const std::vector<std::uint8_t> pixels = BuildEnvironmentRampPixels({a.get(), b.get(), c.get()});
    ASSERT_EQ(pixels.size(), 65536u);

    for (int column : {0, 1, 128, 255})
        ExpectPixel(pixels, 0, column, {255, 255, 255, 0});
    struct Case
    {
        int row;
        int column;
        Rgba want;
        int tolerance;
    };
    const Case cases[] = {
        {1, 0, {255, 127, 0, 0}, 0},
        {1, 255, {0, 127, 255, 255}, 0},
        // Depth 150.6: halfway, within a byte of rounding.
        {1, 128, {127, 127, 127, 128}, 1},
        {1, 64, {191, 127, 63, 64}, 1},
        // Clamped at both ends; past the last key its values hold.
        {2, 0, {255, 0, 127, 255}, 0},
        {2, 200, {63, 0, 127, 255}, 0},
        {2, 255, {63, 0, 127, 255}, 0},
        // Without keys the curve is the default stop: unlit white.
        {3, 0, {255, 255, 255, 0}, 0},
        {3, 255, {255, 255, 255, 0}, 0},
        // Rows without an environment stay zero.
        {4, 0, {0, 0, 0, 0}, 0},
        {63, 255, {0, 0, 0, 0}, 0},
    };
    for (const Case& test : cases)
        ExpectPixel(pixels, test.row, test.column, test.want, test.tolerance);
}

TEST(EnvironmentRampTest, MoreThanSixtyThreeEnvironmentsKeepTheFirstSixtyThree)
{
    // Environment k has the red level 3k, so every row names its environment.
    std::vector<std::unique_ptr<EnvironmentDefinition>> owned;
    std::vector<const EnvironmentDefinition*> environments;
    for (int k = 1; k <= 70; ++k) {
        const std::string red = std::to_string((3.0 * k + 0.5) / 255.0);
        owned.push_back(ReadEnvironment("<Light Depth=\"0\" Ambient=\"" + red + ", 0, 0\" LightMapFactor=\"0\"/>"));
        environments.push_back(owned.back().get());
    }
    const std::vector<std::uint8_t> pixels = BuildEnvironmentRampPixels(environments);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kEnvironmentRampWidth * kEnvironmentRampHeight * 4));
    ExpectPixel(pixels, 0, 17, {255, 255, 255, 0});
    for (int row = 1; row < kEnvironmentRampHeight; ++row)
        ExpectPixel(pixels, row, 200, {3 * row, 0, 0, 0});
}

// A curve emptied of every stop has nothing to sample; the rows around it are unaffected.
TEST(EnvironmentRampTest, AnEnvironmentWithoutLightStopsKeepsItsRowZero)
{
    const auto before = ReadEnvironment(R"(<Light Depth="0" Ambient="0.5, 0.5, 0.5" LightMapFactor="1"/>)");
    auto empty = ReadEnvironment("");
    empty->Lights.clear();
    const auto after = ReadEnvironment(R"(<Light Depth="0" Ambient="0, 0, 1" LightMapFactor="0"/>)");
    const std::vector<std::uint8_t> pixels = BuildEnvironmentRampPixels({before.get(), empty.get(), after.get()});
    for (int column : {0, 100, 255}) {
        ExpectPixel(pixels, 0, column, {255, 255, 255, 0});
        ExpectPixel(pixels, 1, column, {127, 127, 127, 255});
        ExpectPixel(pixels, 2, column, {0, 0, 0, 0});
        ExpectPixel(pixels, 3, column, {0, 0, 255, 0});
    }
}

TEST(GameRenderTargetsTest, CreatesTheTargetsAndTheRampAndReleasesThemAll)
{
    GameRenderTargets targets;
    CreateGameRenderTargets(targets);
    ASSERT_NE(targets.visualizerTarget, nullptr);
    EXPECT_EQ(targets.visualizerTarget->GetSize(), iVector2(1024, 512));
    EXPECT_EQ(targets.visualizerTarget->texture->format, 0);
    for (const auto& target : targets.minimapTargets) {
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->GetSize(), iVector2(1536, 768));
        EXPECT_EQ(target->texture->format, 2);
    }
    EXPECT_NE(targets.minimapTargets[0], targets.minimapTargets[1]);

    const std::shared_ptr<PhysicalTexture> ramp = targets.environmentRamp.physical;
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->textureWidth, 256);
    EXPECT_EQ(ramp->textureHeight, 64);
    EXPECT_EQ(ramp->format, 0);
    // Sampled texel by texel, clamped, without mip levels or a level-of-detail limit.
    EXPECT_EQ(ramp->sampling.filter, 0);
    EXPECT_EQ(ramp->sampling.mipmaps, 0);
    EXPECT_EQ(ramp->sampling.wrapU, 0);
    EXPECT_EQ(ramp->sampling.wrapV, 0);
    EXPECT_EQ(ramp->sampling.lodBias, 0.0f);
    EXPECT_EQ(ramp->sampling.maxLod, std::numeric_limits<float>::infinity());

    // A second build replaces the ramp.
    BuildEnvironmentRampTexture(targets);
    EXPECT_NE(targets.environmentRamp.physical, ramp);

    ReleaseGameRenderTargets(targets);
    EXPECT_EQ(targets.visualizerTarget, nullptr);
    EXPECT_EQ(targets.minimapTargets[0], nullptr);
    EXPECT_EQ(targets.minimapTargets[1], nullptr);
    EXPECT_EQ(targets.environmentRamp.physical, nullptr);
}

} // namespace
} // namespace qrn
