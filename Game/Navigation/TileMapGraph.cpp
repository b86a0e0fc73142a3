// What each node of a tile map is, and the links between the nodes of every map.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/World/CellWord.h"
#include "Game/World/GameObject.h"
#include "Game/World/Ladder.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// FindDropLanding looks at no more than this many nodes, the starting one included, so a deeper
// shaft has no landing and gets no drop link.
constexpr std::int32_t kMaxDropRows = 1000;
// How long the debug rectangle stays on a ladder top that is neither air nor slope.
constexpr float kBadLadderSeconds = 1000.0f;
// The slope codes the nodes read: a floor rising to the right, one rising to the left.
constexpr std::uint32_t kRisingCode = cell::kFloorUp;
constexpr std::uint32_t kFallingCode = cell::kFloorDown;

constexpr std::int32_t kWalk = TypeNumber(LinkType::Walk);
constexpr std::int32_t kClimb = TypeNumber(LinkType::Ladder);
constexpr std::int32_t kSlope = TypeNumber(LinkType::Slope);
constexpr std::int32_t kDrop = TypeNumber(LinkType::Drop);
constexpr std::int32_t kJumpUp = TypeNumber(LinkType::JumpUp);
constexpr std::int32_t kFly = TypeNumber(LinkType::Air);
// ORed in by AddLink whenever the two ends belong to different graphs, so callers don't pass it
// themselves.
constexpr std::uint32_t kOtherMapKind = KindBits(LinkKind::MapChange);
constexpr std::uint32_t kLadderKind = KindBits(LinkKind::Ladder);
constexpr std::uint32_t kDropKind = KindBits(LinkKind::Fall);
constexpr std::uint32_t kAirKind = KindBits(LinkKind::Air);
constexpr std::uint32_t kFogBit = KindBits(LinkKind::FogOfWar);
constexpr std::uint32_t kRungWithoutExit = KindBits(LinkKind::RungWithoutExit);

// The cells of the active layer as the node kinds read them: 0xffff outside the layer.
class LayerCells
{
public:
    // The map must have an active layer: UpdateNodeKinds checks HasActiveLayer before it builds
    // one of these.
    explicit LayerCells(TileMap& map) : layer_(map.GetActiveLayer()) {}

    // Takes coordinates local to the map's graph and shifts them by the layer's offset: with an
    // offset of 3, x = 2 gives column -1 and is outside, while x = 3 gives column 0.
    bool Inside(std::int32_t x, std::int32_t y) const
    {
        const std::int64_t cx = CellX(x);
        const std::int64_t cy = CellY(y);
        return cx >= 0 && cy >= 0 && cx < layer_.Width && cy < layer_.Height;
    }
    std::uint32_t At(std::int32_t x, std::int32_t y) const
    {
        if (!Inside(x, y))
            return cell::kOutsideGrid;
        // Narrowing back to 32 bits is lossless here, because Inside has already held both values
        // between 0 and the layer's size.
        return layer_.GetCell(static_cast<std::int32_t>(CellX(x)), static_cast<std::int32_t>(CellY(y)));
    }
    bool IsSolidTile(std::uint32_t word) const
    {
        // The word also carries slope and other bits, so the index is masked out first. Index 0, a
        // layer without a tile set and an index past its end all count as not solid.
        const std::uint32_t index = word & cell::kTileIndexMask;
        if (index == 0 || layer_.TileSet == nullptr || index >= layer_.TileSet->Tiles.size())
            return false;
        return layer_.TileSet->Tiles[index].Solid;
    }

private:
    // Wide: a saved offset can be anything.
    std::int64_t CellX(std::int32_t x) const { return std::int64_t{x} - layer_.CellOffset.x; }
    std::int64_t CellY(std::int32_t y) const { return std::int64_t{y} - layer_.CellOffset.y; }

    // A reference into the map, not a copy, so this object must not outlive the layer.
    const TileMapLayer& layer_;
};

std::uint32_t SlopeCode(std::uint32_t word)
{
    return word & cell::kSlopeMask;
}

// Neither outside the layer nor the outside marker.
bool HasSlope(std::uint32_t word, std::uint32_t code)
{
    return word != cell::kOutsideGrid && SlopeCode(word) == code;
}

bool IsSolidNode(const GraphNode& node)
{
    return (node.flags & GraphNode::kSolid) != 0;
}

// The node kind from the cell and the cells around it.
std::int32_t CellKind(const LayerCells& cells, std::int32_t x, std::int32_t y, std::uint32_t c)
{
    // Zero is a valid result and means closed: links are not built from such a node, and both
    // headroom counts and air links stop at it. A flat solid tile with kStopsProjectiles ends up
    // that way, since neither block below sets a bit for it.
    std::int32_t flags = 0;
    if (cells.IsSolidTile(c)) {
        const std::uint32_t code = SlopeCode(c);
        if (code == kRisingCode) {
            flags |= GraphNode::kRisingSlope;
        } else if (code == kFallingCode) {
            flags |= GraphNode::kFallingSlope;
        } else if (code == 0 && (c & cell::kStopsProjectiles) == 0) {
            // A flat tile carries on the slope that ends below it, unless something solid sits on it.
            const std::uint32_t a = cells.At(x - 1, y + 1);
            // a lies below to the left and b below to the right. A flat tile at (5, 4) with a
            // rising slope at (4, 5) becomes rising too; with matching slopes on both sides the
            // left one wins, as it is tested first.
            const std::uint32_t b = cells.At(x + 1, y + 1);
            const bool covered = (cells.At(x, y - 1) & cell::kSolid) != 0;
            if (!covered && HasSlope(a, kRisingCode))
                flags |= GraphNode::kRisingSlope;
            else if (!covered && HasSlope(b, kFallingCode))
                flags |= GraphNode::kFallingSlope;
            else
                flags |= GraphNode::kSolid;
        }
    }
    if ((c & cell::kStopsProjectiles) == 0) {
        // The outside marker has to be tested before the word's bits are read, or it would be
        // taken for a tile. The last row of the layer gets a floor from this.
        const std::uint32_t b = cells.At(x, y + 1);
        if (b == cell::kOutsideGrid) {
            flags |= GraphNode::kFloor;
        } else if (flags == GraphNode::kSolid || !cells.IsSolidTile(b) ||
                   (SlopeCode(b) != 0 && (b & cell::kSlopeCrossing) == 0)) {
            // A ladder tile under the middle of a slope still carries its foot.
            if ((c & cell::kSlopeFloor) != 0 && (b & cell::kLadder) != 0)
                flags |= GraphNode::kFloor;
            else if (flags == 0)
                flags = GraphNode::kAir;
        } else {
            // Added to the bits already there, so a slope tile resting on a solid flat tile is
            // both slope and floor.
            flags |= GraphNode::kFloor;
        }
    }
    return flags;
}

bool IsStandable(const GraphNode& node)
{
    return node.IsStandable();
}

// The tiles the world's maps hold, from (x0, y0) up to but not including (x1, y1); empty without a map.
struct TileSpan
{
    // All zero makes an empty range, so the zone loops do nothing when the world holds no map.
    std::int64_t x0 = 0;
    std::int64_t y0 = 0;
    std::int64_t x1 = 0;
    std::int64_t y1 = 0;
};

// Builds the smallest rectangle round all maps. Maps at (0, 0) sized 10 by 5 and at (20, 3) sized
// 4 by 4 give (0, 0) to (24, 7). The gap between them is included, so a tile in the span may still
// have no node.
TileSpan MapsTileSpan(const World& world)
{
    TileSpan span;
    // Lets the first map replace the zero span instead of being merged with it, which would pull
    // the tile (0, 0) into every result.
    bool any = false;
    for (const auto& [id, entity] : world.registry.View(EntityType::TileMap)) {
        const auto& map = static_cast<const TileMap&>(*entity);
        const iVector2 from = map.GetOriginTile();
        const std::int64_t toX = std::int64_t{from.x} + map.SearchGraph.GetWidth();
        const std::int64_t toY = std::int64_t{from.y} + map.SearchGraph.GetHeight();
        span = any ? TileSpan{std::min<std::int64_t>(span.x0, from.x), std::min<std::int64_t>(span.y0, from.y),
                              std::max(span.x1, toX), std::max(span.y1, toY)}
                   : TileSpan{from.x, from.y, toX, toY};
        any = true;
    }
    return span;
}

} // namespace

// Works in passes that depend on each other: kinds from the cells, then ladders, which read those
// kinds and turn some air into floor, then no-fly zones, which touch what is still air. Links are
// not built here; RebuildGraph derives them from the flags and ladder marks left behind.
void TileMap::UpdateNodeKinds(TileMapSimulator& simulator)
{
    const std::int32_t width = SearchGraph.GetWidth();
    const std::int32_t height = SearchGraph.GetHeight();
    // Cleared before the layer test, so a map without an active layer ends up with closed nodes
    // rather than those of an earlier pass.
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x)
            SearchGraph.GetNode({x, y})->flags = 0;
    }
    if (!HasActiveLayer())
        return;
    const LayerCells cells(*this);
    const iVector2 origin = GetOriginTile();
    // Rows must run from the top down: CountHeadroom climbs to smaller rows, and a row not yet
    // classified still has flags 0, which would cut the count short.
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            GraphNode& node = *SearchGraph.GetNode({x, y});
            // AddLink compares these pointers to tell whether a link leaves the map.
            node.graph = &SearchGraph;
            node.localX = x;
            node.localY = y;
            // World tile is local tile plus origin: local (2, 3) in a map at (10, 5) is tile (12,
            // 8). CountHeadroom reads these two, so they are set before it is called.
            node.tileX = x + origin.x;
            node.tileY = y + origin.y;
            const std::uint32_t c = cells.At(x, y);
            // Such a cell keeps flags 0, but its node already has its coordinates and graph.
            if (!cells.Inside(x, y) || c == cell::kOutsideGrid || (c & cell::kOutside) != 0)
                continue;
            node.room = cell::RoomOf(c);
            node.flags = CellKind(cells, x, y, c);
            if (node.IsStandable()) {
                node.blockingBits |= kFogBit;
                node.clearance = simulator.CountHeadroom(node);
            }
        }
    }

    for (const auto& [id, entity] : simulator.GetWorld().registry.View(EntityType::Ladder)) {
        if (entity->ownerMapId != this->id)
            continue;
        const auto& ladder = static_cast<const Ladder&>(*entity);
        const iVector2 foot = ladder.GetTilePosition();
        // A saved length can be anything: the top is reckoned wide and only the map's rows are visited.
        const std::int64_t top = static_cast<std::int64_t>(foot.y) - ladder.length;
        GraphNode* bottom = GetNode(foot);
        // A foot that hangs in the air or in a wall gets no mark, and AddLadderLinks starts no
        // climb from it.
        if (bottom != nullptr && (bottom->flags & GraphNode::kFloor) != 0)
            bottom->ladderMark = 1;
        // Tested in 64 bits before the cast below, which could otherwise wrap a huge length round
        // to a row inside the map.
        const bool topInGrid = top >= origin.y && top < static_cast<std::int64_t>(origin.y) + height;
        if (GraphNode* node = topInGrid ? GetNode({foot.x, static_cast<std::int32_t>(top)}) : nullptr) {
            // A top in the air becomes a floor to step off onto. A slope keeps its flags and gets
            // the mark as well. With other kinds, such as plain floor or solid, the top stays as
            // it was and a debug rectangle shows the place.
            if (node->IsAir()) {
                simulator.MakeLadderStep(*this, *node);
            } else if ((node->flags & (GraphNode::kRisingSlope | GraphNode::kFallingSlope)) == 0) {
                simulator.DebugRect(simulator.GetCellRect(*node), kBadLadderSeconds);
            } else {
                node->ladderMark = 1;
                MarkPlatformBelow({node->localX, node->localY});
            }
        }
        // Rungs are the rows strictly between top and foot: a foot at row 10 with length 4 has its
        // top at 6 and rungs at 7, 8 and 9. Both ends are then cut to the map.
        const std::int64_t firstRung = std::max<std::int64_t>(top + 1, origin.y);
        const std::int64_t pastRungs = std::min<std::int64_t>(foot.y, static_cast<std::int64_t>(origin.y) + height);
        for (std::int64_t rungRow = firstRung; rungRow < pastRungs; ++rungRow) {
            const auto row = static_cast<std::int32_t>(rungRow);
            GraphNode* rung = GetNode({foot.x, row});
            if (rung == nullptr)
                continue;
            // Looks the neighbour up through the simulator rather than this map, so a ladder at
            // the map's edge can have its exit in the next one.
            const auto has = [&](std::int32_t dx, std::int32_t dy, std::int32_t bits) {
                return (simulator.NodeOrEmpty({foot.x + dx, row + dy}).flags & bits) != 0;
            };
            // A rung has an exit where something beside it meets its lower edge: a floor, a slope
            // whose low end touches the ladder, or, one row down, a slope whose high end does. The
            // tests read the two neighbouring columns, so steps already made on this ladder don't
            // affect them.
            const bool exit = has(-1, 0, GraphNode::kFloor | GraphNode::kFallingSlope) ||
                              has(1, 0, GraphNode::kFloor | GraphNode::kRisingSlope) ||
                              has(-1, 1, GraphNode::kRisingSlope) || has(1, 1, GraphNode::kFallingSlope);
            if (exit)
                simulator.MakeLadderStep(*this, *rung);
            else
                rung->blockingBits |= kRungWithoutExit;
        }
    }

    // Taken over all maps, since zones are not tied to one and the node lookup below reaches any
    // of them.
    const TileSpan span = MapsTileSpan(simulator.GetWorld());
    for (const auto& [id, entity] : simulator.GetWorld().registry.View(EntityType::ShapeObject)) {
        const auto& shape = static_cast<const ShapeObject&>(*entity);
        if (shape.shapeKind != ShapeObject::kRectangle || shape.name != "NoFlyZone")
            continue;
        const fpVector2 p = shape.GetPosition();
        // Gives the first tile touched and the one past the last. With a unit of 10, low 15 and
        // extent 10 give 1 and 3, so tiles 1 and 2. A negative extent can turn the ends round,
        // hence the swap.
        const auto range = [](float low, float extent, float unit) {
            std::int32_t a = FloorToCell(std::floor(static_cast<double>(low) / unit));
            std::int32_t b = FloorToCell(std::ceil(static_cast<double>(low + extent) / unit));
            return a <= b ? std::pair(a, b) : std::pair(b, a);
        };
        const auto [x0, x1] = range(p.x, shape.size.x, kTileWidthUnits);
        const auto [y0, y1] = range(p.y, shape.size.y, kTileHeightUnits);
        // Only tiles some map holds have a node; a zone of a saved size is cut to them.
        const std::int64_t rowTo = std::min<std::int64_t>(y1, span.y1);
        const std::int64_t columnTo = std::min<std::int64_t>(x1, span.x1);
        for (std::int64_t row = std::max<std::int64_t>(y0, span.y0); row < rowTo; ++row) {
            for (std::int64_t column = std::max<std::int64_t>(x0, span.x0); column < columnTo; ++column) {
                GraphNode* node =
                    simulator.GetNode({static_cast<std::int32_t>(column), static_cast<std::int32_t>(row)});
                // Floors, slopes and ladder steps keep their kind inside a zone. GetHoverTile
                // compares with kAir exactly, so a node swapped here ends a flyer's rise.
                if (node != nullptr && (node->flags & GraphNode::kAir) != 0)
                    node->flags = (node->flags & ~GraphNode::kAir) | GraphNode::kNoFlyAir;
            }
        }
    }
}

// Sets the solid bit in the layer's cell word, not in a node, so kinds already worked out don't
// change. CellKind reads the bit when it asks whether a flat tile is covered, and UpdateNodeKinds
// does not take it back.
void TileMap::MarkPlatformBelow(const iVector2& local)
{
    if (!HasActiveLayer())
        return;
    TileMapLayer& layer = GetActiveLayer();
    const std::int64_t belowX = std::int64_t{local.x} - layer.CellOffset.x;
    const std::int64_t belowY = std::int64_t{local.y} + 1 - layer.CellOffset.y;
    // A ladder step on the layer's last row has no cell below it; the call then does nothing.
    if (belowX >= 0 && belowY >= 0 && belowX < layer.Width && belowY < layer.Height && layer.HasCells())
        layer.CellAt(static_cast<std::int32_t>(belowX), static_cast<std::int32_t>(belowY)) |= cell::kSolid;
}

// Counts the node itself and the open nodes above it: a floor at row 8, air at 7 and 6 and a solid
// node at 5 give 3.
std::int32_t TileMapSimulator::CountHeadroom(const GraphNode& node)
{
    std::int32_t count = 0;
    for (std::int32_t row = node.tileY;; --row) {
        // The loop has no other bound, so it relies on emptyNode_ keeping flags 0 to end above the
        // topmost map.
        const GraphNode& above = NodeOrEmpty({node.tileX, row});
        if (above.flags == 0 || IsSolidNode(above))
            return count;
        ++count;
    }
}

void TileMapSimulator::MakeLadderStep(TileMap& map, GraphNode& node)
{
    // Replaces the flags, so the node stops being air. It has to come before CountHeadroom, which
    // starts at this very node and would return 0 if its flags were 0.
    node.flags = GraphNode::kFloor;
    node.ladderMark = 1;
    map.MarkPlatformBelow({node.localX, node.localY});
    node.blockingBits |= kFogBit;
    node.clearance = CountHeadroom(node);
}

// Every missing tile yields the same shared node, so it is for reading and comparing by address. A
// write to it would show up at all missing tiles at once.
GraphNode& TileMapSimulator::NodeOrEmpty(const iVector2& tile)
{
    GraphNode* node = GetNode(tile);
    return node != nullptr ? *node : emptyNode_;
}

// Rebuilds links from the kinds and ladder marks the nodes hold now. It does not work those out,
// so UpdateNodeKinds has to run first when cells or ladders have changed.
void TileMapSimulator::RebuildGraph()
{
    std::vector<TileMap*> maps;
    for (const auto& [id, entity] : world_->registry.View(EntityType::TileMap)) {
        // Maps being destroyed are left out of both loops: their lists are neither emptied nor
        // filled.
        if (entity->destroyState == 0)
            maps.push_back(static_cast<TileMap*>(entity));
    }
    // Links reach into neighbouring maps' nodes, so every list is emptied before any is built.
    for (TileMap* map : maps)
        ResetNodes(*map);
    for (TileMap* map : maps)
        BuildLinks(*map);
}

// Flags, ladder marks and headroom stay as they are. Tile coordinates are taken from the map's
// present origin, as BuildLinks finds neighbours by them.
void TileMapSimulator::ResetNodes(TileMap& map)
{
    const iVector2 origin = map.GetOriginTile();
    Graph& graph = map.SearchGraph;
    for (std::int32_t y = 0; y < graph.GetHeight(); ++y) {
        for (std::int32_t x = 0; x < graph.GetWidth(); ++x) {
            GraphNode& node = *graph.GetNode({x, y});
            node.links.clear();
            node.tileX = x + origin.x;
            node.tileY = y + origin.y;
        }
    }
}

// Object links go in last, because RebuildGraph empties the nodes' link lists.
void TileMapSimulator::RebuildAll()
{
    RebuildGraph();
    // The pointers are copied out first, so UpdateObjectLinks doesn't run while the registry view
    // is being walked.
    std::vector<GameObject*> objects;
    for (const auto& [id, entity] : world_->registry.View(EntityType::GameObject))
        objects.push_back(static_cast<GameObject*>(entity));
    for (GameObject* object : objects)
        UpdateObjectLinks(*object);
}

// Walks down from the point to the first node that isn't air and counts the air rows passed: air
// at rows 4, 5 and 6 and floor at 7 give 3 rows and the node at row 7. A start that isn't air
// gives 0 rows.
TileMapSimulator::DropLanding TileMapSimulator::FindDropLanding(iVector2 point)
{
    DropLanding landing;
    for (std::int32_t rows = 0; rows < kMaxDropRows; ++rows) {
        GraphNode& node = NodeOrEmpty(point);
        if (!node.IsAir()) {
            landing.rows = rows;
            landing.node = &node;
            return landing;
        }
        ++point.y;
    }
    // emptyNode_ stands for no landing, both here and when the walk leaves the maps; AddDropLinks
    // checks for its address.
    landing.node = &emptyNode_;
    return landing;
}

// Adds one direction, stored in the list of the node it leaves. A way back needs its own call.
void TileMapSimulator::AddLink(GraphNode& from, GraphNode& to, std::int32_t type, std::uint32_t kind)
{
    if (from.graph != to.graph)
        kind |= kOtherMapKind;
    from.links.push_back(Link{&from, &to, type, kind});
}

void TileMapSimulator::AddDropLinks(GraphNode& node, const iVector2& from)
{
    const DropLanding landing = FindDropLanding(from);
    // Fewer than one row means the starting tile wasn't air, so there is nothing to fall through.
    if (landing.rows < 1 || landing.node == &emptyNode_)
        return;
    AddLink(node, *landing.node, kDrop, kDropKind);
    // Goes into the landing node's list, which may belong to another map. That is why RebuildGraph
    // empties all maps before it builds the first.
    AddLink(*landing.node, node, kJumpUp, 0);
}

// Expects a standable node. Apart from the jump-up that comes with a drop, it adds links leaving
// n; the way back arises when the neighbour is visited in its turn.
void TileMapSimulator::AddGroundLinks(GraphNode& n)
{
    const std::int32_t X = n.tileX;
    const std::int32_t Y = n.tileY;
    // One side (dx): walk onto the neighbour, go down the slope that falls away from n, or drop off
    // the ledge unless n's own slope rises on that side onto something standable.
    const auto side = [&](std::int32_t dx, std::int32_t fallingAway, std::int32_t risingTowards) {
        GraphNode& beside = NodeOrEmpty({X + dx, Y});
        if (IsStandable(beside))
            AddLink(n, beside, kWalk, 0);
        // Checked even after a walk link was added, so a standable neighbour with a falling slope
        // beneath it yields two links. The drop is tried when there is no such slope.
        GraphNode& below = NodeOrEmpty({X + dx, Y + 1});
        if ((below.flags & fallingAway) != 0)
            AddLink(n, below, kSlope, 0);
        else if ((beside.flags & GraphNode::kAir) != 0 &&
                 ((n.flags & risingTowards) == 0 ||
                  (NodeOrEmpty({X + dx, Y - 1}).flags & (GraphNode::kFloor | risingTowards)) == 0))
            AddDropLinks(n, {X + dx, Y});
    };
    // The slope kinds swap roles with the side: going right, a falling slope leads down and a
    // rising one up, and the reverse going left. For n at (5, 4) this call looks at (6, 4) and (6,
    // 5), and a drop starts from (6, 4).
    side(1, GraphNode::kFallingSlope, GraphNode::kRisingSlope);
    side(-1, GraphNode::kRisingSlope, GraphNode::kFallingSlope);

    GraphNode& r = NodeOrEmpty({X + 1, Y});
    GraphNode& ru = NodeOrEmpty({X + 1, Y - 1});
    GraphNode& l = NodeOrEmpty({X - 1, Y});
    GraphNode& lu = NodeOrEmpty({X - 1, Y - 1});
    // Up the slope: a rising n at (5, 4) links to (6, 3) if one can stand there. Otherwise, if (6,
    // 4) falls away, the two form a ridge and are joined directly.
    if ((n.flags & GraphNode::kRisingSlope) != 0) {
        if (IsStandable(ru))
            AddLink(n, ru, kSlope, 0);
        else if ((r.flags & GraphNode::kFallingSlope) != 0)
            AddLink(n, r, kSlope, 0);
    } else if ((n.flags & GraphNode::kFallingSlope) != 0) {
        if (IsStandable(lu))
            AddLink(n, lu, kSlope, 0);
        else if ((l.flags & GraphNode::kRisingSlope) != 0)
            AddLink(n, l, kSlope, 0);
    }
    // Floor directly above floor arises where MakeLadderStep turned neighbouring rungs into floor;
    // those are joined by walking.
    if ((n.flags & GraphNode::kFloor) != 0) {
        GraphNode& u = NodeOrEmpty({X, Y - 1});
        GraphNode& d = NodeOrEmpty({X, Y + 1});
        if ((u.flags & GraphNode::kFloor) != 0)
            AddLink(n, u, kWalk, 0);
        if ((d.flags & GraphNode::kFloor) != 0)
            AddLink(n, d, kWalk, 0);
    }
}

// Adds at most one link each way, to the next stop and not to the ladder's end. With stops at rows
// 6, 8 and 10 and air between, the node at 8 links to 6 and 10, and the one at 10 links to 8
// alone.
void TileMapSimulator::AddLadderLinks(TileMap& map, GraphNode& n)
{
    // The climb is held to this map's rows, although NodeOrEmpty would find nodes beyond them.
    const std::int32_t top = map.GetOriginTile().y;
    const std::int32_t bottom = top + map.SearchGraph.GetHeight() - 1;
    // Up to the first node one can stand on, down to the first floor; a wall or a hole ends the climb.
    const auto climb = [&](std::int32_t step, std::int32_t last, std::int32_t stopFlags) {
        for (std::int32_t row = n.tileY + step; step < 0 ? row >= last : row <= last; row += step) {
            GraphNode& node = NodeOrEmpty({n.tileX, row});
            if ((node.flags & stopFlags) != 0) {
                // The first stop decides: without a mark it isn't part of a ladder, and the climb
                // ends with no link rather than looking past it.
                if (node.ladderMark != 0)
                    AddLink(n, node, kClimb, kLadderKind);
                return;
            }
            if (node.flags == 0 || IsSolidNode(node))
                return;
        }
    };
    climb(-1, top, GraphNode::kStandableFlags);
    // Going down, a slope without the floor bit is passed, as kFloor is the sole stop flag here.
    climb(1, bottom, GraphNode::kFloor);
}

namespace {

// Whether a step from the node in the direction stays out of its slope's solid part.
bool LeavesSlope(const GraphNode& node, std::int32_t dx, std::int32_t dy)
{
    // A falling slope is solid at its lower left, so steps left, down and down-left are refused,
    // while (1, 1) along the surface is allowed. The rising case mirrors it.
    if ((node.flags & GraphNode::kFallingSlope) != 0 && dx <= 0 && dy >= 0)
        return false;
    if ((node.flags & GraphNode::kRisingSlope) != 0 && dx >= 0 && dy >= 0)
        return false;
    return true;
}

// Open space beside a diagonal step: not empty, not solid, not a slope.
bool IsOpen(const GraphNode& node)
{
    return node.flags != 0 &&
           (node.flags & (GraphNode::kSolid | GraphNode::kRisingSlope | GraphNode::kFallingSlope)) == 0;
}

} // namespace

void TileMapSimulator::AddAirLinks(GraphNode& n)
{
    static constexpr std::int32_t kDirections[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1},
                                                       {1, 0},  {1, 1},   {0, 1},  {-1, 1}};
    // At most one link per direction is added, so the list grows once at the most.
    n.links.reserve(n.links.size() + 8);
    for (const auto& [dx, dy] : kDirections) {
        if (!LeavesSlope(n, dx, dy))
            continue;
        GraphNode& t = NodeOrEmpty({n.tileX + dx, n.tileY + dy});
        // The slope test is repeated from the target's side with the step reversed: moving right
        // into a falling slope is refused, because seen from there the way back leads left into
        // its solid part.
        if (t.flags == 0 || IsSolidNode(t) || !LeavesSlope(t, -dx, -dy))
            continue;
        // A link of whatever type to the same node is enough, so an air link doesn't double a
        // walk, slope or drop. This works because BuildLinks adds the air links last.
        bool linked = false;
        for (const Link& link : n.links)
            linked = linked || link.to == &t;
        if (linked)
            continue;
        // No cutting of corners.
        if (dx != 0 && dy != 0 &&
            !(IsOpen(NodeOrEmpty({n.tileX + dx, n.tileY})) && IsOpen(NodeOrEmpty({n.tileX, n.tileY + dy}))))
            continue;
        AddLink(n, t, kFly, kAirKind);
    }
}

// Needs ResetNodes to have run on every map: the lists must be empty and the tile coordinates
// current, or links would pile up or join the wrong nodes.
void TileMapSimulator::BuildLinks(TileMap& map)
{
    Graph& graph = map.SearchGraph;
    const auto each = [&](auto&& visit) {
        for (std::int32_t y = 0; y < graph.GetHeight(); ++y) {
            for (std::int32_t x = 0; x < graph.GetWidth(); ++x)
                visit(*graph.GetNode({x, y}));
        }
    };
    each([&](GraphNode& n) {
        if (n.IsStandable())
            AddGroundLinks(n);
        // Separate from the test above, so a ladder step gets ground links as well as climbs.
        if (n.ladderMark != 0)
            AddLadderLinks(map, n);
    });
    // After every other link of the map, so a node's air links come last in its list.
    each([&](GraphNode& n) {
        if (n.flags != 0 && !IsSolidNode(n))
            AddAirLinks(n);
    });
}

} // namespace qrn
