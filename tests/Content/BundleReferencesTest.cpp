// The sample bundle's definitions name only definitions that exist, so a
// broken reference fails here rather than in a player's game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Base/BodyPartDefinition.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/GroupDefinition.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/Items/PickupDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Tools/ContentCheck/Lib/ReferenceKinds.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/Persistence/Fixture.h"

namespace qrn {
namespace {

// Loads the bundle's definition tables and asks the reference check which names lead nowhere. The
// tables sit in a shared static registry, so LoadBundle empties it and fills it again, and SetUp
// and the planted cases both rely on that for a known starting state. Two tests look at the loaded
// tables directly, for empty ones and for the effect of an extension file. The last one adds
// faulty definitions on purpose, to show that the check can fail at all.
class BundleReferences : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        save_ = std::filesystem::temp_directory_path() / ("qrn_bundle_references_" + std::to_string(::getpid()));
        // The final 1 overwrites a value that is already set, so the variable points into the
        // temporary folder whatever the environment held.
        setenv("XDG_DATA_HOME", save_.c_str(), 1);
        FileHandler::Initialize(test::kContent.string());
        LoadBundle();
    }
    void TearDown() override
    {
        DefinitionTableBase::ResetRegistry();
        FileHandler::Shutdown();
        std::filesystem::remove_all(save_);
    }

    // Every group, and the achievements from their source as the packer
    // would scramble it.
    static void LoadBundle()
    {
        // A test may call this more than once. Without the reset, the definitions of the previous
        // load would still be registered when the tables are bound again.
        DefinitionTableBase::ResetRegistry();
        BindPersistenceTables();
        RegisterDefinitionCatalogue();
        for (int group = 0; group <= 3; ++group)
            DefinitionLoader::LoadRegistered(group);
        // Read as raw bytes, and with a stream buffer iterator, which does not skip white space as
        // a formatted read would.
        std::ifstream in(test::kContent / "Definitions" / "achievements.xml", std::ios::binary);
        test::LoadAchievementText(std::string(std::istreambuf_iterator<char>(in), {}));
    }

    std::filesystem::path save_;
};

TEST_F(BundleReferences, EveryNameResolves)
{
    // The walk must see the bundle: a table left empty would pass unseen.
    ASSERT_FALSE(TableOf<AchievementCounterDefinition>().Definitions.empty());
    // Adds one failure for each broken reference, so a single run lists them all.
    for (const std::string& broken : contentcheck::FindBrokenReferences())
        ADD_FAILURE() << broken;
}

// Each catalogued table with a built class holds at least one real entry.
TEST_F(BundleReferences, EveryTableHasAnEntry)
{
    // The file name in the message tells which table came out empty.
    for (const DefinitionRegistryEntry& record : DefinitionTableBase::Registered())
        EXPECT_FALSE(record.Table->Definitions.empty()) << record.File;
}

// The bundle ships an extension file that adds to a table and overrides an
// entry of its base file, as downloadable content does.
TEST_F(BundleReferences, ExtensionFileAddsToItsTableAndOverridesInPlace)
{
    const DefinitionTable<EffectDefinition>& effects = TableOf<EffectDefinition>();
    EXPECT_TRUE(effects.Contains("sparks"));
    // The entry from the base file keeps its place in front of the one the extension adds.
    EXPECT_LT(effects.FindIndex("explosion_small"), effects.FindIndex("sparks"));
    const EffectDefinition& explosion = effects.Get("explosion_small");
    // Still index 0: overriding replaces the entry where it stands and does not move it to the
    // end.
    EXPECT_EQ(effects.FindIndex("explosion_small"), 0);
    EXPECT_STREQ(explosion.SpawnSound.c_str(), "sfx_explosion_small");
    std::vector<std::string> particles;
    for (const EffectParticle& particle : explosion.ParticleEffects)
        particles.emplace_back(particle.Name.c_str());
    // The whole list is compared in order, so a particle left over from the base entry or added
    // twice would fail.
    EXPECT_EQ(particles, (std::vector<std::string>{"explosion_flash", "explosion_smoke", "sparks_burst"}));
}

TEST_F(BundleReferences, APlantedBrokenReferenceIsReported)
{
    // Every case loads one definition called 'planted' with a single bad name and gives the exact
    // report expected. The weapon, for example, asks for 'no_bullet', and the line must name the
    // table, the field, the entry and the missing target.
    const struct
    {
        const char* name;
        std::function<void()> plant;
        std::string broken;
    } cases[] = {
        {"weapon projectile",
         [] {
             test::LoadElements<WeaponDefinition>(
                 test::Element<WeaponDefinition>("planted", "<Projectile>no_bullet</Projectile>"));
         },
         "Weapon Projectile: 'planted' names 'no_bullet', which is not among the Projectile definitions"},
        {"group entry",
         [] {
             test::LoadElements<GroupDefinition>(
                 test::Element<GroupDefinition>("planted", "<Entries><Entry>ghost</Entry></Entries>"));
         },
         "Group Entries: 'planted' names 'ghost', which is not among the Actor definitions"},
        {"body part world text",
         [] {
             test::LoadElements<BodyPartDefinition>(
                 test::Element<BodyPartDefinition>("planted", "<OnHit WorldTextDefinition=\"damage_nowhere\"/>"));
         },
         "BodyPart WorldTextDefinition: 'planted' names 'damage_nowhere', which is not among the WorldText "
         "definitions"},
        {"pickup card",
         [] {
             test::LoadElements<PickupDefinition>(test::Element<PickupDefinition>(
                 "planted", "<Decks><Deck Name=\"main\"><Entry Name=\"mystery\" Count=\"1\"/></Deck></Decks>"));
         },
         "Pickup Deck Entry: 'planted' names 'mystery', which is not among the pickup's decks or items"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts again from the plain bundle, so that the definition planted by the case before
        // does not add a second line to this report.
        LoadBundle();
        c.plant();
        // Comparing with a list of exactly one line also shows that the rest of the bundle reports
        // nothing.
        EXPECT_EQ(contentcheck::FindBrokenReferences(), std::vector<std::string>{c.broken});
    }
}

} // namespace
} // namespace qrn
