#include "Tools/SpriteSet/Lib/AtlasPacker.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace qrn::SpriteTool {

namespace {
// Keeps linear filtering from mixing neighbours.
constexpr uint32_t kPadding = 1;
} // namespace

PackedAtlas PackAtlas(const std::vector<Picture>& pictures)
{
    struct Place
    {
        uint32_t x = 0;
        uint32_t y = 0;
    };
    std::vector<size_t> order(pictures.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return pictures[a].height > pictures[b].height; });
    std::vector<Place> places(pictures.size());
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t rowHeight = 0;
    uint32_t width = 1;
    for (size_t i : order) {
        const Picture& picture = pictures[i];
        if (picture.width > kMaxAtlasWidth)
            throw std::runtime_error("picture " + picture.name + " is wider than an atlas");
        if (x + picture.width > kMaxAtlasWidth) {
            x = 0;
            y += rowHeight + kPadding;
            rowHeight = 0;
        }
        places[i] = {x, y};
        x += picture.width + kPadding;
        rowHeight = std::max(rowHeight, picture.height);
        width = std::max(width, places[i].x + picture.width);
    }
    PackedAtlas atlas;
    atlas.width = width;
    atlas.height = std::max<uint32_t>(1, y + rowHeight);
    atlas.rgba.assign(size_t(atlas.width) * atlas.height * 4, 0);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Picture& picture = pictures[i];
        if (picture.rgba.size() != size_t(picture.width) * picture.height * 4)
            throw std::runtime_error("picture " + picture.name + " has the wrong number of pixels");
        for (uint32_t row = 0; row < picture.height; ++row)
            std::copy_n(picture.rgba.begin() + size_t(row) * picture.width * 4, size_t(picture.width) * 4,
                        atlas.rgba.begin() + (size_t(places[i].y + row) * atlas.width + places[i].x) * 4);
        atlas.lines.push_back(picture.name + " = " + std::to_string(places[i].x) + " " + std::to_string(places[i].y) +
                              " " + std::to_string(picture.width) + " " + std::to_string(picture.height));
    }
    return atlas;
}

} // namespace qrn::SpriteTool
