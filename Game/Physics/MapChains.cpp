/*
 * Builds the chain fixtures that give tile maps their collision outlines and keeps copies of them
 * on other bodies. A layer passes through an open grid, a flood fill from outside and the outline
 * codes to the tracer, whose rings become chains in a body's own frame. Each chain carries its
 * source entity as user data, and rebuilding or removing finds chains by that mark. BuildMapChains
 * also renews the chains on other maps' bodies that held some from the rebuilt map.
 */
#include "Game/Physics/MapChains.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "Framework/Code/Common/Core/FloodFill.h"
#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Physics/PhysicsShapes.h"
#include "Game/Physics/PhysicsUnits.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/Tileset.h"

namespace qrn {

namespace {

constexpr std::uint16_t kMapChainCategory = static_cast<std::uint16_t>(ToNumber(CollisionType::Interior));
// Neither 0 nor 1, so the tracer takes such a cell as solid without outlining it, and walls get no
// chain towards the exterior.
constexpr std::uint16_t kExteriorCode = 2;

// The slope kinds of the tracer by slope code; a slope crossing is a full block.
std::uint16_t SlopeKind(std::uint32_t word)
{
    // Tested first, because a crossing stays a full block whatever its slope bits say.
    if ((word & cell::kSlopeCrossing) != 0)
        return 0;
    switch (word & cell::kSlopeMask) {
    case cell::kCeilingUp:
        return 7;
    case cell::kFloorDown:
        return 3;
    case cell::kCeilingDown:
        return 5;
    case cell::kFloorUp:
        return 1;
    default:
        return 0;
    }
}

bool IsMapChain(const b2Fixture& fixture)
{
    return (fixture.GetFilterData().categoryBits & kMapChainCategory) != 0;
}

// Destroys the body's fixtures with a source that passes the test; true when one went.
template <typename Test>
bool DestroySourcedFixtures(b2Body& body, Test test)
{
    bool destroyed = false;
    for (b2Fixture* f = body.GetFixtureList(); f != nullptr;) {
        // Read before the fixture can be destroyed, since its list link goes with it. Box2D must
        // not be stepping the world during this.
        b2Fixture* next = f->GetNext();
        const Entity* source = GetChainSource(*f);
        if (source != nullptr && test(*f, *source)) {
            body.DestroyFixture(f);
            destroyed = true;
        }
        f = next;
    }
    return destroyed;
}

void AddChains(b2Body& target, const std::vector<std::vector<fpVector2>>& rings, const fpVector2& offset,
               const TileMap& source)
{
    b2FixtureDef definition;
    definition.filter.categoryBits = kMapChainCategory;
    // Converted to Entity before the cast to an integer, because GetChainSource casts back to
    // Entity and the two pointer types need not share an address.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<const Entity*>(&source));
    std::vector<b2Vec2> vertices;
    for (const std::vector<fpVector2>& ring : rings) {
        if (ring.empty())
            continue;
        // The tracer marks a ring by repeating its first point. The repeat is dropped and passed
        // on as the closed flag: 5 points of a square become 4 vertices.
        const bool closed = ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y;
        const std::size_t count = closed ? ring.size() - 1 : ring.size();
        vertices.clear();
        for (std::size_t i = 0; i < count; ++i)
            vertices.emplace_back(ToMetres(ring[i].x + offset.x), ToMetres(ring[i].y + offset.y));
        CreateGuardedChain(target, vertices, closed, definition);
    }
}

} // namespace

// Marks open cells 1 and blocked ones 0, with a border of one open cell around the layer so that a
// fill can run round it. A layer of 3 x 2 gives 5 x 4 cells, its cell (0, 0) at index 6. Ladders
// count as open; a hole blocks, and so does any other non-zero tile index, whether or not the cell
// is solid.
std::vector<std::int32_t> FillOpenGrid(const TileMapLayer& layer)
{
    const std::int32_t width = layer.Width + 2;
    const std::int32_t height = layer.Height + 2;
    std::vector<std::int32_t> open(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 1);
    for (std::int32_t y = 0; y < layer.Height; ++y) {
        for (std::int32_t x = 0; x < layer.Width; ++x) {
            const std::uint32_t index = layer.GetCell(x, y) & cell::kTileIndexMask;
            TileSpecial special = TileSpecial::None;
            if (layer.TileSet && index < layer.TileSet->Tiles.size())
                special = layer.TileSet->Tiles[index].Special;
            const bool isOpen = (index == 0 || special == TileSpecial::Ladder) && special != TileSpecial::Hole;
            open[static_cast<std::size_t>(x + 1) + static_cast<std::size_t>(y + 1) * static_cast<std::size_t>(width)] =
                isOpen ? 1 : 0;
        }
    }
    return open;
}

// Width and height include the border. The cells are moved into the fill and taken back
// afterwards; BuildOutlineCodes reads the value 2 as exterior. The filled bounds are not needed.
void MarkExterior(std::vector<std::int32_t>& open, std::int32_t width, std::int32_t height)
{
    FloodFillGrid fill(iVector2(0, 0), width, height, std::move(open));
    iRect bounds;
    fill.Fill(bounds);
    open = fill.TakeCells();
}

// Expects the grid after MarkExterior, with its border, hence the + 1 and + 2 in the lookup.
OutlineGrid BuildOutlineCodes(const TileMapLayer& layer, const std::vector<std::int32_t>& open)
{
    OutlineGrid grid;
    grid.width = layer.Width;
    grid.height = layer.Height;
    grid.cellWidth = 120.0f;
    grid.cellHeight = 60.0f;
    grid.outsideValue = kExteriorCode;
    grid.cells.assign(static_cast<std::size_t>(layer.Width) * static_cast<std::size_t>(layer.Height), 0);
    const auto exterior = [&](std::int32_t x, std::int32_t y) {
        return open[static_cast<std::size_t>(x + 1) +
                    static_cast<std::size_t>(y + 1) * static_cast<std::size_t>(layer.Width + 2)] == 2;
    };
    for (std::int32_t y = 0; y < layer.Height; ++y) {
        for (std::int32_t x = 0; x < layer.Width; ++x) {
            const std::uint32_t word = layer.GetCell(x, y);
            std::uint16_t code = 0;
            // Exterior wins over the solid bit. Otherwise a solid cell gets low byte 1 and its
            // slope kind above it: kind 3 gives 1 + 768 = 769.
            if (exterior(x, y))
                code = kExteriorCode;
            else if ((word & cell::kSolid) != 0)
                code = static_cast<std::uint16_t>(1 + SlopeKind(word) * 256);
            grid.cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(layer.Width) +
                       static_cast<std::size_t>(x)] = code;
        }
    }
    // A slope whose open side is not inside the hull would leave a gap to the exterior.
    const auto inside = [&](std::int32_t x, std::int32_t y) {
        return x >= 0 && y >= 0 && x < layer.Width && y < layer.Height && grid.At(x, y) != kExteriorCode;
    };
    // Changes go to a copy, while inside() keeps reading the codes of the first pass.
    std::vector<std::uint16_t> codes = grid.cells;
    for (std::int32_t y = 0; y < layer.Height; ++y) {
        for (std::int32_t x = 0; x < layer.Width; ++x) {
            std::uint16_t& code = codes[static_cast<std::size_t>(y) * static_cast<std::size_t>(layer.Width) +
                                        static_cast<std::size_t>(x)];
            const std::int32_t kind = code >> 8;
            if ((code & 0xff) != 1 || (kind != 1 && kind != 3 && kind != 5 && kind != 7))
                continue;
            // Steps to the two neighbours on the slope's open side. Kind 1 has its right angle at
            // the bottom right, so it looks left and up; if either is exterior or off the layer,
            // the slope becomes a full block.
            const std::int32_t dx = (kind == 1 || kind == 5) ? -1 : 1;
            const std::int32_t dy = (kind == 1 || kind == 3) ? -1 : 1;
            if (!inside(x + dx, y) || !inside(x, y + dy))
                code = 1;
        }
    }
    grid.cells = std::move(codes);
    return grid;
}

// The rings are in world units relative to the layer's top left corner; callers add the map's
// position.
std::vector<std::vector<fpVector2>> TraceMapOutlines(const TileMapLayer& layer)
{
    std::vector<std::int32_t> open = FillOpenGrid(layer);
    MarkExterior(open, layer.Width + 2, layer.Height + 2);
    std::vector<std::vector<fpVector2>> rings;
    TraceGridOutlines(rings, BuildOutlineCodes(layer, open));
    return rings;
}

// Null for a fixture without user data. Any other value must stem from an Entity pointer, and
// callers read through it, so a source has to outlive its chains.
Entity* GetChainSource(const b2Fixture& fixture)
{
    // Box2D 2.4 reads user data only through a mutable fixture.
    return reinterpret_cast<Entity*>(const_cast<b2Fixture&>(fixture).GetUserData().pointer);
}

// The list should contain the map itself, as its old chains are only destroyed in the loop over
// the list. Old chains go even when there is no active layer, which leaves the map without any.
void BuildMapChains(TileMap& map, const std::vector<TileMap*>& maps)
{
    std::vector<TileMap*> targets;
    if (map.body != nullptr)
        targets.push_back(&map);
    for (TileMap* other : maps) {
        if (other == nullptr || other->body == nullptr)
            continue;
        const bool lost = DestroySourcedFixtures(
            *other->body, [&](const b2Fixture& f, const Entity& source) { return &source == &map && IsMapChain(f); });
        // A body that lost chains of this map held copies, so it receives the new ones too.
        if (lost && other != &map && std::find(targets.begin(), targets.end(), other) == targets.end())
            targets.push_back(other);
    }
    if (targets.empty() || !map.HasActiveLayer())
        return;
    const std::vector<std::vector<fpVector2>> rings = TraceMapOutlines(map.GetActiveLayer());
    // The rings are traced once and shifted for each target: with the map at x 1000 and a target
    // at 400, a point at 120 lands at 720 in the target's frame.
    for (TileMap* target : targets)
        AddChains(*target->body, rings, map.position - target->position, map);
}

// Adds to what the target already has, so a second call without RemoveMapChainCopies doubles the
// chains. Equal ids are refused, since new fixtures would enter the list being walked.
void CopyMapChains(const TileMap& source, Entity& target)
{
    if (source.id == target.id || source.body == nullptr || target.body == nullptr)
        return;
    const fpVector2 offsetUnits = source.position - target.position;
    const b2Vec2 offset(ToMetres(offsetUnits.x), ToMetres(offsetUnits.y));
    std::vector<b2Vec2> vertices;
    for (const b2Fixture* f = source.body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        if (!IsMapChain(*f) || f->GetType() != b2Shape::e_chain)
            continue;
        const auto& chain = *static_cast<const b2ChainShape*>(f->GetShape());
        // A loop is stored as a chain that repeats its first vertex.
        const bool loop = chain.m_count > 1 && chain.m_vertices[0] == chain.m_vertices[chain.m_count - 1];
        // Drops the repeated vertex, because the loop flag below closes the chain again.
        vertices.assign(chain.m_vertices, chain.m_vertices + (loop ? chain.m_count - 1 : chain.m_count));
        for (b2Vec2& v : vertices)
            v += offset;
        b2FixtureDef definition;
        definition.friction = f->GetFriction();
        definition.restitution = f->GetRestitution();
        definition.density = f->GetDensity();
        definition.filter = f->GetFilterData();
        definition.isSensor = f->IsSensor();
        // Passes on the original source, so a copy of a copy still belongs to the map it was
        // traced from.
        definition.userData.pointer = reinterpret_cast<uintptr_t>(GetChainSource(*f));
        // Through the guard again: a far offset can bring neighbours within Box2D's slop.
        CreateGuardedChain(*target.body, vertices, loop, definition);
    }
}

// Must run while the entities behind the maps' chains still exist, because each source's id is
// read. The entity's own body is skipped and keeps its chains.
void RemoveMapChainCopies(const Entity& entity, const std::vector<TileMap*>& maps)
{
    for (TileMap* map : maps) {
        if (map == nullptr || map->body == nullptr || map->id == entity.id)
            continue;
        DestroySourcedFixtures(*map->body,
                               [&](const b2Fixture&, const Entity& source) { return source.id == entity.id; });
    }
}

} // namespace qrn
