#pragma once
// Shared by the entity generator tests: a one-deck ship whose floor nodes and walking links are
// laid by hand, with the rooms and definitions a test names.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Generation/EntityGenerator.h"
#include "Game/Generation/PlacedEntity.h"
#include "Game/World/CellWord.h"
#include "Game/World/Graph.h"
#include "Game/World/TileMap.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn::test {

// Rows: 0 ceiling, 1 to 3 air, 4 the deck the units stand on, 5 the floor under it. Columns 0 and
// the last are walls. Floor nodes on row 4 are joined to their neighbours both ways; the exit is
// at column 1 unless a test moves it, so a tile's path cost is its distance in columns from it.
struct ShipRoom
{
    std::int32_t cells = 0;
    std::int32_t capacity = -1;
    std::int32_t type = 0;
};

class ShipFixture
{
public:
    static constexpr std::int32_t kHeight = 6;
    static constexpr std::int32_t kDeckRow = 4;
    static constexpr std::uint32_t kWall = cell::kSolid | 1u;

    // roomOfColumn gives the room of every column, walls included.
    ShipFixture(const std::vector<std::int32_t>& roomOfColumn, const std::vector<ShipRoom>& rooms)
    {
        const auto width = static_cast<std::int32_t>(roomOfColumn.size());
        map = MakeMap(width, kHeight, [width](int column, int row) {
            const bool wall = column == 0 || column == width - 1 || row == 0 || row == kHeight - 1;
            return wall ? kWall : 0u;
        });
        for (const ShipRoom& room : rooms) {
            RoomInfo& info = map->Rooms.emplace_back();
            info.GenerationA = room.cells;
            info.Capacity = room.capacity;
            info.RoomType = room.type;
        }
        for (std::int32_t row = 0; row < kHeight; ++row) {
            for (std::int32_t column = 0; column < width; ++column) {
                GraphNode& node = Node(column, row);
                node.tileX = column;
                node.tileY = row;
                node.room = roomOfColumn[static_cast<std::size_t>(column)];
                const bool inside = column > 0 && column < width - 1 && row > 0 && row < kHeight - 1;
                if (!inside)
                    node.flags = GraphNode::kSolid;
                else
                    node.flags = row == kDeckRow ? GraphNode::kFloor : GraphNode::kAir;
                node.clearance = inside ? row : 0;
            }
        }
        for (std::int32_t column = 1; column < width - 2; ++column) {
            Join(Node(column, kDeckRow), Node(column + 1, kDeckRow));
            Join(Node(column + 1, kDeckRow), Node(column, kDeckRow));
        }
        map->ExitTile = {1, kDeckRow};
    }

    EntityGenerator::Analysis Analyse()
    {
        EntityGenerator::Analysis analysis;
        EntityGenerator::AnalyseRooms(*map, analysis);
        return analysis;
    }

    GraphNode& Node(std::int32_t column, std::int32_t row) { return *map->SearchGraph.GetNode({column, row}); }

    static void Join(GraphNode& from, GraphNode& to) { from.links.push_back({&from, &to, 0, 0}); }

    // A patch entity of the definition at the world point, in the room.
    PlacedEntity& Place(const std::string& definition, fpVector2 position, std::int32_t room, float rotation = 0.0f)
    {
        auto entity = std::make_shared<Patchset::Entity>();
        entity->Definition = mapped_const_string_ref::InternString(definition);
        entity->Position = position;
        entity->Rotation = rotation;
        PlacedEntity& made = placed.emplace_back(PlacedEntity::FromCustomEntity({0.0f, 0.0f}, entity, nullptr));
        made.room = room;
        made.roomNumber = room;
        return made;
    }

    // Where a unit standing on the deck at the column is placed.
    static fpVector2 OnDeck(std::int32_t column)
    {
        return {static_cast<float>(column) * 120.0f + 60.0f, static_cast<float>(kDeckRow + 1) * 60.0f};
    }

    // The entities added after the first count, by their definition names.
    std::vector<const PlacedEntity*> Generated(std::size_t first, const char* name) const
    {
        std::vector<const PlacedEntity*> found;
        for (std::size_t i = first; i < placed.size(); ++i) {
            if (placed[i].entity != nullptr && placed[i].entity->Definition == name)
                found.push_back(&placed[i]);
        }
        return found;
    }

    std::unique_ptr<TileMap> map;
    std::vector<PlacedEntity> placed;
};

} // namespace qrn::test
