/*
 * Checks how a tile map is saved to bytes and read back. FullMap builds a map with known values,
 * Save and Load pass it through the archives, and LoadError gives the message of a block that is
 * refused. The round-trip tests compare bytes and fields; the others change the map before saving
 * or the bytes afterwards, to reach older record versions, invalid values, cut blocks and flipped
 * bits. Byte positions are worked out from marker values, so the tests depend on the exact field
 * order and sizes of the saved records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "Game/Definitions/Base/EnvironmentDefinition.h"
#include "Game/Definitions/Battle/HullDefinition.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn {
namespace tile_map_block_test {

// Marker values that Find looks up in the saved bytes to locate a room and a player start. They
// must not occur earlier in the block, because Find stops at the first match.
constexpr std::int32_t kOpenDoorsMark = 0x5eed5eed;
constexpr std::int32_t kPriorityMark = 0x7a7a7a7a;

class TileMapBlockTest : public ::testing::Test
{
protected:
    // Hulls and environments are looked up in these tables when a map is read, so they have to be
    // loaded before any test reads one. The order of the environments matters too: "space" comes
    // second and is expected back as index 2, while 0 is kept for no environment.
    void SetUp() override
    {
        test::ClearTable<HullDefinition>();
        test::LoadElements<HullDefinition>("<Hull><Name>hull_a</Name></Hull>");
        test::ClearTable<EnvironmentDefinition>();
        test::LoadElements<EnvironmentDefinition>("<Environment><Name>default</Name></Environment>"
                                                  "<Environment><Name>space</Name></Environment>");
    }
    void TearDown() override
    {
        test::ClearTable<HullDefinition>();
        test::ClearTable<EnvironmentDefinition>();
    }

    // A map with something in every saved field; one named entity so the bytes are fixed.
    static std::unique_ptr<TileMap> FullMap()
    {
        // The word at (2, 1) is 2 + 10 * 1 = 12 plus the solid bit, so each cell differs and a
        // swapped row or column would show.
        auto map = test::MakeMap(
            3, 2, [](int column, int row) { return std::uint32_t(column + 10 * row) | cell::kSolid; }, {240, 120});
        map->id = Entity::ID(5);
        map->sourceKey[0] = 2;
        map->sourceKey[1] = 9;
        map->pivot = {0.5f, 1.0f};
        const std::shared_ptr<TileMapLayer> foreground = map->Layers[0];
        foreground->Depth = 0;
        foreground->Light = true;
        auto patchLayer = std::make_shared<Patchset::Layer>();
        patchLayer->Name = "Main";
        patchLayer->Decals.emplace_back();
        // Both sources point to the same patch layer, so the reader has to restore one shared
        // object and not two equal ones.
        foreground->Sources.push_back({patchLayer, 3, {1, 2}, 4, "src"});
        foreground->Sources.push_back({patchLayer, 4, {0, 0}, 0, ""});
        // A back layer without tiles, and one that shares the foreground's tileset.
        auto back = std::make_shared<TileMapLayer>();
        back->Depth = 77.25f;
        back->Width = 8;
        back->Height = 9;
        auto mid = std::make_shared<TileMapLayer>();
        mid->SetCells(foreground->TileSet, 1, 1);
        mid->CellAt(0, 0) = 42;
        // The back layer fills two slots for the same reason. The foreground sits at index 1, so a
        // reader that fell back to index 0 would pick the layer without tiles.
        map->Layers = {back, foreground, mid, back};
        map->ForegroundIndex = 1;
        map->Scripts = std::make_shared<ScriptSystem>();
        map->DockingTimer = 1.5f;
        map->DockingDuration = 5.0f;
        map->Docking = DockingState::Undocking;
        map->DockingStart = {1, 2};
        map->DockingEnd = {3, 4};
        map->DockCuePlayed = 1;
        map->UndockRequested = true;
        map->ReferencePosition = {7, 8};
        map->ExitTile = {4, 1};
        map->PlayerShipPair[0] = 1;
        map->PlayerStartPosition = {100, 50};
        map->NamedEntities["boss"] = 17;
        RoomInfo room;
        room.Environment = "space";
        room.Cells = {1, 2, 3, 4};
        room.Index = 1;
        room.GenerationA = 6;
        room.Capacity = 3;
        room.OpenDoors = kOpenDoorsMark;
        room.DisableOpenDoors = true;
        room.RoomType = 5;
        room.PortalCells = {{1, 1}, {2, 2}};
        room.DoorIds = {8, 0};
        room.NeighbourRooms = {0, 2};
        room.SpawnPointIds = {30};
        room.GenerationB = 0.5f;
        room.GenerationC = 7;
        // SourceName and ForbidLevel get values other than their defaults; otherwise the round
        // trip could not show that they are left out of the save.
        room.SourceName = "not saved";
        room.ForbidLevel = 2;
        // The default room in front shows that an empty environment name is accepted, and makes
        // the filled room index 1.
        map->Rooms = {RoomInfo{}, room};
        map->Zones.push_back({true, ZoneType::ZoneObjective, {{1, 1}, {2, 1}}, 12, "zone"});
        map->Zones.push_back({});
        map->TrapObjectIds = {21, 22};
        map->RoomBlockMask = 0x02030000;
        map->ShopCounter = 2;
        map->HighestSpawnPriority = 4;
        map->PlayerStarts.push_back({{1, 0}, kPriorityMark, "gunner", true});
        map->Hull = TableOf<HullDefinition>().Find("hull_a");
        return map;
    }

    static std::vector<std::uint8_t> Save(const TileMap& map)
    {
        OutputArchive archive(256);
        map.Write(archive);
        return test::BytesOf(archive);
    }

    // The check for remaining bytes catches a reader that stops early, which the field checks
    // alone could miss.
    static void Load(const std::vector<std::uint8_t>& bytes, TileMap& map)
    {
        InputArchive input(bytes);
        map.Read(input);
        EXPECT_EQ(input.GetRemaining(), 0u);
    }

    // Reads into a fresh map, so nothing from an earlier load can hide a failure. The cut test
    // relies on an empty text meaning that no error was raised.
    static std::string LoadError(const std::vector<std::uint8_t>& bytes)
    {
        TileMap map;
        return test::CorruptText([&] {
            InputArchive input(bytes);
            map.Read(input);
        });
    }

    // Where the raw 4 bytes of value first lie in bytes.
    static std::size_t Find(const std::vector<std::uint8_t>& bytes, std::int32_t value)
    {
        // Copies the value in the machine's own byte order, which has to match the order in the
        // archive. A value that is not found records a failure but does not stop the test; the
        // result is then the size of the block, one past its last byte.
        std::uint8_t pattern[4];
        std::memcpy(pattern, &value, 4);
        const auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 4);
        EXPECT_NE(at, bytes.end());
        return static_cast<std::size_t>(at - bytes.begin());
    }
};

// Equal bytes show that nothing written is lost by the reader. They cannot show a field that is
// never written, since both saves would lack it, so the fields are checked one by one as well.
TEST_F(TileMapBlockTest, WriteReadWriteGivesTheSameBytesAndFields)
{
    const auto map = FullMap();
    const std::vector<std::uint8_t> bytes = Save(*map);
    TileMap read;
    Load(bytes, read);
    EXPECT_EQ(Save(read), bytes);

    EXPECT_EQ(read.id, Entity::ID(5));
    EXPECT_EQ(read.GetPosition(), fpVector2(240, 120));
    ASSERT_EQ(read.Layers.size(), 4u);
    EXPECT_EQ(read.ForegroundIndex, 1);
    // Shared layers, tilesets and patch layers stay shared.
    EXPECT_EQ(read.Layers[0], read.Layers[3]);
    EXPECT_EQ(read.Layers[1]->TileSet, read.Layers[2]->TileSet);
    EXPECT_EQ(read.Layers[1]->Sources[0].Layer, read.Layers[1]->Sources[1].Layer);
    // A layer without tiles keeps its stored width and height, and its cells read as 0.
    EXPECT_FALSE(read.Layers[0]->HasCells());
    EXPECT_EQ(read.Layers[0]->Width, 8);
    EXPECT_EQ(read.Layers[0]->GetCell(0, 0), 0u);
    const TileMapLayer& foreground = read.GetActiveLayer();
    EXPECT_TRUE(foreground.Light);
    EXPECT_EQ(foreground.GetCell(2, 1), 12u | cell::kSolid);
    EXPECT_EQ(foreground.Sources[0].Value, 3);
    EXPECT_EQ(foreground.Sources[0].Placement, iVector2(1, 2));
    EXPECT_EQ(foreground.Sources[0].RoomType, 4);
    EXPECT_EQ(foreground.Sources[0].Name, ""); // not saved
    EXPECT_EQ(foreground.Sources[0].Layer->Name, "Main");
    EXPECT_EQ(read.Layers[2]->GetCell(0, 0), 42u);
    ASSERT_NE(read.Scripts, nullptr);
    EXPECT_EQ(read.Docking, DockingState::Undocking);
    EXPECT_EQ(read.DockingEnd, fpVector2(3, 4));
    EXPECT_TRUE(read.UndockRequested);
    EXPECT_EQ(read.ExitTile, iVector2(4, 1));
    EXPECT_EQ(read.PlayerStartPosition, fpVector2(100, 50));
    EXPECT_EQ(read.NamedEntities.at("boss"), 17);
    ASSERT_EQ(read.Rooms.size(), 2u);
    const RoomInfo& room = read.Rooms[1];
    EXPECT_EQ(room.Environment, "space");
    EXPECT_EQ(room.EnvironmentIndex, 2);
    EXPECT_EQ(read.Rooms[0].EnvironmentIndex, 0); // an empty name is no environment
    EXPECT_EQ(room.Cells, (CellRect{1, 2, 3, 4}));
    EXPECT_EQ(room.PortalCells.size(), 2u);
    EXPECT_EQ(room.NeighbourRooms, (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(room.SourceName, "");
    EXPECT_EQ(room.ForbidLevel, 0);
    EXPECT_EQ(room.RoomType, 5);
    ASSERT_EQ(read.Zones.size(), 2u);
    EXPECT_EQ(read.Zones[0].Type, ZoneType::ZoneObjective);
    EXPECT_EQ(read.Zones[0].Route.size(), 2u);
    EXPECT_EQ(read.Zones[0].Name, "zone");
    EXPECT_EQ(read.TrapObjectIds, (std::vector<std::int32_t>{21, 22}));
    EXPECT_EQ(read.RoomBlockMask, 0x02030000u);
    EXPECT_EQ(read.PlayerStarts[0].CrewName, "gunner");
    EXPECT_TRUE(read.PlayerStarts[0].ReadyRoomSlot);
    EXPECT_EQ(read.Hull, TableOf<HullDefinition>().Find("hull_a"));
    // The graph is rebuilt over the foreground layer.
    EXPECT_EQ(read.SearchGraph.GetWidth(), 3);
    EXPECT_EQ(read.SearchGraph.GetHeight(), 2);
}

// With 21 names the order in the bytes is not fixed, so the maps are compared and not the two
// saves.
TEST_F(TileMapBlockTest, LargerNamedMapsRoundTripFieldByField)
{
    auto map = FullMap();
    for (int i = 0; i < 20; ++i)
        map->NamedEntities["e" + std::to_string(i)] = i;
    TileMap read;
    Load(Save(*map), read);
    EXPECT_EQ(read.NamedEntities, map->NamedEntities);
}

// No hull is a valid state and reads back as null, unlike a hull name missing from the table,
// which is an error.
TEST_F(TileMapBlockTest, AMapWithoutHullKeepsItsSave)
{
    auto map = FullMap();
    map->Hull = nullptr;
    TileMap read;
    Load(Save(*map), read);
    EXPECT_EQ(read.Hull, nullptr);
}

TEST_F(TileMapBlockTest, OlderRecordVersionsLoad)
{
    auto map = FullMap();
    std::vector<std::uint8_t> bytes = Save(*map);
    // Player start version 0 has no ready-room byte.
    const std::size_t priority = Find(bytes, kPriorityMark);
    // A player start is saved as a version byte, 8 bytes of tile, then the priority, so the
    // version lies 8 + 1 = 9 bytes before the marker.
    bytes[priority - 9] = 0;
    // Skips the 4 bytes of the priority, the length byte of "gunner" and its 6 letters. The byte
    // has to be taken out, not just zeroed, or everything after it would be read one byte late.
    const std::size_t readyAt = priority + 4 + 1 + 6;
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(readyAt));
    // Room version 0 has the layout of version 1.
    const std::size_t roomStart = Find(bytes, kOpenDoorsMark) - 4 * 3 - 16 - 1 - 5 - 1;
    ASSERT_EQ(bytes[roomStart], 1);
    bytes[roomStart] = 0;
    TileMap read;
    Load(bytes, read);
    EXPECT_FALSE(read.PlayerStarts[0].ReadyRoomSlot);
    EXPECT_EQ(read.PlayerStarts[0].CrewName, "gunner");
    EXPECT_EQ(read.Rooms[1].Environment, "space");
}

TEST_F(TileMapBlockTest, EachErrorFromAFixture)
{
    // Lives outside the case list because one case stores its address in a map that is saved
    // later. It is never put in the table, so its name cannot be found on loading.
    HullDefinition unknownHull;
    unknownHull.Name = mapped_const_string_ref::Intern("hull_gone");
    // changeMap runs before saving and changeBytes after it. The second is for states a map object
    // cannot hold, such as two equal keys, a bool of 2 or another version number.
    struct Case
    {
        const char* what;
        std::function<void(TileMap&)> changeMap;
        std::function<void(std::vector<std::uint8_t>&)> changeBytes;
        const char* error;
    };
    // A generic lambda, so the same one fits both function types.
    const auto none = [](auto&) {};
    // Enum and index cases use the first value outside the valid range: with 4 layers, index 4 is
    // one too many. Foreground index 0 is in range but names the back layer, which has no cells.
    // For the repeated name, the bytes 2, 'k', '2' are a length and its text; changing the last to
    // '1' gives two "k1" entries.
    const Case cases[] = {
        {"entity block version 1", none, [](auto& b) { b[0] = 1; }, "Invalid version"},
        // The Entity block takes 49 bytes.
        {"tile map block version 1", none, [](auto& b) { b[49] = 1; }, "Invalid version"},
        {"foreground index -1", [](TileMap& m) { m.ForegroundIndex = -1; }, none,
         "Invalid tile map foreground layer index"},
        {"foreground index = layer count", [](TileMap& m) { m.ForegroundIndex = 4; }, none,
         "Invalid tile map foreground layer index"},
        {"a foreground layer without cells", [](TileMap& m) { m.ForegroundIndex = 0; }, none,
         "Invalid tile map foreground layer index"},
        {"docking state 3", [](TileMap& m) { m.Docking = static_cast<DockingState>(3); }, none, "Invalid DockingState"},
        // A null slot beside the foreground layer: the visuals and the queries take every slot as a layer.
        {"a null layer slot", [](TileMap& m) { m.Layers[2] = nullptr; }, none, "Invalid tile map layer"},
        {"a repeated entity name",
         [](TileMap& m) {
             m.NamedEntities.clear();
             m.NamedEntities["k1"] = 1;
             m.NamedEntities["k2"] = 2;
         },
         [](auto& b) {
             const char two[] = {2, 'k', '2'};
             auto at = std::search(b.begin(), b.end(), two, two + 3);
             at[2] = '1';
         },
         "Duplicate key in map"},
        {"a hull that is not defined", [&](TileMap& m) { m.Hull = &unknownHull; }, none, "Invalid hull definition"},
        {"a layer side below 0", none,
         [](auto& b) {
             // The number is 77.25 as float bits, the depth only the back layer has. Setting the
             // top byte of the little-endian value found there to 0x80 makes it negative.
             const std::size_t at = Find(b, 0x429a8000) + 4 + 16; // depth 77.25, offsets, width
             b[at + 3] = 0x80;
         },
         "Size invalid or out of range"},
        {"a source layer room type 6", [](TileMap& m) { m.GetActiveLayer().Sources[0].RoomType = 6; }, none,
         "Invalid SourceLayer room type"},
        {"a room type 6", [](TileMap& m) { m.Rooms[1].RoomType = 6; }, none, "Invalid RoomInfo RoomType"},
        {"a room bool 2", none, [](auto& b) { b[Find(b, kOpenDoorsMark) + 4] = 2; }, "Invalid bool value"},
        {"a zone type 2", [](TileMap& m) { m.Zones[0].Type = static_cast<ZoneType>(2); }, none, "Invalid ZoneType"},
        {"a player start version 2", none, [](auto& b) { b[Find(b, kPriorityMark) - 9] = 2; }, "Invalid version"},
        {"a room count beyond the bytes", [](TileMap& m) { m.Rooms.clear(); },
         [](auto& b) {
             // The empty room list's count byte: named entities (count 1, "boss", id) come first.
             const char boss[] = {4, 'b', 'o', 's', 's'};
             auto at = std::search(b.begin(), b.end(), boss, boss + 5);
             at[5 + 4] = 0x7f;
         },
         "Size invalid or out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new map for each case, since the changes would otherwise add up and an earlier error
        // would hide the one under test.
        auto map = FullMap();
        c.changeMap(*map);
        std::vector<std::uint8_t> bytes = Save(*map);
        c.changeBytes(bytes);
        EXPECT_EQ(LoadError(bytes), c.error);
    }
}

// An empty graph is four zero bytes. Each stored case raises one of the last three to 1,
// announcing an entry that the rest of the bytes cannot supply.
TEST_F(TileMapBlockTest, ScriptGraphSlotReadsTheGraphBody)
{
    ScriptSystem empty;
    EXPECT_EQ(test::WriteBytes(empty), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // A node of a type nobody registered, then counts that the remaining bytes cannot hold.
    const struct
    {
        std::vector<std::uint8_t> bytes;
        const char* error;
    } stored[] = {
        {{0, 1, 0, 0}, "Invalid ScriptNode type."},
        {{0, 0, 1, 0}, "Size invalid or out of range"},
        {{0, 0, 0, 1}, "Size invalid or out of range"},
    };
    for (const auto& c : stored) {
        ScriptSystem scripts;
        EXPECT_EQ(test::CorruptText([&] {
                      InputArchive input(c.bytes);
                      scripts.Read(input);
                  }),
                  c.error);
    }
}

// A block cut at any length must be refused. A flipped bit may still give a valid map, for example
// a room version going from 1 to 0, so there the only demand is that nothing but CorruptData is
// thrown.
TEST_F(TileMapBlockTest, ACutOrFlippedBlockIsCorruptOrValid)
{
    const std::vector<std::uint8_t> good = Save(*FullMap());
    // Catches CorruptData alone; any other exception escapes and fails the EXPECT_NO_THROW around
    // the call.
    const auto loadsOrIsCorrupt = [](const std::vector<std::uint8_t>& bytes) {
        TileMap map;
        try {
            InputArchive input(bytes);
            map.Read(input);
        } catch (const InputArchive::CorruptData&) {}
    };
    for (std::size_t length = 0; length < good.size(); ++length) {
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_NE(LoadError(cut), "") << "cut at " << length;
    }
    for (std::size_t at = 0; at < good.size(); ++at) {
        // Inverts the whole byte, then only the top bit, which makes sizes huge or negative, then
        // only the lowest bit, which gives a neighbouring value.
        for (std::uint8_t flip : {0xff, 0x80, 0x01}) {
            std::vector<std::uint8_t> bytes = good;
            bytes[at] ^= flip;
            EXPECT_NO_THROW(loadsOrIsCorrupt(bytes)) << "flip " << int(flip) << " at " << at;
        }
    }
}

} // namespace tile_map_block_test
} // namespace qrn
