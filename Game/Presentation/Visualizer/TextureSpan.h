#pragma once
// Runs of same-texture quads of a tile-map layer, and the rectangle tree that finds the runs on
// screen.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/TextureBatch.h"

namespace qrn {

class TileMap;

// Top-left, bottom-left, top-right, bottom-right.
using LightQuad = std::array<LightOverlayVertex, 4>;

struct TextureSpan
{
    const TileMap* owner = nullptr;
    fpRect bounds;
    Texture texture;
    std::vector<LightQuad> quads;
    std::uint8_t sortFlag = 0;

    // Marked spans first, then by physical texture.
    static bool DrawOrder(const TextureSpan* a, const TextureSpan* b);
};

class BinTree2D
{
public:
    BinTree2D(const fpRect& rect, float minimumSize);

    void Insert(TextureSpan* item, const fpRect& rect);
    // Appends the items of every node whose rectangle, and whose content box, r overlaps (strict).
    void Query(const fpRect& r, std::vector<TextureSpan*>& out) const;

    struct Node
    {
        fpRect rect;
        // What the node's own items cover; starts empty.
        fpRect content;
        bool hasContent = false;
        std::unique_ptr<Node> first;
        std::unique_ptr<Node> second;
        std::vector<TextureSpan*> items;
    };
    const Node& Root() const { return root_; }

private:
    Node root_;
    float minimumSize_;
};

} // namespace qrn
