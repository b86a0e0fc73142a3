/*
 * Keeps tile records and their anchor graphs in storage that is reused from fill to fill.
 * AnchorGrid marks its live slots in a bit mask; RangeTileMap reaches its records through a hash
 * index into a deque whose first count_ entries are live. Clearing drops only the marks or the
 * index and count, so old contents stay until Make or operator[] resets them on the next use.
 */
#include "Game/Presentation/Visualizer/RangeTiles.h"

#include <bit>
#include <stdexcept>

namespace qrn {

int AnchorGrid::SlotOf(const iVector2& cell)
{
    if (cell.x < 0 || cell.y < 0 || cell.x >= kSide || cell.y >= kSide)
        return -1;
    // Row by row: cell (2, 1) gives 2 + 1 * 3 = 5. Slots run from 0 to 8 and so fit the 16-bit
    // mask.
    return cell.x + cell.y * kSide;
}

std::size_t AnchorGrid::size() const
{
    return static_cast<std::size_t>(std::popcount(present_));
}

PathAnchor* AnchorGrid::Find(const iVector2& cell)
{
    const int slot = SlotOf(cell);
    // The sign is tested first, because a shift by -1 is undefined.
    if (slot < 0 || (present_ & (1u << slot)) == 0)
        return nullptr;
    return &slots_[static_cast<std::size_t>(slot)];
}

const PathAnchor* AnchorGrid::Find(const iVector2& cell) const
{
    // The other Find changes nothing, so the cast only shares the lookup.
    return const_cast<AnchorGrid*>(this)->Find(cell);
}

PathAnchor& AnchorGrid::at(const iVector2& cell)
{
    if (PathAnchor* anchor = Find(cell))
        return *anchor;
    throw std::out_of_range("AnchorGrid::at: no anchor at that cell");
}

const PathAnchor& AnchorGrid::at(const iVector2& cell) const
{
    return const_cast<AnchorGrid*>(this)->at(cell);
}

PathAnchor& AnchorGrid::Make(const iVector2& cell)
{
    const int slot = SlotOf(cell);
    if (slot < 0)
        throw std::out_of_range("AnchorGrid::Make: the cell lies off the 3 by 3 grid");
    PathAnchor& anchor = slots_[static_cast<std::size_t>(slot)];
    // A slot with a clear bit may still hold an anchor of an earlier fill, hence the reset. A live
    // anchor is returned untouched, with its links.
    if ((present_ & (1u << slot)) == 0) {
        present_ = static_cast<std::uint16_t>(present_ | (1u << slot));
        anchor.cell = cell;
        anchor.neighbours.clear();
        anchor.visited = false;
        anchor.parent = nullptr;
    }
    return anchor;
}

void AnchorGrid::clear()
{
    present_ = 0;
}

void AnchorGrid::ResetSearch()
{
    for (PathAnchor& anchor : slots_) {
        anchor.visited = false;
        anchor.parent = nullptr;
    }
}

void RangeTile::Reset()
{
    anchors.clear();
    run = false;
    shapes = 0;
    linkType = 0;
    linkEnd = iVector2();
}

RangeTile& RangeTileMap::operator[](const iVector2& tile)
{
    // One probe: the index either finds the tile or takes the next record for it.
    const auto [slot, added] = index_.insert(tile, static_cast<std::uint32_t>(count_));
    if (!added)
        return records_[slot->second].second;
    // Equal means that every kept record is in use; otherwise the one at count_ is taken again.
    if (count_ == records_.size()) {
        try {
            records_.emplace_back();
        } catch (...) {
            // The index already names the new record; left in place, the entry would point at one
            // that was never made.
            index_.erase(slot);
            throw;
        }
    }
    value_type& entry = records_[count_];
    entry.first = tile;
    // A reused record still carries the data of its former tile.
    entry.second.Reset();
    ++count_;
    return entry.second;
}

RangeTile* RangeTileMap::Find(const iVector2& tile)
{
    const std::uint32_t* slot = index_.find_value(tile);
    return slot != nullptr ? &records_[*slot].second : nullptr;
}

const RangeTile* RangeTileMap::Find(const iVector2& tile) const
{
    return const_cast<RangeTileMap*>(this)->Find(tile);
}

RangeTile& RangeTileMap::at(const iVector2& tile)
{
    if (RangeTile* found = Find(tile))
        return *found;
    throw std::out_of_range("RangeTileMap::at: no record for that tile");
}

const RangeTile& RangeTileMap::at(const iVector2& tile) const
{
    return const_cast<RangeTileMap*>(this)->at(tile);
}

void RangeTileMap::clear()
{
    index_.clear();
    count_ = 0;
}

} // namespace qrn
