#pragma once
// Turns the World's loot list into grants on the campaign and into the loot menu's list; draws
// from the loot tables' decks; keeps the hat-collection counters.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Engine/DebugCommandKey.h"
#include "Game/Battle/SimulatorPorts.h"
#include "Game/Definitions/Items/LootDefinition.h"

namespace qrn {

class Persistent;
class Simulator;
class World;
struct LootListEntry;
struct LootTableEntry;

// Containers that yield containers stop here (data that loops would never end).
inline constexpr std::int32_t kMaxLootNesting = 8;
// Entries the "reward" debug command puts into the loot list.
inline constexpr std::int32_t kDebugRewardCount = 5;
// Copies of each item the "items" debug command tops the inventory up to.
inline constexpr std::int32_t kDebugItemCopies = 2;

// The debug menu's requests: "reward" and "items" are one-shot, "disableItemLimit" a switch.
struct LootDebugRequests
{
    bool reward = false;
    bool items = false;
    bool disableItemLimit = false;
};

class LootSimulator : public LootPort
{
public:
    using RewardsCollected = std::function<void(std::int32_t masterLootCount)>;

    LootSimulator(Simulator& simulator, World& world);
    LootSimulator(const LootSimulator&) = delete;
    LootSimulator& operator=(const LootSimulator&) = delete;

    // Runs the pending debug commands.
    void Update();
    // Grants the World's loot list and opens the loot menu on it; the callback (may be empty)
    // gets the number of master-loot entries once the menu closes, at once when nothing shows.
    void ShowRewards(RewardsCollected callback);
    // One entry into the campaign; display entries go to the target when there is one.
    void GrantLoot(const LootTableEntry& entry, float tier, std::vector<LootListEntry>* target);
    void GrantLootByName(const std::string& name, float tier, std::vector<LootListEntry>* target);
    // Draws from the first group; whether a table was chosen and yielded (an empty name counts).
    bool RollContent(float tier, std::vector<LootListEntry>* target, const std::vector<LootContentGroup>& groups);
    // Opens the inventory-limit menu when the items exceed the slots, else answers at once.
    void CheckItemLimit(std::function<void()> callback);
    // Game objects of the World whose definition has "IsLootCollected".
    std::int32_t CountCollectableLoot() const;

    // LootPort: the shop's purchase.
    void GiveItem(const LootTableEntry& entry) override;

    const std::vector<DebugCommandKey>& GetDebugCommands() const { return debugCommands_; }
    LootDebugRequests debug;

private:
    void GrantLoot(const LootTableEntry& entry, float tier, std::vector<LootListEntry>* target, std::int32_t depth);
    bool RollContent(float tier, std::vector<LootListEntry>* target, const std::vector<LootContentGroup>& groups,
                     std::int32_t depth);
    Persistent* GetCampaign() const;
    void RunRewardCommand();
    void RunItemsCommand();

    Simulator* simulator_;
    World* world_;
    std::vector<DebugCommandKey> debugCommands_;
};

// Recounts the hat achievement counters from the owned hats.
void UpdateHatCollectionCounters(const std::vector<std::string>& ownedHats);

} // namespace qrn
