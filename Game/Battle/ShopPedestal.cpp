/*
 * Sells and displays the item on a shop pedestal. Both methods look up the pedestal's item and
 * shop index in the World and do nothing if the entry is invalid. They are linked through the
 * place record: Purchase stores the index there, and UpdateVisual reads it later to choose between
 * the item and the sold-out sign.
 */
#include "Game/Battle/ShopPedestal.h"

#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/ItemDefinition.h"
#include "Game/Definitions/Items/LootTables.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/GameObject.h"
#include "Game/World/World.h"
#include "Game/World/WorldCampaign.h"

namespace qrn {

namespace {

constexpr const char* kSoldOutSign = "Sprites/Common/Pickups/sold_out_sign.irc";

bool WasBoughtHere(const World& world, std::int32_t index)
{
    // Having no record for the place counts as not bought.
    const EncounterProgress* record = world.GetPlaceRecord(false);
    return record && record->ShopIndicesBought.count(index) != 0;
}

// True only for an item whose name is also that of a hat, and only when a campaign exists whose
// inventory holds it.
bool OwnsHat(const World& world, const ItemDefinition& item)
{
    const Persistent* campaign = CampaignOf(world);
    const std::string name = item.Name.str();
    return campaign && HatDefinition::Find(name) && campaign->Inventory.HatTable.Contains(name);
}

} // namespace

void ShopPedestal::Purchase(Simulator& simulator, World& world, GameObject& pedestal)
{
    const LootTableEntry& entry = world.GetShopItem(pedestal, false);
    if (!entry.IsValid())
        return;
    const std::int32_t index = World::GetShopIndex(pedestal);
    simulator.GetLoot().GiveItem(entry);
    // The first purchase of an index is recorded, and it closes the pedestal if the item sells
    // once. Later purchases still hand out the item but skip this.
    if (!WasBoughtHere(world, index)) {
        if (entry.Item->Loot.BuyOnce)
            pedestal.interaction.Enabled = false;
        if (EncounterProgress* record = world.GetPlaceRecord(true))
            record->ShopIndicesBought.insert(index);
    }
    pedestal.fadingOut = true;
    // Over the middle of the pedestal's top edge.
    const fpVector2 position = pedestal.GetPosition();
    // At x = 100 with a bounds offset of -20 and a width of 40, the effect sits at x = 100.
    const fpVector2 top{position.x + pedestal.boundsOffset.x + pedestal.boundsSize.x * 0.5f,
                        position.y + pedestal.boundsOffset.y};
    simulator.GetEntitySimulator().SpawnEffect(top, 0.0f, "purchase_effect", 0.0f, true);
}

void ShopPedestal::UpdateVisual(Simulator& simulator, World& world, GameObject& pedestal)
{
    const LootTableEntry& entry = world.GetShopItem(pedestal, false);
    if (!entry.IsValid())
        return;
    const ItemDefinition& item = *entry.Item;
    const std::int32_t index = World::GetShopIndex(pedestal);
    VisualInfo& look = pedestal.GetVisualOverride();
    // A hat the player already owns shows as sold out even if it was never bought here, provided
    // it is a buy-once item.
    const bool soldOut = item.Loot.BuyOnce && (WasBoughtHere(world, index) || OwnsHat(world, item));
    if (soldOut) {
        pedestal.interaction.Enabled = false;
        look.RigidCharacter = mapped_const_string_ref::Intern(kSoldOutSign);
        look.HoverEffect = false;
    } else {
        look.RigidCharacter = item.Character;
        look.HoverEffect = true;
    }
    look.Scale = {item.ShopScale, item.ShopScale};
    RigidCharacterPort& characters = simulator.GetRigidCharacters();
    // The old character goes first and the look is already set, so the new one replaces it instead
    // of joining it.
    characters.RemoveCharacter(pedestal.id);
    characters.AddCharacter(pedestal);
}

} // namespace qrn
