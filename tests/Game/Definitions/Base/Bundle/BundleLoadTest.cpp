// The sample bundle's definition files load through the real loader, group by group.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/DamageTypeDefinition.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Base/EnvironmentDefinition.h"
#include "Game/Definitions/Base/ExperienceDefinition.h"
#include "Game/Definitions/Base/FactionDefinition.h"
#include "Game/Definitions/Catalogue.h"

namespace qrn {
namespace {

// QRN_SOURCE_DIR has to come from the build as a string. Catalogue paths are relative to this
// folder, so "Definitions/constants.xml" is read from Content/Definitions/constants.xml.
const std::filesystem::path kContent = std::filesystem::path(QRN_SOURCE_DIR) / "Content";

// Points the file handler at the sample content and registers the catalogue's tables afresh for
// each test, since both the handler and the registry are global state.
class SampleBundle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        save_ = std::filesystem::temp_directory_path() / ("qrn_defs_bundle_" + std::to_string(::getpid()));
        // Set before the file handler starts, so that it never sees the user's own data folder in
        // this variable. The final 1 replaces a value that is already set.
        setenv("XDG_DATA_HOME", save_.c_str(), 1);
        FileHandler::Initialize(kContent.string());
        DefinitionTableBase::ResetRegistry();
        RegisterDefinitionCatalogue();
    }
    void TearDown() override
    {
        DefinitionTableBase::ResetRegistry();
        FileHandler::Shutdown();
        // Comes after the handler's shutdown. remove_all does not fail if the folder was never
        // created.
        std::filesystem::remove_all(save_);
    }
    std::filesystem::path save_;
};

// Also covers the lines whose class is not built yet: their files must exist
// with the catalogue's root element.
TEST_F(SampleBundle, HoldsEveryCatalogueFileWithItsRootElement)
{
    for (const CatalogueEntry& entry : DefinitionCatalogue()) {
        const std::string file = entry.file;
        if (file.ends_with(".dat"))
            continue; // made by the packer from its source
        SCOPED_TRACE(file);
        pugi::xml_document document;
        // An unreadable file ends the test here, while a wrong root element is only recorded and
        // the loop goes on to the next file.
        ASSERT_TRUE(document.load_file((kContent / file).c_str()));
        EXPECT_STREQ(document.document_element().name(), entry.rootElement);
    }
}

TEST_F(SampleBundle, LoadsGroupByGroup)
{
    // Groups load in ascending order, and a throw ends the test because the later checks need the
    // data of all four.
    for (int group = 0; group <= 3; ++group) {
        SCOPED_TRACE(group);
        ASSERT_NO_THROW(DefinitionLoader::LoadRegistered(group));
        // Tables of later groups are still empty.
        for (const DefinitionRegistryEntry& record : DefinitionTableBase::Registered()) {
            if (record.LoadGroup > group) {
                EXPECT_TRUE(record.Table->Definitions.empty()) << record.File;
            }
        }
        // The same names are found once group 3 has loaded, so their absence here shows that it is
        // this last group that brings them in.
        if (group == 2) {
            EXPECT_EQ(TableOf<FactionDefinition>().Find("cowbots"), nullptr);
            EXPECT_FALSE(TableOf<DamageTypeDefinition>().Contains("Default"));
        }
    }

    // The expected values below are the sample bundle's own data, so a change to those definitions
    // under Content has to be matched here. Several checks go through a name held in one table to
    // a row of another, such as DefaultDifficulty and PlayerFaction, and so cover the links
    // between files as well.
    const Constants& constants = Constants::GetDefault();
    const DifficultyDefinition& difficulty = DifficultyDefinition::Get(constants.DefaultDifficulty.c_str());
    EXPECT_FLOAT_EQ(difficulty.EnemyAimRandomness, 0.05f);
    EXPECT_EQ(constants.InventoryStartSize, 12);
    EXPECT_FLOAT_EQ(constants.SpaceCameraMaxZoom, 3.0f);

    EXPECT_EQ(constants.PlayerFaction, "royalists");
    EXPECT_FALSE(GetFactionByName("cowbots").IconFade);
    EXPECT_TRUE(GetFactionByName(constants.PlayerFaction.c_str()).IconFade);

    EXPECT_TRUE(TableOf<DamageTypeDefinition>().Contains("Default"));
    EXPECT_FLOAT_EQ(
        TableOf<DamageTypeDefinition>().Get("Energy").GetMultiplier(mapped_const_string_ref::Intern("Shielded")), 0.5f);
    const EnvironmentDefinition& environment = TableOf<EnvironmentDefinition>().Get("default");
    EXPECT_EQ(environment.Lights.size(), 3u);
    EXPECT_FLOAT_EQ(environment.GetLightAtDepth(75).LightMapFactor, 0.25f);
    EXPECT_EQ(ExperienceDefinition::Get("crew").GetLevel(260, 6), 2);
}

} // namespace
} // namespace qrn
