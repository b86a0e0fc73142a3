#include "Game/Battle/LootSimulator.h"

#include <map>
#include <memory>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/LootList.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/LootTables.h"
#include "Game/Definitions/Items/TreasureDefinition.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/GameObject.h"
#include "Game/World/World.h"
#include "Game/World/WorldCampaign.h"

namespace qrn {

namespace {

constexpr const char* kHatCountCounter = "cntr_hat_collect_1";

void LogSkippedLoot(const std::string& name, const std::string& what)
{
    LogLine(LogCategory::Definitions, LogHandler::LevelWarning, "Loot '" + name + "': " + what);
}

// The high 32 bits of value x n: an index below n.
std::int32_t ScaleDraw(std::uint32_t value, std::size_t n)
{
    return static_cast<std::int32_t>((static_cast<std::uint64_t>(value) * n) >> 32);
}

float MoneyFactor(const World& world)
{
    if (world.gameSession == nullptr || world.gameSession->persistent == nullptr)
        return 1.0f;
    const DifficultyDefinition* difficulty =
        DifficultyDefinition::Find(world.gameSession->persistent->Summary.DifficultyName);
    return difficulty != nullptr ? difficulty->MoneyMultiplier : 1.0f;
}

// Adds copies of every item of the table until `copies` are held.
template <class T>
void TopUpItems(NameIdTable& items, std::int32_t copies)
{
    for (const auto& definition : TableOf<T>().Definitions) {
        const std::string name = definition->Name.str();
        for (std::int32_t held = items.CountName(name); held < copies; ++held)
            items.Add(name);
    }
}

} // namespace

LootSimulator::LootSimulator(Simulator& simulator, World& world)
    : simulator_(&simulator), world_(&world), debugCommands_{{DebugKeyKind::Command, "game", "reward"},
                                                             {DebugKeyKind::Command, "game", "items"},
                                                             {DebugKeyKind::Switch, "game", "disableItemLimit"}}
{}

void LootSimulator::Update()
{
    if (debug.reward) {
        debug.reward = false;
        RunRewardCommand();
    }
    if (debug.items) {
        debug.items = false;
        RunItemsCommand();
    }
}

void LootSimulator::ShowRewards(RewardsCollected callback)
{
    const EncounterDefinition* encounter = world_->encounter.get();
    EncounterProgress* record = world_->GetPlaceRecord(true);
    const auto masterLootName = [&](std::int32_t index) -> const mapped_const_string_ref* {
        if (encounter == nullptr || index < 0 || static_cast<std::size_t>(index) >= encounter->MasterLoot.size())
            return nullptr;
        return &encounter->MasterLoot[static_cast<std::size_t>(index)];
    };

    std::unordered_set<std::string>& exclusions = LootExclusions();
    exclusions.clear();
    for (const RewardList::Entry& entry : world_->rewardList.entries) {
        const mapped_const_string_ref* name = masterLootName(entry.masterLootIndex);
        if (name != nullptr && record != nullptr && record->ShopIndicesBought.count(entry.masterLootIndex) == 0)
            exclusions.insert(name->str());
    }

    auto list = std::make_shared<LootList>();
    std::int32_t count = 0;
    for (const RewardList::Entry& entry : world_->rewardList.entries) {
        const std::string& name = entry.name;
        const LootDefinition* loot = LootDefinition::Find(name);
        if (loot == nullptr && HatDefinition::Find(name) == nullptr)
            continue;
        if (entry.masterLootIndex >= 0 && encounter != nullptr) {
            const mapped_const_string_ref* master = masterLootName(entry.masterLootIndex);
            // An index past the encounter's list (changed data) is skipped, not read.
            if (master == nullptr) {
                LogSkippedLoot(name, "MasterLootIndex " + std::to_string(entry.masterLootIndex) + " is past " +
                                         encounter->Name.str() + "'s MasterLoot; skipped");
                continue;
            }
            ++count;
            const ItemDefinition& shown =
                loot != nullptr ? static_cast<const ItemDefinition&>(*loot) : *HatDefinition::Find(name);
            LootListEntry& display = list->entries.emplace_back(LootListEntry::For(shown));
            display.displayName = Localize(shown.LocalizedNameId.str());
            if (record != nullptr && record->ShopIndicesBought.insert(entry.masterLootIndex).second)
                GrantLootByName(master->str(), 0.0f, &display.children);
        } else {
            GrantLootByName(name, static_cast<float>(world_->rewardList.count), &list->entries);
        }
    }

    simulator_->GetTacticsController().StoreCrewHats();

    for (const std::string& persona : world_->fallenCrew) {
        const PersonaDefinition* definition = PersonaDefinition::Find(persona);
        const LootDefinition* deathLoot =
            definition != nullptr ? LootDefinition::Find(definition->DeathLoot.str()) : nullptr;
        if (deathLoot != nullptr) {
            LootListEntry& display = list->entries.emplace_back(LootListEntry::For(*deathLoot));
            display.displayName = Localize(deathLoot->LocalizedNameId.str());
        }
    }

    if (list->IsEmpty()) {
        if (callback)
            callback(count);
        return;
    }
    std::function<void()> closed;
    if (callback)
        closed = [callback, count] { callback(count); };
    simulator_->GetTacticsController().GetStandIns().menus.OpenLootMenu(list, GetCampaign(), std::move(closed));
}

void LootSimulator::GrantLoot(const LootTableEntry& entry, float tier, std::vector<LootListEntry>* target)
{
    GrantLoot(entry, tier, target, 0);
}

void LootSimulator::GrantLoot(const LootTableEntry& entry, float tier, std::vector<LootListEntry>* target,
                              std::int32_t depth)
{
    Persistent* campaign = GetCampaign();
    if (campaign == nullptr)
        return;
    const auto append = [](std::vector<LootListEntry>* list, const ItemDefinition& item) -> LootListEntry* {
        if (list == nullptr)
            return nullptr;
        LootListEntry& display = list->emplace_back(LootListEntry::For(item));
        display.displayName = Localize(item.LocalizedNameId.str());
        return &display;
    };

    if (const LootDefinition* loot = entry.Loot) {
        std::vector<LootListEntry>* current = target;
        if (loot->Container && current != nullptr)
            current = &append(current, *loot)->children;
        if (loot->Money != 0) {
            const auto amount = static_cast<std::int32_t>(static_cast<float>(loot->Money) * MoneyFactor(*world_));
            if (current != nullptr) {
                LootListEntry& display = current->emplace_back(LootListEntry::For(*loot));
                display.displayName = FormatLocalized(loot->LocalizedNameId.str(), std::to_string(amount));
                display.amount = amount;
            } else {
                campaign->Stash.Money += amount;
            }
        }
        if (!loot->Quest.empty()) {
            campaign->Stash.QuestLoot.push_back(loot->Name.str());
            append(current, *loot);
        }
        if (loot->InventorySlots != 0) {
            campaign->Inventory.ItemTable.Slots += loot->InventorySlots;
            append(current, *loot);
        }
        if (!loot->LootContent.empty() && !RollContent(tier, current, loot->LootContent, depth + 1))
            RollContent(tier, current, loot->FallbackContent, depth + 1);
        return;
    }
    if (entry.Item == nullptr)
        return;
    if (entry.Hat != nullptr) {
        NameIdTable& hats = campaign->Inventory.HatTable;
        // A hat already owned is not counted again.
        if (!hats.Contains(entry.Item->Name.str())) {
            hats.Add(entry.Item->Name.str());
            std::vector<std::string> owned;
            for (const NameIdTable::Entry& hat : hats.Entries)
                owned.push_back(hat.Name);
            UpdateHatCollectionCounters(owned);
        }
        append(target, *entry.Item);
    } else if (entry.Weapon != nullptr || entry.Utility != nullptr || entry.Treasure != nullptr) {
        campaign->Inventory.ItemTable.Add(entry.Item->Name.str());
        append(target, *entry.Item);
    }
}

void LootSimulator::GrantLootByName(const std::string& name, float tier, std::vector<LootListEntry>* target)
{
    GrantLoot(ItemDefinition::GetByName(name), tier, target);
}

bool LootSimulator::RollContent(float tier, std::vector<LootListEntry>* target,
                                const std::vector<LootContentGroup>& groups)
{
    return RollContent(tier, target, groups, 0);
}

bool LootSimulator::RollContent(float tier, std::vector<LootListEntry>* target,
                                const std::vector<LootContentGroup>& groups, std::int32_t depth)
{
    Persistent* campaign = GetCampaign();
    // An empty group has no table to fall back on: it draws nothing.
    if (groups.empty() || groups.front().empty() || campaign == nullptr)
        return false;
    const LootContentGroup& group = groups.front();
    float total = 0.0f;
    for (const LootContentEntry& table : group)
        total += table.Weight;
    const float roll = campaign->DeckRandom.NextFloatMax(total);
    const LootContentEntry* chosen = &group.back();
    float running = 0.0f;
    for (const LootContentEntry& table : group) {
        running += table.Weight;
        if (running >= roll) {
            chosen = &table;
            break;
        }
    }
    if (chosen->Name.empty())
        return true;
    if (depth > kMaxLootNesting) {
        LogSkippedLoot(chosen->Name, "containers nest deeper than " + std::to_string(kMaxLootNesting) +
                                         " levels; the draw is skipped");
        return false;
    }
    const std::int32_t drawTier = static_cast<std::int32_t>(tier) + chosen->TierBias;
    const LootTableEntry* drawn = campaign->LootDecks.Draw(chosen->Name, drawTier, nullptr);
    if (drawn == nullptr)
        return false;
    GrantLoot(*drawn, static_cast<float>(drawTier), target, depth);
    return true;
}

void LootSimulator::CheckItemLimit(std::function<void()> callback)
{
    const Persistent* campaign = GetCampaign();
    const bool overLimit =
        campaign != nullptr &&
        static_cast<std::int32_t>(campaign->Inventory.ItemTable.Entries.size()) > campaign->Inventory.ItemTable.Slots;
    if (overLimit && !debug.disableItemLimit) {
        simulator_->GetTacticsController().GetStandIns().menus.OpenLootInventory(std::move(callback));
        return;
    }
    if (callback)
        callback();
}

std::int32_t LootSimulator::CountCollectableLoot() const
{
    std::int32_t count = 0;
    for (const auto& [id, entity] : world_->registry.View(EntityType::GameObject)) {
        if (static_cast<const GameObject*>(entity)->GetDefinition().IsLootCollected)
            ++count;
    }
    return count;
}

void LootSimulator::GiveItem(const LootTableEntry& entry)
{
    GrantLoot(entry, 0.0f, nullptr);
}

Persistent* LootSimulator::GetCampaign() const
{
    return CampaignOf(*world_);
}

void LootSimulator::RunRewardCommand()
{
    std::vector<std::string> containers;
    for (const auto& definition : TableOf<LootDefinition>().Definitions) {
        const auto& loot = static_cast<const LootDefinition&>(*definition);
        if (loot.Container && !loot.LootContent.empty())
            containers.push_back(loot.Name.str());
    }
    if (containers.empty())
        return;
    Random& random = *GetGlobalRandom();
    world_->rewardList.entries.clear();
    for (std::int32_t i = 0; i < kDebugRewardCount; ++i)
        world_->rewardList.entries.push_back(
            {containers[static_cast<std::size_t>(ScaleDraw(random.NextUInt(), containers.size()))], -1});
    world_->rewardList.count = 1 + ScaleDraw(random.NextUInt(), 3);
    ShowRewards(nullptr);
}

void LootSimulator::RunItemsCommand()
{
    Persistent* campaign = GetCampaign();
    if (campaign == nullptr)
        return;
    NameIdTable& items = campaign->Inventory.ItemTable;
    TopUpItems<UtilityDefinition>(items, kDebugItemCopies);
    TopUpItems<WeaponDefinition>(items, kDebugItemCopies);
    TopUpItems<TreasureDefinition>(items, kDebugItemCopies);
    NameIdTable& hats = campaign->Inventory.HatTable;
    for (const auto& definition : TableOf<HatDefinition>().Definitions) {
        if (!hats.Contains(definition->Name.str()))
            hats.Add(definition->Name.str());
    }
}

void UpdateHatCollectionCounters(const std::vector<std::string>& ownedHats)
{
    Achievements::UpdateCounter(kHatCountCounter, static_cast<std::int32_t>(ownedHats.size()), false, true);
    std::map<std::string, std::int32_t> counts;
    for (const std::string& name : ownedHats) {
        if (const HatDefinition* hat = HatDefinition::Find(name)) {
            for (const mapped_const_string_ref& counter : hat->AchievementGetCounters)
                ++counts[counter.str()];
        }
    }
    for (const auto& [counter, value] : counts)
        Achievements::UpdateCounter(counter.c_str(), value, false, true);
}

} // namespace qrn
