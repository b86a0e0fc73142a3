#pragma once
// Shared by the experience, loot and mission-completion tests: a running battle with an "upgrades"
// experience (0, 100, 250, 450), a persona levelled in it whose levels move achievement counters,
// and the counters' changes as the achievement module raises them.
#include <string>
#include <utility>
#include <vector>

#include "Game/Battle/BattleMenus.h"
#include "Game/Battle/ExperienceSimulator.h"
#include "Game/Battle/LootSimulator.h"
#include "Game/Battle/MissionCompleteSimulator.h"
#include "Game/Battle/SequenceTypes.h"
#include "Game/Definitions/Base/ExperienceDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Game/Persistence/Achievements.h"
#include "tests/Game/Battle/TacticsTestSupport.h"

namespace qrn::test {

class RewardsBattle : public TacticsBattle
{
protected:
    RewardsBattle()
    {
        // The program registers the step kinds once at start-up; so does this test program.
        [[maybe_unused]] static const bool kinds = (RegisterSequenceTypes(), true);
        Define<ExperienceDefinition>(kUpgradesCategory).Amounts = {0, 100, 250, 450};
        PersonaDefinition& gunner = Define<PersonaDefinition>("gunner");
        gunner.LevelCategories.push_back(Levels({"cntr_level_1", "cntr_level_2", "cntr_level_3"}));
        // Fewer levels than the experience has thresholds.
        Define<PersonaDefinition>("rookie").LevelCategories.push_back(Levels({"cntr_rookie"}));
        for (const char* counter : {"cntr_level_1", "cntr_level_2", "cntr_level_3", "cntr_rookie"})
            Define<AchievementCounterDefinition>(counter);
        Achievements::Init();
        counterChanges = Achievements::CounterChanged().Connect(
            [this](const char* name, std::int32_t value) { counters.emplace_back(name, value); });
    }
    ~RewardsBattle() override
    {
        counterChanges.reset();
        Achievements::ResetForTests();
        ClearTable<AchievementCounterDefinition>();
        ClearTable<ExperienceDefinition>();
        ClearTable<PersonaDefinition>();
    }

    static PersonaLevelCategory Levels(const std::vector<const char*>& counters)
    {
        PersonaLevelCategory category;
        category.Type = mapped_const_string_ref::Intern(kUpgradesCategory);
        for (const char* counter : counters)
            category.Levels.push_back({{}, mapped_const_string_ref::Intern(counter)});
        return category;
    }

    // A crew unit of the "crewman" definition whose record has the persona and the points.
    Actor& SpawnCrew(const char* persona, std::int32_t points, const iVector2& tile = {0, 0})
    {
        ExperienceState& record = session.persistent->Crew["crewman"];
        record.Persona = PersonaDefinition::Find(persona);
        record.Experience[kUpgradesCategory] = points;
        if (!session.persistent->Inventory.CrewTable.Contains("crewman"))
            session.persistent->Inventory.CrewTable.Add("crewman");
        Actor& unit = Spawn("crewman", tile);
        world.crewIds.push_back(static_cast<std::int32_t>(unit.id.value));
        return unit;
    }
    std::int32_t Points() { return session.persistent->Crew["crewman"].Experience[kUpgradesCategory]; }

    ExperienceSimulator& Experience() { return simulator->GetExperienceSimulator(); }
    LootSimulator& Loot() { return simulator->GetLootSimulator(); }
    MissionCompleteSimulator& Completion() { return simulator->GetMissionCompleteSimulator(); }
    BattleMenus& Menus() { return StandIns().menus; }

    std::vector<std::pair<std::string, std::int32_t>> counters;
    EventConnection counterChanges;
};

} // namespace qrn::test
