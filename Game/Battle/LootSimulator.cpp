#include "Game/Battle/LootSimulator.h"

#include "Game/Battle/LootList.h"
#include "Game/Battle/Simulator.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/World.h"

namespace qrn {

LootSimulator::LootSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}

void LootSimulator::Update() {}

void LootSimulator::ShowRewards(RewardsCollected callback)
{
    if (callback)
        callback(0);
}

void LootSimulator::GrantLoot(const LootTableEntry& entry, float tier, std::vector<LootListEntry>* target)
{
    GrantLoot(entry, tier, target, 0);
}

void LootSimulator::GrantLoot(const LootTableEntry&, float, std::vector<LootListEntry>*, std::int32_t) {}

void LootSimulator::GrantLootByName(const std::string&, float, std::vector<LootListEntry>*) {}

bool LootSimulator::RollContent(float tier, std::vector<LootListEntry>* target,
                                const std::vector<LootContentGroup>& groups)
{
    return RollContent(tier, target, groups, 0);
}

bool LootSimulator::RollContent(float, std::vector<LootListEntry>*, const std::vector<LootContentGroup>&, std::int32_t)
{
    return false;
}

void LootSimulator::CheckItemLimit(std::function<void()> callback)
{
    if (callback)
        callback();
}

std::int32_t LootSimulator::CountCollectableLoot() const
{
    return 0;
}

void LootSimulator::GiveItem(const LootTableEntry& entry)
{
    GrantLoot(entry, 0.0f, nullptr);
}

Persistent* LootSimulator::GetCampaign() const
{
    return world_->gameSession != nullptr ? world_->gameSession->persistent.get() : nullptr;
}

void LootSimulator::RunRewardCommand() {}

void LootSimulator::RunItemsCommand() {}

void UpdateHatCollectionCounters(const std::vector<std::string>&) {}

} // namespace qrn
