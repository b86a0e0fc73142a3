// Damage: the formula shared by hits and previews, and what a real hit sets off.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSteps.h"
#include "Game/Battle/TurnSimulator.h"
#include "Game/Battle/WorldTextSimulator.h"
#include "Game/Definitions/Base/BodyPartDefinition.h"
#include "Game/Definitions/Base/DamageInfo.h"
#include "Game/Definitions/Base/DamageTypeDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/Definitions/Mission/WorldTextDefinition.h"
#include "tests/Game/Battle/ShownWorldTexts.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"

namespace qrn::test {
namespace {

// Checks how damage is computed, previewed and applied to units and objects on a small two-row
// battle map. The fixture fills the definition tables that a hit looks things up in; a test then
// makes its victims with Target or Object, describes the shot with Damage and Hit, and passes both
// to the combat simulator. PreviewDamage fills a DamageResult and must leave the battle alone,
// while ApplyDamage changes hit points and sets off sounds, texts, flashes, shakes and camera
// focus, which the tests read back from world and session. The tables outlive a single fixture, so
// the destructor empties what the constructor and the tests put in.
class CombatSimulatorTest : public TacticsPartsTest
{
protected:
    CombatSimulatorTest()
    {
        Define<DamageTypeDefinition>("Default");
        Define<BodyPartDefinition>("actor_default");
        Define<BodyPartDefinition>("object_default");
        // The multipliers are chosen for their rounding: with 4 damage 1.5 gives exactly 6 and
        // 0.625 gives 2.5, while 0.4 turns 1 damage into a value below 1.
        Define<BodyPartDefinition>("Part150").DamageModifier = 1.5f;
        Define<BodyPartDefinition>("Part0625").DamageModifier = 0.625f;
        Define<BodyPartDefinition>("Part040").DamageModifier = 0.4f;
        // Attaching the texts to an entity is what lets a test find the unit's id on a shown text.
        // The object test switches this off again through ShowDamageAtPosition.
        for (const char* name : {"damage_actor", "damage_none", "damage_actor_bonus"})
            Define<WorldTextDefinition>(name).AttachToEntity = true;
        // The OnHit entries refer to this modifier by name, so it has to exist for the tests that
        // expect a survivor to carry it.
        Define<ModifierDefinition>("stunned").RoundsActive = 2;
        // Row 0 has sixteen columns and Target uses up one per call, so a test can make at most
        // sixteen such units before it runs off the map.
        map_ = &AddMap({"1111111111111111", "1111111111111111"});
    }
    // Whole tables are emptied, which also removes what single tests added, such as "Energy",
    // "Plate" and "Silent". Otherwise those entries would still be there for the next test.
    ~CombatSimulatorTest() override
    {
        ClearTable<DamageTypeDefinition>();
        ClearTable<BodyPartDefinition>();
        ClearTable<WorldTextDefinition>();
        ClearTable<ModifierDefinition>();
    }

    CombatSimulator& Combat() { return simulator.GetCombatSimulator(); }

    // An alerted unit of 10 hit points (the fog does not hide it).
    Actor& Target(const std::function<void(ActorDefinition&)>& define = {}, const char* faction = "raiders")
    {
        // Taking the next column on each call keeps the units from sharing a tile, also across the
        // cases of a loop within one test.
        Actor& unit = AddUnit(next_++, 0, faction, define);
        unit.alerted = true;
        return unit;
    }

    // An object standing in the map, registered with the battle.
    GameObject& Object(const std::function<void(GameObjectDefinition&)>& define, int x = 0)
    {
        // Each object gets a definition of its own, so changing it through the callback cannot
        // affect another object in the same test.
        auto definition = std::make_shared<GameObjectDefinition>();
        definition->Name = mapped_const_string_ref::Intern("crate");
        // Set before the callback runs, so that a test can override it: the solid object asks for
        // 0 and the barrel for 40.
        definition->HitPoints = 10;
        if (define)
            define(*definition);
        // Constructed only after the callback, so whatever the constructor reads from the
        // definition already has the test's values.
        auto made = std::make_unique<GameObject>(0, definition);
        made->pivot = {0.5f, 1.0f};
        // The position is the middle of the tile's bottom edge in the first row, matching the
        // pivot. For x = 2 that is 2.5 tile widths across and one tile height down.
        made->SetPosition({(static_cast<float>(x) + 0.5f) * kTileWidthUnits, kTileHeightUnits});
        made->id = world.TakeEntityId();
        // The unique_ptr gives the object up here, because it has to outlive this function for the
        // registry and the returned reference to stay usable.
        GameObject& object = *made.release();
        world.registry.Register(object);
        return object;
    }

    // Only the amount is filled in. Tests that need a type, crit values or modifiers set them on
    // the returned copy.
    static DamageInfo Damage(std::int32_t amount)
    {
        DamageInfo damage;
        damage.Amount = amount;
        return damage;
    }

    // No source is set, so the hit comes from nobody. A test about the shooter's influence assigns
    // sourceId itself.
    static HitInfo Hit(const std::string& part = {}, float scale = 1.0f)
    {
        HitInfo hit;
        hit.bodyPart = part;
        hit.scale = scale;
        return hit;
    }

    // The column the next unit is placed in. It only grows, so columns are not reused within a
    // test.
    int next_ = 0;
    TileMap* map_ = nullptr;
};

// Preview and real hit get the same seed, hit and damage in each case, so one expected number
// checks both: the preview must report it and the unit must lose exactly that much.
TEST_F(CombatSimulatorTest, BodyPartAndScaleShapeTheDamageAndPreviewsAgree)
{
    struct Case
    {
        const char* name;
        std::int32_t amount;
        const char* part;
        float scale;
        std::int32_t damage;
    };
    // The later cases tell scaling and rounding apart. 1 x 0.4 x 2 is 0.8 and rounds to 1, and 6 x
    // 0.5 is 3. A scale below 1 is expected not to push damage under 1, nor to shrink a value that
    // is already below 1.
    const Case cases[] = {
        {"part 1.5", 4, "Part150", 1.0f, 6},
        {"part 0.625 rounds 2.5 up", 4, "Part0625", 1.0f, 3},
        {"a suffix falls back to its stem", 4, "Part150.left", 1.0f, 6},
        {"an unknown part is the unit's default", 4, "Tail", 1.0f, 4},
        {"half of 1 keeps 1", 1, "", 0.5f, 1},
        {"half of 6", 6, "", 0.5f, 3},
        {"twice 0.4 rounds to 1", 1, "Part040", 2.0f, 1},
        {"a quarter of 0.4 stays 0.4 and rounds to 0", 1, "Part040", 0.25f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh unit for each case, because the hit at the end of the case really takes hit
        // points and the checks count down from 10.
        Actor& unit = Target();
        DamageResult preview;
        ASSERT_TRUE(Combat().PreviewDamage(7, Hit(c.part, c.scale), preview, unit.id, Damage(c.amount)));
        EXPECT_EQ(preview.damage, c.damage);
        EXPECT_EQ(unit.hitPoints, 10);
        EXPECT_TRUE(Combat().ApplyDamage(Hit(c.part, c.scale), unit.id, Damage(c.amount), 7));
        EXPECT_EQ(unit.hitPoints, 10 - c.damage);
    }
}

TEST_F(CombatSimulatorTest, DamageTypesScaleByArmourAndFriendlyFire)
{
    DamageTypeDefinition& energy = Define<DamageTypeDefinition>("Energy");
    // Multipliers are looked up by the armour's name. An armour that is not listed, like "Bare"
    // below, leaves the damage unchanged, so only the friendly-fire factor shows.
    energy.Multipliers[mapped_const_string_ref::Intern("Plated")] = 0.5f;
    energy.FriendlyFireMultiplier = 0.25f;
    DamageInfo damage = Damage(8);
    damage.DamageType = mapped_const_string_ref::Intern("Energy");
    EXPECT_FLOAT_EQ(CombatSimulator::GetDamageTypeFactor(damage, mapped_const_string_ref::Intern("Plated"), false),
                    0.5f);
    EXPECT_FLOAT_EQ(CombatSimulator::GetDamageTypeFactor(damage, mapped_const_string_ref::Intern("Bare"), true), 0.25f);
    damage.DamageType = mapped_const_string_ref::Intern("NoSuchType");
    // An unknown damage type gives 1 even with friendly fire set: neither of the factors defined
    // for "Energy" may leak into it.
    EXPECT_FLOAT_EQ(CombatSimulator::GetDamageTypeFactor(damage, mapped_const_string_ref::Intern("Plated"), true),
                    1.0f);

    // A player unit shooting a player unit.
    Actor& shooter = Target({}, "crew");
    Actor& friendUnit = Target({}, "crew");
    HitInfo hit;
    hit.sourceId = shooter.id;
    // Goes back to the defined type; with the unknown one above the factor would be 1 and the
    // preview would report all 8 points.
    damage.DamageType = mapped_const_string_ref::Intern("Energy");
    DamageResult result;
    ASSERT_TRUE(Combat().PreviewDamage(0, hit, result, friendUnit.id, damage));
    // Shooter and victim share a faction, so the friendly-fire factor applies: 8 x 0.25 = 2.
    EXPECT_EQ(result.damage, 2);
}

TEST_F(CombatSimulatorTest, TargetsThatTakeNoHit)
{
    // Made with AddUnit and not with Target, because Target marks its units as alerted and an
    // alerted unit can be hit in the fog.
    Actor& fogged = AddUnit(next_++, 1, "raiders");
    Hide(*map_, fogged.GetTilePosition().x, fogged.GetTilePosition().y);
    EXPECT_FALSE(Combat().ApplyDamage(Hit(), fogged.id, Damage(4), 0));
    EXPECT_EQ(fogged.hitPoints, 10);
    // Once it knows of the fight the fog no longer protects it.
    fogged.alerted = true;
    EXPECT_TRUE(Combat().ApplyDamage(Hit(), fogged.id, Damage(4), 0));
    EXPECT_EQ(fogged.hitPoints, 6);

    // An object that starts with 0 hit points cannot be damaged at all, and the hit is reported as
    // not taken.
    GameObject& solid = Object([](GameObjectDefinition& d) { d.HitPoints = 0; });
    EXPECT_FALSE(Combat().ApplyDamage(Hit(), solid.id, Damage(4), 0));
    EXPECT_FALSE(Combat().ApplyDamage(Hit(), Entity::ID(9999), Damage(4), 0));
    // An object that reacts to damage runs its interaction instead.
    session.soundRequests.clear();
    // Counts afresh at each call, so the same check can be made after the preview and again after
    // the real hit.
    const auto refusals = [&] {
        return std::count_if(session.soundRequests.begin(), session.soundRequests.end(),
                             [](const SoundRequest& request) { return request.cue == "interaction_fail"; });
    };
    GameObject& button = Object([](GameObjectDefinition& d) { d.InteractionType = InteractionTriggers::Damage; }, 2);
    Actor& shooter = Target({}, "crew");
    HitInfo fromShooter = Hit();
    fromShooter.sourceId = shooter.id;
    DamageResult preview;
    EXPECT_FALSE(Combat().PreviewDamage(0, fromShooter, preview, button.id, Damage(4)));
    EXPECT_EQ(refusals(), 0) << "a preview runs nothing";
    // The result tells whether damage was taken, not whether anything happened: it is false
    // although the interaction was attempted, and the hit points stay at 10.
    EXPECT_FALSE(Combat().ApplyDamage(fromShooter, button.id, Damage(4), 0));
    EXPECT_EQ(button.hitPoints, 10);
    EXPECT_EQ(refusals(), 1) << "the button has no function to run: its use is refused aloud";

    GameObject& dying = Object({}, 1);
    // A nonzero state means that destruction has already begun, as after a kill, so further hits
    // are turned away.
    dying.destroyState = 1;
    EXPECT_FALSE(Combat().ApplyDamage(Hit(), dying.id, Damage(4), 0));
    EXPECT_EQ(dying.hitPoints, 10);
}

TEST_F(CombatSimulatorTest, ADormantTurretIsHitOnlyWhileItAims)
{
    // The state tree is built once and is static because the machine is constructed from a
    // reference to it, so it must not go away while a machine exists.
    static const auto shape = [] {
        auto root = std::make_shared<BehaviorMachine::StateCreationData>();
        root->name = "turret";
        root->initialState = "Idle";
        for (const char* name : {"Idle", "Aim"}) {
            auto state = std::make_shared<BehaviorMachine::StateCreationData>();
            state->name = name;
            root->children.push_back(state);
        }
        return root;
    }();
    GameObject& turret = Object([](GameObjectDefinition& d) { d.SpecialType = SmartObjectType::Turret; });
    auto machine = std::make_shared<BehaviorMachine>(*shape);
    // Enter puts the machine into its initial state, "Idle", in which the turret refuses the hit.
    machine->Enter();
    turret.animationMachine = machine;
    EXPECT_FALSE(Combat().ApplyDamage(Hit(), turret.id, Damage(3), 0));
    EXPECT_EQ(turret.hitPoints, 10);
    machine->SwitchState("Aim");
    machine->Update();
    // Stops the test if the machine has not reached "Aim" after the switch and the update; a
    // refused hit would otherwise look like an error in the combat code.
    ASSERT_EQ(turret.IsInAnimationState("Aim"), 1);
    EXPECT_TRUE(Combat().ApplyDamage(Hit(), turret.id, Damage(3), 0));
    EXPECT_EQ(turret.hitPoints, 7);
    // Without a machine it is an ordinary object.
    GameObject& plain = Object([](GameObjectDefinition& d) { d.SpecialType = SmartObjectType::Turret; }, 1);
    EXPECT_TRUE(Combat().ApplyDamage(Hit(), plain.id, Damage(3), 0));
}

TEST_F(CombatSimulatorTest, CritsRepeatForEqualSeedsAndNeedCritDamage)
{
    Actor& unit = Target();
    DamageInfo damage = Damage(2);
    damage.CritFactor = 0.5f; // half the hits are critical
    damage.CritAmount = 3;
    int crits = 0;
    for (std::uint32_t seed = 0; seed < 64; ++seed) {
        DamageResult first;
        DamageResult second;
        ASSERT_TRUE(Combat().PreviewDamage(seed, Hit(), first, unit.id, damage));
        // The same seed is previewed twice to show that the roll depends on the seed alone and
        // uses up no shared random state.
        ASSERT_TRUE(Combat().PreviewDamage(seed, Hit(), second, unit.id, damage));
        EXPECT_EQ(first.crit, second.crit) << seed;
        // Crit damage is added to the amount: 2 + 3 = 5 for a critical hit, 2 for an ordinary one.
        EXPECT_EQ(first.damage, first.crit ? 5 : 2) << seed;
        crits += first.crit ? 1 : 0;
    }
    // The seed decides: both outcomes occur.
    EXPECT_GT(crits, 8);
    // Around 32 of 64 are expected at a factor of 0.5. The bounds are wide, and since the seeds
    // are fixed the count does not change from run to run.
    EXPECT_LT(crits, 56);

    // Without crit damage a rolled crit is an ordinary hit; a part that cannot crit never does.
    damage.CritAmount = 0;
    Define<BodyPartDefinition>("Plate").CanCrit = false;
    for (std::uint32_t seed = 0; seed < 16; ++seed) {
        DamageResult plain;
        ASSERT_TRUE(Combat().PreviewDamage(seed, Hit(), plain, unit.id, damage));
        EXPECT_FALSE(plain.crit);
        // Crit damage is switched back on for the plate, so that only CanCrit can be what prevents
        // the crit. It returns to 0 below for the next round's plain hit.
        damage.CritAmount = 3;
        DamageResult plate;
        ASSERT_TRUE(Combat().PreviewDamage(seed, Hit("Plate"), plate, unit.id, damage));
        EXPECT_FALSE(plate.crit);
        damage.CritAmount = 0;
    }
}

TEST_F(CombatSimulatorTest, AnImmuneUnitOnlyHearsTheHit)
{
    Actor& unit = Target([](ActorDefinition& d) {
        d.HurtMultiplier = 0.0f;
        d.HurtSound = mapped_const_string_ref::Intern("ouch");
        d.FocusCameraOnHitPriority = 5;
    });
    DamageInfo damage = Damage(5);
    // With a chance of 1 the modifier would surely stick if it were rolled, so its absence shows
    // that an immune unit skips the roll.
    damage.OnHit.push_back({mapped_const_string_ref::Intern("stunned"), 1.0f});
    session.soundRequests.clear();
    // The hit counts as taken although it does no damage, unlike the refused hits on fogged or
    // solid targets.
    EXPECT_TRUE(Combat().ApplyDamage(Hit(), unit.id, damage, 0));
    EXPECT_EQ(unit.hitPoints, 10);
    EXPECT_FALSE(unit.HasModifier("stunned"));
    ASSERT_EQ(session.soundRequests.size(), 1u);
    EXPECT_EQ(session.soundRequests[0].cue, "ouch");
    EXPECT_EQ(ShownTexts(world, "damage_none"), std::vector<std::string>{"0"});
    EXPECT_TRUE(ShownTexts(world, "damage_actor").empty());
    EXPECT_TRUE(world.hitFlashes.empty());
    EXPECT_TRUE(world.hitShakes.empty());
    // Though it asks for focus when hit, the camera does not frame it.
    EXPECT_EQ(FindActiveHurtStep(world.sequenceQueue), nullptr);
}

TEST_F(CombatSimulatorTest, AHitFlashesShakesAndShowsItsNumber)
{
    GameObject& box = Object([](GameObjectDefinition& d) {
        d.ShakeAmplitude = 8.0f;
        d.ShakeDuration = 1.0f;
        d.HurtSound = mapped_const_string_ref::Intern("clang");
        d.ShowDamageAtPosition = true;
        d.FocusCameraOnHitPriority = 5;
    });
    HitInfo hit = Hit();
    hit.position = {33.0f, 44.0f};
    EXPECT_TRUE(Combat().ApplyDamage(hit, box.id, Damage(5), 0));
    EXPECT_EQ(box.hitPoints, 5);
    ASSERT_EQ(world.hitFlashes.size(), 1u);
    EXPECT_EQ(world.hitFlashes[0].entity, box.id);
    EXPECT_FLOAT_EQ(world.hitFlashes[0].timeLeft, 0.4f);
    // Half its hit points: half the amplitude for half the time.
    ASSERT_EQ(world.hitShakes.size(), 1u);
    EXPECT_FLOAT_EQ(world.hitShakes[0].amplitude, 4.0f);
    EXPECT_FLOAT_EQ(world.hitShakes[0].duration, 0.5f);
    // The camera frames the box with room around it.
    const SequenceHurt* hurt = FindActiveHurtStep(world.sequenceQueue);
    ASSERT_NE(hurt, nullptr);
    const fpRect bounds = box.GetBounds();
    // The box grows by 50 on every side, so the origin moves by 50 and the size grows by 100.
    EXPECT_EQ(hurt->focusBox,
              fpRect(bounds.x - 50.0f, bounds.y - 50.0f, bounds.width + 100.0f, bounds.height + 100.0f));
    EXPECT_EQ(hurt->priority, 5);
    // The object's default part names the text; it appears at the hit.
    EXPECT_EQ(ShownTexts(world, "damage_actor"), std::vector<std::string>{"5"});
    ASSERT_EQ(ShownTexts(world).size(), 1u);
    // ShowDamageAtPosition wins over the text's AttachToEntity, so the text belongs to no unit.
    EXPECT_FALSE(ShownTexts(world)[0].unit.IsValid());
}

TEST_F(CombatSimulatorTest, TheDamageNumberNamesItsLook)
{
    // A body part has "damage_actor" as its look unless told otherwise, so the look must be
    // cleared here to get a part that shows nothing.
    Define<BodyPartDefinition>("Silent").WorldTextDefinition = mapped_const_string_ref();
    struct Case
    {
        const char* name;
        const char* sourceModifier; // null: no source
        const char* part;
        const char* text; // null: nothing shown
    };
    // A leader's hit adds "_bonus" to the part's look. The "marked" case shows that it takes this
    // modifier and not just any modifier on the shooter.
    const Case cases[] = {
        {"the part's look", nullptr, "", "damage_actor"},
        {"a leader's hit", "leader", "", "damage_actor_bonus"},
        {"an ordinary shooter", "marked", "", "damage_actor"},
        {"a part without a look", nullptr, "Silent", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Texts from earlier cases stay in the world, so each case compares against the count it
        // started with.
        const std::size_t before = ShownTexts(world).size();
        HitInfo hit = Hit(c.part);
        if (c.sourceModifier != nullptr) {
            Actor& shooter = Target({}, "crew");
            // The entry is put straight into the unit's modifiers, so neither name needs a
            // modifier definition.
            shooter.modifiers[c.sourceModifier].emplace_back();
            hit.sourceId = shooter.id;
        }
        Actor& unit = Target();
        EXPECT_TRUE(Combat().ApplyDamage(hit, unit.id, Damage(2), 0));
        const std::vector<ShownText> shown = ShownTexts(world);
        if (c.text == nullptr) {
            EXPECT_EQ(shown.size(), before);
        } else {
            ASSERT_EQ(shown.size(), before + 1);
            EXPECT_EQ(shown.back().look, c.text);
            EXPECT_EQ(shown.back().unit, unit.id);
            EXPECT_EQ(shown.back().text, "2");
        }
    }
}

// The preview calls the object immune because no hit can destroy it, yet the real hit still takes
// 9 of its 10 points and stops at the minimum of 1.
TEST_F(CombatSimulatorTest, HitPointsMinKeepsAnObjectAliveAndItsPreviewImmune)
{
    GameObject& pillar = Object([](GameObjectDefinition& d) { d.HitPointsMin = 1; });
    DamageResult preview;
    ASSERT_TRUE(Combat().PreviewDamage(0, Hit(), preview, pillar.id, Damage(50)));
    EXPECT_TRUE(preview.immune);
    EXPECT_TRUE(Combat().ApplyDamage(Hit(), pillar.id, Damage(50), 0));
    EXPECT_EQ(pillar.hitPoints, 1);
    EXPECT_EQ(pillar.destroyState, 0);
}

TEST_F(CombatSimulatorTest, ADirectKillTakesEveryHitPoint)
{
    GameObject& barrel = Object([](GameObjectDefinition& d) {
        d.CanBeDirectKilled = true;
        d.HitPoints = 40;
    });
    // One point would leave 39 of 40. The kill needs the flag on the damage as well as the one on
    // the object's definition.
    DamageInfo damage = Damage(1);
    damage.CanDirectKill = true;
    EXPECT_TRUE(Combat().ApplyDamage(Hit(), barrel.id, damage, 0));
    EXPECT_EQ(barrel.hitPoints, 0);
    EXPECT_NE(barrel.destroyState, 0);
}

TEST_F(CombatSimulatorTest, KillingTheLastAlertedEnemyCalmsTheShip)
{
    struct Case
    {
        const char* name;
        bool otherAlerted;
        bool stillAlerted;
    };
    const Case cases[] = {{"the last one", false, false}, {"another fights on", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor& victim = Target();
        Actor& other = Target();
        other.alerted = c.otherAlerted;
        // A player unit's alert does not count.
        Target({}, "crew");
        // Set by hand in each case, because the kill in the first case has already cleared it.
        world.enemiesAlerted = true;
        EXPECT_TRUE(Combat().ApplyDamage(Hit(), victim.id, Damage(20), 0));
        EXPECT_EQ(victim.hitPoints, 0);
        EXPECT_NE(victim.destroyState, 0);
        EXPECT_EQ(world.enemiesAlerted, c.stillAlerted);
        // Leaves no living alerted enemy behind that a further case would count.
        other.alerted = false;
    }
}

TEST_F(CombatSimulatorTest, OnHitModifiersRollOnSurvivorsOnly)
{
    DamageInfo damage = Damage(2);
    damage.OnHit.push_back({mapped_const_string_ref::Intern("stunned"), 1.0f});
    Actor& survivor = Target();
    EXPECT_TRUE(Combat().ApplyDamage(Hit(), survivor.id, damage, 0));
    EXPECT_TRUE(survivor.HasModifier("stunned"));
    // The damage's factor scales the chance: 1 x 0 never passes the roll.
    damage.ModifierFactor = 0.0f;
    // A new unit is needed here, since the survivor above already carries the modifier.
    Actor& lucky = Target();
    EXPECT_TRUE(Combat().ApplyDamage(Hit(), lucky.id, damage, 0));
    EXPECT_FALSE(lucky.HasModifier("stunned"));
    // A source that may not apply modifiers.
    damage.ModifierFactor = 1.0f;
    Actor& pacifist = Target([](ActorDefinition& d) { d.CanApplyModifiers = false; }, "crew");
    Actor& spared = Target();
    HitInfo hit = Hit();
    hit.sourceId = pacifist.id;
    EXPECT_TRUE(Combat().ApplyDamage(hit, spared.id, damage, 0));
    EXPECT_FALSE(spared.HasModifier("stunned"));
}

TEST_F(CombatSimulatorTest, APlayerKillHurriesTheSaveAndAKillRollsNoModifier)
{
    TurnSimulator& turns = simulator.GetTurnSimulator();
    // Set by hand so that a change is visible: the 3-point hit must leave it alone, and only the
    // kill may raise it.
    turns.saveFrequency = SaveGameFrequency::Routine;
    Actor& wounded = Target({}, "crew");
    EXPECT_TRUE(Combat().ApplyDamage(Hit(), wounded.id, Damage(3), 0));
    EXPECT_EQ(turns.saveFrequency, SaveGameFrequency::Routine);
    DamageInfo damage = Damage(30);
    damage.OnHit.push_back({mapped_const_string_ref::Intern("stunned"), 1.0f});
    EXPECT_TRUE(Combat().ApplyDamage(Hit(), wounded.id, damage, 0));
    EXPECT_EQ(turns.saveFrequency, SaveGameFrequency::AtOnce);
    EXPECT_FALSE(wounded.HasModifier("stunned"));
}

TEST_F(CombatSimulatorTest, PreviewsLeaveTheBattleAsItWas)
{
    Actor& shooter = Target({}, "crew");
    shooter.damageRemainder = 1;
    Actor& unit = Target([](ActorDefinition& d) { d.HurtSound = mapped_const_string_ref::Intern("ouch"); });
    unit.alerted = true;
    GameObject& box = Object({}, 3);
    // The entity count would reveal a preview that creates anything in the world, even if none of
    // the other checks looked for it.
    const std::size_t entities = world.registry.All().size();
    session.soundRequests.clear();
    HitInfo hit = Hit("Part150");
    hit.sourceId = shooter.id;
    DamageResult onUnit;
    ASSERT_TRUE(Combat().PreviewDamage(1, hit, onUnit, unit.id, Damage(4)));
    // The spare point of the shot's split goes to the first preview that asks.
    EXPECT_TRUE(onUnit.previewBonusTaken);
    // The spare point is added before the body part counts: (4 + 1) x 1.5 = 7.5, which rounds to
    // 8. Without it the result would be 6.
    EXPECT_EQ(onUnit.damage, 8);
    DamageResult onBox;
    ASSERT_TRUE(Combat().PreviewDamage(1, Hit(), onBox, box.id, Damage(4)));
    EXPECT_EQ(unit.hitPoints, 10);
    EXPECT_EQ(box.hitPoints, 10);
    EXPECT_EQ(unit.damageSinceMend, 0);
    // That the spare point was given out is noted in the preview's result and not on the shooter,
    // so the real shot still has it.
    EXPECT_EQ(shooter.damageRemainderUsed, 0);
    EXPECT_TRUE(world.hitFlashes.empty());
    EXPECT_TRUE(session.soundRequests.empty());
    EXPECT_EQ(world.registry.All().size(), entities);
    EXPECT_TRUE(ShownTexts(world).empty());
}

} // namespace
} // namespace qrn::test
