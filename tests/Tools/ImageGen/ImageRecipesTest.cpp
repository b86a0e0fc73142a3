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

int AlphaOf(const Picture& p, uint32_t x, uint32_t y)
{
    return PixelOf(p, x, y)[3];
}

// Soft edges fade only where the mask says, from the colour's alpha in the middle to nearly 0 at
// the border pixels; a zero border is hard.
TEST(ImageRecipes, SoftPicturesFadeTowardsTheirMaskedEdges)
{
    struct Case
    {
        const char* what;
        const char* line;
        uint32_t x, y;
        int alpha;
    };
    // 16 x 16 pictures with a 4-pixel border: the pixel centre 0.5 in gets 0.5 / 4 of the alpha.
    const Case cases[] = {
        {"all round: the middle", "a.png soft 16 16 0 0 0 255 15 4", 8, 8, 255},
        {"all round: the left pixel", "a.png soft 16 16 0 0 0 255 15 4", 0, 8, 32},
        {"all round: the right pixel", "a.png soft 16 16 0 0 0 255 15 4", 15, 8, 32},
        {"all round: the top pixel", "a.png soft 16 16 0 0 0 255 15 4", 8, 0, 32},
        {"all round: two in from the bottom", "a.png soft 16 16 0 0 0 255 15 4", 8, 14, 96},
        {"all round: a corner takes the nearer edge", "a.png soft 16 16 0 0 0 255 15 4", 0, 1, 32},
        {"top and bottom only: the left pixel is hard", "a.png soft 16 16 0 0 0 255 10 4", 0, 8, 255},
        {"top and bottom only: the top pixel fades", "a.png soft 16 16 0 0 0 255 10 4", 0, 0, 32},
        {"the colour's own alpha is the most", "a.png soft 16 16 0 0 0 128 15 4", 8, 8, 128},
        {"no border: hard", "a.png soft 16 16 0 0 0 255 15 0", 0, 0, 255},
        // The diagonal from (16, 0) to (0, 8): dark above-left, clear below-right, half on it.
        {"diagonal: the top-left corner", "a.png softdiagonal 16 8 0 0 0 255 2", 0, 0, 255},
        {"diagonal: the bottom-right corner", "a.png softdiagonal 16 8 0 0 0 255 2", 15, 7, 0},
        {"diagonal: hard without a border, above", "a.png softdiagonal 16 8 0 0 0 255 0", 5, 4, 255},
        {"diagonal: hard without a border, below", "a.png softdiagonal 16 8 0 0 0 255 0", 9, 4, 0},
    };
    for (const Case& c : cases) {
        const Picture p = ParseRecipes(c.line, "r")[0].picture;
        EXPECT_EQ(AlphaOf(p, c.x, c.y), c.alpha) << c.what;
        EXPECT_EQ(PixelOf(p, c.x, c.y)[0], 0) << c.what;
    }
    // Across the diagonal's fade the alpha falls steadily, and symmetrically about its middle.
    const Picture d = ParseRecipes("a.png softdiagonal 32 32 0 0 0 255 8", "r")[0].picture;
    for (uint32_t x = 1; x < 32; ++x)
        EXPECT_LE(AlphaOf(d, x, x), AlphaOf(d, x - 1, x - 1)) << x;
    for (uint32_t x = 0; x < 32; ++x)
        EXPECT_NEAR(AlphaOf(d, x, x) + AlphaOf(d, 31 - x, 31 - x), 255, 1) << x;
}

// Discs: the colour inside the circle, clear outside, the rim fading over the border; the centre
// may sit on a corner for a quarter disc.
TEST(ImageRecipes, DiscsFillTheirCircleAndFadeAtTheRim)
{
    struct Case
    {
        const char* what;
        const char* line;
        uint32_t x, y;
        int alpha;
    };
    const Case cases[] = {
        // A 16-pixel dot of radius 8 with a 2-pixel rim. The end pixel of the row under the centre
        // is sqrt(7.5^2 + 0.5^2) = 7.517 out: 0.483 / 2 of the alpha; the next 1.481 / 2.
        {"dot: the middle", "a.png disc 16 16 255 255 255 200 8 8 8 2", 8, 8, 200},
        {"dot: the left end of the middle row", "a.png disc 16 16 255 255 255 200 8 8 8 2", 0, 8, 48},
        {"dot: one further in", "a.png disc 16 16 255 255 255 200 8 8 8 2", 1, 8, 148},
        {"dot: the corner is clear", "a.png disc 16 16 255 255 255 200 8 8 8 2", 0, 0, 0},
        {"dot: the top of the cap", "a.png disc 16 16 255 255 255 200 8 8 8 2", 8, 0, 48},
        // A quarter disc about the top-left corner, hard edged.
        {"quarter: at the centre", "a.png disc 8 8 255 255 255 255 0 0 8 0", 0, 0, 255},
        {"quarter: just inside the radius", "a.png disc 8 8 255 255 255 255 0 0 8 0", 5, 5, 255},
        {"quarter: outside the radius", "a.png disc 8 8 255 255 255 255 0 0 8 0", 6, 6, 0},
        {"quarter: along the top edge", "a.png disc 8 8 255 255 255 255 0 0 8 0", 7, 0, 255},
    };
    for (const Case& c : cases) {
        const Picture p = ParseRecipes(c.line, "r")[0].picture;
        EXPECT_EQ(AlphaOf(p, c.x, c.y), c.alpha) << c.what;
        EXPECT_EQ(PixelOf(p, c.x, c.y)[0], 255) << c.what;
    }
    // Round: every pixel of the dot mirrors across both axes and the diagonal.
    const Picture dot = ParseRecipes("a.png disc 16 16 255 255 255 255 8 8 8 3", "r")[0].picture;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            EXPECT_EQ(AlphaOf(dot, x, y), AlphaOf(dot, 15 - x, y)) << x << "," << y;
            EXPECT_EQ(AlphaOf(dot, x, y), AlphaOf(dot, x, 15 - y)) << x << "," << y;
            EXPECT_EQ(AlphaOf(dot, x, y), AlphaOf(dot, y, x)) << x << "," << y;
        }
}

// "HI" at scale 2 on a 30 by 20 picture: 11 blocks of 2 pixels wide, centred from (4, 3).
TEST(ImageRecipes, LetteredPicturesDrawTheirCapitalsCentredOnTheBackground)
{
    const std::vector<Recipe> recipes =
        ParseRecipes("logo.png lettered 30 20 10 20 30 255 250 240 200 255 2 72 73\n", "pictures.txt");
    ASSERT_EQ(recipes.size(), 1u);
    const Picture& p = recipes[0].picture;
    ASSERT_EQ(p.width, 30u);
    ASSERT_EQ(p.height, 20u);
    const std::vector<uint8_t> ink{250, 240, 200, 255};
    const std::vector<uint8_t> paper{10, 20, 30, 255};
    EXPECT_EQ(PixelOf(p, 0, 0), paper);
    EXPECT_EQ(PixelOf(p, 4, 3), ink);    // H's left stem, top
    EXPECT_EQ(PixelOf(p, 6, 3), paper);  // between H's stems
    EXPECT_EQ(PixelOf(p, 6, 9), ink);    // H's bar, the fourth row
    EXPECT_EQ(PixelOf(p, 12, 16), ink);  // H's right stem, bottom
    EXPECT_EQ(PixelOf(p, 14, 3), paper); // the gap between the letters
    EXPECT_EQ(PixelOf(p, 16, 3), paper); // I's top bar starts a block in
    EXPECT_EQ(PixelOf(p, 18, 3), ink);
    EXPECT_EQ(PixelOf(p, 18, 5), paper);
    EXPECT_EQ(PixelOf(p, 20, 9), ink);   // I's stem
    EXPECT_EQ(PixelOf(p, 25, 3), paper); // right of the line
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
        {"a.png soft 4 4 0 0 0 255 16 2", "pictures.txt:1: the soft edges are a mask of 0 to 15"},
        {"a.png soft 4 4 0 0 0 255 15 -1", "pictures.txt:1: a border must be 0 to 4096"},
        {"a.png soft 4 4 0 0 0 300 15 1", "pictures.txt:1: a colour channel must be 0 to 255"},
        {"a.png softdiagonal 4 4 0 0 0 255", "pictures.txt:1: \"softdiagonal\" takes 7 numbers, got 6"},
        {"a.png disc 4 4 0 0 0 255 2 2 2", "pictures.txt:1: \"disc\" takes 10 numbers, got 9"},
        {"a.png disc 4 4 0 0 0 255 2 2 -2 1", "pictures.txt:1: a centre, radius or border must be 0 to 4096"},
        {"a.png disc 4 4 0 0 999 255 2 2 2 1", "pictures.txt:1: a colour channel must be 0 to 255"},
        {"a.png lettered 40 10 0 0 0 255 255 255 255 255 1", "pictures.txt:1: \"lettered\" takes a size, two colours, "
                                                             "a scale and letters"},
        {"a.png lettered 40 10 0 0 0 255 255 255 255 256 1 65", "pictures.txt:1: a colour channel must be 0 to 255"},
        {"a.png lettered 40 10 0 0 0 255 255 255 255 255 1 97",
         "pictures.txt:1: the letters must be A to Z or spaces and fit the picture at their scale"},
        {"a.png lettered 10 10 0 0 0 255 255 255 255 255 1 65 66",
         "pictures.txt:1: the letters must be A to Z or spaces and fit the picture at their scale"},
        {"a.png lettered 40 10 0 0 0 255 255 255 255 255 0 65", "pictures.txt:1: the letters must be A to Z or "
                                                                "spaces and fit the picture at their scale"},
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
