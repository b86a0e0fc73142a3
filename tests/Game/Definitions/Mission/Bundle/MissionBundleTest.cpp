// The sample bundle's mission and presentation definitions load with the whole bundle, and the
// names they use of each other resolve.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Base/ConversationDefinition.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Base/ExperienceDefinition.h"
#include "Game/Definitions/Base/FactionDefinition.h"
#include "Game/Definitions/Base/TipDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/HullDefinition.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/Mission/BackdropDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/Definitions/Mission/OutsetDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Definitions/Mission/PointerDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Definitions/Mission/SpaceLocationDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Definitions/Mission/TutorialDefinition.h"

namespace qrn {
namespace {

// QRN_SOURCE_DIR is a macro the build has to define as the path of the source tree. The tests
// therefore read the real Content folder, whatever directory they are started from.
const std::filesystem::path kContent = std::filesystem::path(QRN_SOURCE_DIR) / "Content";

// Loads the whole sample bundle anew for each test. Names can only be checked against other tables
// once all of them are filled, so single definitions would not do here.
class MissionBundle : public ::testing::Test
{
protected:
    // The order matters: the data directory and the file handler are set up first, then the
    // registry is emptied and the catalogue registered, and only then are files loaded into the
    // registered tables.
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time apart; process 4242 uses
        // qrn_mission_bundle_4242.
        save_ = std::filesystem::temp_directory_path() / ("qrn_mission_bundle_" + std::to_string(::getpid()));
        // Points the user data directory at the temporary path before the file handler starts, so
        // that code reading the variable from here on does not see the real one. The 1 overwrites
        // a value that is already set.
        setenv("XDG_DATA_HOME", save_.c_str(), 1);
        FileHandler::Initialize(kContent.string());
        // Clears whatever an earlier test in the same process registered, so the catalogue is not
        // registered on top of it.
        DefinitionTableBase::ResetRegistry();
        RegisterDefinitionCatalogue();
        // Groups 0 to 3 are loaded in rising order, both ends included. A new group beyond 3 would
        // need this bound raised, or its tables would stay empty here.
        for (int group = 0; group <= 3; ++group)
            DefinitionLoader::LoadRegistered(group);
    }
    void TearDown() override
    {
        // Undoes the setup in reverse: definitions go first, then the file handler, and the
        // directory last. remove_all accepts a path that does not exist, so a test that wrote
        // nothing is fine.
        DefinitionTableBase::ResetRegistry();
        FileHandler::Shutdown();
        std::filesystem::remove_all(save_);
    }
    // Kept as a member so that TearDown removes the same directory SetUp chose.
    std::filesystem::path save_;
};

TEST_F(MissionBundle, EncounterNamesAFixedPatchAndItsObjectives)
{
    const EncounterDefinition& encounter = EncounterDefinition::Get("cowbot_outpost");
    const LevelGenerationSettings& ship = encounter.GeneratorDefinition;
    EXPECT_TRUE(ship.IsSpecificPatch());
    EXPECT_EQ(ship.Name, "cowbot_outpost");
    EXPECT_TRUE(TableOf<HullDefinition>().Contains(ship.HullType.c_str()));
    for (const PatchEntry& entry : ship.EnemySpawn) {
        // The streamed name tells which entry failed, as all passes of the loop report the same
        // line.
        EXPECT_TRUE(TableOf<ActorDefinition>().Contains(entry.Name.c_str())) << entry.Name.c_str();
    }

    EXPECT_EQ(encounter.MissionType, MissionType::Tolva);
    EXPECT_TRUE(TableOf<FactionDefinition>().Contains(encounter.Faction.c_str()));
    EXPECT_TRUE(TableOf<ConversationDefinition>().Contains(encounter.StartConversation.c_str()));
    for (const mapped_const_string_ref& recruit : encounter.Recruits) {
        EXPECT_TRUE(TableOf<ActorDefinition>().Contains(recruit.c_str()));
    }
    // Has to be an ASSERT: the next line reads index 1, which must not happen with a shorter list.
    ASSERT_EQ(encounter.MissionObjectives.size(), 2u);
    EXPECT_EQ(encounter.MissionObjectives[1].Group, 1);
    for (const EncounterObjective& objective : encounter.MissionObjectives) {
        EXPECT_NE(MissionObjectiveDefinition::Find(objective.Name.c_str()), nullptr) << objective.Name.c_str();
    }

    // Every tier the alarm schedule names exists.
    for (const AlarmEvent& step : encounter.AlarmEvents) {
        // Value is read as a tier only for reinforcement events; for other alarm types it is not
        // looked up.
        if (step.Type == AlarmEventType::Reinforcements) {
            // Comparing the Tier of the result shows that exactly the requested tier was found and
            // not some other one returned in its place.
            EXPECT_EQ(encounter.GetReinforcements(step.Value).Tier, step.Value);
        }
    }
    // Compares the number of entries only, so the two tiers may still differ in what they contain.
    EXPECT_EQ(encounter.GetReinforcements(2).Entries.size(), encounter.GetReinforcements(1).Entries.size());
}

TEST_F(MissionBundle, QuestPersonaAndOutsetsResolve)
{
    const QuestDefinition& quest = QuestDefinition::Get("quest_first_outpost");
    EXPECT_TRUE(TableOf<EncounterDefinition>().Contains(quest.Encounter.c_str()));
    EXPECT_NE(MissionObjectiveDefinition::Find(quest.Objective.c_str()), nullptr);
    // A quest's Territory is looked up among the space locations, whereas the Territory of an
    // outset further down is looked up among the territories. The field names match but the tables
    // do not.
    EXPECT_TRUE(TableOf<SpaceLocationDefinition>().Contains(quest.Territory.c_str()));

    const PersonaDefinition* persona = PersonaDefinition::Find("piper");
    ASSERT_NE(persona, nullptr);
    // Conversations are grouped by type. The type is not checked, only that every conversation
    // listed under it exists.
    for (const auto& [type, conversations] : persona->Conversations) {
        for (const PersonaConversation& conversation : conversations) {
            EXPECT_TRUE(TableOf<ConversationDefinition>().Contains(conversation.Name.c_str()));
        }
    }
    for (const PersonaLevelCategory& category : persona->LevelCategories) {
        EXPECT_TRUE(TableOf<ExperienceDefinition>().Contains(category.Type.c_str()));
        for (const PersonaLevel& level : category.Levels) {
            // A level may leave Perk empty, so only a perk that is named has to exist.
            if (!level.Perk.empty()) {
                EXPECT_TRUE(TableOf<PerkDefinition>().Contains(level.Perk.c_str()));
            }
        }
    }

    const OutsetDefinition& start = TableOf<OutsetDefinition>().Get("start");
    const OutsetDefinition& skip = TableOf<OutsetDefinition>().Get("skip_tutorial");
    // The skipping outset starts from the normal one and adds the finished first quest.
    EXPECT_EQ(skip.Crew.size(), start.Crew.size());
    // Compares the two outsets with each other instead of with fixed sums, so the amounts can be
    // rebalanced without touching the test.
    EXPECT_GT(skip.Money, start.Money);
    for (const mapped_const_string_ref& name : skip.CompletedQuests) {
        EXPECT_TRUE(TableOf<QuestDefinition>().Contains(name.c_str()));
    }
    for (const OutsetEncounter& encounter : skip.CompletedEncounters) {
        EXPECT_TRUE(TableOf<EncounterDefinition>().Contains(encounter.Name.c_str()));
    }
    for (const OutsetCrewMember& member : start.Crew) {
        EXPECT_TRUE(TableOf<ActorDefinition>().Contains(member.Name.c_str()));
    }
    // The campaign starts in a territory of the bundle.
    EXPECT_TRUE(TableOf<TerritoryDefinition>().Contains(start.Territory.c_str())) << start.Territory.c_str();
}

TEST_F(MissionBundle, DefaultMenuNamesItsBackdrop)
{
    const MenuDefinition& menu = MenuDefinition::GetDefault();
    EXPECT_FLOAT_EQ(menu.UITextureScale[1], 0.5f);
    // Find gives null for a missing name, which lets the ASSERT below end the test before the
    // pointer is used.
    const BackdropDefinition* backdrop = TableOf<BackdropDefinition>().Find(menu.DefaultBackdrop.c_str());
    ASSERT_NE(backdrop, nullptr);
    // The key of each transform is the name of a backdrop body, so it must exist in the table of
    // bodies.
    for (const auto& [body, transform] : backdrop->BodyTransforms) {
        EXPECT_TRUE(TableOf<BackdropBodyDefinition>().Contains(body)) << body;
    }
    for (const BackdropEffect& effect : backdrop->Effects) {
        EXPECT_TRUE(TableOf<EffectDefinition>().Contains(effect.Name.c_str()));
    }
}

TEST_F(MissionBundle, GuidanceContentLoads)
{
    // The pointers the battle members request by name.
    for (const char* name : {"conversation", "subtle", "default", "pointer_objective"})
        EXPECT_NE(PointerDefinition::Find(name), nullptr) << name;
    // Only the ranking is fixed, not the numbers: the conversation pointer has to outrank the
    // subtle one.
    EXPECT_GT(PointerDefinition::Get("conversation").Priority, PointerDefinition::Get("subtle").Priority);

    const DefinitionTable<TipDefinition>& tips = TableOf<TipDefinition>();
    ASSERT_NE(tips.Find("tip_general_*"), nullptr);
    EXPECT_GT(tips.Get("tip_cover").Priority, 0);
    // Disabled is a flag on a tip that is still loaded and can be found by name, so code that
    // picks tips has to check it.
    EXPECT_TRUE(tips.Get("tip_unfinished").Disabled);
    EXPECT_EQ(tips.Get("tip_piper_trickshot").RequiredLevel, 2);

    const TutorialDefinition& aim = TableOf<TutorialDefinition>().Get("tutorial_aim");
    const std::vector<TutorialIndicatorInfo> atTarget =
        aim.GetIndicatorsForAction("aim_gizmo_at_target", DeviceKind::GamepadXbox);
    // The action and device together must select a single indicator. The ASSERT also protects the
    // index 0 reads that follow.
    ASSERT_EQ(atTarget.size(), 1u);
    EXPECT_TRUE(atTarget[0].TextOnTarget);
    EXPECT_EQ(atTarget[0].Offset, fpVector2(0.0f, -60.0f));
    const TutorialDefinition& move = TableOf<TutorialDefinition>().Get("tutorial_move");
    // Looks a set up by device alone, without an action, and expects its first indicator to name
    // the gamepad text.
    EXPECT_EQ(move.GetIndicatorSet(DeviceKind::GamepadGeneric)->Indicators.front().Text, "tutorial_move_gamepad");
    EXPECT_NE(TutorialPopupDefinition::Find("popup_shield"), nullptr);
}

} // namespace
} // namespace qrn
