/*
 * Closes a mission as a chain of menu answers: loot, an optional summary, the experience screen
 * and the finish, each opened by the answer before it. The callbacks hold the encounter by shared
 * pointer, because the World lets go of its own right after the loot menu is asked for. The
 * World's objectives and reward list feed the scores, so they are cleared only in the last link. A
 * menu may answer inside the call that opens it, so code after such a call has to cope with the
 * later links having run already.
 */
#include "Game/Battle/MissionCompleteSimulator.h"

#include <algorithm>

#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/ExperienceSimulator.h"
#include "Game/Battle/LootSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "Game/World/WorldCampaign.h"

namespace qrn {

namespace {

constexpr const char* kMissionCompleteBanner = "banner_mission_complete";

// The campaign's record of the encounter's place, made when missing.
EncounterProgress* FindOrCreateRecord(const World& world, const EncounterDefinition& encounter)
{
    // Encounters that share a SharedLocationName share one record. Null means there is no
    // campaign, and the callers test for that.
    Persistent* campaign = CampaignOf(world);
    return campaign != nullptr ? &campaign->Encounters[encounter.SharedLocationName.str()] : nullptr;
}

} // namespace

void MissionCompleteSimulator::ShowBanner(bool destroyShip)
{
    // A copy of the pointer keeps the definition alive until the end of this call, past the reset
    // of the World's own.
    const Encounter encounter = world_->encounter;
    if (encounter != nullptr && !destroyShip) {
        // Only this type keeps the World's encounter, which Update needs to hand out the rewards.
        // The other types go straight to the finish, with no loot, reputation score or experience.
        if (encounter->MissionType == MissionType::Tolva) {
            world_->missionComplete = true;
            const std::string name = encounter->LocalizedNameId.empty() ? Localize("encounter_name_default")
                                                                        : Localize(encounter->LocalizedNameId.str());
            const std::string header = FormatLocalized("banner_mission_complete_header", name);
            Menus().ShowBanner(kMissionCompleteBanner, header, std::string());
            return;
        }
        FinishEncounter(encounter);
    }
    world_->encounter.reset();
}

void MissionCompleteSimulator::Update()
{
    // The encounter doubles as the latch: it is released below, so later frames stop here while
    // the menus are still open.
    if (world_->encounter == nullptr || Menus().IsBannerShown(kMissionCompleteBanner))
        return;
    const Encounter encounter = world_->encounter;
    simulator_->GetLootSimulator().ShowRewards(
        [this, encounter](std::int32_t collected) { OnLootCollected(encounter, collected); });
    world_->encounter.reset();
}

void MissionCompleteSimulator::OnLootCollected(const Encounter& encounter, std::int32_t collected)
{
    EncounterProgress* record = FindOrCreateRecord(*world_, *encounter);
    std::int32_t possible = 0;
    std::int32_t earned = 0;
    // Possible adds up the known objectives, earned only the reported ones. With reputations 2 and
    // 3 and just the first reported, possible is 5 and earned is 2.
    for (const ObjectiveState& objective : world_->objectives) {
        const MissionObjectiveDefinition* definition = MissionObjectiveDefinition::Find(objective.Name.c_str());
        if (definition == nullptr)
            continue;
        possible += definition->Reputation;
        if (objective.State == ObjectiveStatus::Reported)
            earned += definition->Reputation;
    }
    const auto fallen = static_cast<std::int32_t>(world_->fallenCrew.size());
    const std::int32_t previous = record != nullptr ? record->ReputationEarned : 0;
    // A place with no reputation to gain skips the summary and goes on to the experience at once.
    if (record != nullptr && record->ReputationAvailable > 0) {
        MissionSummaryView view;
        view.record = record;
        view.previousReputation = previous;
        view.earnedReputation = earned;
        view.possibleReputation = possible;
        view.masterLootCount = static_cast<std::int32_t>(encounter->MasterLoot.size());
        view.collected = collected;
        view.fallenCrew = fallen;
        view.encounter = encounter;
        Menus().OpenMissionSummaryMenu(view, [this, encounter] { GrantExperience(encounter); });
    } else {
        GrantExperience(encounter);
    }

    // Only an improvement pays. Earned 5, collected 2 and one fallen give 6; with 4 on record the
    // campaign total rises by 2 and the record becomes 6, while a score of 4 or less changes
    // nothing.
    const std::int32_t score = earned + collected - fallen;
    // The record is read again: the answers above may have run already.
    record = FindOrCreateRecord(*world_, *encounter);
    if (record == nullptr || score <= record->ReputationEarned)
        return;
    Persistent& campaign = *CampaignOf(*world_);
    campaign.Summary.ReputationEarned += score - record->ReputationEarned;
    record->ReputationEarned = score;
    world_->gameSession->reputationChanged.Raise(1);
}

void MissionCompleteSimulator::GrantExperience(const Encounter& encounter)
{
    std::int32_t lootItems = 0;
    for (const RewardList::Entry& entry : world_->rewardList.entries) {
        // Rewards that name a hat bring no loot experience.
        if (HatDefinition::Find(entry.name) == nullptr)
            ++lootItems;
    }
    const std::int32_t lootExperience = lootItems * encounter->ExpRewardLoot;
    const std::int32_t base = encounter->ExpRewardBase;
    const Persistent* campaign = CampaignOf(*world_);
    const DifficultyDefinition* difficulty =
        campaign != nullptr ? DifficultyDefinition::Find(campaign->Summary.DifficultyName) : nullptr;
    const double multiplier = difficulty != nullptr ? static_cast<double>(difficulty->ExperienceMultiplier) : 1.0;
    // The added 0.5 rounds to the nearest point. A base of 100 with 20 from loot and a multiplier
    // of 1.5 gives 120 * 0.5 = 60; a multiplier of 1 gives no bonus.
    const auto bonus = static_cast<std::int32_t>(static_cast<double>(base + lootExperience) * (multiplier - 1.0) + 0.5);
    // The selected crew is never empty at a mission's end; a bad save must not divide by 0.
    const std::size_t crewCount = campaign != nullptr ? std::max<std::size_t>(campaign->Inventory.Party.size(), 1) : 1;
    // Continuing with 180 points in total, a crew of 4 gets 45 each and a crew of 7 gets 26, from
    // 25.7.
    const auto share = static_cast<std::int32_t>(
        static_cast<double>(base + lootExperience + bonus) / static_cast<double>(crewCount) + 0.5);

    // The screen opens before the crew gains: it counts from the points stored before the mission
    // up to the new ones. A screen answered at once leaves the gains to follow all the same.
    Menus().OpenExperienceMenu({base, lootExperience, bonus}, [this, encounter] { FinishEncounter(encounter); });
    // The share is fixed by now, so what a fallen or absent member would have gained is not spread
    // over the others.
    for (const std::int32_t id : world_->crewIds) {
        Actor* unit = world_->registry.GetActor(Entity::ID(static_cast<std::uint32_t>(id)));
        const ExperienceState* record = unit != nullptr ? world_->GetCrewMember(*unit) : nullptr;
        if (record == nullptr || record->Persona == nullptr ||
            world_->fallenCrew.count(record->Persona->Name.str()) != 0)
            continue;
        // The unit's own multiplier comes last: a share of 45 at 1.5 is 67.5, which rounds to 68.
        const auto gain =
            static_cast<std::int32_t>(unit->GetActorDefinition().ExpMultiplier * static_cast<float>(share) + 0.5f);
        simulator_->GetExperienceSimulator().AddExperience(*unit, kUpgradesCategory, gain);
    }
}

void MissionCompleteSimulator::FinishEncounter(const Encounter& encounter)
{
    if (EncounterProgress* record = FindOrCreateRecord(*world_, *encounter))
        record->Completed = true;
    // The map recounts its reputation and gates from the finished mission.
    if (world_->gameSession != nullptr)
        world_->gameSession->progressChanged.Raise(true);
    // The World's mission state is cleared after the signal above, so its listeners can still read
    // the node name and the objectives.
    world_->missionComplete = false;
    world_->encounterNodeName.clear();
    world_->rewardList.count = 0;
    world_->rewardList.entries.clear();
    world_->objectives.clear();
}

BattleMenus& MissionCompleteSimulator::Menus() const
{
    return simulator_->GetTacticsController().GetStandIns().menus;
}

} // namespace qrn
