#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Tools/ImageGen/Lib/ImageRecipes.h"

namespace qrn::ImageGen {
namespace {

std::vector<uint8_t> PixelOf(const Picture& p, uint32_t x, uint32_t y)
{
    const auto at = p.rgba.begin() + (size_t(y) * p.width + x) * 4;
    return std::vector<uint8_t>(at, at + 4);
}

TEST(ImageRecipes, EveryKindDrawsWhatItSays)
{
    const std::vector<Recipe> recipes = ParseRecipes("# comment\n\n"
                                                     "a/solid.png solid 3 2 10 20 30 40\n"
                                                     "b/quad.png quadrants 4\n"
                                                     "c/ramp.png gradient 3 1 0 0 0 255 200 100 50 255\n"
                                                     "d/arrow.png arrow 6\n",
                                                     "recipes.txt");
    ASSERT_EQ(recipes.size(), 4u);
    EXPECT_EQ(recipes[0].path, "a/solid.png");
    EXPECT_EQ(recipes[0].picture.width, 3u);
    EXPECT_EQ(PixelOf(recipes[0].picture, 2, 1), (std::vector<uint8_t>{10, 20, 30, 40}));
    const Picture& quad = recipes[1].picture;
    EXPECT_EQ(PixelOf(quad, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(PixelOf(quad, 3, 0), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(PixelOf(quad, 0, 3), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(PixelOf(quad, 3, 3), (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(PixelOf(recipes[2].picture, 1, 0), (std::vector<uint8_t>{100, 50, 25, 255}));
    EXPECT_EQ(PixelOf(recipes[2].picture, 2, 0), (std::vector<uint8_t>{200, 100, 50, 255}));
    const Picture& arrow = recipes[3].picture;
    EXPECT_EQ(PixelOf(arrow, 0, 0)[3], 255); // the tip
    EXPECT_EQ(PixelOf(arrow, 5, 0)[3], 0);   // right of the tip is clear
    EXPECT_EQ(PixelOf(arrow, 1, 3)[0], 255); // white inside
    EXPECT_EQ(PixelOf(arrow, 0, 3)[0], 0);   // black rim
}

TEST(ImageRecipes, EncodedPicturesDecodeToTheSamePixels)
{
    const Picture p = ParseRecipes("x.png quadrants 8", "r")[0].picture;
    const std::vector<uint8_t> file = EncodePngImage(p.rgba.data(), p.width, p.height, {});
    SharedBytes pixels;
    PngImageInfo info;
    ASSERT_TRUE(DecodePngImage(file.data(), file.size(), pixels, info));
    EXPECT_EQ(std::vector<uint8_t>(pixels.get(), pixels.get() + p.rgba.size()), p.rgba);
}

TEST(ImageRecipes, BadLinesNameTheSourceAndLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a.png circle 3", "pictures.txt:1: unknown kind \"circle\""},
        {"\na.png solid 3 2 1", "pictures.txt:2: \"solid\" takes 6 numbers, got 3"},
        {"a.png arrow x", "pictures.txt:1: not a number after \"arrow\""},
        {"a.png quadrants 0", "pictures.txt:1: a side must be 1 to 4096"},
        {"a.png solid 1 1 0 0 0 256", "pictures.txt:1: a colour channel must be 0 to 255"},
    };
    for (const auto& [text, message] : cases) {
        try {
            ParseRecipes(text, "pictures.txt");
            ADD_FAILURE() << text;
        } catch (const RecipeError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

} // namespace
} // namespace qrn::ImageGen
