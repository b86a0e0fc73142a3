#pragma once
// Packs named RGBA pictures into atlas images and their description lines.
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/PngImage.h"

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

constexpr uint32_t kMaxAtlasWidth = 1024;
// The engine refuses a texture file with a longer side: an atlas never grows past it.
constexpr uint32_t kMaxAtlasHeight = kMaxPngSide;

// Rows of pictures, tallest first, one pixel apart, at most kMaxAtlasWidth wide; a row that
// would reach below kMaxAtlasHeight starts the next atlas. Always at least one atlas; a
// picture too large for any atlas is refused (std::runtime_error).
std::vector<PackedAtlas> PackAtlases(const std::vector<Picture>& pictures);

} // namespace qrn::SpriteTool
