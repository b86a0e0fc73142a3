#include "Tools/ImageGen/Lib/ImageRecipes.h"

#include "Tools/Manifest/ManifestReader.h"

#include <sstream>

namespace qrn::ImageGen {

namespace {

// Pictures are small content; a side past this is a typing mistake.
constexpr uint32_t kMaxSide = 4096;

Picture Blank(uint32_t width, uint32_t height)
{
    return Picture{width, height, std::vector<uint8_t>(size_t(width) * height * 4, 0)};
}

void Put(Picture& p, uint32_t x, uint32_t y, const uint8_t (&rgba)[4])
{
    std::copy(rgba, rgba + 4, p.rgba.begin() + (size_t(y) * p.width + x) * 4);
}

Picture Quadrants(uint32_t side)
{
    static const uint8_t kColours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    Picture p = Blank(side, side);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x)
            Put(p, x, y, kColours[(y >= side / 2 ? 2 : 0) + (x >= side / 2 ? 1 : 0)]);
    return p;
}

Picture Gradient(uint32_t width, uint32_t height, const std::vector<int>& from, const std::vector<int>& to)
{
    Picture p = Blank(width, height);
    for (uint32_t x = 0; x < width; ++x) {
        const float t = width > 1 ? static_cast<float>(x) / static_cast<float>(width - 1) : 0.0f;
        uint8_t c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = static_cast<uint8_t>(static_cast<float>(from[i]) + (static_cast<float>(to[i] - from[i])) * t + 0.5f);
        for (uint32_t y = 0; y < height; ++y)
            Put(p, x, y, {c[0], c[1], c[2], c[3]});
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
            const bool rim = x == 0 || x + 1 == width || y + 1 == side;
            Put(p, x, y, rim ? kBlack : kWhite);
        }
    }
    return p;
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
        if (!in.eof())
            throw RecipeError(where + "not a number after \"" + kind + "\"");
        const size_t expected = kind == "solid"                          ? 6
                                : kind == "gradient"                     ? 10
                                : kind == "quadrants" || kind == "arrow" ? 1
                                                                         : 0;
        if (expected == 0)
            throw RecipeError(where + "unknown kind \"" + kind + "\"");
        if (numbers.size() != expected)
            throw RecipeError(where + "\"" + kind + "\" takes " + std::to_string(expected) + " numbers, got " +
                              std::to_string(numbers.size()));
        const int sides = kind == "solid" || kind == "gradient" ? 2 : 1;
        for (int i = 0; i < sides; ++i)
            if (numbers[i] < 1 || static_cast<uint32_t>(numbers[i]) > kMaxSide)
                throw RecipeError(where + "a side must be 1 to " + std::to_string(kMaxSide));
        for (size_t i = sides; i < numbers.size(); ++i)
            if (numbers[i] < 0 || numbers[i] > 255)
                throw RecipeError(where + "a colour channel must be 0 to 255");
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
        } else if (kind == "quadrants") {
            recipe.picture = Quadrants(w);
        } else {
            recipe.picture = Arrow(w);
        }
        recipes.push_back(std::move(recipe));
    }
    return recipes;
}

} // namespace qrn::ImageGen
