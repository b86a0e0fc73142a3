// The bundle's hulls: every picture a hull or one of its decals names is a PNG of the bundle, and
// each border is wider than the overlap of its tiles, else the generator builds no outline at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/Files/SharedBytes.h"
#include "Game/Definitions/Battle/HullDefinition.h"
#include "tests/Content/BundleContent.h"

namespace qrn::test {
namespace {

// Tiles of a border strip advance by their width less this.
constexpr int kBorderTileOverlap = 55;

struct PngSize
{
    bool read = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

std::uint32_t BigEndian(const std::uint8_t* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

// The size in the picture's header: the signature, then the IHDR chunk's width and height.
PngSize SizeOfPicture(const std::string& name)
{
    SharedBytes bytes;
    const std::size_t size = FileHandler::ReadFile(name + ".png", bytes, FileHandler::ContentRoot, false);
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 24 || !std::equal(kSignature, kSignature + 8, bytes.get()) ||
        std::string(reinterpret_cast<const char*>(bytes.get() + 12), 4) != "IHDR")
        return {};
    return {true, BigEndian(bytes.get() + 16), BigEndian(bytes.get() + 20)};
}

using HullContent = BundleContent;

TEST_F(HullContent, EveryHullsPicturesAreInTheBundleAndItsBorderOutgrowsTheTileOverlap)
{
    const DefinitionTable<HullDefinition>& hulls = TableOf<HullDefinition>();
    ASSERT_GT(hulls.size(), 0u);
    for (size_t h = 0; h < hulls.size(); ++h) {
        const HullDefinition& hull = hulls.At(h);
        SCOPED_TRACE(hull.Name.str());
        for (const mapped_const_string_ref& picture :
             {hull.BorderTexture, hull.BorderEndTexture, hull.CornerInTexture, hull.CornerOutTexture,
              hull.Diagonal_SW_NE_Texture, hull.Diagonal_SE_NW_Texture}) {
            ASSERT_FALSE(picture.empty());
            const PngSize size = SizeOfPicture(picture.str());
            EXPECT_TRUE(size.read) << picture.str() << ".png is not a picture of the bundle";
            EXPECT_GT(size.width, 0u) << picture.str();
            EXPECT_GT(size.height, 0u) << picture.str();
        }
        EXPECT_GT(SizeOfPicture(hull.BorderTexture.str()).width, static_cast<std::uint32_t>(kBorderTileOverlap))
            << hull.BorderTexture.str();
        for (const HullDecalDefinition* decal : hull.Decals) {
            ASSERT_NE(decal, nullptr);
            EXPECT_TRUE(SizeOfPicture(decal->Texture.str()).read)
                << decal->Name.str() << ": " << decal->Texture.str() << ".png is not a picture of the bundle";
        }
    }
}

} // namespace
} // namespace qrn::test
