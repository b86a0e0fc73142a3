#pragma once
// Packs named RGBA pictures into one atlas image and its description lines.
#include <cstdint>
#include <string>
#include <vector>

namespace qrn::SpriteTool {

struct Picture
{
    std::string name;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

struct PackedAtlas
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
    // "name = x y w h", one per picture, in the pictures' order.
    std::vector<std::string> lines;
};

// Rows of pictures, tallest first, one pixel apart, at most kMaxAtlasWidth wide.
PackedAtlas PackAtlas(const std::vector<Picture>& pictures);
constexpr uint32_t kMaxAtlasWidth = 1024;

} // namespace qrn::SpriteTool
