// Levels from points, the maximum, adding and setting points, the level-up counter and the
// debug commands.
#include <gtest/gtest.h>

#include "tests/Game/Battle/Rewards/RewardsTestSupport.h"

namespace qrn::test {
namespace {

using ExperienceTest = RewardsBattle;

struct LevelCase
{
    const char* persona;
    std::int32_t points;
    std::int32_t level;
};

// Thresholds 0, 100, 250, 450: three levels reach level 3 at 450; a persona with one level never
// passes it, whatever the points (older saves, changed data).
TEST_F(ExperienceTest, LevelsFollowTheThresholdsCappedAtThePersonasLevels)
{
    const LevelCase cases[] = {
        {"gunner", 0, 0},   {"gunner", 99, 0},  {"gunner", 100, 1}, {"gunner", 249, 1},
        {"gunner", 300, 2}, {"gunner", 449, 2}, {"gunner", 450, 3}, {"gunner", 5000, 3},
        {"rookie", 99, 0},  {"rookie", 100, 1}, {"rookie", 300, 1}, {"rookie", 5000, 1},
    };
    for (const LevelCase& c : cases) {
        ExperienceState record;
        record.Persona = PersonaDefinition::Find(c.persona);
        EXPECT_EQ(ExperienceState::GetLevelFor(record, kUpgradesCategory, c.points), c.level)
            << c.persona << " " << c.points;
        record.Experience[kUpgradesCategory] = c.points;
        EXPECT_EQ(ExperienceState::GetLevel(record, kUpgradesCategory), c.level) << c.persona << " " << c.points;
    }
    ExperienceState record;
    record.Persona = PersonaDefinition::Find("gunner");
    EXPECT_EQ(ExperienceState::GetLevelFor(record, "combat", 500), 0);
}

// The points of the persona's last level: the threshold after its level count, else the last one.
TEST_F(ExperienceTest, MaximumIsTheLastLevelsThreshold)
{
    Define<PersonaDefinition>("veteran").LevelCategories.push_back(
        Levels({"cntr_level_1", "cntr_level_1", "cntr_level_1", "cntr_level_1", "cntr_level_1"}));
    Define<PersonaDefinition>("nobody").LevelCategories.push_back(Levels({}));
    const std::pair<const char*, std::int32_t> cases[] = {
        {"gunner", 450}, {"rookie", 100}, {"veteran", 450}, {"nobody", 0}};
    for (const auto& [persona, maximum] : cases) {
        ExperienceState record;
        record.Persona = PersonaDefinition::Find(persona);
        EXPECT_EQ(ExperienceState::GetMaxExperience(record, kUpgradesCategory), maximum) << persona;
        EXPECT_EQ(ExperienceState::GetMaxExperience(record, "combat"), 0) << persona;
    }
}

// Points beyond the maximum store the maximum; 0 more at the maximum reports no level-up.
TEST_F(ExperienceTest, AddingStopsAtTheMaximum)
{
    Actor& unit = SpawnCrew("gunner", 400);
    EXPECT_EQ(Experience().AddExperience(unit, kUpgradesCategory, 1000), 1);
    EXPECT_EQ(Points(), 450);
    EXPECT_EQ(Experience().AddExperience(unit, kUpgradesCategory, 0), 0);
    EXPECT_EQ(Points(), 450);
    EXPECT_EQ(counters, (std::vector<std::pair<std::string, std::int32_t>>{{"cntr_level_3", 1}}));
}

// One award passing two levels moves only the higher level's counter; setting never moves one.
TEST_F(ExperienceTest, OneCounterForTwoLevels)
{
    Actor& unit = SpawnCrew("gunner", 50);
    EXPECT_EQ(Experience().AddExperience(unit, kUpgradesCategory, 250), 2);
    EXPECT_EQ(Points(), 300);
    EXPECT_EQ(counters, (std::vector<std::pair<std::string, std::int32_t>>{{"cntr_level_2", 1}}));
    counters.clear();
    Experience().SetExperience(unit, kUpgradesCategory, 10000);
    EXPECT_EQ(Points(), 450);
    EXPECT_TRUE(counters.empty());
}

// Units without a crew record and categories the persona lacks are left alone.
TEST_F(ExperienceTest, UnitsAndCategoriesWithoutRecordsAreIgnored)
{
    Actor& crew = SpawnCrew("gunner", 120);
    Actor& enemy = Spawn("raider", {2, 0});
    EXPECT_EQ(Experience().AddExperience(enemy, kUpgradesCategory, 300), 0);
    EXPECT_EQ(Experience().AddExperience(crew, "combat", 300), 0);
    Experience().SetExperience(crew, "combat", 300);
    EXPECT_EQ(session.persistent->Crew["crewman"].Experience.count("combat"), 0u);
    EXPECT_EQ(Points(), 120);
    EXPECT_TRUE(counters.empty());
}

// "expAddLevel" sets the next level's threshold and does nothing at the last level; "expReset"
// sets 0; both requests are cleared.
TEST_F(ExperienceTest, DebugCommandsStepAndResetTheLevel)
{
    SpawnCrew("gunner", 120);
    Experience().debug.addLevel = true;
    Experience().Update();
    EXPECT_EQ(Points(), 250);
    EXPECT_FALSE(Experience().debug.addLevel);
    session.persistent->Crew["crewman"].Experience[kUpgradesCategory] = 450;
    Experience().debug.addLevel = true;
    Experience().Update();
    EXPECT_EQ(Points(), 450);
    Experience().debug.reset = true;
    Experience().Update();
    EXPECT_EQ(Points(), 0);
    EXPECT_FALSE(Experience().debug.reset);
    EXPECT_TRUE(counters.empty());
}

} // namespace
} // namespace qrn::test
