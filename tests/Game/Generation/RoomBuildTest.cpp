/*
 * Runs LevelBuilder::BuildRooms on small maps drawn as text and checks the rooms, doors and
 * entities that come out. MakeMap turns the rows into the active tile layer and the entity lists
 * into patch layers; BuildRooms then reads the map and settings and leaves its results in map,
 * entities and random. Room 0 covers the whole map, and room_info markers add rooms numbered from
 * 1. Tests that run several cases on one fixture must clear entities and map.Rooms between builds.
 * Several tests also compare the generator with a copy taken before the build, to fix how many
 * steps it uses.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Generation/LevelBuilder.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/Generation/GenerationTestSupport.h"
#include "tests/Game/Generation/PatchTestSupport.h"

namespace qrn {
namespace room_build_test {

using test::Advanced;

// '#' wall (solid, stops projectiles), 'H' ladder, '.' nothing.
void FillCells(TileMapLayer& layer, const std::vector<std::string>& rows)
{
    const Tileset& tileset = *layer.TileSet;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            const char c = rows[y][x];
            const char* name = c == '#' ? "wall" : c == 'H' ? "ladder" : nullptr;
            // A character other than '#' and 'H' leaves an empty cell of 0. The result of FindTile
            // is used as an index without a check, so the layer's tileset must contain both names.
            // The layer must already be at least as large as the rows.
            layer.CellAt(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) =
                name == nullptr ? 0u
                                : ComposeCellWord(tileset.Tiles[static_cast<std::size_t>(
                                                      tileset.FindTile(mapped_const_string_ref::Intern(name)))],
                                                  false, false);
        }
    }
}

// The name starts out equal to the definition, so Named() can find an entity by its kind. Tests
// that place several of one kind give them names of their own.
Patchset::Entity Marker(const char* definition, float x, float y, const PatchProperties& properties = {})
{
    Patchset::Entity entity;
    entity.Name = definition;
    entity.Definition = mapped_const_string_ref::Intern(definition);
    entity.Position = {x, y};
    entity.Properties = properties;
    return entity;
}

// The centre of a cell in world units.
Patchset::Entity At(const char* definition, std::int32_t column, std::int32_t row,
                    const PatchProperties& properties = {})
{
    // Cells are 120 by 60 units, so column 3, row 1 gives (420, 90).
    return Marker(definition, static_cast<float>(column) * 120.0f + 60.0f, static_cast<float>(row) * 60.0f + 30.0f,
                  properties);
}

class RoomBuildTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::ClearTable<GameObjectDefinition>();
        // The boxes are relative to the entity's position. A door at (420, 90) spans x 360 to 480
        // and y 60 to 120, exactly cell (3, 1); wide_door is twice as wide and covers two cells
        // when it is centred on the border between them.
        test::LoadElements<GameObjectDefinition>(
            test::Element<GameObjectDefinition>("door", "<SpecialType>Door</SpecialType>"
                                                        "<CollisionBox>-60 -30 120 60</CollisionBox>"
                                                        "<TileAnchor>0.5 0.5</TileAnchor>") +
            test::Element<GameObjectDefinition>("wide_door", "<SpecialType>Door</SpecialType>"
                                                             "<CollisionBox>-120 -30 240 60</CollisionBox>"
                                                             "<TileAnchor>0.5 0.5</TileAnchor>") +
            test::Element<GameObjectDefinition>("hatch", "<SpecialType>Door</SpecialType>"
                                                         "<Interactable InLadders=\"1\"/>"
                                                         "<CollisionBox>-60 -30 120 60</CollisionBox>"
                                                         "<TileAnchor>0.5 0.5</TileAnchor>") +
            test::Element<GameObjectDefinition>("crate", "<TileAnchor>0.5 0.5</TileAnchor>"));
        // Stored under the same path that MakeMap uses for the active layer, so the map and the
        // builder share one tileset.
        tilesets["Tilesets/test.xml"] = test::TestTileset();
    }
    void TearDown() override { test::ClearTable<GameObjectDefinition>(); }

    // A map of the rows; each entity list becomes one patch layer placed at (0,
    // 0) with the room type given.
    void MakeMap(const std::vector<std::string>& rows,
                 const std::vector<std::pair<std::vector<Patchset::Entity>, std::int32_t>>& layers)
    {
        // The width is taken from the first row, so there must be at least one row and no later
        // row may be longer.
        auto active = std::make_shared<TileMapLayer>();
        active->SetCells(tilesets["Tilesets/test.xml"], static_cast<std::int32_t>(rows[0].size()),
                         static_cast<std::int32_t>(rows.size()));
        FillCells(*active, rows);
        std::int32_t number = 0;
        for (const auto& [layerEntities, roomType] : layers) {
            // Numbers start at 1 and appear in the layer name, in the source entry and in the
            // patch name, so the first list becomes "patch_1".
            ++number;
            auto patchLayer = std::make_shared<Patchset::Layer>();
            patchLayer->Name = "L" + std::to_string(number);
            patchLayer->Entities = layerEntities;
            active->Sources.push_back({patchLayer, number, {0, 0}, roomType, "patch_" + std::to_string(number)});
        }
        // Replaces the layers only; rooms and entities of an earlier build stay in the fixture.
        map.Layers = {active};
        map.ForegroundIndex = 0;
    }

    // The builder is a temporary, so the tests look only at what it leaves in the fixture's
    // members.
    void BuildRooms() { LevelBuilder(cache, tilesets, random).BuildRooms(settings, entities, map); }

    // Returns the first match and throws when there is none, which ends the test with the missing
    // name. The reference points into entities and is valid only until that vector changes.
    const PlacedEntity& Named(const std::string& name) const
    {
        for (const PlacedEntity& placed : entities) {
            if (placed.entity != nullptr && placed.entity->Name == name)
                return placed;
        }
        throw std::runtime_error("no entity " + name);
    }

    std::int32_t RoomAt(std::int32_t x, std::int32_t y) const
    {
        return cell::RoomOf(map.GetActiveLayer().GetCell(x, y));
    }

    PatchsetCache cache;
    TilesetTable tilesets;
    // A fixed state, so the draws are the same in every run.
    Random random{5, 9};
    LevelGenerationSettings settings;
    std::vector<PlacedEntity> entities;
    TileMap map;
};

// Two rooms with a door between them at (3, 1).
const std::vector<std::string> kTwoRooms = {
    "#######",
    "#.....#",
    "#..#..#",
    "#######",
};

TEST_F(RoomBuildTest, DoorBetweenTwoRoomsJoinsThemAsNeighbours)
{
    // Both markers stand in row 1, where the door cell is the only link between the halves; below
    // it, (3, 2) is a wall.
    MakeMap(kTwoRooms, {{{At("room_info", 1, 1), At("room_info", 5, 1), At("door", 3, 1), At("crate", 4, 2)}, 0}});
    BuildRooms();

    // Room 0 plus one room for each of the two markers.
    ASSERT_EQ(map.Rooms.size(), 3u);
    const RoomInfo& left = map.Rooms[1];
    const RoomInfo& right = map.Rooms[2];
    EXPECT_EQ(map.Rooms[0].Cells, (CellRect{0, 0, 7, 4}));
    EXPECT_EQ(map.Rooms[0].Environment, "default");
    // The first fill takes the walls it touches and the door cell; only open
    // cells count.
    EXPECT_EQ(left.Cells, (CellRect{0, 0, 4, 4}));
    // The open cells are columns 1 and 2 in rows 1 and 2. The door cell (3, 1) belongs to the room
    // but is not counted.
    EXPECT_EQ(left.GenerationA, 4);
    // Starts at column 4 because the first fill already took column 3. The portal cell is still
    // listed for both rooms.
    EXPECT_EQ(right.Cells, (CellRect{4, 0, 3, 4}));
    EXPECT_EQ(right.GenerationA, 4);
    EXPECT_EQ(RoomAt(3, 1), 1);
    EXPECT_EQ(RoomAt(4, 2), 2);
    EXPECT_EQ(left.PortalCells, (std::vector<iVector2>{{3, 1}}));
    EXPECT_EQ(right.PortalCells, (std::vector<iVector2>{{3, 1}}));
    EXPECT_EQ(left.NeighbourRooms, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(right.NeighbourRooms, (std::vector<std::int32_t>{1}));
    EXPECT_TRUE(map.Rooms[0].PortalCells.empty());

    // A marker has done its work once its room exists, so it is skipped, while the door and the
    // crate stay.
    EXPECT_TRUE(Named("room_info").skip);
    EXPECT_FALSE(Named("door").skip);
    EXPECT_EQ(Named("crate").room, 2);
    // The door gets the room that owns its cell, which is the one filled first.
    EXPECT_EQ(Named("door").room, 1);
    // An ordinary door marks its own cell and one cell on either side.
    EXPECT_EQ(map.DoorTiles, (std::set<iVector2, TileOrder>{{2, 1}, {3, 1}, {4, 1}}));
}

TEST_F(RoomBuildTest, DoorOnlyOneRoomReachesHasNoNeighbour)
{
    // The cell to the right of the door is a wall, so no second room can reach the door.
    MakeMap({"#####", "#...#", "#####"}, {{{At("room_info", 1, 1), At("door", 3, 1)}, 0}});
    BuildRooms();
    ASSERT_EQ(map.Rooms.size(), 2u);
    EXPECT_EQ(map.Rooms[1].PortalCells, (std::vector<iVector2>{{3, 1}}));
    // The missing side is recorded as room 0; the list is not left empty.
    EXPECT_EQ(map.Rooms[1].NeighbourRooms, (std::vector<std::int32_t>{0}));
}

TEST_F(RoomBuildTest, LaterOverlappingDoorSupersedesTheFirstEarlierOneItMeets)
{
    Patchset::Entity x = At("door", 3, 1);
    x.Name = "x";
    Patchset::Entity y = At("door", 4, 1);
    y.Name = "y";
    // Covers columns 3 and 4; (3, 1) comes first in its scan.
    Patchset::Entity z = Marker("wide_door", 480.0f, 90.0f);
    z.Name = "z";
    // Stands on the same cell as y, but by then z has covered that cell as well.
    Patchset::Entity again = At("door", 4, 1);
    again.Name = "again";
    MakeMap(kTwoRooms, {{{x, y, z, again}, 0}});
    BuildRooms();
    // The wide door z drops only x, the first door it meets, and leaves y. The last door then
    // drops z, so y and "again" both remain on cell (4, 1).
    EXPECT_TRUE(Named("x").skip);
    EXPECT_FALSE(Named("y").skip);
    EXPECT_TRUE(Named("z").skip);
    EXPECT_FALSE(Named("again").skip);
}

TEST_F(RoomBuildTest, PlaceholdersAreRenamedOrDrawnFromTheirDeck)
{
    const auto name = [](const char* text) { return mapped_const_string_ref::Intern(text); };
    // The second name is either a deck or a plain replacement. "deck3" has entries to draw from,
    // "plain" has no deck, and "empty" has a deck without entries; the last two simply become the
    // new definition.
    settings.Placeholders = {{name("ph"), name("deck3")}, {name("ren"), name("plain")}, {name("ph2"), name("empty")}};
    settings.PlaceholderDecks = {{name("deck3"), {name("a"), name("b"), name("c")}}, {name("empty"), {}}};
    MakeMap(kTwoRooms,
            {{{At("ph", 1, 1), At("ph", 1, 1), At("ph", 1, 1), At("ph", 1, 1), At("ren", 2, 1), At("ph2", 2, 1)}, 0}});
    // BuildRooms advances random in place, so the comparison at the end needs a copy from before.
    const Random start = random;
    BuildRooms();
    ASSERT_EQ(entities.size(), 6u);
    std::multiset<std::string> pass;
    // Three draws use up the deck of three, so each entry comes once, in an order the test leaves
    // open. The fourth placeholder starts a new pass and may get any of the three.
    for (std::size_t i = 0; i < 3; ++i)
        pass.insert(entities[i].entity->Definition.c_str());
    EXPECT_EQ(pass, (std::multiset<std::string>{"a", "b", "c"}));
    EXPECT_EQ(pass.count(entities[3].entity->Definition.c_str()), 1u);
    EXPECT_EQ(entities[4].entity->Definition, "plain");
    EXPECT_EQ(entities[5].entity->Definition, "empty");
    // Each placeholder is a copy; the patch keeps its own entity.
    for (std::size_t i = 0; i < entities.size(); ++i) {
        EXPECT_EQ(entities[i].entityCopy, entities[i].entity);
        EXPECT_NE(entities[i].placement->Layer->Entities[i].Definition, entities[i].entity->Definition);
    }
    // Four steps for the whole build, so a change in how the deck is drawn shows up here even if
    // the names still fit.
    EXPECT_EQ(random, Advanced(start, 4));
}

TEST_F(RoomBuildTest, RoomsOfUnusualStartCells)
{
    const struct
    {
        const char* What;
        Patchset::Entity Marker;
        CellRect Cells;
        // The expected number of open cells, which is 0 in both cases although the rectangle is 1
        // by 1.
        std::int32_t Count;
    } cases[] = {
        {"a start cell that stops projectiles holds the room alone", At("room_info", 0, 1), {0, 1, 1, 1}, 0},
        {"outside the active layer: no cells, a 1 by 1 rectangle",
         Marker("room_info", -200.0f, 30.0f),
         {-2, 0, 1, 1},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Results of the previous case would otherwise still be there and upset the room count
        // below.
        entities.clear();
        map.Rooms.clear();
        MakeMap(kTwoRooms, {{{c.Marker}, 0}});
        BuildRooms();
        ASSERT_EQ(map.Rooms.size(), 2u);
        EXPECT_EQ(map.Rooms[1].Cells, c.Cells);
        EXPECT_EQ(map.Rooms[1].GenerationA, c.Count);
    }
    // Neither marker reached the open cells, so they still carry room 0.
    EXPECT_EQ(RoomAt(1, 1), 0);
}

TEST_F(RoomBuildTest, ThirtySecondRoomMarkerMakesNoRoom)
{
    // 32 open cells between walls, one marker in each.
    std::string row;
    std::vector<Patchset::Entity> markers;
    // Markers stand in the even columns 0 to 62, and the walls between them keep each fill to its
    // own cell.
    for (std::int32_t i = 0; i < 32; ++i) {
        row += ".#";
        markers.push_back(At("room_info", 2 * i, 0));
    }
    MakeMap({row}, {{markers, 0}});
    // Has to exist before the build to catch the warning it logs.
    test::LogCapture log;
    BuildRooms();
    // Room 0 and the first 31 markers make 32 rooms; the last marker adds none.
    EXPECT_EQ(map.Rooms.size(), 32u);
    const TileMapLayer& layer = map.GetActiveLayer();
    for (std::int32_t x = 0; x < layer.Width; ++x)
        EXPECT_EQ(layer.GetCell(x, 0) & cell::kOutside, 0u) << x;
    // Column 60 holds the 31st marker and gets room 31. Column 62 holds the 32nd and stays in room
    // 0.
    EXPECT_EQ(RoomAt(60, 0), 31);
    EXPECT_EQ(RoomAt(62, 0), 0);
    // Counts only the log lines that name the patch, so other output of the build does not matter.
    std::size_t warnings = 0;
    for (const std::string& line : log.Lines())
        warnings += line.find("patch_1") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1u);
}

// A ladder shaft in column 2 between walls, rows 1 to 6.
const std::vector<std::string> kShaft = {
    "#####", "##H##", "##H##", "##H##", "##H##", "##H##", "##H##", "#####",
};

TEST_F(RoomBuildTest, HatchMarksTheLadderRunAboveAndBelow)
{
    // The hatch is interactable in ladders, so the marks run along its column instead of to the
    // left and right as for an ordinary door. Upwards they end on the wall in row 0; downwards
    // they stop at row 6, before the wall in row 7.
    MakeMap(kShaft, {{{At("hatch", 2, 2)}, 0}});
    BuildRooms();
    // Above: the run and the first cell past it; below: the run only.
    EXPECT_EQ(map.DoorTiles, (std::set<iVector2, TileOrder>{{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}}));
}

TEST_F(RoomBuildTest, LowerOfTwoHatchesInOneShaftIsDropped)
{
    Patchset::Entity upper = At("hatch", 2, 2);
    upper.Name = "upper";
    Patchset::Entity lower = At("hatch", 2, 5);
    lower.Name = "lower";
    // The lower hatch comes first in the list, so it is the position in the shaft that decides
    // which one goes, not the order of placing.
    MakeMap(kShaft, {{{lower, upper}, 0}});
    BuildRooms();
    EXPECT_TRUE(Named("lower").skip);
    EXPECT_FALSE(Named("upper").skip);
}

TEST_F(RoomBuildTest, LockedDoors)
{
    const struct
    {
        const char* What;
        // The range for the number of locked doors, and the room type given to the left room's
        // patch layer.
        std::int32_t Min, Max, LeftType;
        // Generator steps expected for the whole build. The first two cases take none, so no count
        // is drawn when the range is zero or reversed.
        std::int32_t Steps;
        bool Locked;
    } cases[] = {
        {"none asked", 0, 0, 2, 0, false},
        {"max below min", 2, 1, 2, 0, false},
        // The count, then the shuffle of the one eligible room.
        {"one annex room", 1, 1, 2, 2, true},
        // The count, then a shuffle of no rooms.
        {"instance rooms are never locked", 1, 1, 3, 1, false},
        {"main route rooms are never locked", 1, 1, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        entities.clear();
        map.Rooms.clear();
        settings.LockedDoorsMin = c.Min;
        settings.LockedDoorsMax = c.Max;
        // Two patch layers, because the room type belongs to the layer: the left room gets the
        // type under test and the right one stays at 0. The door is in the left layer.
        MakeMap(kTwoRooms, {{{At("room_info", 1, 1), At("door", 3, 1)}, c.LeftType}, {{At("room_info", 5, 1)}, 0}});
        const Random start = random;
        BuildRooms();
        EXPECT_EQ(Named("door").locked, c.Locked);
        // Locking the door also raises the forbid level of the room behind it; the right room
        // stays at 0 in every case.
        EXPECT_EQ(map.Rooms[1].ForbidLevel, c.Locked ? 1 : 0);
        EXPECT_EQ(map.Rooms[1].RoomType, c.LeftType);
        EXPECT_EQ(map.Rooms[2].ForbidLevel, 0);
        EXPECT_EQ(random, Advanced(start, c.Steps));
    }
}

TEST_F(RoomBuildTest, RoomPropertiesScriptEntitiesAndInvalidEntries)
{
    // The values are texts, as they would come from a file. Numbers are converted from them, and
    // both "1" and "true" switch a flag on.
    PatchProperties properties = {{"Environment", Variant("space")},     {"Capacity", Variant("3")},
                                  {"OpenDoors", Variant("2")},           {"NoFoW", Variant("1")},
                                  {"DisableOpenDoors", Variant("true")}, {"ForbidObjectives", Variant("1")}};
    MakeMap(kTwoRooms, {{{At("room_info", 1, 1, properties)}, 2}});
    Patchset::ScriptEntity script;
    script.Id = 42;
    // MakeMap fills in only ordinary entities, so the script entity is added to the patch layer
    // afterwards, but before the build that collects it.
    map.Layers[0]->Sources[0].Layer->ScriptEntities.push_back(script);
    BuildRooms();
    ASSERT_EQ(map.Rooms.size(), 2u);
    const RoomInfo& room = map.Rooms[1];
    EXPECT_EQ(room.Environment, "space");
    EXPECT_EQ(room.Capacity, 3);
    EXPECT_EQ(room.OpenDoors, 2);
    EXPECT_TRUE(room.NoFogOfWar);
    EXPECT_TRUE(room.DisableOpenDoors);
    EXPECT_EQ(room.ForbidLevel, 1);
    EXPECT_EQ(room.RoomType, 2);
    EXPECT_EQ(room.Index, 1);
    ASSERT_EQ(map.ScriptEntities.size(), 1u);
    EXPECT_EQ(map.ScriptEntities[0].Id, 42);
    // The room index and the number of the patch layer are both 1 here, so this value alone does
    // not tell them apart.
    EXPECT_EQ(map.ScriptEntities[0].RoomNumber, 1);

    // With both flags set the stronger one wins: ForbidAll gives level 2, where ForbidObjectives
    // alone gave 1 above.
    PatchProperties all = {{"ForbidAll", Variant("1")}, {"ForbidObjectives", Variant("1")}};
    const PlacedEntity forbidden = PlacedEntity::FromCustomEntity(
        {0.0f, 0.0f}, std::make_shared<Patchset::Entity>(At("room_info", 5, 1, all)), nullptr);
    // Called directly on the finished map. The new room is appended, so map.Rooms.back() is the
    // one just made, and without a Capacity property its capacity is -1.
    EXPECT_EQ(LevelBuilder::CreateRoomInfo(map, forbidden).ForbidLevel, 2);
    EXPECT_EQ(map.Rooms.back().Capacity, -1);

    // Caught by hand instead of with EXPECT_THROW, because the message is checked too. ADD_FAILURE
    // reports the case where nothing is thrown.
    try {
        LevelBuilder::CreateRoomInfo(map, PlacedEntity{});
        ADD_FAILURE() << "no error";
    } catch (const AssertReleaseError& error) {
        EXPECT_STREQ(error.what(), "Invalid spawn entity.");
    }
}

} // namespace room_build_test
} // namespace qrn
