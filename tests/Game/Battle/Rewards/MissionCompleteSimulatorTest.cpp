// Closing a mission: the banner, then the rewards, the reputation score and summary, the
// experience share of the surviving crew, and the encounter recorded as completed.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Game/Battle/NullPresentation.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/LootDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "tests/Game/Battle/Rewards/RewardsTestSupport.h"

namespace qrn::test {
namespace {

// A "tolva" mission "outpost" (base experience 100, 10 per looted item) at a difficulty with
// experience multiplier 1.5, three selected crew: two "gunner" units and a "rookie" one.
class MissionCompleteTest : public RewardsBattle
{
protected:
    MissionCompleteTest()
    {
        EncounterDefinition& outpost = Define<EncounterDefinition>("outpost");
        outpost.MissionType = MissionType::Tolva;
        outpost.SharedLocationName = mapped_const_string_ref::Intern("outpost_place");
        outpost.LocalizedNameId = mapped_const_string_ref::Intern("outpost_name");
        outpost.ExpRewardBase = 100;
        outpost.ExpRewardLoot = 10;
        outpost.MasterLoot = {mapped_const_string_ref::Intern("coin_bag")};
        Define<EncounterDefinition>("station").SharedLocationName = mapped_const_string_ref::Intern("station_place");
        Define<DifficultyDefinition>("hard").ExperienceMultiplier = 1.5f;
        session.persistent->Summary.DifficultyName = "hard";
        session.persistent->Inventory.Party = {1, 2, 3};
        for (const char* name : {"crewman_b", "crewman_c"})
            Define<ActorDefinition>(name).Faction = mapped_const_string_ref::Intern(kPlayerFaction);
        Define<LootDefinition>("coin_bag");
        Define<HatDefinition>("stetson");
        Define<MissionObjectiveDefinition>("kill_all").Reputation = 3;
        Define<MissionObjectiveDefinition>("find_map").Reputation = 2;
        reputationEvents = session.reputationChanged.Connect([this](int value) { raised.push_back(value); });
    }
    ~MissionCompleteTest() override
    {
        reputationEvents.reset();
        ClearTable<EncounterDefinition>();
        ClearTable<DifficultyDefinition>();
        ClearTable<LootDefinition>();
        ClearTable<HatDefinition>();
        ClearTable<MissionObjectiveDefinition>();
    }

    // The crew unit of that definition, its record with the persona at 0 points.
    Actor& Crew(const char* definition, const char* persona, std::int32_t column)
    {
        ExperienceState& record = session.persistent->Crew[definition];
        record.Persona = PersonaDefinition::Find(persona);
        Actor& unit = Spawn(definition, {column, 0});
        world.crewIds.push_back(static_cast<std::int32_t>(unit.id.value));
        return unit;
    }
    std::int32_t PointsOf(const char* definition)
    {
        return session.persistent->Crew[definition].Experience[kUpgradesCategory];
    }
    std::shared_ptr<const EncounterDefinition> Encounter(const char* name)
    {
        return TableOf<EncounterDefinition>().GetShared(name);
    }
    EncounterProgress& Record(const char* place) { return session.persistent->Encounters[place]; }
    static ObjectiveState Objective(const char* name, ObjectiveStatus state)
    {
        ObjectiveState objective;
        objective.Name = mapped_const_string_ref::Intern(name);
        objective.State = state;
        return objective;
    }

    std::vector<int> raised;
    EventConnection reputationEvents;
};

// Base 100 at x1.5: bonus 50; three selected crew: 50 each for the survivors, nothing for the fallen.
TEST_F(MissionCompleteTest, ExperienceIsSharedByTheSurvivors)
{
    Crew("crewman", "gunner", 0);
    Crew("crewman_b", "gunner", 1);
    Crew("crewman_c", "rookie", 2);
    world.fallenCrew = {"rookie"};
    world.missionComplete = true;
    Completion().GrantExperience(Encounter("outpost"));

    ASSERT_EQ(Menus().experienceScreens.size(), 1u);
    const ExperienceView& shown = Menus().experienceScreens[0];
    EXPECT_EQ(shown.base, 100);
    EXPECT_EQ(shown.loot, 0);
    EXPECT_EQ(shown.difficultyBonus, 50);
    EXPECT_EQ(PointsOf("crewman"), 50);
    EXPECT_EQ(PointsOf("crewman_b"), 50);
    EXPECT_EQ(PointsOf("crewman_c"), 0);
    // The screen's answer finishes the encounter.
    EXPECT_TRUE(Record("outpost_place").Completed);
    EXPECT_FALSE(world.missionComplete);
}

// The experience screen counts from the points stored before the mission: it opens before the
// crew gains them.
TEST_F(MissionCompleteTest, TheExperienceScreenOpensBeforeTheCrewGains)
{
    struct Recorder : NullUserInterface
    {
        using NullUserInterface::NullUserInterface;
        bool OpenExperienceMenu(const ExperienceView&, std::function<void()>) override
        {
            pointsAtOpening.push_back(points());
            return true;
        }
        std::function<std::int32_t()> points;
        std::vector<std::int32_t> pointsAtOpening;
    };
    Crew("crewman", "gunner", 0);
    Recorder recorder(world);
    recorder.points = [this] { return PointsOf("crewman"); };
    Menus().userInterface = &recorder;
    Completion().GrantExperience(Encounter("outpost"));
    Menus().userInterface = nullptr;
    EXPECT_EQ(recorder.pointsAtOpening, std::vector<std::int32_t>{0});
    EXPECT_EQ(PointsOf("crewman"), 50);
}

// Hats in the loot list give no loot experience; other items 10 each.
TEST_F(MissionCompleteTest, HatsGiveNoLootExperience)
{
    world.rewardList.entries = {{"stetson", -1}, {"coin_bag", -1}, {"coin_bag", 0}};
    Menus().holdAnswers = true;
    Completion().GrantExperience(Encounter("outpost"));
    ASSERT_EQ(Menus().experienceScreens.size(), 1u);
    EXPECT_EQ(Menus().experienceScreens[0].loot, 20);
    // (100 + 20) x 0.5, rounded.
    EXPECT_EQ(Menus().experienceScreens[0].difficultyBonus, 60);
    EXPECT_FALSE(Record("outpost_place").Completed);
    EXPECT_TRUE(Menus().AnswerNext());
    EXPECT_TRUE(Record("outpost_place").Completed);
    EXPECT_TRUE(world.rewardList.entries.empty());
}

// The map recounts its reputation and gates when the mission is marked completed, not before.
TEST_F(MissionCompleteTest, TheFinishedMissionTellsTheMapItsProgressChanged)
{
    std::vector<bool> progress;
    const EventConnection listening =
        session.progressChanged.Connect([&progress](bool achievements) { progress.push_back(achievements); });
    Menus().holdAnswers = true;
    Completion().GrantExperience(Encounter("outpost"));
    EXPECT_TRUE(progress.empty());
    EXPECT_TRUE(Menus().AnswerNext());
    EXPECT_TRUE(Record("outpost_place").Completed);
    EXPECT_EQ(progress, std::vector<bool>{true});
}

// The whole flow: the banner holds the rewards until it has gone; the score of the reported
// objectives beats the record's best, so the total grows by the difference and the event is raised.
TEST_F(MissionCompleteTest, BannerThenRewardsSummaryAndScore)
{
    Crew("crewman", "gunner", 0);
    world.encounter = Encounter("outpost");
    world.encounterNodeName = "node_7";
    world.objectives = {Objective("kill_all", ObjectiveStatus::Reported),
                        Objective("find_map", ObjectiveStatus::Active),
                        Objective("no_such_objective", ObjectiveStatus::Reported)};
    Record("outpost_place").ReputationAvailable = 5;
    Record("outpost_place").ReputationEarned = 1;
    session.persistent->Summary.ReputationEarned = 10;

    Completion().ShowBanner(false);
    EXPECT_TRUE(world.missionComplete);
    ASSERT_EQ(Menus().banners.size(), 1u);
    EXPECT_EQ(Menus().banners[0].name, "banner_mission_complete");
    EXPECT_EQ(Menus().banners[0].header, "banner_mission_complete_header outpost_name");
    Completion().Update();
    EXPECT_TRUE(Menus().summaries.empty());
    ASSERT_NE(world.encounter, nullptr);

    Menus().Update(kBannerShowSeconds);
    Completion().Update();
    EXPECT_EQ(world.encounter, nullptr);
    ASSERT_EQ(Menus().summaries.size(), 1u);
    const MissionSummaryView& summary = Menus().summaries[0];
    EXPECT_EQ(summary.previousReputation, 1);
    EXPECT_EQ(summary.earnedReputation, 3);
    EXPECT_EQ(summary.possibleReputation, 5);
    EXPECT_EQ(summary.masterLootCount, 1);
    EXPECT_EQ(summary.collected, 0);
    EXPECT_EQ(Menus().experienceScreens.size(), 1u);
    EXPECT_EQ(PointsOf("crewman"), 50);

    EXPECT_EQ(Record("outpost_place").ReputationEarned, 3);
    EXPECT_EQ(session.persistent->Summary.ReputationEarned, 12);
    EXPECT_EQ(raised, std::vector<int>{1});
    EXPECT_TRUE(Record("outpost_place").Completed);
    EXPECT_FALSE(world.missionComplete);
    EXPECT_TRUE(world.encounterNodeName.empty());
    EXPECT_TRUE(world.objectives.empty());

    // A score not above the best changes nothing; without a maximum no summary shows.
    Record("outpost_place").ReputationAvailable = 0;
    Completion().OnLootCollected(Encounter("outpost"), 2);
    EXPECT_EQ(Record("outpost_place").ReputationEarned, 3);
    EXPECT_EQ(session.persistent->Summary.ReputationEarned, 12);
    EXPECT_EQ(raised.size(), 1u);
    EXPECT_EQ(Menus().summaries.size(), 1u);
    EXPECT_EQ(Menus().experienceScreens.size(), 2u);
}

// Another kind of encounter is completed at once; a mission left with its ship destroyed shows
// nothing and stays unfinished. Either way the World lets the encounter go.
TEST_F(MissionCompleteTest, OtherEncountersAndDestroyedShips)
{
    world.encounter = Encounter("station");
    world.rewardList.entries = {{"coin_bag", -1}};
    Completion().ShowBanner(false);
    EXPECT_TRUE(Record("station_place").Completed);
    EXPECT_TRUE(world.rewardList.entries.empty());
    EXPECT_EQ(world.encounter, nullptr);

    world.encounter = Encounter("outpost");
    Completion().ShowBanner(true);
    EXPECT_EQ(world.encounter, nullptr);
    EXPECT_FALSE(world.missionComplete);
    EXPECT_TRUE(Menus().banners.empty());
    EXPECT_EQ(session.persistent->Encounters.count("outpost_place"), 0u);
    EXPECT_TRUE(Menus().lootMenus.empty());
    EXPECT_TRUE(Menus().summaries.empty());
    EXPECT_TRUE(Menus().experienceScreens.empty());
}

} // namespace
} // namespace qrn::test
