#pragma once
// The move range's records as the tactics overlay keeps them: per reached tile its floor shapes,
// the link that reached it and the anchor graph the path strips are routed through. Rebuilt on
// every change of the move range, so clearing keeps every record and buffer for the next fill.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Containers/HashMapRH.h"
#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

// One point of a tile's 3 by 3 anchor grid and its links to the next anchors of the floor shapes.
struct PathAnchor
{
    iVector2 cell;
    std::vector<iVector2> neighbours;
    bool visited = false;
    PathAnchor* parent = nullptr;
};

// The anchors of one tile: the cells of its 3 by 3 grid that a floor shape passes through.
class AnchorGrid
{
public:
    static constexpr std::int32_t kSide = 3;

    bool empty() const { return present_ == 0; }
    std::size_t size() const;
    // Null when the cell has no anchor or lies off the grid.
    PathAnchor* Find(const iVector2& cell);
    const PathAnchor* Find(const iVector2& cell) const;
    // Throws std::out_of_range when the cell has no anchor.
    PathAnchor& at(const iVector2& cell);
    const PathAnchor& at(const iVector2& cell) const;
    // The anchor of the cell, made when absent; throws std::out_of_range off the grid.
    PathAnchor& Make(const iVector2& cell);
    // No anchors; their neighbour lists keep their room.
    void clear();
    // Every anchor unvisited and without a parent, for a new search.
    void ResetSearch();

private:
    static int SlotOf(const iVector2& cell);

    std::array<PathAnchor, kSide * kSide> slots_;
    std::uint16_t present_ = 0;
};

// One drawn tile of the move range.
struct RangeTile
{
    AnchorGrid anchors;
    // Beyond the walk budget.
    bool run = false;
    // The graph node's floor shapes: 4 flat, 8 rising, 16 falling.
    std::int32_t shapes = 0;
    // The graph link by which the move range reached the tile, and its from-tile.
    std::int32_t linkType = 0;
    iVector2 linkEnd;

    bool IsFlat() const { return (shapes & 4) != 0; }
    bool IsRising() const { return (shapes & 8) != 0; }
    bool IsFalling() const { return (shapes & 16) != 0; }
    // The anchor of the cell, made when absent.
    PathAnchor& Anchor(const iVector2& cell) { return anchors.Make(cell); }
    // As made: no anchors, no shapes, no link.
    void Reset();
};

struct TileKeyHash
{
    std::uint32_t operator()(const iVector2& tile) const
    {
        return static_cast<std::uint32_t>(tile.x) * 0x9E3779B9u ^ static_cast<std::uint32_t>(tile.y);
    }
};

// The range tiles by tile, in the order they were first asked for. A record stays where it is
// while others are added (references hold until clear()); clear() keeps the records and their
// buffers for the next fill.
class RangeTileMap
{
public:
    using value_type = std::pair<iVector2, RangeTile>;
    using Storage = std::deque<value_type>;
    using iterator = Storage::iterator;
    using const_iterator = Storage::const_iterator;

    // The tile's record, made empty when absent.
    RangeTile& operator[](const iVector2& tile);
    // Null when the tile has no record.
    RangeTile* Find(const iVector2& tile);
    const RangeTile* Find(const iVector2& tile) const;
    // Throws std::out_of_range when the tile has no record.
    RangeTile& at(const iVector2& tile);
    const RangeTile& at(const iVector2& tile) const;
    bool contains(const iVector2& tile) const { return index_.Contains(tile); }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear();

    // The key of an entry must not be changed through these.
    iterator begin() { return records_.begin(); }
    iterator end() { return records_.begin() + static_cast<std::ptrdiff_t>(count_); }
    const_iterator begin() const { return records_.begin(); }
    const_iterator end() const { return records_.begin() + static_cast<std::ptrdiff_t>(count_); }

private:
    // Every record ever made; the first count_ are in use.
    Storage records_;
    std::size_t count_ = 0;
    HashMapRH<iVector2, std::uint32_t, TileKeyHash> index_;
};

} // namespace qrn
