// The interaction member's handlers over a running battle: ladder doors that open together, glow
// effects that follow the view, loot, hats, the map console, turrets and the shop pedestal.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Game/Actions/Action.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Items/LootTables.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Rules/PerkData.h"
#include "Game/World/Effect.h"
#include "tests/Game/Battle/InteractionTestSupport.h"
#include "tests/Game/Battle/ShownWorldTexts.h"

namespace qrn::test {
namespace {

mapped_const_string_ref Name(const char* text)
{
    return mapped_const_string_ref::Intern(text);
}

void MakeDoor(GameObjectDefinition& d)
{
    d.SpecialType = SmartObjectType::Door;
    d.InteractionType = InteractionTriggers::Use;
    d.InteractionFunction = InteractionFunction::Door;
    d.CollisionType = CollisionType::Door;
    // Over the tile the door stands on, as the sample hatches are.
    d.CollisionBox = {0.0f, -kTileHeightUnits, kTileWidthUnits, kTileHeightUnits};
}

void MakeLadderDoor(GameObjectDefinition& d)
{
    MakeDoor(d);
    d.InLadders = true;
}

// Opening a ladder door opens the other doors of its ladder that the user may open; a locked one
// and doors elsewhere stay shut. A plain door opens alone.
TEST_F(InteractionTest, LadderDoorsOpenTogether)
{
    Actor& user = AddUnit(0, 1, "crew");
    Door& opened = AddObject<Door>(3, 2, MakeLadderDoor);
    Door& partner = AddObject<Door>(3, 2, MakeLadderDoor);
    Door& locked = AddObject<Door>(3, 2, MakeLadderDoor);
    locked.interaction.Enabled = false;
    Door& elsewhere = AddObject<Door>(8, 2, MakeLadderDoor);

    EXPECT_TRUE(Interaction().CanInteract(user.id, opened.id, 2, true, false, false));
    EXPECT_TRUE(opened.interaction.Active);
    EXPECT_TRUE(partner.interaction.Active);
    EXPECT_FALSE(locked.interaction.Active);
    EXPECT_FALSE(elsewhere.interaction.Active);

    Door& plain = AddObject<Door>(6, 2, MakeDoor);
    Door& beside = AddObject<Door>(6, 2, MakeDoor);
    EXPECT_TRUE(Interaction().CanInteract(user.id, plain.id, 2, true, false, false));
    EXPECT_TRUE(plain.interaction.Active);
    EXPECT_FALSE(beside.interaction.Active);
}

class GlowTest : public InteractionTest
{
protected:
    GlowTest()
    {
        Define<EffectDefinition>("glow");
        world.factionOrder = {"crew", "raiders"};
        world.factionIndex = 0;
        world.camera.visibleRect = {0.0f, 0.0f, 5.0f * kTileWidthUnits, 3.0f * kTileHeightUnits};
    }
    ~GlowTest() override { ClearTable<EffectDefinition>(); }

    void MakeActive(Actor& unit)
    {
        world.turnOrder = {static_cast<std::int32_t>(unit.id.value)};
        world.turnIndex = 0;
    }

    Effect* GlowOf(const GameObject& object)
    {
        for (const auto& [objectId, effectId] : world.glowEffects) {
            if (objectId == object.id)
                return dynamic_cast<Effect*>(world.registry.Find(effectId));
        }
        return nullptr;
    }

    static void MakeGlowingButton(GameObjectDefinition& d)
    {
        d.InteractionType = InteractionTriggers::Use;
        d.InteractionFunction = InteractionFunction::Button;
        d.GlowEffect = Name("glow");
        d.GlowOffset = {0.0f, -10.0f};
    }
};

// A glow is spawned for what the active unit may use, follows its object with the offset, fades
// when it should no longer glow, and is destroyed in the frame its object leaves the view grown by
// the margin.
TEST_F(GlowTest, AGlowIsSpawnedRefreshedAndDestroyedWithTheView)
{
    Actor& unit = AddUnit(0, 1, "crew");
    MakeActive(unit);
    GameObject& button = AddObject(3, 1, MakeGlowingButton);
    world.lootDetection = true;

    Interaction().Update();
    ASSERT_EQ(world.glowEffects.size(), 1u);
    Effect* glow = GlowOf(button);
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->lootDetection);
    const fpRect bounds = button.GetBounds();
    const fpVector2 centre{bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f};

    // The next frame refreshes the same effect and places it with the offset.
    world.lootDetection = false;
    Interaction().Update();
    ASSERT_EQ(world.glowEffects.size(), 1u);
    EXPECT_EQ(GlowOf(button), glow);
    EXPECT_FALSE(glow->lootDetection);
    EXPECT_FLOAT_EQ(glow->GetPosition().x, centre.x);
    EXPECT_FLOAT_EQ(glow->GetPosition().y, centre.y - 10.0f);
    EXPECT_TRUE(glow->on);

    // Still within the margin: kept.
    world.camera.visibleRect.x = bounds.x + bounds.width + kGlowViewMarginUnits - 30.0f;
    Interaction().Update();
    EXPECT_EQ(world.glowEffects.size(), 1u);
    EXPECT_EQ(glow->destroyState, 0);

    // Out of the grown view: the effect goes in the same frame.
    world.camera.visibleRect.x = bounds.x + bounds.width + kGlowViewMarginUnits + 30.0f;
    Interaction().Update();
    EXPECT_TRUE(world.glowEffects.empty());
    EXPECT_TRUE(IsQueuedForDestruction(world, *glow));
}

// What decides whether an object glows: "AlwaysGlow", the player's turn, the use test and
// "GlowWhenNear" (the unit on the object's tile). An object that may glow but is not near keeps a
// glow only to fade it.
TEST_F(GlowTest, WhatMakesAnObjectGlow)
{
    struct Case
    {
        const char* name;
        int unitX;
        bool playersTurn;
        bool always;
        bool whenNear;
        bool locked;
        bool spawned;
    };
    const std::vector<Case> cases = {
        {"usable", 0, true, false, false, false, true},
        {"locked", 0, true, false, false, true, false},
        {"locked but always glowing", 0, true, true, false, true, true},
        {"enemy turn", 0, false, false, false, false, false},
        {"near only, away", 0, true, false, true, false, false},
        {"near only, on its tile", 3, true, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor& unit = AddUnit(c.unitX, 1, "crew");
        MakeActive(unit);
        world.factionIndex = c.playersTurn ? 0 : 1;
        GameObject& object = AddObject(3, 2, [&](GameObjectDefinition& d) {
            MakeGlowingButton(d);
            d.AlwaysGlow = c.always;
            d.GlowWhenNear = c.whenNear;
        });
        object.interaction.Enabled = !c.locked;
        Interaction().Update();
        EXPECT_EQ(GlowOf(object) != nullptr, c.spawned);
        simulator.GetEntitySimulator().DestroyEntity(object, true);
        simulator.GetEntitySimulator().DestroyEntity(unit, true);
        simulator.GetEntitySimulator().ProcessDestroyQueue();
        Interaction().Update();
        EXPECT_TRUE(world.glowEffects.empty());
    }
}

// A glowing object that the unit may still use but no longer stands at fades its glow.
TEST_F(GlowTest, AGlowFadesWhenTheUnitWalksAway)
{
    Actor& unit = AddUnit(3, 1, "crew");
    MakeActive(unit);
    GameObject& object = AddObject(3, 2, [](GameObjectDefinition& d) {
        MakeGlowingButton(d);
        d.GlowWhenNear = true;
    });
    Interaction().Update();
    Effect* glow = GlowOf(object);
    ASSERT_NE(glow, nullptr);
    unit.SetPosition(unit.GetPosition() - fpVector2{2.0f * kTileWidthUnits, 0.0f});
    Interaction().Update();
    EXPECT_EQ(GlowOf(object), glow);
    EXPECT_FALSE(glow->on);
}

// Picking loot up: the mission's collect events, the collected-loot entry with the object's index,
// the camera lingering on the unit, the unit's quicklooter perk, and the object gone. A mere test
// or a deactivation takes nothing.
TEST_F(InteractionTest, PickingLootUp)
{
    world.encounterPhase = EncounterState::Battle;
    PerkDefinition& perk = Define<PerkDefinition>("quick");
    perk.Class = Name("quicklooter");
    perk.Properties["AddModifier"] = Variant("quick");
    Define<ModifierDefinition>("quick");
    Actor& unit = AddUnit(0, 1, "crew");
    unit.perks.push_back(PerkData::Create(Name("quick")));
    ASSERT_NE(unit.perks.back(), nullptr);
    GameObject& loot = AddObject(3, 1, [](GameObjectDefinition& d) {
        d.SpecialType = SmartObjectType::Loot;
        d.InteractionType = InteractionTriggers::Use | InteractionTriggers::Auto;
        d.InteractionFunction = InteractionFunction::Loot;
        d.LootDefinition = Name("scrap_pile");
    });
    loot.properties["MasterLootIndex"] = Variant(4);

    EXPECT_TRUE(Interaction().CanInteract(unit.id, loot.id, 2, true, true, false));
    EXPECT_TRUE(Interaction().CanInteract(unit.id, loot.id, 2, false, false, false));
    EXPECT_TRUE(world.rewardList.entries.empty());
    EXPECT_FALSE(IsQueuedForDestruction(world, loot));

    EXPECT_TRUE(Interaction().CanInteract(unit.id, loot.id, 2, true, false, false));
    ASSERT_EQ(world.rewardList.entries.size(), 1u);
    EXPECT_EQ(world.rewardList.entries[0].name, "scrap_pile");
    EXPECT_EQ(world.rewardList.entries[0].masterLootIndex, 4);
    EXPECT_FLOAT_EQ(unit.cameraLinger, kLootPickupLingerSeconds);
    EXPECT_EQ(unit.modifiers["quick"].size(), 1u) << "the quicklooter fired";
    EXPECT_TRUE(IsQueuedForDestruction(world, loot));

    // Without an index the entry carries -1; the quicklooter fires once per turn.
    GameObject& more = AddObject(4, 1, [](GameObjectDefinition& d) {
        d.SpecialType = SmartObjectType::Loot;
        d.InteractionType = InteractionTriggers::Use;
        d.InteractionFunction = InteractionFunction::Loot;
        d.LootDefinition = Name("crate");
    });
    EXPECT_TRUE(Interaction().CanInteract(unit.id, more.id, 2, true, false, false));
    ASSERT_EQ(world.rewardList.entries.size(), 2u);
    EXPECT_EQ(world.rewardList.entries[1].masterLootIndex, -1);
    EXPECT_EQ(unit.modifiers["quick"].size(), 1u);
    unit.perks.clear();
    ClearTable<PerkDefinition>();
    ClearTable<ModifierDefinition>();
}

// Hats lying in the level: a new hat goes to the collected loot; a unit without a hat puts it on
// and the camera lingers on it; a unit that wears one cannot take a hat already collected or
// owned, and takes a new one without changing what it wears.
TEST_F(InteractionTest, PickingHatsUp)
{
    Define<QuestDefinition>("any_quest");
    session.persistent = std::make_shared<Persistent>();
    session.persistent->Inventory.HatTable.Add("owned_hat");
    struct Case
    {
        const char* name;
        const char* hat;
        const char* worn;
        bool collectedBefore;
        bool activate;
        bool result;
        const char* wornAfter;
        bool listed;
    };
    const std::vector<Case> cases = {
        {"new hat, bare head", "cap", "", false, true, true, "cap", true},
        {"owned hat, bare head", "owned_hat", "", false, true, true, "owned_hat", false},
        {"new hat over a hat", "beret", "fez", false, true, true, "fez", true},
        {"collected hat over a hat", "beret", "fez", true, true, false, "fez", false},
        {"owned hat over a hat", "owned_hat", "fez", false, true, false, "fez", false},
        {"not activating", "cap", "", false, false, false, "", false},
    };
    const float linger = Constants::GetDefault().HatPickupCameraLingerTime;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.rewardList.entries.clear();
        if (c.collectedBefore)
            world.rewardList.entries.push_back({c.hat, 2});
        Actor& unit = AddUnit(0, 1, "crew");
        unit.hat = Name(c.worn);
        unit.hatLost = true;
        Loot& hat = AddObject<Loot>(3, 1, [](GameObjectDefinition& d) {
            d.SpecialType = SmartObjectType::Loot;
            d.InteractionType = InteractionTriggers::Use;
            d.InteractionFunction = InteractionFunction::LootHat;
        });
        hat.lootName = c.hat;
        hat.properties["MasterLootIndex"] = Variant(7);

        EXPECT_EQ(Interaction().CanInteract(unit.id, hat.id, 2, c.activate, false, false), c.result);
        EXPECT_EQ(std::string(unit.hat.c_str()), c.wornAfter);
        EXPECT_EQ(IsQueuedForDestruction(world, hat), c.result);
        const bool putOn = c.result && std::string(c.worn).empty();
        EXPECT_FLOAT_EQ(unit.cameraLinger, putOn ? linger : 0.0f);
        EXPECT_EQ(unit.hatLost, !putOn);
        const std::size_t before = c.collectedBefore ? 1u : 0u;
        ASSERT_EQ(world.rewardList.entries.size(), before + (c.listed ? 1u : 0u));
        if (c.listed) {
            EXPECT_EQ(world.rewardList.entries.back().name, c.hat);
            EXPECT_EQ(world.rewardList.entries.back().masterLootIndex, 7);
        }
        simulator.GetEntitySimulator().ProcessDestroyQueue();
        if (!c.result)
            simulator.GetEntitySimulator().DestroyEntity(hat, true);
        simulator.GetEntitySimulator().DestroyEntity(unit, true);
    }
    // Only loot objects carry hats.
    Actor& unit = AddUnit(0, 1, "crew");
    GameObject& notLoot = AddObject(3, 1, [](GameObjectDefinition& d) {
        d.InteractionType = InteractionTriggers::Use;
        d.InteractionFunction = InteractionFunction::LootHat;
    });
    EXPECT_FALSE(Interaction().CanInteract(unit.id, notLoot.id, 2, true, true, false));
    ClearTable<QuestDefinition>();
}

// The ship's map console only works while roaming; docking or a quest that blocks the map keep it
// shut with a line above the user; otherwise the space map opens.
TEST_F(InteractionTest, TheMapConsole)
{
    TextLooks looks{"speak_important"};
    Define<QuestDefinition>("any_quest");
    session.persistent = std::make_shared<Persistent>();
    Actor& unit = AddUnit(0, 1, "crew");
    GameObject& console = AddObject(3, 1, [](GameObjectDefinition& d) {
        d.InteractionType = InteractionTriggers::Use;
        d.InteractionFunction = InteractionFunction::ConsoleMap;
    });
    std::int32_t opened = 0;
    EventConnection listening = session.mapOpened.Connect([&] { ++opened; });

    // In a battle: refused with the fail sound.
    EXPECT_FALSE(Interaction().CanInteract(unit.id, console.id, 2, true, false, false));
    EXPECT_EQ(Sounds("interaction_fail"), 1);

    session.gameState = GameState::Roaming;
    world.encounterPhase = EncounterState::Docking;
    EXPECT_TRUE(Interaction().CanInteract(unit.id, console.id, 2, true, false, false));
    EXPECT_FALSE(session.mapOpen);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(ShownTexts(world, "speak_important"), std::vector<std::string>{"interact_failed_wait_docking"});

    world.encounterPhase = EncounterState::Free;
    EXPECT_TRUE(Interaction().CanInteract(unit.id, console.id, 2, true, false, false));
    EXPECT_TRUE(session.mapOpen);
    EXPECT_EQ(opened, 1);
    ClearTable<QuestDefinition>();
}

// A turret is a unit: using it readies nothing until it has aimed; anything else with the
// function is refused, silently.
TEST_F(InteractionTest, UsingATurret)
{
    Actor& user = AddUnit(0, 1, "crew");
    GameObject& prop = AddObject(3, 1, [](GameObjectDefinition& d) {
        d.InteractionType = InteractionTriggers::Use;
        d.InteractionFunction = InteractionFunction::Turret;
    });
    EXPECT_FALSE(Interaction().CanInteract(user.id, prop.id, 2, true, false, false));
    EXPECT_EQ(Sounds("interaction_fail"), 0);

    Actor& turret = AddUnit(5, 1, "crew", "turret", [](ActorDefinition& d) {
        d.InteractionType = InteractionTriggers::Use;
        d.InteractionFunction = InteractionFunction::Turret;
    });
    auto attack = std::make_shared<ActionDefinition>();
    attack->Name = Name("attack");
    turret.actions.push_back(ActionPtr(new Action(attack)));
    turret.actions.back()->ready = true;
    turret.blockAlert = true;

    EXPECT_TRUE(Interaction().CanInteract(user.id, turret.id, 2, true, true, false));
    EXPECT_TRUE(turret.actions.back()->ready) << "a test changes nothing";
    EXPECT_TRUE(turret.blockAlert) << "a test changes nothing";
    EXPECT_TRUE(Interaction().CanInteract(user.id, turret.id, 2, true, false, false));
    EXPECT_FALSE(turret.actions.back()->ready);
    EXPECT_FALSE(turret.blockAlert) << "a used turret can be alerted";
}

// The shop pedestal: its item and the player's means make the buy menu's texts; a pedestal
// without a shop item or already sold is refused.
class ShopTest : public InteractionTest
{
protected:
    ShopTest()
    {
        Define<QuestDefinition>("any_quest");
        session.persistent = std::make_shared<Persistent>();
        session.persistent->Stash.Money = 50;
        session.persistent->Summary.ReputationEarned = 3;
        session.persistent->Inventory.ItemTable.Slots = 10;
        AddItem("freebie", 0, 0);
        AddItem("dear", 80, 0);
        AddItem("famous", 10, 6);
        AddItem("plain", 0, 0).Loot.Cost = 0;
        auto encounter = std::make_shared<EncounterDefinition>();
        for (const char* name : {"freebie", "dear", "famous", "plain"})
            encounter->MasterLoot.push_back(Name(name));
        world.encounter = encounter;
    }
    ~ShopTest() override
    {
        ItemRegistry::Clear();
        ClearTable<QuestDefinition>();
    }

    WeaponDefinition& AddItem(const char* name, std::int32_t cost, std::int32_t reputation)
    {
        auto item = std::make_shared<WeaponDefinition>();
        item->Name = Name(name);
        item->LocalizedNameId = Name(name);
        item->Loot.Cost = cost;
        item->Loot.Reputation = reputation;
        // A free item is for sale by being bought once.
        item->Loot.BuyOnce = cost == 0 && std::string(name) != "plain";
        auto entry = std::make_shared<LootTableEntry>();
        entry->Item = item.get();
        entry->Weapon = item.get();
        ItemRegistry::Add(entry);
        items_.push_back(item);
        return *item;
    }

    GameObject& AddPedestal(int index)
    {
        GameObject& pedestal = AddObject(3, 1, [](GameObjectDefinition& d) {
            d.SpecialType = SmartObjectType::Shop;
            d.InteractionType = InteractionTriggers::Use;
            d.InteractionFunction = InteractionFunction::Shop;
        });
        pedestal.properties["ShopIndex"] = Variant(index);
        return pedestal;
    }

private:
    std::vector<std::shared_ptr<WeaponDefinition>> items_;
};

TEST_F(ShopTest, ThePedestalOpensTheBuyMenu)
{
    struct Case
    {
        const char* name;
        int index;
        const char* title;
        const char* heading;
        const char* text;
        const char* status;
    };
    const std::vector<Case> cases = {
        {"free", 0, "popup_confirm_get_generic_title", "popup_confirm_get_title freebie",
         "popup_confirm_buy_text term_free", ""},
        {"too dear", 1, "popup_confirm_buy_generic_title", "popup_confirm_buy_title dear",
         "popup_confirm_buy_textterm_money {color 1,0,0,1}80{color reset}", "statusbar_item_too_expensive"},
        {"needs reputation", 2, "popup_confirm_buy_generic_title", "popup_confirm_buy_title famous",
         "popup_confirm_buy_rep_text{color 1,0,0,1}term_rep_requirement 3 6{color reset}\n"
         "popup_confirm_buy_textterm_money 10",
         "statusbar_item_too_low_rep"},
    };
    Actor& unit = AddUnit(0, 1, "crew");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.buyRequests.clear();
        world.shopMenuState = {0, 0};
        GameObject& pedestal = AddPedestal(c.index);
        EXPECT_TRUE(Interaction().CanInteract(unit.id, pedestal.id, 2, true, true, false));
        EXPECT_TRUE(ui.buyRequests.empty()) << "a test opens nothing";
        EXPECT_TRUE(Interaction().CanInteract(unit.id, pedestal.id, 2, true, false, false));
        ASSERT_EQ(ui.buyRequests.size(), 1u);
        const BuyMenuRequest& request = ui.buyRequests.front();
        EXPECT_EQ(request.title, c.title);
        EXPECT_EQ(request.heading, c.heading);
        EXPECT_EQ(request.text, c.text);
        EXPECT_EQ(request.status, c.status);
        EXPECT_EQ(world.shopMenuState, (std::array<std::int32_t, 2>{2, 2}));
        simulator.GetEntitySimulator().DestroyEntity(pedestal, true);
    }

    // Answering the free item's menu takes no money and sells the pedestal.
    GameObject& pedestal = AddPedestal(0);
    ui.buyRequests.clear();
    ASSERT_TRUE(Interaction().CanInteract(unit.id, pedestal.id, 2, true, false, false));
    ASSERT_EQ(ui.buyRequests.size(), 1u);
    ui.buyRequests.front().answer(1);
    EXPECT_TRUE(pedestal.sold);
    EXPECT_EQ(session.persistent->Stash.Money, 50);
    EXPECT_EQ(world.shopMenuState, (std::array<std::int32_t, 2>{0, 2}));
    // Sold: refused from now on.
    EXPECT_FALSE(Interaction().CanInteract(unit.id, pedestal.id, 2, true, true, false));
}

TEST_F(ShopTest, APedestalWithoutAnOfferIsRefused)
{
    Actor& unit = AddUnit(0, 1, "crew");
    for (int index : {3, 9, -1}) {
        SCOPED_TRACE(index);
        GameObject& pedestal = AddPedestal(index);
        EXPECT_FALSE(Interaction().CanInteract(unit.id, pedestal.id, 2, true, false, false));
        EXPECT_TRUE(ui.buyRequests.empty());
        simulator.GetEntitySimulator().DestroyEntity(pedestal, true);
    }
}

} // namespace
} // namespace qrn::test
