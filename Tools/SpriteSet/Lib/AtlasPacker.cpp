/*
 * Lays pictures out in rows on one or more atlases and copies their pixels there. The work takes
 * two passes: the first places pictures from tallest to shortest and lets each atlas grow to the
 * size it needs, the second copies pixels and writes the description lines in the order the
 * pictures were given. The pixel buffers are made in between, because the width of an atlas must
 * be final before a row offset can be computed.
 */
#include "Tools/SpriteSet/Lib/AtlasPacker.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace qrn::SpriteTool {

namespace {
// Keeps linear filtering from mixing neighbours.
constexpr uint32_t kPadding = 1;
} // namespace

std::vector<PackedAtlas> PackAtlases(const std::vector<Picture>& pictures)
{
    struct Place
    {
        size_t atlas = 0;
        uint32_t x = 0;
        uint32_t y = 0;
    };
    // Sorting indices leaves the pictures alone, and the stable sort keeps equal heights in input
    // order, so the same input gives the same layout.
    std::vector<size_t> order(pictures.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return pictures[a].height > pictures[b].height; });
    std::vector<Place> places(pictures.size());
    std::vector<PackedAtlas> atlases(1);
    // At least 1 x 1, so an atlas without pictures is still an image with a pixel.
    atlases.back().width = 1;
    atlases.back().height = 1;
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t rowHeight = 0;
    for (size_t i : order) {
        const Picture& picture = pictures[i];
        if (picture.width > kMaxAtlasWidth)
            throw std::runtime_error("picture " + picture.name + " is wider than an atlas");
        if (picture.height > kMaxAtlasHeight)
            throw std::runtime_error("picture " + picture.name + " is taller than an atlas");
        // Pictures 600 x 50 and 500 x 40: the first leaves x at 601, and 601 + 500 is over 1024,
        // so the second starts a row at y = 50 + 1 = 51.
        if (x + picture.width > kMaxAtlasWidth) {
            x = 0;
            y += rowHeight + kPadding;
            rowHeight = 0;
        }
        // Tallest first: the first picture of a row decides whether the row still fits.
        if (y + picture.height > kMaxAtlasHeight) {
            atlases.emplace_back();
            atlases.back().width = 1;
            atlases.back().height = 1;
            x = 0;
            y = 0;
            rowHeight = 0;
        }
        places[i] = {atlases.size() - 1, x, y};
        PackedAtlas& atlas = atlases.back();
        atlas.width = std::max(atlas.width, x + picture.width);
        atlas.height = std::max(atlas.height, y + picture.height);
        x += picture.width + kPadding;
        rowHeight = std::max(rowHeight, picture.height);
    }
    for (PackedAtlas& atlas : atlases)
        atlas.rgba.assign(size_t(atlas.width) * atlas.height * 4, 0);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Picture& picture = pictures[i];
        // Must come before the copy, which trusts width and height and would otherwise read past
        // the end of the picture's pixels.
        if (picture.rgba.size() != size_t(picture.width) * picture.height * 4)
            throw std::runtime_error("picture " + picture.name + " has the wrong number of pixels");
        const Place& place = places[i];
        PackedAtlas& atlas = atlases[place.atlas];
        for (uint32_t row = 0; row < picture.height; ++row)
            std::copy_n(picture.rgba.begin() + size_t(row) * picture.width * 4, size_t(picture.width) * 4,
                        atlas.rgba.begin() + (size_t(place.y + row) * atlas.width + place.x) * 4);
        atlas.lines.push_back(picture.name + " = " + std::to_string(place.x) + " " + std::to_string(place.y) + " " +
                              std::to_string(picture.width) + " " + std::to_string(picture.height));
    }
    return atlases;
}

} // namespace qrn::SpriteTool
