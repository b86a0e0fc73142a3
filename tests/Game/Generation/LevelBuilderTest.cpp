/*
 * Builds tile maps from patch files written into a content folder and checks which layers end up
 * in the map, where they lie and which cells they write. One half names a single patch, whose
 * layers stay separate; the other lays out rooms first and fills them from a patch group, merging
 * their tiles into shared map layers. A test writes its files and loads its room templates, then
 * runs the builder on the fixture's cache, tilesets, random generator and map. These outlive a
 * single build, so a test that builds more than once has to reset what the last build left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Generation/LevelBuilder.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "tests/Game/Generation/GenerationTestSupport.h"
#include "tests/Game/Generation/PatchTestSupport.h"

namespace qrn {
namespace level_builder_test {

using test::PatchAreaText;
using test::PatchFileText;
using test::PatchProperty;
using test::PlainLayerText;
using test::TileLayerText;
using test::ZeroRows;

// A cell word holds the tile's number, counted from 1, together with its flags; 0 is an empty
// cell. The numbers and flags have to agree with the tiles in TestTileset.
constexpr std::uint32_t kFloor = 1u | cell::kSolid | cell::kStopsProjectiles;
constexpr std::uint32_t kWall = 2u | cell::kSolid | cell::kStopsProjectiles;
constexpr std::uint32_t kLadder = 3u | cell::kLadder;

TileLayerText Tiled(const std::string& name, float depth, iVector2 offset, std::int32_t width, std::int32_t height,
                    const std::string& tile, const std::string& properties = "")
{
    // There is one mapping and the rows are all zeros, so the whole width x height area is filled
    // with the one tile. A test that needs another tileset sets that field on the returned layer.
    TileLayerText layer;
    layer.Name = name;
    layer.Depth = depth;
    layer.Offset = offset;
    layer.Mappings = {tile};
    layer.Rows = ZeroRows(width, height);
    layer.Properties = properties;
    return layer;
}

// Holds everything the builder needs. Members are destroyed in reverse order, so the content
// folder outlives the cache that reads from it.
class LevelBuilderTest : public ::testing::Test
{
protected:
    // Without this entry the layers would name a tileset that is not loaded, and the builder drops
    // such layers.
    void SetUp() override { tilesets["Tilesets/test.xml"] = test::TestTileset(); }

    void Build(const LevelGenerationSettings& settings)
    {
        // The builder is new on each call, but it works on the fixture's members. Nothing is
        // cleared here: before a second build a test empties map.Layers and sets ForegroundIndex
        // back to -1 itself.
        LevelBuilder(cache, tilesets, random).Build(entities, settings, map);
    }

    std::string BuildError(const LevelGenerationSettings& settings)
    {
        // Turns the outcome into text, so that a build that wrongly succeeds shows up as "no
        // error" in the comparison. Other kinds of exception pass through and fail the test.
        try {
            Build(settings);
        } catch (const AssertReleaseError& error) {
            return error.what();
        }
        return "no error";
    }

    test::ContentFolder content;
    PatchsetCache cache;
    TilesetTable tilesets;
    // A fixed state makes each run repeat; tests that need variety assign a new generator per
    // seed.
    Random random{7, 11};
    std::vector<PlacedEntity> entities;
    TileMap map;
};

using test::SpecificPatch;

TEST_F(LevelBuilderTest, SpecificPatchKeepsItsLayersRelativeToTheLastTiledDepthZeroLayer)
{
    content.Write("Patchsets/lib.le",
                  PatchFileText("lib", PatchAreaText(
                                           "deck", "",
                                           Tiled("Back", 1.0f, {0, 0}, 2, 2, "wall").Text() +
                                               Tiled("Main", 0.0f, {2, 1}, 3, 2, "floor").Text() +
                                               PlainLayerText("Light1", 0.0f) +
                                               [] {
                                                   // Built in place because Tiled has no parameter for
                                                   // the tileset. The layer has depth 0 and comes after
                                                   // "Main", yet it must neither appear in the map nor
                                                   // serve as the anchor.
                                                   TileLayerText missing = Tiled("Gone", 0, {0, 0}, 1, 1, "x");
                                                   missing.Tileset = "Tilesets/none.xml";
                                                   return missing.Text();
                                               }() +
                                               Tiled("Front", 0.0f, {1, 1}, 1, 1, "ladder").Text())));
    Build(SpecificPatch("lib", "deck"));

    // The layer whose tileset is not loaded is dropped.
    ASSERT_EQ(map.Layers.size(), 4u);
    // The index counts the layers that were kept: "Front" is fifth in the file but fourth in the
    // map. Its offset of (1, 1) cells gives the foreground offset, at 120 x 60 units per cell.
    EXPECT_EQ(map.ForegroundIndex, 3);
    EXPECT_EQ(map.ForegroundOffset, fpVector2(120.0f, 60.0f));
    // Each cell offset is the layer's own offset minus the (1, 1) of "Front": "Main" gives (2, 1)
    // - (1, 1) = (1, 0), or (120, 0) in world units. "Back" and the light layer start at (0, 0)
    // and so end up at (-1, -1).
    const struct
    {
        const char* Name;
        fpVector2 World;
        iVector2 Cells;
        bool Light;
        bool HasCells;
    } expected[] = {
        {"Back", {-120.0f, -60.0f}, {-1, -1}, false, true},
        {"Main", {120.0f, 0.0f}, {1, 0}, false, true},
        {"Light1", {-120.0f, -60.0f}, {-1, -1}, true, false},
        {"Front", {0.0f, 0.0f}, {0, 0}, false, true},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].Name);
        const TileMapLayer& layer = *map.Layers[i];
        EXPECT_EQ(layer.WorldOffset, expected[i].World);
        EXPECT_EQ(layer.CellOffset, expected[i].Cells);
        EXPECT_EQ(layer.Light, expected[i].Light);
        EXPECT_EQ(layer.HasCells(), expected[i].HasCells);
        // Each map layer comes from exactly one patch layer. "Main" and "Front" are not merged
        // although both are tiled and of depth 0, unlike in a random layout.
        ASSERT_EQ(layer.Sources.size(), 1u);
        EXPECT_EQ(layer.Sources[0].Layer->Name, expected[i].Name);
        // Value 0 stands for a layer that belongs to no room; in a random layout the rooms count
        // from 1.
        EXPECT_EQ(layer.Sources[0].Value, 0);
        EXPECT_EQ(layer.Sources[0].Placement, iVector2(0, 0));
        EXPECT_EQ(layer.Sources[0].RoomType, 0);
    }
    EXPECT_EQ(map.Layers[1]->Width, 3);
    EXPECT_EQ(map.Layers[1]->Height, 2);
    EXPECT_EQ(map.Layers[1]->GetCell(2, 1), kFloor);
    EXPECT_EQ(map.Layers[0]->GetCell(1, 1), kWall);
    EXPECT_EQ(map.Layers[3]->GetCell(0, 0), kLadder);
    EXPECT_EQ(map.Hull, nullptr);
}

TEST_F(LevelBuilderTest, BuildWithoutTiledDepthZeroLayerThrows)
{
    test::LoadRoomTemplates({test::RoomTemplateText("solo", {"", " 0 x 0"}, {})});
    content.Write("Patchsets/lib.le",
                  PatchFileText("lib", PatchAreaText("back", "", Tiled("Back", 1.0f, {0, 0}, 1, 1, "wall").Text())));
    // The folder below "Patchsets" is the group name used in the settings. This patch does have a
    // layer of depth 0, but one without tiles, and that does not count as a foreground.
    content.Write("Patchsets/grp/a.le",
                  PatchFileText("a", PatchAreaText("solo_a", "solo",
                                                   PlainLayerText("Marker", 0.0f) +
                                                       Tiled("Main", 1.0f, {0, 0}, 4, 4, "floor").Text())));
    // This local hides the fixture's random generator of the same name; Build still uses the
    // member.
    LevelGenerationSettings random;
    random.OuterSize = {1, 1};
    random.InnerSize = {1, 1};
    random.StartRooms = test::Names({"solo"});
    random.MainRouteRooms = test::Names({"solo"});
    random.PatchsetGroup = mapped_const_string_ref::Intern("grp");
    const struct
    {
        const char* What;
        LevelGenerationSettings Settings;
        std::string Error;
    } cases[] = {
        {"missing specific patch", SpecificPatch("lib", "nope"), "lib/nope"},
        {"specific patch without depth 0", SpecificPatch("lib", "back"), "lib/back"},
        {"random layout without depth 0 tiles", random, "grp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Clears what an earlier case left behind, so that an old foreground cannot stand in for
        // the missing one.
        map.Layers.clear();
        map.ForegroundIndex = -1;
        // The error ends with file and patch for a specific patch, whether the patch is missing or
        // just lacks the layer, and with the group name for a random layout.
        EXPECT_EQ(BuildError(c.Settings), "Level has no tile layer of depth 0: " + c.Error);
    }
}

// A patch whose foreground names a tileset that is not loaded: the error names the file, the layer and
// the tileset, not only the missing foreground.
TEST_F(LevelBuilderTest, ForegroundWithAnUnloadedTilesetNamesTheFileTheLayerAndTheTileset)
{
    TileLayerText main = Tiled("Main", 0.0f, {0, 0}, 2, 2, "floor");
    main.Tileset = "Tilesets/none.xml";
    content.Write("Patchsets/lib.le", PatchFileText("lib", PatchAreaText("deck", "", main.Text())));
    // The usual message comes first and the cause follows in brackets, so both have to stay in
    // step with the wording used in BuildWithoutTiledDepthZeroLayerThrows.
    EXPECT_EQ(BuildError(SpecificPatch("lib", "deck")),
              "Level has no tile layer of depth 0: lib/deck (Patchsets/lib.le: patch 'deck' layer 'Main': tileset "
              "'Tilesets/none.xml' is not loaded)");
}

std::string EntityText(const std::string& definition, const std::string& properties)
{
    // The name "placed" is fixed because the expected errors quote it; the definition appears
    // there in brackets.
    return "<CustomEntity><Id>5</Id><Name>placed</Name><Definition>" + definition +
           "</Definition><Position>0 0</Position><Properties>" + properties + "</Properties></CustomEntity>";
}

// Properties that name definitions are checked before anything is built from the patch: a misspelt
// weapon would throw from the middle of the population, a misspelt actor or effect spawn nothing.
TEST_F(LevelBuilderTest, PatchPropertiesThatNameDefinitionsMustNameDefinedOnes)
{
    // The definition tables are shared by the whole test program, so they are emptied before the
    // test as well as after it. Only the three definitions loaded next can then be found.
    test::ClearTable<ActorDefinition>();
    test::ClearTable<WeaponDefinition>();
    test::ClearTable<EffectDefinition>();
    test::LoadElements<ActorDefinition>(test::Element<ActorDefinition>("grunt", ""));
    test::LoadElements<WeaponDefinition>(test::Element<WeaponDefinition>("pistol", ""));
    test::LoadElements<EffectDefinition>(test::Element<EffectDefinition>("engine_hum", ""));
    // The wrong names are misspelt on purpose. "crew" and "effect" are not loaded as definitions
    // either, but the expected errors concern only the property values.
    const struct
    {
        const char* What;
        std::string Entity;
        std::string Error; // empty: the level builds
    } cases[] = {
        {"a defined weapon", EntityText("grunt", PatchProperty("Weapon", "pistol")), ""},
        {"a misspelt weapon", EntityText("grunt", PatchProperty("Weapon", "no_such_weapon")),
         "Patchsets/lib.le: patch 'deck' layer 'Main' entity 'placed' (grunt): property 'Weapon' value "
         "'no_such_weapon' names no Weapon definition"},
        {"a crew member's misspelt actor", EntityText("crew", PatchProperty("Actor", "grnut")),
         "Patchsets/lib.le: patch 'deck' layer 'Main' entity 'placed' (crew): property 'Actor' value 'grnut' names "
         "no Actor definition"},
        {"an effect's misspelt effect", EntityText("effect", PatchProperty("Effect", "engine_hmu")),
         "Patchsets/lib.le: patch 'deck' layer 'Main' entity 'placed' (effect): property 'Effect' value "
         "'engine_hmu' names no Effect definition"},
        {"an empty weapon names nothing", EntityText("grunt", PatchProperty("Weapon", "")), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TileLayerText main = Tiled("Main", 0.0f, {0, 0}, 2, 2, "floor");
        main.Entities = c.Entity;
        content.Write("Patchsets/lib.le", PatchFileText("lib", PatchAreaText("deck", "", main.Text())));
        // Each case writes its patch to the same path, so the cache must forget the previous one
        // or the builder could get the patch of an earlier case.
        cache.ClearCache();
        // A fresh map and entity list per case, which is why Build is not used here. What is found
        // in "placed" after an error can only come from this case.
        TileMap built;
        std::vector<PlacedEntity> placed;
        std::string error = "no error";
        try {
            LevelBuilder(cache, tilesets, random).Build(placed, SpecificPatch("lib", "deck"), built);
        } catch (const AssertReleaseError& thrown) {
            error = thrown.what();
        }
        // An empty expected error stands for a level that builds, which the code above reports as
        // "no error".
        EXPECT_EQ(error, c.Error.empty() ? "no error" : c.Error);
        if (!c.Error.empty())
            EXPECT_TRUE(placed.empty()) << "nothing is placed from a patch that fails the check";
    }
    // Leaves the shared tables empty for later tests. The checks in the loop do not end the test
    // when they fail, so this is reached then too.
    test::ClearTable<ActorDefinition>();
    test::ClearTable<WeaponDefinition>();
    test::ClearTable<EffectDefinition>();
}

// Adds a fixed two-room layout: the start at block 0 and one route room to its east at block 1,
// with block 2 left empty. Only the choice of patches and deck layers is left to the random
// generator.
class RandomLayoutTest : public LevelBuilderTest
{
protected:
    void SetUp() override
    {
        // The base class loads the tileset, so this call must stay; a derived SetUp replaces it
        // otherwise.
        LevelBuilderTest::SetUp();
        // The start room leads east through door 1 and has a hatch 2 above that nothing joins.
        test::LoadRoomTemplates(
            {test::RoomTemplateText("east_out", {"   2", " 0 x 1"}, {{"1", "door", "out"}, {"2", "hatch", "none"}}),
             test::RoomTemplateText("west_in", {"", " 1 x 0"}, {{"1", "door", "in"}})});
        // Each block is three cells wide plus one column shared with its neighbour, so three
        // blocks give 3 * 3 + 1 = 10 columns and one row of blocks gives 3 + 1 = 4 rows.
        settings.OuterSize = {3, 1};
        settings.InnerSize = {3, 1};
        settings.StartAlignment = {0.0f, 0.0f};
        settings.StartRooms = test::Names({"east_out"});
        settings.MainRouteRooms = test::Names({"west_in"});
        settings.MainRouteCount = 1;
        settings.PatchsetGroup = mapped_const_string_ref::Intern("grp");
    }

    LevelGenerationSettings settings;
};

TEST_F(RandomLayoutTest, RoomsAreFilledFromTheGroupIntoSharedMapLayers)
{
    // Layers are taken from the last to the first, so "Main" is written before the doors and
    // serves as the anchor at (0, 0). A layer with a Portal property is used only if that portal
    // was joined, so the hatch must leave no trace.
    const std::string start = PlainLayerText("LightA", 0.0f) +
                              Tiled("Door", 0.0f, {3, 1}, 1, 1, "ladder", PatchProperty("Portal", "1")).Text() +
                              Tiled("Hatch", 0.0f, {1, 0}, 1, 1, "wall", PatchProperty("Portal", "2")).Text() +
                              Tiled("Main", 0.0f, {0, 0}, 4, 4, "floor").Text();
    // The two layers with the same Deck value are alternatives, of which a room gets one. They use
    // different tiles so that the map shows which was taken.
    const std::string route = Tiled("Door", 0.0f, {0, 1}, 1, 1, "ladder", PatchProperty("Portal", "1")).Text() +
                              Tiled("DeckA", 1.0f, {0, 0}, 1, 1, "floor", PatchProperty("Deck", "d")).Text() +
                              Tiled("DeckB", 1.0f, {0, 0}, 1, 1, "ladder", PatchProperty("Deck", "d")).Text() +
                              Tiled("Main", 0.0f, {0, 0}, 4, 4, "wall").Text();
    content.Write("Patchsets/grp/a.le", PatchFileText("a", PatchAreaText("start_a", "east_out", start) +
                                                               PatchAreaText("route_a", "west_in", route)));
    Build(settings);

    // Map layers in the order they are first needed, patch layers taken from the last: the tiles of
    // depth 0, the start's light layer, then the route's deck layer of depth 1.
    ASSERT_EQ(map.Layers.size(), 3u);
    EXPECT_EQ(map.ForegroundIndex, 0);
    const TileMapLayer& main = *map.Layers[0];
    const TileMapLayer& light = *map.Layers[1];
    const TileMapLayer& deck = *map.Layers[2];
    EXPECT_TRUE(light.Light);
    EXPECT_FALSE(light.HasCells());
    EXPECT_EQ(main.Width, 10);
    EXPECT_EQ(main.Height, 4);

    // Start room at block 0, route room at block 1; they share tile column 3, where the route's
    // door layer is written last.
    for (std::int32_t y = 0; y < 4; ++y) {
        // The start covers columns 0 to 3 and the route room 3 to 6. The later room wins the
        // shared column, so it is wall there, except at (3, 1), where the route's door layer goes
        // on after its "Main" layer. Columns 7 to 9 belong to the empty block.
        for (std::int32_t x = 0; x < 10; ++x) {
            std::uint32_t want = x < 3 ? kFloor : x <= 6 ? kWall : 0u;
            if (x == 3 && y == 1)
                want = kLadder;
            EXPECT_EQ(main.GetCell(x, y), want) << x << "," << y;
        }
    }

    // A plain record of what each source says about itself, compared field by field below so that
    // a failure names the field.
    struct Placement
    {
        std::string Layer;
        std::int32_t Value;
        iVector2 At;
    };
    auto placements = [](const TileMapLayer& layer) {
        std::vector<Placement> out;
        for (const SourceLayer& source : layer.Sources) {
            out.push_back({source.Layer->Name, source.Value, source.Placement});
            EXPECT_EQ(source.RoomType, 0);
        }
        return out;
    };
    // The unjoined hatch layer is neither written nor placed.
    const std::vector<Placement> mainPlacements = placements(main);
    ASSERT_EQ(mainPlacements.size(), 4u);
    // Value is the room's index plus 1. Placement is the room's origin plus the layer's offset:
    // the route starts at column 3, so its door lies at (3, 0) + (0, 1) = (3, 1), the same cell as
    // the start's door at (0, 0) + (3, 1).
    const Placement expected[] = {{"Main", 1, {0, 0}}, {"Door", 1, {3, 1}}, {"Main", 2, {3, 0}}, {"Door", 2, {3, 1}}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(mainPlacements[i].Layer, expected[i].Layer) << i;
        EXPECT_EQ(mainPlacements[i].Value, expected[i].Value) << i;
        EXPECT_EQ(mainPlacements[i].At, expected[i].At) << i;
    }
    ASSERT_EQ(light.Sources.size(), 1u);
    EXPECT_EQ(light.Sources[0].Value, 1);
    // One layer of the deck group, drawn for the room.
    ASSERT_EQ(deck.Sources.size(), 1u);
    const std::string drawn = deck.Sources[0].Layer->Name;
    EXPECT_TRUE(drawn == "DeckA" || drawn == "DeckB") << drawn;
    // Cell (3, 0) is the origin of the route room, where the one-cell deck layer lies. Its tile
    // must match the name recorded in the source.
    EXPECT_EQ(deck.GetCell(3, 0), drawn == "DeckA" ? kFloor : kLadder);
    EXPECT_EQ(deck.Depth, 1.0f);
}

TEST_F(RandomLayoutTest, DeckGroupPicksVaryWithTheGeneratorAndAreBothUsed)
{
    const std::string start = Tiled("Door", 0.0f, {3, 1}, 1, 1, "floor", PatchProperty("Portal", "1")).Text() +
                              Tiled("Hatch", 0.0f, {1, 0}, 1, 1, "floor", PatchProperty("Portal", "2")).Text() +
                              Tiled("Main", 0.0f, {0, 0}, 4, 4, "floor").Text();
    const std::string route = Tiled("Door", 0.0f, {0, 1}, 1, 1, "floor", PatchProperty("Portal", "1")).Text() +
                              Tiled("DeckA", 1.0f, {0, 0}, 1, 1, "floor", PatchProperty("Deck", "d")).Text() +
                              Tiled("DeckB", 1.0f, {0, 0}, 1, 1, "ladder", PatchProperty("Deck", "d")).Text() +
                              Tiled("Main", 0.0f, {0, 0}, 4, 4, "wall").Text();
    content.Write("Patchsets/grp/a.le", PatchFileText("a", PatchAreaText("start_a", "east_out", start) +
                                                               PatchAreaText("route_a", "west_in", route)));
    // Collects the names over all seeds; a choice that ignored the generator would leave only one
    // in the set.
    std::set<std::string> drawn;
    for (std::uint32_t seed = 1; seed <= 16; ++seed) {
        map.Layers.clear();
        map.ForegroundIndex = -1;
        // Only the generator changes between the builds. The file stays the same, so the cache
        // needs no clearing.
        random = Random(seed, seed + 100);
        Build(settings);
        // There is no light layer in this start patch, so the deck layer is the second map layer
        // here, not the third.
        ASSERT_EQ(map.Layers.size(), 2u);
        ASSERT_EQ(map.Layers[1]->Sources.size(), 1u);
        drawn.insert(map.Layers[1]->Sources[0].Layer->Name);
    }
    EXPECT_EQ(drawn, (std::set<std::string>{"DeckA", "DeckB"}));
}

TEST_F(LevelBuilderTest, RoomLayerOutsideTheMapIsNotPlaced)
{
    test::LoadRoomTemplates({test::RoomTemplateText("solo", {"", " 0 x 1"}, {{"1", "door", "none"}})});
    // The door layer comes last, so it anchors the patch: the main layer lands one column and one
    // row before the map's origin.
    content.Write(
        "Patchsets/grp/a.le",
        PatchFileText(
            "a", PatchAreaText("solo_a", "solo",
                               Tiled("Main", 0.0f, {0, 0}, 4, 4, "floor").Text() +
                                   Tiled("Door", 0.0f, {1, 1}, 1, 1, "wall", PatchProperty("Portal", "1")).Text())));
    LevelGenerationSettings settings;
    settings.OuterSize = {1, 1};
    settings.InnerSize = {1, 1};
    settings.StartRooms = test::Names({"solo"});
    settings.MainRouteRooms = test::Names({"solo"});
    settings.PatchsetGroup = mapped_const_string_ref::Intern("grp");
    Build(settings);

    // The map layer is still created and is the foreground, so this build does not throw; it
    // merely stays empty.
    ASSERT_EQ(map.Layers.size(), 1u);
    const TileMapLayer& main = *map.Layers[0];
    EXPECT_EQ(map.ForegroundIndex, 0);
    // The main layer would start at (0, 0) - (1, 1) = (-1, -1) and so overlap columns and rows 0
    // to 2 of the map. It is left out as a whole, not cut to fit, hence no cell is written at all.
    // The door layer is missing as well because its portal is not joined, yet it still serves as
    // the anchor.
    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(main.GetCell(x, y), 0u) << x << "," << y;
    }
    EXPECT_TRUE(main.Sources.empty());
}

TEST_F(LevelBuilderTest, RoomsOfOneTemplateDrawDifferentPatchesFromOneDeck)
{
    test::LoadRoomTemplates(
        {test::RoomTemplateText("east_out", {"", " 0 x 1"}, {{"1", "door", "out"}}),
         test::RoomTemplateText("through", {"", " 1 x 2"}, {{"1", "door", "in"}, {"2", "door", "out"}})});
    // Doors and main layer share one tile, so a single cell is enough to tell which of the two
    // patches a room was given.
    const auto through = [](const char* tile) {
        return Tiled("West", 0.0f, {0, 1}, 1, 1, tile, PatchProperty("Portal", "1")).Text() +
               Tiled("East", 0.0f, {3, 1}, 1, 1, tile, PatchProperty("Portal", "2")).Text() +
               Tiled("Main", 0.0f, {0, 0}, 4, 4, tile).Text();
    };
    content.Write(
        "Patchsets/grp/a.le",
        PatchFileText("a",
                      PatchAreaText("start", "east_out",
                                    Tiled("Door", 0.0f, {3, 1}, 1, 1, "floor", PatchProperty("Portal", "1")).Text() +
                                        Tiled("Main", 0.0f, {0, 0}, 4, 4, "floor").Text()) +
                          PatchAreaText("through_wall", "through", through("wall")) +
                          PatchAreaText("through_ladder", "through", through("ladder"))));
    LevelGenerationSettings settings;
    // Three blocks hold the start and both route rooms, so the two "through" rooms between them
    // use up the two patches of that template.
    settings.OuterSize = {3, 1};
    settings.InnerSize = {3, 1};
    settings.StartAlignment = {0.0f, 0.0f};
    settings.StartRooms = test::Names({"east_out"});
    settings.MainRouteRooms = test::Names({"through"});
    settings.MainRouteCount = 2;
    settings.PatchsetGroup = mapped_const_string_ref::Intern("grp");
    // Two separate random picks would sometimes take the same patch twice; over several seeds that
    // would show.
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        map.Layers.clear();
        map.ForegroundIndex = -1;
        random = Random(seed, 3 * seed + 1);
        Build(settings);
        // The inner cells of blocks 1 and 2.
        const TileMapLayer& main = *map.Layers[static_cast<std::size_t>(map.ForegroundIndex)];
        // Block 1 covers columns 3 to 6 and block 2 columns 6 to 9, so columns 4 and 7 are not
        // shared with a neighbour. Row 2 keeps clear of the doors in row 1.
        EXPECT_NE(main.GetCell(4, 2), main.GetCell(7, 2));
        // Floor is the start patch's tile, so this shows that block 1 was not filled from that
        // patch.
        EXPECT_NE(main.GetCell(4, 2), kFloor);
    }
}

} // namespace level_builder_test
} // namespace qrn
