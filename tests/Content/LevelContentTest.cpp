// The bundle's ships build: the outpost's and the player's fixed patches and the derelict's random
// layout from its patch group.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Generation/LevelBuilder.h"
#include "Game/World/TileMap.h"
#include "Game/World/Tileset.h"
#include "tests/Content/BundleContent.h"
#include "tests/Game/Generation/GenerationTestSupport.h"

namespace qrn {
namespace level_content_test {

class LevelContentTest : public test::BundleContent
{
protected:
    void Build(const LevelGenerationSettings& settings, TileMap& map)
    {
        entities_.clear();
        LevelBuilder(patches_, *tilesets_, random_).Build(entities_, settings, map);
    }

    PatchsetCache patches_;
    Random random_{1234, 5678};
    std::vector<PlacedEntity> entities_;
};

using test::SpecificPatch;

TEST_F(LevelContentTest, EveryDerelictPatchFitsItsRoomTemplate)
{
    patches_.LoadAll("derelict");
    const std::shared_ptr<Patchset> file = patches_.Get("derelict/derelict_rooms");
    std::size_t indexed = 0;
    for (const char* room :
         {"derelict_start", "corridor_2x1", "derelict_hall", "derelict_junction", "derelict_closet", "filler"}) {
        const PatchsetCache::PatchList* list = patches_.GroupPatches("derelict", mapped_const_string_ref::Intern(room));
        ASSERT_NE(list, nullptr) << room;
        indexed += list->size();
    }
    EXPECT_EQ(indexed, file->Patches.size());
}

TEST_F(LevelContentTest, FixedShipsBuildWithTheirForegroundLayer)
{
    const struct
    {
        const char* Patchset;
        const char* Patch;
    } ships[] = {{"outposts", "outpost_small"}, {"player_ships", "player_ship_a"}};
    for (const auto& ship : ships) {
        SCOPED_TRACE(ship.Patch);
        TileMap map;
        Build(SpecificPatch(ship.Patchset, ship.Patch), map);
        ASSERT_GE(map.ForegroundIndex, 0);
        const TileMapLayer& main = map.GetActiveLayer();
        EXPECT_TRUE(main.HasCells());
        EXPECT_EQ(main.WorldOffset, fpVector2(0.0f, 0.0f));
        ASSERT_EQ(main.Sources.size(), 1u);
        // The map keeps the saved part of the patch's main layer, not the file's own layer, whose
        // entities were placed from it.
        const PatchsetCache::PatchRef patch = patches_.FindPatch(ship.Patchset, ship.Patch);
        ASSERT_NE(patch, nullptr);
        const Patchset::Layer* fileLayer = nullptr;
        for (const auto& layer : patch->Layers)
            fileLayer = layer->Name == main.Sources[0].Layer->Name ? layer.get() : fileLayer;
        ASSERT_NE(fileLayer, nullptr);
        EXPECT_NE(main.Sources[0].Layer.get(), fileLayer);
        EXPECT_FALSE(fileLayer->Entities.empty());
        EXPECT_TRUE(main.Sources[0].Layer->Entities.empty());
        EXPECT_EQ(main.Sources[0].Layer->Decals.size(), fileLayer->Decals.size());
        std::size_t fromMain = 0;
        for (const PlacedEntity& placed : entities_)
            fromMain += placed.placement == &main.Sources[0] ? 1 : 0;
        EXPECT_GT(fromMain, 0u);
        // The default room and the two marked ones, doors and the entities to spawn.
        EXPECT_EQ(map.Rooms.size(), 3u);
        EXPECT_FALSE(map.DoorTiles.empty());
        std::size_t spawned = 0;
        for (const PlacedEntity& placed : entities_)
            spawned += placed.skip ? 0 : 1;
        EXPECT_GE(spawned, 5u);
    }
}

// The outpost climbs a cowbot ladder, and the cowbot tileset has the pieces a ladder is drawn with
// and the filler of solid spans, each with its picture.
TEST_F(LevelContentTest, TheOutpostClimbsALadderOfATilesetWithLadderPiecesAndASolidFiller)
{
    const Tileset& cowbot = *tilesets_->at("Tilesets/cowbot.xml");
    for (const char* piece : {"ladder_bottom", "ladder_mid_01", "ladder_mid_02", "ladder_platform", "ladder_end_01",
                              "ladder_end_02", "solid"}) {
        SCOPED_TRACE(piece);
        const std::int32_t index = cowbot.FindTile(mapped_const_string_ref::Intern(piece));
        ASSERT_GT(index, 0);
        const TileRecord& tile = cowbot.Tiles[static_cast<std::size_t>(index)];
        EXPECT_TRUE(FileHandler::FileExists(FileHandler::ContentRoot, tile.File)) << tile.File;
    }
    const PatchsetCache::PatchRef patch = patches_.FindPatch("outposts", "outpost_small");
    ASSERT_NE(patch, nullptr);
    std::size_t ladderCells = 0;
    for (const auto& layer : patch->Layers) {
        if (layer->Tileset != "Tilesets/cowbot.xml" || !layer->Tiles)
            continue;
        for (std::int32_t y = 0; y < layer->MapSize.y; ++y)
            for (std::int32_t x = 0; x < layer->MapSize.x; ++x) {
                const std::uint8_t mapping = layer->GetTile(x, y);
                const std::int32_t index = cowbot.FindTile(layer->Mappings[mapping].Name);
                ladderCells += cowbot.Tiles[static_cast<std::size_t>(index)].Special == TileSpecial::Ladder ? 1 : 0;
            }
    }
    EXPECT_GE(ladderCells, 2u);
}

TEST_F(LevelContentTest, DerelictBuildsFromItsPatchGroup)
{
    const LevelGenerationSettings& settings = EncounterDefinition::Get("cowbot_derelict").GeneratorDefinition;
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        random_ = Random(seed, seed * 31u);
        TileMap map;
        Build(settings, map);
        ASSERT_GE(map.ForegroundIndex, 0);
        const TileMapLayer& main = map.GetActiveLayer();
        EXPECT_EQ(main.Width, 3 * settings.OuterSize.x + 1);
        EXPECT_EQ(main.Height, 3 * settings.OuterSize.y + 1);
        // The start room and three route rooms at least, each with its main layer placed.
        std::set<std::int32_t> rooms;
        for (const SourceLayer& source : main.Sources)
            rooms.insert(source.Value);
        EXPECT_GE(rooms.size(), 4u);
        // A room per marker of every placed room that is no filler, the default room first.
        EXPECT_GE(map.Rooms.size(), 5u);
        EXPECT_FALSE(map.DoorTiles.empty());
        bool annex = false;
        for (const RoomInfo& room : map.Rooms)
            annex = annex || room.RoomType == 2;
        bool locked = false;
        for (const PlacedEntity& placed : entities_) {
            locked = locked || (placed.locked && !placed.skip);
            EXPECT_TRUE(placed.entity == nullptr || placed.entity->Definition != "loot_placeholder");
        }
        EXPECT_EQ(locked, annex);
    }
}

} // namespace level_content_test
} // namespace qrn
