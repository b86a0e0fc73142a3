/*
 * Finds what a shop pedestal offers: its ShopIndex property picks a name from the encounter's
 * MasterLoot, and ItemDefinition turns that name into a loot entry. GetShopItem can also hide
 * entries already bought, which it reads from the campaign record kept under the encounter's
 * shared location name. A broken link gives -1, null or the placeholder entry.
 */
#include "Game/Definitions/Items/ItemDefinition.h"
#include "Game/Definitions/Items/LootTables.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/GameObject.h"
#include "Game/World/World.h"
#include "Game/World/WorldCampaign.h"

namespace qrn {

std::int32_t World::GetShopIndex(const GameObject& pedestal)
{
    const Variant* index = pedestal.properties.find_value("ShopIndex");
    return index ? index->ToInt() : -1;
}

EncounterProgress* World::GetPlaceRecord(bool create) const
{
    Persistent* campaign = CampaignOf(*this);
    if (!encounter || !campaign)
        return nullptr;
    const std::string place = encounter->SharedLocationName.str();
    // The index operator adds an empty record on first use; the find below leaves the campaign
    // unchanged.
    if (create)
        return &campaign->Encounters[place];
    const auto found = campaign->Encounters.find(place);
    return found != campaign->Encounters.end() ? &found->second : nullptr;
}

const LootTableEntry& World::GetShopItem(const GameObject& pedestal, bool checkBought) const
{
    // Static because the method returns a reference, which has to stay valid after the call.
    static const LootTableEntry placeholder;
    if (!encounter)
        return placeholder;
    const std::int32_t index = GetShopIndex(pedestal);
    if (index < 0 || static_cast<std::size_t>(index) >= encounter->MasterLoot.size())
        return placeholder;
    const LootTableEntry& entry = ItemDefinition::GetByName(encounter->MasterLoot[index].str());
    if (!entry.IsValid())
        return placeholder;
    // Purchases are recorded by shop index, not by item, so a BuyOnce item listed at indices 2 and
    // 5 stays on offer at 5 after 2 is bought.
    if (checkBought && entry.Item->Loot.BuyOnce) {
        const EncounterProgress* record = GetPlaceRecord(false);
        if (record && record->ShopIndicesBought.count(index) != 0)
            return placeholder;
    }
    return entry;
}

} // namespace qrn
