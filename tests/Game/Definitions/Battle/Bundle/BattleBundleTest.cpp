// The sample bundle's battle definitions load with the whole bundle, and the names they use of
// each other resolve.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/BehaviorMachine.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Base/EventAction.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Battle/GroupDefinition.h"
#include "Game/Definitions/Battle/HullDefinition.h"
#include "Game/Definitions/Battle/MaterialDefinition.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Definitions/Battle/RoomTemplate.h"
#include "Game/Definitions/Catalogue.h"

namespace qrn {
namespace {

// Built from the source directory given at compile time, so the tests find the bundle whatever
// directory they are started from.
const std::filesystem::path kContent = std::filesystem::path(QRN_SOURCE_DIR) / "Content";

// Loads the complete sample bundle afresh for each test, through the registered catalogue and not
// through hand-picked tables, so a test may follow a name from one kind of definition into
// another.
class BattleBundle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's directory.
        save_ = std::filesystem::temp_directory_path() / ("qrn_battle_bundle_" + std::to_string(::getpid()));
        // Points the user data directory of the XDG standard at the temporary path. This comes
        // before FileHandler::Initialize, so that the file handler starts with it in place.
        setenv("XDG_DATA_HOME", save_.c_str(), 1);
        FileHandler::Initialize(kContent.string());
        // Tables and machines from an earlier test are dropped before the catalogue registers its
        // tables again.
        DefinitionTableBase::ResetRegistry();
        ResetAnimationMachines();
        RegisterDefinitionCatalogue();
        // Groups 0 to 3 inclusive are loaded in ascending order. The animation machines are built
        // after the loop because they are made from definitions that must be in their table by
        // then.
        for (int group = 0; group <= 3; ++group)
            DefinitionLoader::LoadRegistered(group);
        // The step that follows group 3.
        BuildAnimationMachines();
    }
    // Undoes SetUp with the directory last, after the file handler has shut down. remove_all
    // accepts a path that does not exist, so nothing need have been written there.
    void TearDown() override
    {
        ResetAnimationMachines();
        DefinitionTableBase::ResetRegistry();
        FileHandler::Shutdown();
        std::filesystem::remove_all(save_);
    }
    std::filesystem::path save_;
};

TEST_F(BattleBundle, UnitsAreComposedFromTheirTemplate)
{
    const ActorDefinition& crew = TableOf<ActorDefinition>().Get("crew_gunner");
    EXPECT_STREQ(crew.Hat.c_str(), "Royalists_tricorne");
    // The template's actions first, then the unit's own in their order.
    const std::vector<std::string> actions{"walk", "shoot", "attack", "guard", "grenade", "melee"};
    // The loop below indexes the unit's list by the length of the expected one, so a different
    // length must end the test here.
    ASSERT_EQ(crew.Actions.size(), actions.size());
    for (size_t i = 0; i < actions.size(); ++i)
        EXPECT_EQ(crew.Actions[i].str(), actions[i]) << i;
    EXPECT_EQ(crew.HitPoints, 10);
    EXPECT_EQ(crew.CollisionType, CollisionType::Actor);
    EXPECT_EQ(crew.MeleeDamage().Amount, 2);

    const ActorDefinition& enemy = TableOf<ActorDefinition>().Get("cowbot_grunt");
    // The whole list is compared, so a missing, extra or reordered value fails as well as a wrong
    // one.
    EXPECT_EQ(enemy.HitPointsList, (std::vector<int32_t>{6, 8, 9}));
    EXPECT_EQ(enemy.DefaultDamage().Amount, 2);
    EXPECT_EQ(enemy.WeaponDamageOverride, (std::vector<int32_t>{2, 3, 3}));
    // The template is merged into the units that use it but must not appear as a unit of its own,
    // or code that walks the table would meet it.
    EXPECT_FALSE(TableOf<ActorDefinition>().Contains("unit_base"));

    const ProjectileDefinition& bullet = TableOf<ProjectileDefinition>().Get("bullet_pistol");
    EXPECT_FLOAT_EQ(bullet.MuzzleSpeed, 1200.0f); // the template's 1500 is clamped
    // The value sits in the projectile's nested Damage block, so this also shows that the nested
    // part was loaded.
    EXPECT_FLOAT_EQ(bullet.Damage.CritFactor, 0.75f);
    // Its preview needs a length of its own: the bullet stops at its first wall.
    EXPECT_FLOAT_EQ(bullet.Distance, 0.0f);
    EXPECT_GT(bullet.MaxTraceDistance, 0.0f);
}

TEST_F(BattleBundle, UnitsMoveAtTheirTemplatesSpeedsUnlessTheyHaveTheirOwn)
{
    const ActorDefinition& crew = TableOf<ActorDefinition>().Get("crew_gunner");
    EXPECT_FLOAT_EQ(crew.WalkSpeed, 4.0f);
    EXPECT_FLOAT_EQ(crew.ClimbSpeed, 6.0f);
    EXPECT_EQ(crew.JumpHeight, 2);
    EXPECT_STREQ(crew.LandingSound.c_str(), "sfx_land");
    EXPECT_STREQ(crew.HeavyLandingSound.c_str(), "sfx_land_heavy");
    EXPECT_EQ(crew.EffectScale, fpVector2(1.0f, 1.0f));

    const ActorDefinition& enemy = TableOf<ActorDefinition>().Get("cowbot_grunt");
    // Own and shared values mix field by field: the grunt walks at 5 where the gunner walks at 4,
    // yet both climb at 6.
    EXPECT_FLOAT_EQ(enemy.WalkSpeed, 5.0f);
    EXPECT_FLOAT_EQ(enemy.ClimbSpeed, 6.0f);
    EXPECT_EQ(enemy.EffectScale, fpVector2(0.8f, 0.8f));
    // The effect a unit wears while it climbs back up a ledge.
    EXPECT_TRUE(TableOf<EffectDefinition>().Contains("jetpack"));
}

TEST_F(BattleBundle, NamesUsedByUnitsAndObjectsResolve)
{
    const auto& templates = GetAnimationMachineTemplates();
    const auto& actions = TableOf<ActionDefinition>();
    const auto& actors = TableOf<ActorDefinition>();
    // Walks the whole table and not a list of names, so a unit added to the bundle is checked
    // without touching this test.
    for (size_t i = 0; i < actors.size(); ++i) {
        const ActorDefinition& actor = actors.At(i);
        // Adds the unit's name to failure messages, which would otherwise not tell which turn of
        // the loop failed.
        SCOPED_TRACE(actor.Name.c_str());
        for (const mapped_const_string_ref& action : actor.Actions)
            EXPECT_TRUE(actions.Contains(action.c_str())) << action.c_str();
        // The animation name must match a built machine, so it is looked up in the templates and
        // not in a definition table. count() gives 0 for a missing name where at() would throw,
        // and the loop can go on to the next unit.
        EXPECT_EQ(templates.count(actor.Visuals.Animation.c_str()), 1u);
        // A unit may have no AI, and then there is nothing to resolve. Animation and material have
        // no such way out: each unit must name ones that exist.
        if (!actor.AI.empty()) {
            EXPECT_TRUE(TableOf<AIDefinition>().Contains(actor.AI.c_str()));
        }
        EXPECT_TRUE(TableOf<MaterialDefinition>().Contains(actor.Material.c_str()));
    }

    const GameObjectDefinition& door = TableOf<GameObjectDefinition>().Get("door_standard");
    EXPECT_EQ(door.SpecialType, SmartObjectType::Door);
    EXPECT_TRUE(TableOf<MaterialDefinition>().Contains(door.Material.c_str()));
    EXPECT_EQ(templates.count(door.Visuals.Animation.c_str()), 1u);
    EXPECT_EQ(TableOf<GameObjectDefinition>().Get("spawn_point").SpecialType, SmartObjectType::SpawnPoint);

    // The squad's entries are unit names, so they are looked up among the actors.
    for (const mapped_const_string_ref& entry : TableOf<GroupDefinition>().Get("cowbot_squad").Entries)
        EXPECT_TRUE(actors.Contains(entry.c_str()));

    const HullDefinition& hull = TableOf<HullDefinition>().Get("hull_default");
    ASSERT_EQ(hull.Decals.size(), 1u);
    // Decals hold pointers, so this compares identity: the hull must refer to the table's own
    // "vent" entry and not to a copy with the same content.
    EXPECT_EQ(hull.Decals[0], TableOf<HullDecalDefinition>().Find("vent"));

    const PerkDefinition& perk = TableOf<PerkDefinition>().Get("sharpshooter");
    // The map is keyed by action name. Just the keys are checked here, since they are what has to
    // resolve.
    for (const auto& [action, change] : perk.ActionChanges.ActionChanges)
        EXPECT_TRUE(actions.Contains(action.c_str()));
    EXPECT_EQ(TableOf<ModifierDefinition>().Get("stunned").RemoveTime, ModifierRemoveTime::TurnEnd);
    EXPECT_EQ(TableOf<RoomTemplate>().Get("corridor_2x1").Portals.size(), 4u);

    // Shots show their impacts on every material: each named effect exists, and bullets have a
    // hit and a bounce effect on every material.
    const auto& materials = TableOf<MaterialDefinition>();
    for (size_t i = 0; i < materials.size(); ++i) {
        const MaterialDefinition& material = materials.At(i);
        SCOPED_TRACE(material.Name.c_str());
        // Both maps go from a damage material to an effect name, so one loop serves the two; the
        // value is what must exist as an effect.
        for (const EffectByMaterialMap* effects : {&material.HitEffects, &material.BounceEffects}) {
            for (const auto& [damageMaterial, effect] : *effects)
                EXPECT_TRUE(TableOf<EffectDefinition>().Contains(effect.c_str())) << effect.c_str();
        }
        // The loop above passes on an empty map, so it cannot show that bullets are covered; these
        // two lookups do.
        EXPECT_FALSE(material.GetHitEffect("bullet").empty());
        EXPECT_FALSE(material.GetBounceEffect("bullet").empty());
    }
}

TEST_F(BattleBundle, UnitsMoveAndTakeCoverAsTheirDefinitionsSay)
{
    // The crew's own distances, the rest from the template.
    const ActorDefinition& crew = TableOf<ActorDefinition>().Get("crew_gunner");
    // Plain equality on floats is enough here, because small whole numbers such as 4 and 8 are
    // exact in a float.
    EXPECT_EQ(crew.WalkDistance, 4.0f);
    EXPECT_EQ(crew.RunDistance, 8.0f);
    EXPECT_EQ(crew.PathBlock, PathBlock::DoorLocked);
    EXPECT_TRUE(crew.CanTakeCover);
    EXPECT_EQ(crew.InCoverCollisionBox, fpRect(-30.0f, -70.0f, 60.0f, 70.0f));
    const ActorDefinition& enemy = TableOf<ActorDefinition>().Get("cowbot_grunt");
    EXPECT_EQ(enemy.WalkDistance, 4.0f);
    EXPECT_EQ(enemy.RunDistance, 4.0f);
    // PathBlock values combine as flags. Equality asks for exactly these two, so an additional
    // flag fails the test just as a missing one would.
    EXPECT_EQ(enemy.PathBlock, PathBlock::DoorLocked | PathBlock::FogOfWar);

    // Ties a cover object to its type and its collision. The two need separate checks, as one does
    // not follow from the other: crates and the popup differ in type but share CoverHard.
    struct Case
    {
        const char* name;
        SmartObjectType type;
        CollisionType collision;
    };
    for (const Case& c : {Case{"cover_crates", SmartObjectType::Cover, CollisionType::CoverHard},
                          Case{"cover_railing", SmartObjectType::CoverSingle, CollisionType::CoverSoft},
                          Case{"cover_popup", SmartObjectType::CoverPopup, CollisionType::CoverHard}}) {
        const GameObjectDefinition& cover = TableOf<GameObjectDefinition>().Get(c.name);
        EXPECT_EQ(cover.SpecialType, c.type) << c.name;
        EXPECT_EQ(cover.CollisionType, c.collision) << c.name;
    }
}

TEST_F(BattleBundle, TheOilShotLeavesFlammablePatchesAndTheFuelTankHasItsTriggers)
{
    const ProjectileDefinition& oil = TableOf<ProjectileDefinition>().Get("bullet_oil");
    EXPECT_EQ(oil.CreateOnEndRange, 2);
    // The object left behind is stored by name, so it must match an entry of the object table for
    // the shot to leave anything.
    ASSERT_TRUE(TableOf<GameObjectDefinition>().Contains(oil.CreateOnEndType.c_str()));
    // The spread skips tiles holding a flammable object, so patches never stack.
    for (const char* name : {"oil_patch", "oil_patch_slope"})
        EXPECT_EQ(TableOf<GameObjectDefinition>().Get(name).CollisionType, CollisionType::Flammable) << name;

    const GameObjectDefinition& tank = TableOf<GameObjectDefinition>().Get("fuel_tank");
    // Guards the indexed reads below. The thresholds are expected from high to low, 0.75 first and
    // 0.25 second.
    ASSERT_EQ(tank.HitpointTriggers.size(), 2u);
    EXPECT_FLOAT_EQ(tank.HitpointTriggers[0].Health, 0.75f);
    EXPECT_FLOAT_EQ(tank.HitpointTriggers[1].Health, 0.25f);
    for (const HitpointTrigger& trigger : tank.HitpointTriggers)
        EXPECT_EQ(trigger.Events.size(), 1u);
    // What happens on death is a list of its own, apart from the triggers tied to a health
    // threshold.
    EXPECT_EQ(tank.OnDeathTriggers.size(), 1u);
}

// The dart trap fires a projectile the bundle has; the alarm panel's event list keeps its order and
// its one "Instant" entry.
TEST_F(BattleBundle, TheDartTrapAndTheAlarmPanelsEventList)
{
    const GameObjectDefinition& trap = TableOf<GameObjectDefinition>().Get("dart_trap");
    // Find returns a pointer that is null for an unknown name, so the trap's stored projectile
    // name is tested without throwing.
    ASSERT_NE(TableOf<ProjectileDefinition>().Find(trap.TrapProjectile.c_str()), nullptr);
    EXPECT_EQ(trap.TrapUpdateRoundDelay, 2);
    EXPECT_EQ(trap.TrapUpdateRoundStart, iVector2(0, 1));
    EXPECT_FLOAT_EQ(trap.TrapFocusRange, 600.0f);

    const GameObjectDefinition& panel = TableOf<GameObjectDefinition>().Get("alarm_panel");
    // The two fields of interest are copied into plain vectors, so that one comparison each covers
    // length, order and content.
    std::vector<EventType> kinds;
    std::vector<bool> instant;
    for (const EventAction& action : panel.OnDeathTriggers) {
        kinds.push_back(action.type);
        instant.push_back(action.instant);
    }
    EXPECT_EQ(kinds, (std::vector<EventType>{EventType::SpawnInlineEffect, EventType::Wait, EventType::ShowBanner,
                                             EventType::ChangeAlarmTimer, EventType::StopAlarm, EventType::Teleport}));
    // The true value stands at index 4, which is StopAlarm in the list above.
    EXPECT_EQ(instant, (std::vector<bool>{false, false, false, false, true, false}));
    // Which field holds an event's value depends on its type: the Wait at index 1 keeps its 0.5 in
    // number, and the ChangeAlarmTimer at index 3 keeps its 2 in integer.
    EXPECT_FLOAT_EQ(panel.OnDeathTriggers[1].number, 0.5f);
    EXPECT_EQ(panel.OnDeathTriggers[3].integer, 2);
    // The teleport names a unit and an action of the bundle's, an action of the teleport class.
    const EventAction& teleport = panel.OnDeathTriggers[5];
    EXPECT_NE(TableOf<ActorDefinition>().Find(teleport.text1.c_str()), nullptr);
    const ActionDefinition* blink = TableOf<ActionDefinition>().Find(teleport.text2.c_str());
    // The class is read through this pointer on the next line, so an unknown action must end the
    // test first.
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(blink->Class, "Teleport");
}

// The AI's escape action "teleport" takes the far mode; the event list's lands near an enemy.
TEST_F(BattleBundle, TheTeleportActionsAndTheirModes)
{
    const ActionDefinition& escape = TableOf<ActionDefinition>().Get("teleport");
    EXPECT_EQ(escape.Class, "Teleport");
    // The second argument is what GetString returns when the property is absent, so an action
    // without a mode fails this check.
    EXPECT_EQ(escape.Properties.GetString("TeleportMode", ""), "max_distance");
    const ActionDefinition& blink = TableOf<ActionDefinition>().Get("blink_in");
    // Here an absent property passes as well: what matters is that the far mode is not chosen.
    EXPECT_NE(blink.Properties.GetString("TeleportMode", ""), "max_distance");
    for (const ActionDefinition* action : {&escape, &blink}) {
        // The effects are named in the action's free-form properties and not in typed fields, so a
        // misspelt property or effect name would show up here.
        for (const char* effect : {"VanishEffect", "AppearEffect"})
            EXPECT_NE(TableOf<EffectDefinition>().Find(action->Properties.GetString(effect, "")), nullptr)
                << action->Name.str() << " " << effect;
    }
}

TEST_F(BattleBundle, UnitMachineRunsItsNestedMovementMachine)
{
    BehaviorMachine machine(*GetAnimationMachineTemplates().at("unit"));
    EXPECT_EQ(machine.GetName(), "idle");
    machine.SetCondition("walk");
    // The result of Update is not looked at; the state name on the next line tells whether the
    // input was taken.
    machine.Update();
    EXPECT_EQ(machine.GetName(), "walking");
    // Sent while the unit is walking and not from "idle", so the way to "dead" has to be open in
    // the middle of a move.
    machine.SetCondition("die");
    machine.Update();
    EXPECT_EQ(machine.GetName(), "dead");
}

// A unit shooting with an action that keeps it in cover waits for its aim pose: cover must lead to
// "Aim", or the shot never comes.
TEST_F(BattleBundle, AUnitInCoverCanAim)
{
    // One machine is kept for the whole loop, so each input meets the state the last one left:
    // "enterCover" leads to "cover", "aim" from there to "Aim", and "fire" from there to
    // "shooting". Reordering the steps would test other transitions.
    BehaviorMachine machine(*GetAnimationMachineTemplates().at("unit"));
    struct Step
    {
        const char* input;
        const char* state;
    };
    for (const Step& step : {Step{"enterCover", "cover"}, Step{"aim", "Aim"}, Step{"fire", "shooting"}}) {
        machine.SetCondition(step.input);
        machine.Update();
        // The input is added to the message, as the expected state alone would not show which step
        // went wrong.
        EXPECT_EQ(machine.GetName(), step.state) << step.input;
    }
}

// A unit that walked and stands again can aim: the locomotion plays "idle" once it stands, which
// must end the walk, or the shot that follows waits for its aim pose for ever.
TEST_F(BattleBundle, AUnitThatWalkedCanAim)
{
    BehaviorMachine machine(*GetAnimationMachineTemplates().at("unit"));
    struct Step
    {
        const char* input;
        const char* state;
    };
    // The "idle" input in the middle is the point of the test. The walk has to end on it, so that
    // "aim" is then given to a standing unit: walking, idle, Aim.
    for (const Step& step : {Step{"walk", "walking"}, Step{"idle", "idle"}, Step{"aim", "Aim"}}) {
        machine.SetCondition(step.input);
        machine.Update();
        EXPECT_EQ(machine.GetName(), step.state) << step.input;
    }
}

// The gunner holds its post: it cannot walk, so its AI weighs shots from its own tile and idling.
TEST_F(BattleBundle, TheGunnerShootsFromItsPost)
{
    const ActorDefinition& gunner = TableOf<ActorDefinition>().Get("cowbot_gunner");
    // Must hold before the two indexed reads below. The exact count also shows that no walk action
    // came in, from a template or otherwise.
    ASSERT_EQ(gunner.Actions.size(), 2u);
    EXPECT_STREQ(gunner.Actions[0].c_str(), "attack");
    EXPECT_STREQ(gunner.Actions[1].c_str(), "guard");
    EXPECT_STREQ(gunner.Faction.c_str(), "cowbots");
    // The AI is reached through the name stored in the unit, so this also checks that the gunner
    // is linked to the AI whose weights are examined.
    const AIDefinition& ai = TableOf<AIDefinition>().Get(gunner.AI.c_str());
    // A weight may be left unset, and IsSet tells whether one was given. An attack weight is
    // present while those for fleeing and melee are absent, which fits an action list of "attack"
    // and "guard".
    EXPECT_TRUE(ai.AttackOrderBaseWeight.IsSet());
    EXPECT_GT(ai.AimMaxTries, 0);
    EXPECT_FALSE(ai.FleeOrderBaseWeight.IsSet());
    EXPECT_FALSE(ai.MeleeOrderBaseWeight.IsSet());
}

} // namespace
} // namespace qrn
