// The bundle's ships build: the outpost's and the player's fixed patches and the derelict's random
// layout from its patch group.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Generation/LevelBuilder.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Game/World/TileMap.h"

namespace qrn {
namespace level_content_test {

class LevelContentTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        save_ = std::filesystem::temp_directory_path() / ("qrn_level_content_" + std::to_string(::getpid()));
        setenv("XDG_DATA_HOME", save_.c_str(), 1);
        FileHandler::Initialize(std::string(QRN_BINARY_DIR) + "/Bundle");
        DefinitionTableBase::ResetRegistry();
        BindPersistenceTables();
        RegisterDefinitionCatalogue();
        for (int group = 0; group <= 3; ++group)
            DefinitionLoader::LoadRegistered(group);
        tilesets_ = new TilesetTable(LoadTilesets());
    }
    static void TearDownTestSuite()
    {
        delete tilesets_;
        tilesets_ = nullptr;
        DefinitionTableBase::ResetRegistry();
        FileHandler::Shutdown();
        std::filesystem::remove_all(save_);
    }

    void Build(const LevelGenerationSettings& settings, TileMap& map)
    {
        LevelBuilder(patches_, *tilesets_, random_).Build(settings, map);
    }

    static std::filesystem::path save_;
    static TilesetTable* tilesets_;
    PatchsetCache patches_;
    Random random_{1234, 5678};
};

std::filesystem::path LevelContentTest::save_;
TilesetTable* LevelContentTest::tilesets_ = nullptr;

LevelGenerationSettings SpecificPatch(const char* patchset, const char* patch)
{
    LevelGenerationSettings settings;
    settings.SpecificPatchset = mapped_const_string_ref::Intern(patchset);
    settings.SpecificPatch = mapped_const_string_ref::Intern(patch);
    return settings;
}

TEST_F(LevelContentTest, EveryDerelictPatchFitsItsRoomTemplate)
{
    patches_.LoadAll("derelict");
    const std::shared_ptr<Patchset> file = patches_.Get("derelict/derelict_rooms");
    std::size_t indexed = 0;
    for (const char* room : {"derelict_start", "corridor_2x1", "derelict_hall", "derelict_junction",
                             "derelict_closet", "filler"}) {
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
