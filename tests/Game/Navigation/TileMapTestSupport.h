#pragma once
// Tile maps drawn as text in a World, with the navigation member over them, and the graph read
// back as flag rows and link rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <boost/format.hpp>

#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/Door.h"
#include "Game/World/Ladder.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn::test {

// A link as the tables spell it: target world tile, type, kind.
using LinkRow = std::tuple<int, int, int, unsigned>;

// The cell word of a drawn cell: '.' empty, '#' a solid tile, 'W' a solid tile that stops
// projectiles (a hull wall), '/' a floor rising to the right, '\' one rising to the left, 'x'
// outside the ship.
inline std::uint32_t DrawnCell(char c)
{
    constexpr std::uint32_t solid = 1 | cell::kSolid;
    switch (c) {
    case '#':
        return solid;
    case 'W':
        return solid | cell::kStopsProjectiles;
    case '/':
        return solid | cell::kFloorUp;
    case '\\':
        return solid | cell::kFloorDown;
    case 'x':
        return cell::kOutside;
    default:
        return 0;
    }
}

class TileMapFixture
{
public:
    TileMapFixture() : world(&session) {}
    TileMapFixture(const TileMapFixture&) = delete;
    TileMapFixture& operator=(const TileMapFixture&) = delete;

    template <class T>
    T& Add(std::unique_ptr<T> entity)
    {
        entity->id = world.TakeEntityId();
        world.registry.Register(*entity);
        T& added = *entity;
        owned.push_back(std::move(entity));
        return added;
    }

    // A map whose top-left cell is at the world tile; rows drawn as above. Tile 1 is solid.
    TileMap& AddMap(const std::vector<std::string>& rows, iVector2 origin = {})
    {
        const auto width = static_cast<std::int32_t>(rows.front().size());
        const auto height = static_cast<std::int32_t>(rows.size());
        auto map = MakeMap(
            width, height, [&](int x, int y) { return DrawnCell(rows[static_cast<std::size_t>(y)][x]); },
            {static_cast<float>(origin.x) * kTileWidthUnits, static_cast<float>(origin.y) * kTileHeightUnits});
        TileRecord solid;
        solid.Solid = true;
        solid.Index = 1;
        map->GetActiveLayer().TileSet->Tiles.push_back(solid);
        TileMap& added = Add(std::move(map));
        EXPECT_EQ(added.GetOriginTile(), origin);
        return added;
    }

    // A ladder of the map whose foot stands in the cell (x, foot), length rows high.
    Ladder& AddLadder(const TileMap& map, int x, int foot, int length)
    {
        auto ladder = std::make_unique<Ladder>();
        ladder->position = {static_cast<float>(x) * kTileWidthUnits + kTileWidthUnits / 2,
                            static_cast<float>(foot + 1) * kTileHeightUnits};
        ladder->length = length;
        ladder->ownerMapId = map.id;
        Ladder& added = Add(std::move(ladder));
        EXPECT_EQ(added.GetTilePosition(), iVector2(x, foot));
        return added;
    }

    ShapeObject& AddShape(const std::string& name, std::int32_t kind, const fpRect& rect)
    {
        auto shape = std::make_unique<ShapeObject>(kind);
        shape->name = name;
        shape->position = {rect.x, rect.y};
        shape->size = {rect.width, rect.height};
        return Add(std::move(shape));
    }

    // A closed, locked door covering the cell (x, y); a hatch when it sits in a ladder.
    Door& AddDoor(int x, int y, bool inLadders = false)
    {
        auto definition = std::make_shared<GameObjectDefinition>();
        definition->SpecialType = SmartObjectType::Door;
        definition->InLadders = inLadders;
        auto door = std::make_unique<Door>(definition);
        door->pivot = {};
        door->position = {static_cast<float>(x) * kTileWidthUnits, static_cast<float>(y) * kTileHeightUnits};
        door->boundsSize = {kTileWidthUnits, kTileHeightUnits};
        door->interaction.Active = false;
        door->interaction.Enabled = false;
        Door& added = Add(std::move(door));
        EXPECT_EQ(added.GetTilePosition(), iVector2(x, y));
        return added;
    }

    Actor& AddUnit(int x, int y, const char* faction, bool blocksPath)
    {
        auto definition = std::make_shared<ActorDefinition>();
        definition->Name = mapped_const_string_ref::Intern("walker");
        definition->BlocksPath = blocksPath;
        auto unit = std::make_unique<Actor>(definition);
        unit->pivot = {};
        unit->position = {static_cast<float>(x) * kTileWidthUnits + 10.0f, static_cast<float>(y) * kTileHeightUnits};
        unit->faction = mapped_const_string_ref::Intern(faction);
        Actor& added = Add(std::move(unit));
        EXPECT_EQ(added.GetTilePosition(), iVector2(x, y));
        return added;
    }

    TileMapSimulator& Simulator()
    {
        if (simulator_ == nullptr) {
            TileMapHooks hooks;
            hooks.debugRect = [this](const fpRect& rect, float seconds) { debugRects.emplace_back(rect, seconds); };
            hooks.markRangeDirty = [this] { ++rangeDirtyCount; };
            simulator_ = std::make_unique<TileMapSimulator>(world, std::move(hooks));
        }
        return *simulator_;
    }

    // The node kinds of every map (without the reveal), then the links of all of them.
    void Build()
    {
        for (const auto& entity : owned) {
            if (entity->type == EntityType::TileMap)
                static_cast<TileMap&>(*entity).UpdateNodeKinds(Simulator());
        }
        Simulator().RebuildGraph();
    }

    // Each row of the map's node flags in hex, two digits a node, separated by spaces.
    static std::vector<std::string> FlagRows(TileMap& map)
    {
        return NodeRows(map, [](const GraphNode& node) { return static_cast<std::uint32_t>(node.flags); });
    }

    template <class Read>
    static std::vector<std::string> NodeRows(TileMap& map, Read&& read)
    {
        std::vector<std::string> rows;
        for (int y = 0; y < map.SearchGraph.GetHeight(); ++y) {
            std::string row;
            for (int x = 0; x < map.SearchGraph.GetWidth(); ++x)
                row += (x == 0 ? "" : " ") + (boost::format("%02x") % read(*map.SearchGraph.GetNode({x, y}))).str();
            rows.push_back(row);
        }
        return rows;
    }

    GraphNode& NodeAt(int x, int y)
    {
        GraphNode* node = Simulator().GetNode({x, y});
        EXPECT_NE(node, nullptr) << x << "," << y;
        return node != nullptr ? *node : Simulator().GetEmptyNode();
    }

    std::vector<LinkRow> LinksAt(int x, int y)
    {
        std::vector<LinkRow> rows;
        for (const Link& link : NodeAt(x, y).links) {
            EXPECT_EQ(link.from, &NodeAt(x, y));
            rows.emplace_back(link.to->tileX, link.to->tileY, link.type, link.kind);
        }
        return rows;
    }

    GameSession session;
    World world;
    std::vector<std::unique_ptr<Entity>> owned;
    std::vector<std::pair<fpRect, float>> debugRects;
    int rangeDirtyCount = 0;

private:
    std::unique_ptr<TileMapSimulator> simulator_;
};

} // namespace qrn::test
