/*
 * Stores pointers to texture spans in a binary tree of rectangles, so that the spans near a view
 * can be found without testing each one. Insert walks down from the root, halving nodes as needed,
 * and records in each node the area its own items cover. Query uses the node rectangle to prune
 * whole branches and the covered area to skip a node's items. The tree does not own the spans, so
 * they must stay at their addresses while it is in use.
 */
#include "Game/Presentation/Visualizer/TextureSpan.h"
#include "Framework/Code/Common/Core/RectOps.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {

// A tree whose nodes may shrink to nothing never stops splitting a zero-size item's node.
constexpr float kSmallestNode = 1.0f;

// Edges count as inside, so an item that ends exactly on a dividing line still fits the half.
bool Contains(const fpRect& outer, const fpRect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.Right() <= outer.Right() &&
           inner.Bottom() <= outer.Bottom();
}

bool FitsMinimum(const fpRect& r, float minimum)
{
    return r.width >= minimum && r.height >= minimum;
}

void Grow(BinTree2D::Node& node, const fpRect& r)
{
    // The first item replaces the default rectangle; a union with it could stretch the area to the
    // origin.
    node.content = node.hasContent ? RectUnion(node.content, r) : r;
    node.hasContent = true;
}

// Recurses into the first child and loops on to the second. Items are added per node without
// testing their own bounds, so the result can hold spans that miss r.
void QueryNode(const BinTree2D::Node& start, const fpRect& r, std::vector<TextureSpan*>& out)
{
    const BinTree2D::Node* node = &start;
    while (node != nullptr && RectsOverlap(node->rect, r)) {
        if (node->hasContent && RectsOverlap(node->content, r))
            out.insert(out.end(), node->items.begin(), node->items.end());
        if (node->second) {
            if (node->first)
                QueryNode(*node->first, r, out);
            node = node->second.get();
        } else {
            node = node->first.get();
        }
    }
}

} // namespace

bool TextureSpan::DrawOrder(const TextureSpan* a, const TextureSpan* b)
{
    if ((a->sortFlag != 0) != (b->sortFlag != 0))
        return a->sortFlag != 0;
    // std::less gives a total order even for pointers to unrelated objects, which a plain < does
    // not promise.
    return std::less<const PhysicalTexture*>()(a->texture.physical.get(), b->texture.physical.get());
}

BinTree2D::BinTree2D(const fpRect& rect, float minimumSize)
    : minimumSize_(std::isfinite(minimumSize) ? std::max(minimumSize, kSmallestNode) : kSmallestNode)
{
    root_.rect = rect;
}

void BinTree2D::Insert(TextureSpan* item, const fpRect& rect)
{
    Node* node = &root_;
    for (;;) {
        if (node->first && Contains(node->first->rect, rect)) {
            node = node->first.get();
            continue;
        }
        if (node->second && Contains(node->second->rect, rect)) {
            node = node->second.get();
            continue;
        }
        if (node->first)
            break;
        const fpRect& whole = node->rect;
        fpRect halves[2];
        // Cuts across the longer side; a square is cut by height.
        if (whole.width > whole.height) {
            const float half = whole.width * 0.5f;
            halves[0] = {whole.x, whole.y, half, whole.height};
            halves[1] = {whole.x + half, whole.y, whole.width - half, whole.height};
        } else {
            const float half = whole.height * 0.5f;
            halves[0] = {whole.x, whole.y, whole.width, half};
            halves[1] = {whole.x, whole.y + half, whole.width, whole.height - half};
        }
        // The minimum ends the descent: with a minimum of 10, a side of 100 can shrink to 50, 25
        // and 12.5, but not to 6.25.
        if (FitsMinimum(halves[0], minimumSize_) && Contains(halves[0], rect)) {
            node->first = std::make_unique<Node>();
            node->first->rect = halves[0];
            node = node->first.get();
        } else if (FitsMinimum(halves[1], minimumSize_) && Contains(halves[1], rect)) {
            node->second = std::make_unique<Node>();
            node->second->rect = halves[1];
            node = node->second.get();
        } else {
            break;
        }
    }
    // An item that straddles the dividing line stays in the larger node, as x 40 to 60 does in a
    // root spanning 0 to 100.
    node->items.push_back(item);
    Grow(*node, rect);
}

void BinTree2D::Query(const fpRect& r, std::vector<TextureSpan*>& out) const
{
    QueryNode(root_, r, out);
}

} // namespace qrn
