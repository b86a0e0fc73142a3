/*
 * Turns the lines of a recipe text into finished RGBA pictures in memory. ParseRecipes reads the
 * kind and integers of a line, checks their count and ranges, and only then calls the painter for
 * that kind. The painters therefore index their colour vectors and narrow values to bytes without
 * checks of their own. Lettered is the one painter that can still refuse its input, by returning
 * false, which ParseRecipes turns into a RecipeError. The first error ends the whole parse, so a
 * caller gets the pictures of all lines or none.
 */
#include "Tools/ImageGen/Lib/ImageRecipes.h"

#include "Tools/Manifest/ManifestReader.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace qrn::ImageGen {

namespace {

// Pictures are small content; a side past this is a typing mistake.
constexpr uint32_t kMaxSide = 4096;

// All four channels start at 0, fully transparent. Arrow depends on that, as it writes only the
// pixels inside its triangle.
Picture Blank(uint32_t width, uint32_t height)
{
    return Picture{width, height, std::vector<uint8_t>(size_t(width) * height * 4, 0)};
}

// Coordinates are not checked; the caller keeps x below the width and y below the height. In a
// picture 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
void Put(Picture& p, uint32_t x, uint32_t y, const uint8_t (&rgba)[4])
{
    std::copy(rgba, rgba + 4, p.rgba.begin() + (size_t(y) * p.width + x) * 4);
}

// The lower half adds 2 to the colour index and the right half adds 1. With an odd side the extra
// row and column go to the lower and right parts: a side of 5 splits into 2 and 3, and a side of 1
// is a single white pixel.
Picture Quadrants(uint32_t side)
{
    static const uint8_t kColours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    Picture p = Blank(side, side);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x)
            Put(p, x, y, kColours[(y >= side / 2 ? 2 : 0) + (x >= side / 2 ? 1 : 0)]);
    return p;
}

// Both colours must hold four channels of 0 to 255. Equal colours give a flat picture, which is
// how "solid" and the background of "lettered" are painted.
Picture Gradient(uint32_t width, uint32_t height, const std::vector<int>& from, const std::vector<int>& to)
{
    Picture p = Blank(width, height);
    for (uint32_t x = 0; x < width; ++x) {
        // Dividing by width - 1 makes the last column exactly the second colour. A width of 1
        // would divide by zero, so it takes the first colour.
        const float t = width > 1 ? static_cast<float>(x) / static_cast<float>(width - 1) : 0.0f;
        uint8_t c[4];
        // Adding 0.5 before the cast rounds to nearest: from 0 to 255 over three columns, the
        // middle one is 127.5 + 0.5 = 128.
        for (int i = 0; i < 4; ++i)
            c[i] = static_cast<uint8_t>(static_cast<float>(from[i]) + (static_cast<float>(to[i] - from[i])) * t + 0.5f);
        for (uint32_t y = 0; y < height; ++y)
            Put(p, x, y, {c[0], c[1], c[2], c[3]});
    }
    return p;
}

// The bits are those of the recipe's edge mask and can be added: 5 fades the left and right edges.
enum SoftEdge : int
{
    kSoftLeft = 1,
    kSoftTop = 2,
    kSoftRight = 4,
    kSoftBottom = 8,
};

// 0 on the edge, 1 from border pixels in; a zero border is a hard edge.
float Ramp(float distance, float border)
{
    return border > 0.0f ? std::clamp(distance / border, 0.0f, 1.0f) : 1.0f;
}

// Expects a share of 0 to 1, which keeps the result within a byte; 255 at half share rounds to
// 128.
uint8_t ScaledAlpha(int alpha, float share)
{
    return static_cast<uint8_t>(static_cast<float>(alpha) * share + 0.5f);
}

// Distances are taken from pixel centres, so the outermost pixels of a soft edge are faint but
// never quite clear, and the picture is symmetric.
Picture Soft(uint32_t width, uint32_t height, const std::vector<int>& colour, int edges, float border)
{
    Picture p = Blank(width, height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // The centre of column 0 lies 0.5 from the left edge, so a border of 4 gives it a
            // share of 0.125, and an alpha of 255 becomes 32.
            const float cx = static_cast<float>(x) + 0.5f;
            const float cy = static_cast<float>(y) + 0.5f;
            // The smallest share wins instead of the product, so in a corner the nearer edge
            // decides: 0.25 and 0.5 give 0.25, not 0.125. A mask of 0 leaves the share at 1, a
            // flat colour.
            float share = 1.0f;
            if ((edges & kSoftLeft) != 0)
                share = std::min(share, Ramp(cx, border));
            if ((edges & kSoftTop) != 0)
                share = std::min(share, Ramp(cy, border));
            // Measured from the far side, which mirrors the left edge: in a width of 10 the last
            // centre is 9.5 and its distance 0.5, as for column 0.
            if ((edges & kSoftRight) != 0)
                share = std::min(share, Ramp(static_cast<float>(width) - cx, border));
            if ((edges & kSoftBottom) != 0)
                share = std::min(share, Ramp(static_cast<float>(height) - cy, border));
            Put(p, x, y,
                {static_cast<uint8_t>(colour[0]), static_cast<uint8_t>(colour[1]), static_cast<uint8_t>(colour[2]),
                 ScaledAlpha(colour[3], share)});
        }
    }
    return p;
}

// The diagonal runs from the top-right corner to the bottom-left one; the fade is centred on it,
// so pixels on the diagonal get half the alpha.
Picture SoftDiagonal(uint32_t width, uint32_t height, const std::vector<int>& colour, float border)
{
    Picture p = Blank(width, height);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // Pixel distance to the line x / w + y / h = 1, positive on the upper-left side.
    const float norm = std::sqrt(1.0f / (w * w) + 1.0f / (h * h));
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const float cx = static_cast<float>(x) + 0.5f;
            const float cy = static_cast<float>(y) + 0.5f;
            // Dividing by the norm turns the line equation into pixels, whatever the proportions
            // of the picture. In a 4 by 4 picture the top-left centre gives 0.75 / 0.354, about
            // 2.1 pixels.
            const float distance = (1.0f - cx / w - cy / h) / norm;
            // The fade reaches half a border to each side: with a border of 8, a distance of 2
            // gives 0.75 and one of -4 gives 0. A border of 0 is a hard step, with centres exactly
            // on the line clear.
            const float share =
                border > 0.0f ? std::clamp(0.5f + distance / border, 0.0f, 1.0f) : (distance > 0.0f ? 1.0f : 0.0f);
            Put(p, x, y,
                {static_cast<uint8_t>(colour[0]), static_cast<uint8_t>(colour[1]), static_cast<uint8_t>(colour[2]),
                 ScaledAlpha(colour[3], share)});
        }
    }
    return p;
}

// Distances are taken from pixel centres; the rim fades over border pixels inside the radius.
Picture Disc(uint32_t width, uint32_t height, const std::vector<int>& colour, float cx, float cy, float radius,
             float border)
{
    Picture p = Blank(width, height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // The centre is given in pixel edges, not pixel indices: 8 is the middle of a width of
            // 16, between columns 7 and 8.
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float dy = static_cast<float>(y) + 0.5f - cy;
            // Positive inside the circle and negative outside, where the clamp below brings the
            // share to 0.
            const float inside = radius - std::sqrt(dx * dx + dy * dy);
            // With a radius of 10 and a border of 4, a pixel 8 from the centre gets 2 / 4 = 0.5,
            // and full alpha starts 6 from the centre. A border larger than the radius leaves even
            // the middle short of full alpha.
            const float share = border > 0.0f ? std::clamp(inside / border, 0.0f, 1.0f) : (inside > 0.0f ? 1.0f : 0.0f);
            Put(p, x, y,
                {static_cast<uint8_t>(colour[0]), static_cast<uint8_t>(colour[1]), static_cast<uint8_t>(colour[2]),
                 ScaledAlpha(colour[3], share)});
        }
    }
    return p;
}

// The classic arrow: a triangle from the tip down the left edge, with a black rim.
Picture Arrow(uint32_t side)
{
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    static const uint8_t kBlack[4] = {0, 0, 0, 255};
    Picture p = Blank(side, side);
    for (uint32_t y = 0; y < side; ++y) {
        const uint32_t width = y * 2 / 3 + 1; // the arrow widens to two thirds of its height
        for (uint32_t x = 0; x < width && x < side; ++x) {
            // The rim is the left column, the last pixel of each row and the whole bottom row.
            // Above the bottom row, white first shows in row 3, which is 3 pixels wide; rows 0 to
            // 2 have no pixel between their ends.
            const bool rim = x == 0 || x + 1 == width || y + 1 == side;
            Put(p, x, y, rim ? kBlack : kWhite);
        }
    }
    return p;
}

// The capital letters, 5 by 7: one row a byte, the top row first, bit 4 the left column.
constexpr uint8_t kLetters[26][7] = {
    {14, 17, 17, 31, 17, 17, 17}, {30, 17, 17, 30, 17, 17, 30}, {14, 17, 16, 16, 16, 17, 14},
    {30, 17, 17, 17, 17, 17, 30}, {31, 16, 16, 30, 16, 16, 31}, {31, 16, 16, 30, 16, 16, 16},
    {14, 17, 16, 23, 17, 17, 15}, {17, 17, 17, 31, 17, 17, 17}, {14, 4, 4, 4, 4, 4, 14},
    {7, 2, 2, 2, 2, 18, 12},      {17, 18, 20, 24, 20, 18, 17}, {16, 16, 16, 16, 16, 16, 31},
    {17, 27, 21, 21, 17, 17, 17}, {17, 17, 25, 21, 19, 17, 17}, {14, 17, 17, 17, 17, 17, 14},
    {30, 17, 17, 30, 16, 16, 16}, {14, 17, 17, 17, 21, 18, 13}, {30, 17, 17, 30, 20, 18, 17},
    {15, 16, 16, 14, 1, 1, 30},   {31, 4, 4, 4, 4, 4, 4},       {17, 17, 17, 17, 17, 17, 14},
    {17, 17, 17, 17, 17, 10, 4},  {17, 17, 17, 21, 21, 21, 10}, {17, 17, 10, 4, 10, 17, 17},
    {17, 17, 10, 4, 4, 4, 4},     {31, 1, 2, 4, 8, 16, 31}};

// The background with the letters of `codes` centred on it; false when a code has no letter or
// the line does not fit.
bool Lettered(Picture& p, const std::vector<int>& background, const std::vector<int>& ink, uint32_t scale,
              const std::vector<int>& codes)
{
    // On entry only the size of p matters; its pixels are built here, before any letter is drawn
    // over them.
    p = Gradient(p.width, p.height, background, background);
    // Each letter takes 6 blocks, 5 of its own and a gap, and the last gap is dropped: three
    // letters at scale 2 need (18 - 1) * 2 = 34 pixels. At least one code is required, or the
    // subtraction would wrap; ParseRecipes sees to that.
    const uint32_t lineWidth = (static_cast<uint32_t>(codes.size()) * 6 - 1) * scale;
    if (lineWidth > p.width || 7 * scale > p.height)
        return false;
    const uint8_t colour[4] = {static_cast<uint8_t>(ink[0]), static_cast<uint8_t>(ink[1]), static_cast<uint8_t>(ink[2]),
                               static_cast<uint8_t>(ink[3])};
    // An odd remainder goes to the right: 34 pixels in a width of 101 leave 33 on the left and 34
    // on the right. The height is treated alike.
    const uint32_t left = (p.width - lineWidth) / 2;
    const uint32_t top = (p.height - 7 * scale) / 2;
    for (size_t i = 0; i < codes.size(); ++i) {
        // A space draws nothing but still takes its place, since positions are computed from i.
        if (codes[i] == ' ')
            continue;
        // Tested before the table is indexed. Letters already drawn stay in p, so a false result
        // means the picture must be dropped.
        if (codes[i] < 'A' || codes[i] > 'Z')
            return false;
        const uint8_t(&rows)[7] = kLetters[codes[i] - 'A'];
        // Dividing by the scale maps a pixel back to its block, so each bit fills a square of
        // scale by scale pixels. At scale 3, columns 3 to 5 all test bit 3.
        for (uint32_t row = 0; row < 7 * scale; ++row)
            for (uint32_t column = 0; column < 5 * scale; ++column)
                if ((rows[row / scale] >> (4 - column / scale)) & 1)
                    Put(p, left + static_cast<uint32_t>(i) * 6 * scale + column, top + row, colour);
    }
    return true;
}

} // namespace

std::vector<Recipe> ParseRecipes(const std::string& text, const std::string& source)
{
    std::vector<Recipe> recipes;
    ManifestReader reader(text, source);
    while (reader.Next()) {
        std::istringstream& in = reader.Rest();
        const std::string& path = reader.FirstWord();
        std::string kind;
        const std::string where = reader.Where();
        in >> kind;
        std::vector<int> numbers;
        int value = 0;
        while (in >> value)
            numbers.push_back(value);
        // The loop ends either at the end of the line or at something that is no integer; only the
        // first sets eof, so a stray word or "12x" is reported.
        if (!in.eof())
            throw RecipeError(where + "not a number after \"" + kind + "\"");
        // Handled apart from the other kinds because its count is open: 2 sizes, 8 channels, a
        // scale and at least one code make 12 or more.
        if (kind == "lettered") {
            if (numbers.size() < 12)
                throw RecipeError(where + "\"lettered\" takes a size, two colours, a scale and letters");
            for (int i = 0; i < 2; ++i)
                if (numbers[i] < 1 || static_cast<uint32_t>(numbers[i]) > kMaxSide)
                    throw RecipeError(where + "a side must be 1 to " + std::to_string(kMaxSide));
            for (size_t i = 2; i < 10; ++i)
                if (numbers[i] < 0 || numbers[i] > 255)
                    throw RecipeError(where + "a colour channel must be 0 to 255");
            // Carries just the size; Lettered fills in the pixels.
            Recipe recipe{path, {static_cast<uint32_t>(numbers[0]), static_cast<uint32_t>(numbers[1]), {}}};
            // The scale is tested first, so a negative one is refused before the cast to unsigned
            // could turn it into a huge number.
            if (numbers[10] < 1 || !Lettered(recipe.picture, {numbers.begin() + 2, numbers.begin() + 6},
                                             {numbers.begin() + 6, numbers.begin() + 10},
                                             static_cast<uint32_t>(numbers[10]), {numbers.begin() + 11, numbers.end()}))
                throw RecipeError(where + "the letters must be A to Z or spaces and fit the picture at their scale");
            recipes.push_back(std::move(recipe));
            continue;
        }
        // How many numbers each kind takes, such as 2 + 4 + 2 = 8 for "soft"; 0 marks an unknown
        // kind. A new kind needs an entry here, its place in the checks below and a branch of its
        // own further down.
        const size_t expected = kind == "solid"                          ? 6
                                : kind == "gradient"                     ? 10
                                : kind == "soft"                         ? 8
                                : kind == "softdiagonal"                 ? 7
                                : kind == "disc"                         ? 10
                                : kind == "quadrants" || kind == "arrow" ? 1
                                                                         : 0;
        if (expected == 0)
            throw RecipeError(where + "unknown kind \"" + kind + "\"");
        // The exact count is what makes the fixed indices below valid.
        if (numbers.size() != expected)
            throw RecipeError(where + "\"" + kind + "\" takes " + std::to_string(expected) + " numbers, got " +
                              std::to_string(numbers.size()));
        const bool soft = kind == "soft" || kind == "softdiagonal";
        const bool shaped = soft || kind == "disc";
        // How many leading numbers are sides; "quadrants" and "arrow" are square and have one.
        const int sides = kind == "solid" || kind == "gradient" || shaped ? 2 : 1;
        for (int i = 0; i < sides; ++i)
            if (numbers[i] < 1 || static_cast<uint32_t>(numbers[i]) > kMaxSide)
                throw RecipeError(where + "a side must be 1 to " + std::to_string(kMaxSide));
        // The soft kinds end in their shape numbers after one colour.
        const size_t channelsEnd = shaped ? 6 : numbers.size();
        // Covers one colour for "solid" and the shaped kinds and two for "gradient". For
        // "quadrants" and "arrow" the range is empty.
        for (size_t i = sides; i < channelsEnd; ++i)
            if (numbers[i] < 0 || numbers[i] > 255)
                throw RecipeError(where + "a colour channel must be 0 to 255");
        if (kind == "soft" && (numbers[6] < 0 || numbers[6] > 15))
            throw RecipeError(where + "the soft edges are a mask of 0 to 15");
        // The border is the last number of both soft kinds, at index 7 for "soft" and 6 for
        // "softdiagonal".
        if (soft && (numbers.back() < 0 || static_cast<uint32_t>(numbers.back()) > kMaxSide))
            throw RecipeError(where + "a border must be 0 to " + std::to_string(kMaxSide));
        // The four numbers after the colour share one range. It does not depend on the picture's
        // size, so a centre may lie outside the picture and show only part of the disc, or
        // nothing.
        if (kind == "disc")
            for (size_t i = channelsEnd; i < numbers.size(); ++i)
                if (numbers[i] < 0 || static_cast<uint32_t>(numbers[i]) > kMaxSide)
                    throw RecipeError(where + "a centre, radius or border must be 0 to " + std::to_string(kMaxSide));
        Recipe recipe{path, {}};
        const auto w = static_cast<uint32_t>(numbers[0]);
        if (kind == "solid") {
            const auto h = static_cast<uint32_t>(numbers[1]);
            recipe.picture = Gradient(w, h, {numbers[2], numbers[3], numbers[4], numbers[5]},
                                      {numbers[2], numbers[3], numbers[4], numbers[5]});
        } else if (kind == "gradient") {
            recipe.picture =
                Gradient(w, static_cast<uint32_t>(numbers[1]), {numbers[2], numbers[3], numbers[4], numbers[5]},
                         {numbers[6], numbers[7], numbers[8], numbers[9]});
        } else if (kind == "soft") {
            recipe.picture = Soft(w, static_cast<uint32_t>(numbers[1]), {numbers.begin() + 2, numbers.begin() + 6},
                                  numbers[6], static_cast<float>(numbers[7]));
        } else if (kind == "softdiagonal") {
            recipe.picture = SoftDiagonal(w, static_cast<uint32_t>(numbers[1]),
                                          {numbers.begin() + 2, numbers.begin() + 6}, static_cast<float>(numbers[6]));
        } else if (kind == "disc") {
            recipe.picture = Disc(w, static_cast<uint32_t>(numbers[1]), {numbers.begin() + 2, numbers.begin() + 6},
                                  static_cast<float>(numbers[6]), static_cast<float>(numbers[7]),
                                  static_cast<float>(numbers[8]), static_cast<float>(numbers[9]));
        } else if (kind == "quadrants") {
            recipe.picture = Quadrants(w);
        } else {
            // Only "arrow" can get here, as unknown kinds were refused by the count table.
            recipe.picture = Arrow(w);
        }
        recipes.push_back(std::move(recipe));
    }
    return recipes;
}

} // namespace qrn::ImageGen
