/*
 * Checks how a shop pedestal finds its item, sells it and shows what is left to buy. The
 * pedestal's ShopIndex property selects a name in the encounter's master loot, and the item
 * registry turns that name into an entry. A purchase hands over the item, queues an effect and
 * records the index in the campaign; a later visual update reads that record, or the owned hats,
 * to choose between the item's look and the sold out sign. The tests call these two steps by hand
 * and in that order, so each can be checked alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "Game/Battle/ShopPedestal.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Items/LootDefinition.h"
#include "Game/Definitions/Items/LootTables.h"
#include "Game/Definitions/Items/TreasureDefinition.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/Effect.h"
#include "tests/Game/Battle/SimulatorTestSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn::test {
namespace {

constexpr const char* kSoldOut = "Sprites/Common/Pickups/sold_out_sign.irc";

// Each test gets a fresh encounter whose master loot holds, from index 0, pistol, tophat, cannon,
// missing and bare. The pistol can be bought repeatedly, the tophat and the cannon once, and the
// last two names offer nothing.
class ShopPedestalTest : public SimulatorTest
{
protected:
    void SetUp() override
    {
        Define<GameObjectDefinition>("pedestal").SpecialType = SmartObjectType::Shop;
        Define<EffectDefinition>("purchase_effect");
        pistol = AddItem<WeaponDefinition>("pistol", false);
        tophat = AddItem<HatDefinition>("tophat", true);
        cannon = AddItem<WeaponDefinition>("cannon", true);
        // A name the registry lacks, and an entry without a typed pointer.
        auto bare = std::make_shared<WeaponDefinition>();
        bare->Name = Interned("bare");
        // Registry entries hold raw pointers, so this list has to keep the items alive until the
        // registry is cleared.
        items.push_back(bare);
        ItemRegistry::Add(std::make_shared<LootTableEntry>(LootTableEntry{bare.get()}));

        auto shop = std::make_shared<EncounterDefinition>();
        // Purchases are filed in the campaign under this name, which Bought uses as its key.
        shop->SharedLocationName = Interned("outpost");
        for (const char* name : {"pistol", "tophat", "cannon", "missing", "bare"})
            shop->MasterLoot.push_back(Interned(name));
        world.encounter = shop;
        session.persistent = NewCampaign();
    }
    // The registry and the definition tables outlive the fixture, so they are emptied here. The
    // fixture's members are destroyed only after this, so no entry is left pointing at a dead
    // item.
    void TearDown() override
    {
        ClearTable<QuestDefinition>();
        ItemRegistry::Clear();
        ClearTable<GameObjectDefinition>();
        ClearTable<EffectDefinition>();
        ClearTable<HatDefinition>();
    }

    // An item of the kind in the registry, its character "Sprites/<name>.irc" and shop scale 30.
    template <class T>
    const T* AddItem(const char* name, bool buyOnce)
    {
        auto item = std::make_shared<T>();
        item->Name = Interned(name);
        item->Character = Interned(("Sprites/" + std::string(name) + ".irc").c_str());
        item->ShopScale = 30.0f;
        item->Loot.BuyOnce = buyOnce;
        auto entry = std::make_shared<LootTableEntry>();
        entry->Item = item.get();
        // The branch is chosen at compile time because each typed pointer accepts only its own
        // kind of item; T is therefore either a hat or a weapon.
        if constexpr (std::is_same_v<T, HatDefinition>) {
            entry->Hat = item.get();
            // A hat is known by the hat table.
            Define<HatDefinition>(name);
        } else {
            entry->Weapon = item.get();
        }
        ItemRegistry::Add(entry);
        items.push_back(item);
        // The pointer is borrowed from the items list and stays valid for the whole test.
        return item.get();
    }

    // Without an index the property is left out altogether, which is a different case from an
    // index of 0.
    GameObject& Pedestal(std::int32_t index, bool withIndex = true)
    {
        GameObject& pedestal = *Entities().SpawnGameObject({200.0f, 100.0f}, "pedestal", false);
        if (withIndex)
            pedestal.properties["ShopIndex"] = Variant(index);
        // The box reaches from x 170 to 230 and from y 10 to 100 around the spawn point (200,
        // 100), so the middle of its top edge is (200, 10), clearly apart from the position.
        pedestal.boundsOffset = {-30.0f, -90.0f};
        pedestal.boundsSize = {60.0f, 90.0f};
        return pedestal;
    }
    // Returns a copy, so a set read earlier does not change with a later purchase.
    std::unordered_set<std::int32_t> Bought() { return session.persistent->Encounters["outpost"].ShopIndicesBought; }

    std::vector<std::shared_ptr<ItemDefinition>> items;
    const WeaponDefinition* pistol = nullptr;
    const HatDefinition* tophat = nullptr;
    const WeaponDefinition* cannon = nullptr;
};

TEST_F(ShopPedestalTest, AnEntryIsValidWithItsItemAndATypedPointer)
{
    const LootDefinition loot;
    const UtilityDefinition utility;
    const TreasureDefinition treasure;
    LootTableEntry entry;
    EXPECT_FALSE(entry.IsValid());
    entry.Item = pistol;
    EXPECT_FALSE(entry.IsValid());
    // The initializers follow the member order: item, loot, weapon, utility, treasure, hat. The
    // typed pointer need not match the item, as the pistol paired with a hat shows; one non-null
    // typed pointer is enough.
    const LootTableEntry typed[] = {
        {pistol, &loot},
        {pistol, nullptr, pistol},
        {pistol, nullptr, nullptr, &utility},
        {pistol, nullptr, nullptr, nullptr, &treasure},
        {pistol, nullptr, nullptr, nullptr, nullptr, tophat},
    };
    for (const LootTableEntry& one : typed)
        EXPECT_TRUE(one.IsValid());
    // A typed pointer without the item is not enough.
    EXPECT_FALSE((LootTableEntry{nullptr, nullptr, pistol}).IsValid());
}

TEST_F(ShopPedestalTest, TheShopIndexPicksAnItemOfTheMasterLoot)
{
    struct Case
    {
        const char* name;
        std::int32_t index;
        bool withIndex;
        const ItemDefinition* item; // null for the placeholder
    };
    // The loot has five names, so 5 is the first index past the end, while 3 and 4 are in range
    // and fail only at the registry entry.
    const Case cases[] = {
        {"first", 0, true, pistol},         {"hat", 1, true, tophat},
        {"unknown name", 3, true, nullptr}, {"no typed pointer", 4, true, nullptr},
        {"past the end", 5, true, nullptr}, {"negative", -1, true, nullptr},
        {"no index", 0, false, nullptr},
    };
    for (const Case& c : cases) {
        const GameObject& pedestal = Pedestal(c.index, c.withIndex);
        // The flag set to true leaves out items already sold. Nothing has been bought here, so
        // both calls must agree.
        EXPECT_EQ(world.GetShopItem(pedestal, false).Item, c.item) << c.name;
        EXPECT_EQ(world.GetShopItem(pedestal, true).Item, c.item) << c.name;
    }
    // Without an encounter nothing is offered.
    const GameObject& pedestal = Pedestal(0);
    // The index 0 was good for the pistol a moment ago, so the null result comes from the missing
    // encounter alone.
    world.encounter = nullptr;
    EXPECT_EQ(world.GetShopItem(pedestal, false).Item, nullptr);
}

TEST_F(ShopPedestalTest, ABuyOnceItemIsSoldOutAfterItsPurchaseAndItsFade)
{
    GameObject& pedestal = Pedestal(2);
    ShopPedestal::UpdateVisual(*simulator, world, pedestal);
    EXPECT_EQ(pedestal.GetVisualOverride().RigidCharacter, "Sprites/cannon.irc");
    EXPECT_TRUE(pedestal.GetVisualOverride().HoverEffect);
    EXPECT_EQ(pedestal.GetVisualOverride().Scale, (fpVector2{30.0f, 30.0f}));
    // Drops the calls made so far, so the next comparison sees only those of the purchase.
    TakeCalls();

    ShopPedestal::Purchase(*simulator, world, pedestal);
    // The purchase hands over the item but does not rebuild the character; that is left to the
    // visual update.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"GiveItem cannon"}));
    // The record holds the index in the master loot, 2 for the cannon, and not the item's name.
    EXPECT_EQ(Bought(), (std::unordered_set<std::int32_t>{2}));
    EXPECT_FALSE(pedestal.interaction.Enabled);
    EXPECT_TRUE(pedestal.fadingOut);
    // The look stays until the fade is over.
    EXPECT_EQ(pedestal.GetVisualOverride().RigidCharacter, "Sprites/cannon.irc");
    // The effect waits in the queue over the middle of the top edge, not at the position.
    ASSERT_EQ(world.pendingAddQueue.size(), 1u);
    const auto& effect = static_cast<const Effect&>(*world.pendingAddQueue[0]);
    EXPECT_EQ(effect.GetDefinition().Name, "purchase_effect");
    EXPECT_EQ(effect.position, (fpVector2{200.0f, 10.0f}));
    // The two answers differ once the item is sold: the filtered one is null, while the unfiltered
    // one still names the cannon. This is how a sold out pedestal can be told from one that never
    // had an item.
    EXPECT_EQ(world.GetShopItem(pedestal, true).Item, nullptr);
    EXPECT_EQ(world.GetShopItem(pedestal, false).Item, cannon);

    // The purchase has already switched the interaction off. Switching it on again proves that the
    // visual update disables it by itself.
    pedestal.interaction.Enabled = true;
    ShopPedestal::UpdateVisual(*simulator, world, pedestal);
    EXPECT_EQ(pedestal.GetVisualOverride().RigidCharacter, kSoldOut);
    EXPECT_FALSE(pedestal.GetVisualOverride().HoverEffect);
    EXPECT_FALSE(pedestal.interaction.Enabled);
    // The character is built again from the new look.
    const std::string id = std::to_string(pedestal.id.value);
    // The old character has to go before the new one is added, since both use the pedestal's id.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"RemoveCharacter " + id, "AddCharacter " + id}));
}

TEST_F(ShopPedestalTest, AnItemSoldManyTimesStaysOnSaleAndIsRecordedOnce)
{
    GameObject& pedestal = Pedestal(0);
    ShopPedestal::Purchase(*simulator, world, pedestal);
    ShopPedestal::Purchase(*simulator, world, pedestal);
    // Both purchases report index 0, and the set keeps it once.
    EXPECT_EQ(Bought(), (std::unordered_set<std::int32_t>{0}));
    EXPECT_TRUE(pedestal.interaction.Enabled);
    ShopPedestal::UpdateVisual(*simulator, world, pedestal);
    EXPECT_EQ(pedestal.GetVisualOverride().RigidCharacter, "Sprites/pistol.irc");
    // Each purchase queues its own effect, even though the index is recorded only once.
    EXPECT_EQ(world.pendingAddQueue.size(), 2u);
}

TEST_F(ShopPedestalTest, AnOwnedBuyOnceHatIsSoldOutWhereItWasNeverBought)
{
    GameObject& pedestal = Pedestal(1);
    ShopPedestal::UpdateVisual(*simulator, world, pedestal);
    EXPECT_EQ(pedestal.GetVisualOverride().RigidCharacter, "Sprites/tophat.irc");
    // The hat enters the inventory directly, without a purchase, so only ownership can make it
    // sold out.
    session.persistent->Inventory.HatTable.Add("tophat");
    ShopPedestal::UpdateVisual(*simulator, world, pedestal);
    EXPECT_EQ(pedestal.GetVisualOverride().RigidCharacter, kSoldOut);
    EXPECT_FALSE(pedestal.interaction.Enabled);
    EXPECT_TRUE(Bought().empty());
}

TEST_F(ShopPedestalTest, APedestalOfferingNothingIsLeftAlone)
{
    // One index before the list, one whose name the registry lacks, and one past the end.
    for (const std::int32_t index : {-1, 3, 5}) {
        GameObject& pedestal = Pedestal(index);
        const mapped_const_string_ref before = pedestal.GetVisualOverride().RigidCharacter;
        // Spawning may have recorded calls of its own; they are dropped so that the list below
        // belongs to the two shop steps.
        TakeCalls();
        ShopPedestal::Purchase(*simulator, world, pedestal);
        ShopPedestal::UpdateVisual(*simulator, world, pedestal);
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{}) << index;
        EXPECT_FALSE(pedestal.fadingOut) << index;
        // Unlike a sold out pedestal, one without an item keeps its interaction and its look, with
        // no sign put up.
        EXPECT_TRUE(pedestal.interaction.Enabled) << index;
        EXPECT_EQ(pedestal.GetVisualOverride().RigidCharacter, before) << index;
        EXPECT_TRUE(world.pendingAddQueue.empty()) << index;
    }
}

} // namespace
} // namespace qrn::test
