// The bundle's ships build: the outpost's and the player's fixed patches and the derelict's random
// layout from its patch group.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Generation/LevelBuilder.h"
#include "Game/World/TileMap.h"
#include "tests/Content/BundleContent.h"
#include "tests/Game/Generation/GenerationTestSupport.h"

namespace qrn {
namespace level_content_test {

class LevelContentTest : public test::BundleContent
{
protected:
    void Build(const LevelGenerationSettings& settings, TileMap& map)
    {
        LevelBuilder(patches_, *tilesets_, random_).Build(settings, map);
    }

    PatchsetCache patches_;
    Random random_{1234, 5678};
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
        EXPECT_FALSE(main.Sources[0].Layer->Entities.empty());
    }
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
    }
}

} // namespace level_content_test
} // namespace qrn
