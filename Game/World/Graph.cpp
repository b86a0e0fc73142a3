/*
 * Keeps the search nodes in one row-major array and hands out pointers into it. Resize builds the
 * array; a search reports the nodes it touches through MarkSearched, so that ResetMarkedSearch
 * clears just those, while ResetSearch walks the whole grid. Node pointers, links and link handles
 * point into the array, so none of them may be used after the next Resize.
 */
#include "Game/World/Graph.h"

namespace qrn {

Link* LinkHandle::Get() const
{
    if (node == nullptr || index < 0 || static_cast<std::size_t>(index) >= node->links.size())
        return nullptr;
    return &node->links[static_cast<std::size_t>(index)];
}

LinkHandle Graph::GetLinkHandle(const Link& link)
{
    if (link.from == nullptr)
        return {};
    const std::vector<Link>& links = link.from->links;
    for (std::size_t i = 0; i < links.size(); ++i) {
        const Link& other = links[i];
        if (other.to == link.to && other.type == link.type && other.kind == link.kind)
            return {link.from, static_cast<std::int32_t>(i)};
    }
    return {};
}

void Graph::Resize(std::int32_t width, std::int32_t height, const std::uint32_t* ownerId)
{
    // A side of 0 or less makes both sides 0: no array is made and GetNode answers null for every
    // position.
    width_ = width > 0 && height > 0 ? width : 0;
    height_ = width > 0 && height > 0 ? height : 0;
    ownerId_ = ownerId;
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    nodes_ = count == 0 ? nullptr : std::make_unique<GraphNode[]>(count);
    // The marked pointers led into the array just replaced; ResetMarkedSearch would otherwise
    // write through them.
    searched_.clear();
    for (std::int32_t y = 0; y < height_; ++y) {
        for (std::int32_t x = 0; x < width_; ++x) {
            GraphNode& node = nodes_[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width_];
            node.localX = x;
            node.localY = y;
            node.graph = this;
        }
    }
}

GraphNode* Graph::GetNode(const iVector2& local)
{
    if (local.x < 0 || local.y < 0 || local.x >= width_ || local.y >= height_)
        return nullptr;
    return &nodes_[static_cast<std::size_t>(local.x) + static_cast<std::size_t>(local.y) * width_];
}

const GraphNode* Graph::GetNode(const iVector2& local) const
{
    return const_cast<Graph*>(this)->GetNode(local);
}

void Graph::ResetSearch()
{
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    for (std::size_t i = 0; i < count; ++i)
        nodes_[i].ClearSearch();
    searched_.clear();
}

void Graph::ResetMarkedSearch()
{
    for (GraphNode* node : searched_)
        node->ClearSearch();
    searched_.clear();
}

} // namespace qrn
