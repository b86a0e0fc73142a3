// Definition groups 2 and 3 load once per run, whoever asks; the animation machines and the item
// registry are built by the first group-3 load only; a failed load leaves its group to load again.
#include "Game/Front/GameDefinitionsLoad.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Items/LootTables.h"
#include "Game/Front/GameServices.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "tests/Framework/Engine/LogCapture.h"

namespace qrn {
namespace {

const std::filesystem::path kGameDefinitionsContent = std::filesystem::path(QRN_SOURCE_DIR) / "Content";

// How many definitions the registered tables of a group hold.
std::size_t GameDefinitionsLoadCount(int group)
{
    std::size_t count = 0;
    for (const DefinitionRegistryEntry& entry : DefinitionTableBase::Registered())
        if (entry.LoadGroup == group)
            count += entry.Table->Definitions.size();
    return count;
}

class GameDefinitionsLoadTest : public ::testing::Test
{
protected:
    // As the program starts: groups 0 and 1 are in.
    void SetUp() override
    {
        FileHandler::Initialize(kGameDefinitionsContent.string());
        DefinitionTableBase::ResetRegistry();
        BindPersistenceTables();
        RegisterDefinitionCatalogue();
        DefinitionLoader::LoadRegistered(0);
        DefinitionLoader::LoadRegistered(1);
    }
    void TearDown() override
    {
        ItemRegistry::Clear();
        LootTables::Clear();
        ResetAnimationMachines();
        DefinitionTableBase::ResetRegistry();
        FileHandler::Shutdown();
    }
};

TEST_F(GameDefinitionsLoadTest, EachGroupLoadsOnceHoweverOftenItIsAskedFor)
{
    GameServices services;
    ASSERT_EQ(GameDefinitionsLoadCount(2), 0u);
    ASSERT_EQ(GameDefinitionsLoadCount(3), 0u);

    LoadMenuDefinitions(services);
    const std::size_t menuCount = GameDefinitionsLoadCount(2);
    EXPECT_GT(menuCount, 0u);
    EXPECT_TRUE(services.menuDefinitionsLoaded);
    EXPECT_FALSE(services.gameDefinitionsLoaded);
    EXPECT_EQ(GameDefinitionsLoadCount(3), 0u);

    std::vector<std::string> lines;
    {
        qrn::testing::LogCapture log;
        LoadGameDefinitions(services);
        lines = log.Lines();
    }
    const std::size_t gameCount = GameDefinitionsLoadCount(3);
    EXPECT_GT(gameCount, 0u);
    EXPECT_TRUE(services.gameDefinitionsLoaded);
    EXPECT_EQ(GetAnimationMachineTemplates().size(), TableOf<AnimationDefinition>().size());
    EXPECT_GT(ItemRegistry::Size(), 0u);
    // The loot report follows the registry: one line per table and tier.
    const std::vector<std::string> report = DescribeLootTables();
    ASSERT_FALSE(report.empty());
    for (const std::string& line : report)
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Definitions: " + line), lines.end()) << line;

    // Later states ask again: nothing is read or built again.
    ResetAnimationMachines();
    ItemRegistry::Clear();
    for (int i = 0; i < 2; ++i) {
        LoadMenuDefinitions(services);
        LoadGameDefinitions(services);
    }
    EXPECT_EQ(GameDefinitionsLoadCount(2), menuCount);
    EXPECT_EQ(GameDefinitionsLoadCount(3), gameCount);
    EXPECT_TRUE(GetAnimationMachineTemplates().empty());
    EXPECT_EQ(ItemRegistry::Size(), 0u);
}

TEST_F(GameDefinitionsLoadTest, AFailedLoadLeavesItsGroupToLoadAgain)
{
    GameServices services;
    FileHandler::Shutdown();
    const std::filesystem::path empty =
        std::filesystem::temp_directory_path() / ("qrn_definitions_load_" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    FileHandler::Initialize(empty.string());
    EXPECT_THROW(LoadMenuDefinitions(services), AssertReleaseError);
    EXPECT_THROW(LoadGameDefinitions(services), AssertReleaseError);
    EXPECT_FALSE(services.menuDefinitionsLoaded);
    EXPECT_FALSE(services.gameDefinitionsLoaded);
    FileHandler::Shutdown();
    std::filesystem::remove_all(empty);

    FileHandler::Initialize(kGameDefinitionsContent.string());
    LoadMenuDefinitions(services);
    EXPECT_TRUE(services.menuDefinitionsLoaded);
    EXPECT_GT(GameDefinitionsLoadCount(2), 0u);
}

// A group a state without the record has read (the harness's first state reads the menus) is not
// read a second time by the record's loader.
TEST_F(GameDefinitionsLoadTest, AGroupReadElsewhereIsNotReadAgain)
{
    for (const int group : {2, 3}) {
        SCOPED_TRACE(group);
        DefinitionLoader::LoadRegisteredOnce(group);
        const std::size_t count = GameDefinitionsLoadCount(group);
        ASSERT_GT(count, 0u);
        GameServices services;
        if (group == 2)
            LoadMenuDefinitions(services);
        else
            LoadGameDefinitions(services);
        EXPECT_EQ(GameDefinitionsLoadCount(group), count);
        EXPECT_TRUE(group == 2 ? services.menuDefinitionsLoaded : services.gameDefinitionsLoaded);
    }
    // The machines and the registry are still built by the record's first group-3 load.
    EXPECT_EQ(GetAnimationMachineTemplates().size(), TableOf<AnimationDefinition>().size());
    EXPECT_GT(ItemRegistry::Size(), 0u);
}

} // namespace
} // namespace qrn
