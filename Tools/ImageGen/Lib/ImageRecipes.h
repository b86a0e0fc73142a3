#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qrn::ImageGen {

// An RGBA picture, rows top to bottom.
struct Picture
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

// One recipe line: "<path> <kind> <numbers...>", kinds:
//   solid <w> <h> <r> <g> <b> <a>
//   quadrants <side>            red, green / blue, white
//   gradient <w> <h> <r> <g> <b> <a> <r> <g> <b> <a>   left to right
//   arrow <side>                a white arrow cursor with a black rim, tip at (0, 0)
//   soft <w> <h> <r> <g> <b> <a> <edges> <border>
//                               the colour, its alpha fading to 0 over border pixels towards
//                               each edge in the mask (1 left, 2 top, 4 right, 8 bottom)
//   softdiagonal <w> <h> <r> <g> <b> <a> <border>
//                               the colour over the upper-left half, its alpha fading to 0 over
//                               border pixels across the diagonal from top-right to bottom-left
//   disc <w> <h> <r> <g> <b> <a> <cx> <cy> <radius> <border>
//                               the colour inside the circle about (cx, cy) in pixels, clear
//                               outside, its alpha fading to 0 over border pixels toward the rim
//   lettered <w> <h> <r> <g> <b> <a> <r> <g> <b> <a> <scale> <codes...>
//                               the first colour under a line of capital letters (A-Z, space) in
//                               the second, given by their character codes, each letter 5 by 7
//                               blocks of scale pixels with a block between letters, centred
struct Recipe
{
    std::string path;
    Picture picture;
};

// A line that does not follow these forms.
class RecipeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads every line of a recipe text; empty lines and lines starting with '#' are skipped.
// Errors name the source and the line.
std::vector<Recipe> ParseRecipes(const std::string& text, const std::string& source);

} // namespace qrn::ImageGen
