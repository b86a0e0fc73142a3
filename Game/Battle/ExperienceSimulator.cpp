/*
 * Changes a crew member's experience points and keeps what depends on them in step. Both ways of
 * changing points look up the World's crew record, refuse a category the record's persona does not
 * have, write the capped value and then have the tactics controller rebuild the perks. Only adding
 * points goes on to compare levels and move an achievement counter. The debug requests go through
 * SetExperience for the crew on board, so they move no counter.
 */
#include "Game/Battle/ExperienceSimulator.h"

#include <algorithm>

#include "Game/Battle/CrewSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/ExperienceDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// A record may have no persona, and a persona may lack the category; this guard covers both before
// CheckLevelUp dereferences the category it finds.
bool HasCategory(const ExperienceState& record, const std::string& category)
{
    return record.Persona != nullptr && record.Persona->FindLevelCategory(category) != nullptr;
}

} // namespace

ExperienceSimulator::ExperienceSimulator(Simulator& simulator, World& world)
    : simulator_(&simulator), world_(&world), debugCommands_{{DebugKeyKind::Command, "game", "expAddLevel"},
                                                             {DebugKeyKind::Command, "game", "expReset"}}
{}

std::int32_t ExperienceSimulator::AddExperience(Actor& unit, const std::string& category, std::int32_t amount)
{
    ExperienceState* record = FindRecord(unit);
    if (record == nullptr || !HasCategory(*record, category))
        return 0;
    // Taken before the write below, since CheckLevelUp needs the old points to tell which levels
    // were passed.
    const std::int32_t old = ExperienceState::GetExperience(*record, category);
    // Added in 64 bits so that a large amount cannot wrap before the cap applies: 2,147,483,000
    // plus 1,000 does not fit in 32 bits, yet here it is simply cut to the maximum.
    const std::int64_t sum = static_cast<std::int64_t>(old) + amount;
    record->Experience[category] =
        static_cast<std::int32_t>(std::min<std::int64_t>(sum, ExperienceState::GetMaxExperience(*record, category)));
    RebuildPerks(unit);
    return CheckLevelUp(category, *record, old);
}

void ExperienceSimulator::SetExperience(Actor& unit, const std::string& category, std::int32_t points)
{
    ExperienceState* record = FindRecord(unit);
    if (record == nullptr || !HasCategory(*record, category))
        return;
    record->Experience[category] = std::min(points, ExperienceState::GetMaxExperience(*record, category));
    RebuildPerks(unit);
}

std::int32_t ExperienceSimulator::CheckLevelUp(const std::string& category, const ExperienceState& record,
                                               std::int32_t oldPoints)
{
    if (!HasCategory(record, category))
        return 0;
    // The old level comes from the points passed in and the new one from the record, so the record
    // must already hold the new points.
    const std::int32_t before = ExperienceState::GetLevelFor(record, category, oldPoints);
    const std::int32_t after = ExperienceState::GetLevel(record, category);
    if (before >= after)
        return 0;
    // Only the highest new level's counter moves, however many were passed.
    const std::vector<PersonaLevel>& levels = record.Persona->FindLevelCategory(category)->Levels;
    // Levels count from 1 and the list from 0, so reaching level 3 reads entry 2; level 0 or a
    // level past the list moves no counter.
    if (after >= 1 && static_cast<std::size_t>(after) <= levels.size()) {
        const mapped_const_string_ref& counter = levels[static_cast<std::size_t>(after - 1)].AchievementCounter;
        if (!counter.empty())
            Achievements::UpdateCounter(counter.c_str(), 1, false, true);
    }
    return after - before;
}

void ExperienceSimulator::Update()
{
    if (!debug.addLevel && !debug.reset)
        return;
    std::vector<Actor*> crew;
    simulator_->GetCrewSimulator().CollectCrewOnBoard(crew);
    for (Actor* unit : crew) {
        ExperienceState* record = FindRecord(*unit);
        if (record == nullptr)
            continue;
        // Adding a level wins when both requests are set. A unit on level 2 looks up entry 3 of
        // the amounts.
        if (debug.addLevel) {
            const std::int32_t level = ExperienceState::GetLevel(*record, kUpgradesCategory);
            if (ExperienceState::GetExperience(*record, kUpgradesCategory) <
                ExperienceState::GetMaxExperience(*record, kUpgradesCategory)) {
                const std::vector<std::int32_t>& thresholds = ExperienceDefinition::Get(kUpgradesCategory).Amounts;
                const std::size_t next = static_cast<std::size_t>(level + 1);
                SetExperience(*unit, kUpgradesCategory, next < thresholds.size() ? thresholds[next] : 0);
            }
        } else {
            SetExperience(*unit, kUpgradesCategory, 0);
        }
        simulator_->GetTacticsController().RefreshActions(*unit);
    }
    debug = {};
}

ExperienceState* ExperienceSimulator::FindRecord(const Actor& unit) const
{
    return world_->GetCrewMember(unit);
}

void ExperienceSimulator::RebuildPerks(Actor& unit)
{
    simulator_->GetTacticsController().RebuildPerks(unit);
}

} // namespace qrn
