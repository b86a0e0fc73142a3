// The interaction member over a running battle: who may use an object and what a use does, doors
// that crush and pass their room marks on, the shop's confirmation texts and the purchase answer,
// and the mission's door rules at the start of a battle.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Game/Actions/ActionActivate.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "tests/Game/Battle/InteractionTestSupport.h"

namespace qrn::test {
namespace {

// The gate in front of every handler, case by case: what the object's state and the user allow.
TEST_F(InteractionTest, TheGateDecidesWhoMayUseAnObject)
{
    struct Case
    {
        const char* name;
        std::function<void(GameObjectDefinition&)> define;
        std::function<void(GameObject&, Actor&)> prepare;
        std::int32_t triggers;
        bool force;
        bool expected;
    };
    const auto button = [](GameObjectDefinition& d) {
        d.InteractionType = InteractionTriggers::Use;
        d.InteractionFunction = InteractionFunction::Button;
    };
    const std::vector<Case> cases = {
        {"usable button", button, {}, 2, false, true},
        {"wrong trigger", button, {}, 4, false, false},
        {"disabled", button, [](GameObject& o, Actor&) { o.interaction.Enabled = false; }, 2, false, false},
        {"expired", button, [](GameObject& o, Actor&) { o.turnsAlive = 0; }, 2, false, false},
        {"other faction required", button,
         [](GameObject& o, Actor&) { o.interaction.requiredFaction = mapped_const_string_ref::Intern("raiders"); }, 2,
         false, false},
        {"own faction required", button,
         [](GameObject& o, Actor&) { o.interaction.requiredFaction = mapped_const_string_ref::Intern("crew"); }, 2,
         false, true},
        {"other character required", button,
         [](GameObject& o, Actor&) { o.interaction.requiredCharacter = mapped_const_string_ref::Intern("captain"); }, 2,
         false, false},
        {"own character required", button,
         [](GameObject& o, Actor&) { o.interaction.requiredCharacter = mapped_const_string_ref::Intern("gunner"); }, 2,
         false, true},
        {"forced past a disabled object", button, [](GameObject& o, Actor&) { o.interaction.Enabled = false; }, 4, true,
         true},
        {"no function, not forced",
         [](GameObjectDefinition& d) { d.InteractionType = InteractionTriggers::Use; },
         {},
         2,
         false,
         false},
        {"no function, forced",
         [](GameObjectDefinition& d) { d.InteractionType = InteractionTriggers::Use; },
         {},
         2,
         true,
         true},
    };
    Actor& user = AddUnit(0, 1, "crew", "gunner");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& object = AddObject(3, 1, c.define);
        if (c.prepare)
            c.prepare(object, user);
        EXPECT_EQ(Interaction().CanInteract(user.id, object.id, c.triggers, true, true, c.force), c.expected);
        EXPECT_EQ(object.interaction.useCount, 0) << "a test changes nothing";
        EXPECT_EQ(Interaction().CanInteract(user.id, object.id, c.triggers, true, false, c.force), c.expected);
        EXPECT_EQ(object.interaction.useCount, c.expected ? 1 : 0);
        EXPECT_EQ(object.interaction.Active, c.expected);
    }
    EXPECT_FALSE(Interaction().CanInteract(user.id, Entity::ID(999999u), 2, true, false, true));
}

// A one-shot button works once and is switched off; the next try is refused with the fail sound,
// which a mere test never plays. A blocked object counts uses without running its handler.
TEST_F(InteractionTest, OneShotAndBlockedObjects)
{
    Actor& user = AddUnit(0, 1, "crew");
    GameObject& button = AddObject(3, 1, [](GameObjectDefinition& d) {
        d.InteractionType = InteractionTriggers::Use;
        d.InteractionFunction = InteractionFunction::Button;
        d.OneShot = true;
        d.ActivateSound = mapped_const_string_ref::Intern("click");
    });
    EXPECT_TRUE(Interaction().CanInteract(user.id, button.id, 2, true, false, false));
    EXPECT_EQ(Sounds("click"), 1);
    EXPECT_FALSE(button.interaction.Enabled);
    EXPECT_TRUE(button.interaction.Active);
    button.interaction.Enabled = true;
    EXPECT_FALSE(Interaction().CanInteract(user.id, button.id, 2, true, true, false));
    EXPECT_EQ(Sounds("interaction_fail"), 0);
    EXPECT_FALSE(Interaction().CanInteract(user.id, button.id, 2, true, false, false));
    EXPECT_EQ(Sounds("interaction_fail"), 1);
    EXPECT_EQ(button.interaction.useCount, 1);

    GameObject& blocked = AddObject(4, 1, [](GameObjectDefinition& d) {
        d.InteractionType = InteractionTriggers::Use;
        d.InteractionFunction = InteractionFunction::Loot;
    });
    blocked.interaction.flag = true;
    EXPECT_TRUE(Interaction().CanInteract(user.id, blocked.id, 2, true, false, false));
    EXPECT_TRUE(Interaction().CanInteract(user.id, blocked.id, 2, true, false, false));
    EXPECT_EQ(blocked.interaction.useCount, 2);
    EXPECT_FALSE(blocked.interaction.Active);
    EXPECT_FALSE(IsQueuedForDestruction(world, blocked)) << "the loot handler did not run";
}

// A door closing on an enemy crushes it without a death spawn or camera focus; a player unit is
// left alone.
TEST_F(InteractionTest, AClosingDoorCrushesAnEnemyButNotAPlayerUnit)
{
    const auto door = [](GameObjectDefinition& d) {
        d.SpecialType = SmartObjectType::Door;
        d.InteractionType = InteractionTriggers::Use;
        d.InteractionFunction = InteractionFunction::Door;
        d.CollisionType = CollisionType::Door;
    };
    for (const char* faction : {"raiders", "crew"}) {
        SCOPED_TRACE(faction);
        // An object's tile is the one above its position (its foot).
        Door& shut = AddObject<Door>(6, 2, door);
        shut.interaction.Active = true;
        Actor& unit = AddUnit(6, 1, faction);
        ASSERT_EQ(shut.GetTilePosition(), unit.GetTilePosition());
        Interaction().SetActive(shut, false, false, true);
        const bool enemy = std::string(faction) == "raiders";
        EXPECT_EQ(IsQueuedForDestruction(world, unit), enemy);
        EXPECT_EQ(unit.suppressDestructionSpawn, enemy);
        EXPECT_EQ(unit.suppressDestructionFocus, enemy);
        EXPECT_FALSE(shut.interaction.Active);
        simulator.GetEntitySimulator().ProcessDestroyQueue();
        if (!enemy)
            simulator.GetEntitySimulator().DestroyEntity(unit, true);
        simulator.GetEntitySimulator().DestroyEntity(shut, true);
    }
}

// Opening a marked door takes its mark and hands the room's link to every other door of the
// rooms its list names; nothing changes when the door is already open.
TEST_F(InteractionTest, OpeningADoorPassesItsRoomMarksOn)
{
    const auto door = [](GameObjectDefinition& d) { d.SpecialType = SmartObjectType::Door; };
    Door& first = AddObject<Door>(2, 1, door);
    Door& second = AddObject<Door>(4, 1, door);
    Door& third = AddObject<Door>(7, 1, door);
    map->Rooms[2].Index = 42;
    map->Rooms[2].DoorIds = {static_cast<std::int32_t>(first.id.value), static_cast<std::int32_t>(second.id.value)};
    const auto mapId = static_cast<std::int32_t>(map->id.value);
    first.cells = {{mapId, 2}};

    EXPECT_TRUE(Interaction().SetActive(first, true, false, false));
    EXPECT_TRUE(first.cells.empty());
    EXPECT_EQ(second.cells, (std::vector<std::array<std::int32_t, 2>>{{mapId, 42}}));
    EXPECT_TRUE(third.cells.empty());
    // Already open: nothing is passed again.
    first.cells = {{mapId, 2}};
    EXPECT_TRUE(Interaction().SetActive(first, true, false, false));
    EXPECT_EQ(first.cells.size(), 1u);
    EXPECT_EQ(second.cells.size(), 1u);
}

// The confirmation texts, exactly: free, short of reputation (also when free) and short of money.
TEST_F(InteractionTest, ShopOfferTexts)
{
    struct Case
    {
        const char* name;
        std::int32_t price, reputationNeeded, reputation, money;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"free", 0, 0, 0, 0, "popup_confirm_buy_text term_free"},
        {"free, short of reputation", 0, 5, 2, 0,
         "popup_confirm_buy_rep_text{color 1,0,0,1}term_rep_requirement 2 5{color reset}"},
        {"affordable", 30, 0, 0, 50, "popup_confirm_buy_textterm_money 30"},
        {"too dear", 80, 0, 0, 50, "popup_confirm_buy_textterm_money {color 1,0,0,1}80{color reset}"},
        {"short of both", 80, 5, 2, 50,
         "popup_confirm_buy_rep_text{color 1,0,0,1}term_rep_requirement 2 5{color reset}\n"
         "popup_confirm_buy_textterm_money {color 1,0,0,1}80{color reset}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShopOffer offer =
            InteractionSimulator::ComposeShopOffer(c.price, c.reputationNeeded, c.reputation, c.money);
        EXPECT_EQ(offer.text, c.text);
        EXPECT_EQ(offer.free, c.price == 0);
    }
}

// The answer of the purchase popup: a refusal or a vanished pedestal does nothing, too little money
// at answer time brings the cannot-afford popup, a purchase takes the money, asks for a save and
// marks the pedestal sold. The menu's state closes in every case.
TEST_F(InteractionTest, ThePurchaseAnswer)
{
    Define<QuestDefinition>("any_quest");
    session.persistent = std::make_shared<Persistent>();
    session.persistent->Stash.Money = 100;
    GameEvents events;
    std::vector<SaveGameFrequency> saves;
    EventConnection listening = events.saveRequested.Connect([&](SaveGameFrequency f) { saves.push_back(f); });
    GameObject& pedestal = AddObject(3, 1, [](GameObjectDefinition& d) {
        d.SpecialType = SmartObjectType::Shop;
        d.InteractionFunction = InteractionFunction::Shop;
    });

    world.shopMenuState = {2, 2};
    Interaction().OnPurchaseAnswer(false, pedestal.id, 40);
    EXPECT_EQ(world.shopMenuState, (std::array<std::int32_t, 2>{0, 2}));
    Interaction().OnPurchaseAnswer(true, Entity::ID(999999u), 40);
    EXPECT_EQ(session.persistent->Stash.Money, 100);

    Interaction().OnPurchaseAnswer(true, pedestal.id, 140);
    EXPECT_EQ(session.persistent->Stash.Money, 100);
    EXPECT_FALSE(pedestal.sold);
    EXPECT_FALSE(ui.popups.IsEmpty()) << "the cannot-afford popup";
    EXPECT_TRUE(saves.empty());

    Interaction().OnPurchaseAnswer(true, pedestal.id, 40);
    EXPECT_EQ(session.persistent->Stash.Money, 60);
    EXPECT_TRUE(pedestal.sold);
    EXPECT_EQ(saves, std::vector<SaveGameFrequency>{SaveGameFrequency::Routine});
    ClearTable<QuestDefinition>();
}

// The price part of the activation prompt.
TEST_F(InteractionTest, ActivationPriceTexts)
{
    struct Case
    {
        const char* name;
        bool showVerb;
        std::int32_t price, reputationNeeded, reputation, money;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"affordable", true, 30, 0, 0, 50, "interact_buy: term_money 30"},
        {"too dear", true, 80, 0, 0, 50, "interact_buy: term_money {color 1,0,0,1}80"},
        {"reputation short, no price shown", true, 80, 5, 2, 500, "interact_buy: term_rep {color 1,0,0,1}5"},
        {"free", true, 0, 0, 0, 0, "interact_buy"},
        {"without the verb", false, 30, 0, 0, 50, "term_money 30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ActionActivate::ComposePriceText(c.showVerb, "interact_buy", c.price, c.reputationNeeded,
                                                   c.reputation, c.money),
                  c.text);
    }
}

// Random opening at the start of a mission: ladder doors and doors into rooms that keep theirs
// shut are never picked, and at most the room's count of the others open.
TEST_F(InteractionTest, RandomDoorOpeningSkipsLadderDoorsAndShutRooms)
{
    const auto door = [](GameObjectDefinition& d) { d.SpecialType = SmartObjectType::Door; };
    const auto ladderDoor = [](GameObjectDefinition& d) {
        d.SpecialType = SmartObjectType::Door;
        d.InLadders = true;
    };
    struct Case
    {
        const char* name;
        std::int32_t openDoors;
        std::int32_t expectedOpen;
    };
    for (const Case& c : {Case{"fewer asked than candidates", 1, 1}, Case{"more asked than candidates", 5, 2}}) {
        SCOPED_TRACE(c.name);
        Door& plain1 = AddObject<Door>(1, 1, door);
        Door& plain2 = AddObject<Door>(2, 1, door);
        Door& ladder = AddObject<Door>(3, 1, ladderDoor);
        Door& intoShut = AddObject<Door>(4, 1, door);
        RoomInfo& room = map->Rooms[1];
        room.OpenDoors = c.openDoors;
        room.DoorIds = {static_cast<std::int32_t>(plain1.id.value), static_cast<std::int32_t>(plain2.id.value),
                        static_cast<std::int32_t>(ladder.id.value), static_cast<std::int32_t>(intoShut.id.value)};
        room.NeighbourRooms = {2, 2, 2, 3};
        map->Rooms[3].DisableOpenDoors = true;
        simulator.GetMissionSimulator().StartObjectives();
        EXPECT_FALSE(ladder.interaction.Active);
        EXPECT_FALSE(intoShut.interaction.Active);
        EXPECT_EQ(static_cast<std::int32_t>(plain1.interaction.Active) +
                      static_cast<std::int32_t>(plain2.interaction.Active),
                  c.expectedOpen);
        EXPECT_TRUE(plain1.interaction.Enabled && plain2.interaction.Enabled) << "opening keeps the lock";
        for (Door* d : {&plain1, &plain2, &ladder, &intoShut})
            simulator.GetEntitySimulator().DestroyEntity(*d, true);
        room.OpenDoors = 0;
    }
}

} // namespace
} // namespace qrn::test
