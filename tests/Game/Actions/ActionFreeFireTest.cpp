/*
 * Drives the free fire and charge beam actions frame by frame against a scripted port, and calls
 * the burst size and burst angle functions directly. A typical test selects the action, lets
 * RunSelected send a request and step until the action reports done or cancel, then lets
 * RunPerform play out what follows. The action keeps its state between these calls and on the
 * unit, so selection, update, perform and deselection must come in that order. Port, world and
 * random generator are shared within a test; the port's clock moves only when the tests advance
 * it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Actions/ActionFreeFire.h"
#include "Game/Actions/FireActionPort.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {

namespace free_fire_test {

using test::ClearTable;
using test::Define;

// A scripted battle: the character reaches its aim pose a fixed number of steps after "aim" or
// "reaim", "fire" and "done" return it to idle; shots and the clock are recorded.
class ScriptedPort : public FireActionPort
{
public:
    void ShowPreview(Actor&) override { ++previews; }
    void RefreshPreview(Actor&) override {}
    void RemovePreview(Actor&) override { ++removedPreviews; }
    bool IsMuzzleClear(const Actor&) const override { return muzzleClear; }
    bool IsMuzzleClearAt(const fpVector2&, const Actor&, float) const override { return muzzleClear; }
    // Reads the aim angle and the clock at the moment of the call. The tests advance the clock
    // after each update, so a shot fired in the first frame is stamped 0, not 0.05.
    void Fire(Actor& unit, const DamageInfo& damage, Entity::ID, bool skipAnimation) override
    {
        shots.push_back({clock, unit.aimAngle, damage.Amount, skipAnimation});
    }
    void AimAtPoint(Actor&) override {}
    void SetActorWeapon(Actor& unit, const std::string& weapon) override
    {
        unit.weaponOverride = mapped_const_string_ref::Intern(weapon.c_str());
    }
    bool HasAdjacentEnemies(const iVector2&, const Actor&) const override { return adjacentEnemies; }
    void FaceNearestTarget(Actor&) override {}
    void ReleaseActorFocus(Actor&) override {}
    void BarkCharging(Actor&) override { barks.push_back("charging"); }
    void PlaySoundAt(const fpVector2&, const std::string&) override {}
    bool IsProjectileInFlight() const override { return false; }
    Entity::ID PlaceEffect(Entity::ID effect, const std::string&, const fpVector2&) override { return effect; }
    void DestroyEntity(Entity::ID) override {}
    std::int32_t GetChargeBeamCharges(const Actor&) const override { return charges; }
    // A count beyond the table takes its last entry: with stepDamage {5} and a count of 2, min(1,
    // 2) - 1 is index 0, giving 5. Once the table is filled the count has to be at least 1,
    // because the index is count - 1 in unsigned arithmetic.
    std::int32_t GetChargeStepDamage(const Actor&, std::int32_t count) const override
    {
        return stepDamage.empty() ? 0 : stepDamage[std::min<std::size_t>(stepDamage.size(), count) - 1];
    }
    // Empties the whole store at once, whatever the attack needed, so the next
    // GetChargeBeamCharges answers 0.
    void SpendCharges(Actor&) override { charges = 0; }
    // Each "aim" or "reaim" call outside the pose counts as one step. With kStepsToAim at 3 the
    // first call loads 3 and leaves 2, the second leaves 1, and the third reaches 0 and enters
    // "Aim". Inside the pose these inputs are only remembered in lastInput.
    void SetAnimationInput(Actor&, const std::string& input) override
    {
        lastInput = input;
        if ((input == "aim" || input == "reaim") && animation != "Aim") {
            // A negative counter means no approach has begun. A test that writes its own positive
            // value beforehand keeps it, which is how a slow or endless approach is staged.
            if (stepsToAim < 0)
                stepsToAim = kStepsToAim;
            if (--stepsToAim <= 0)
                animation = "Aim";
        } else if (input == "fire" || input == "done") {
            // Clearing the counter along with the pose makes the approach after a shot take the
            // full three steps again.
            animation = "Idle";
            stepsToAim = -1;
        }
    }
    bool IsInAimPose(const Actor&) const override { return animation == "Aim"; }
    bool IsDirectAim() const override { return false; }
    float GetAimSensitivity() const override { return 0.6f; }
    double GetBattleTime() const override { return clock; }
    fpVector2 GetPointerWorld(const UserInput&) const override { return {}; }
    // Mouse aiming is refused here and in IsMouseAimControl, so the tests steer through aimNudge
    // or the AI order instead.
    bool CanMouseAim(const UserInput&) const override { return false; }
    bool IsMouseAimControl() const override { return false; }
    fpRect GetViewRect() const override { return {}; }
    void MoveCamera(const fpVector2&) override {}
    void TriggerCurrentAction(Actor&) override {}

    // One call of Fire. The time is the port's clock in seconds at the start of the frame that
    // fired.
    struct Shot
    {
        double time = 0.0;
        float angle = 0.0f;
        std::int32_t damage = 0;
        bool skipAnimation = false;
    };
    static constexpr int kStepsToAim = 3;
    std::vector<Shot> shots;
    std::vector<std::string> barks;
    std::string animation = "Idle";
    std::string lastInput;
    // Aim inputs still needed to reach the pose; -1 while no approach is running.
    int stepsToAim = -1;
    int previews = 0;
    int removedPreviews = 0;
    double clock = 0.0;
    // Answers both muzzle queries, for the unit where it stands and for a given position alike.
    bool muzzleClear = true;
    bool adjacentEnemies = false;
    std::int32_t charges = 0;
    // Damage by charge count, with the entry for one charge first; empty means 0 for every count.
    std::vector<std::int32_t> stepDamage;
};

// Each test gets cleared definition tables holding one weapon and one action. A test changes these
// through the weapon, action and unitDefinition pointers before it builds the unit and the action,
// so that values read during construction are already in place.
class FreeFireTest : public ::testing::Test
{
protected:
    // Twenty frames make a second, so half a second is ten frames and a tenth of a second is two.
    static constexpr float kFrame = 0.05f;

    void SetUp() override
    {
        ClearTable<WeaponDefinition>();
        ClearTable<ActorDefinition>();
        ClearTable<ActionDefinition>();
        weapon = &Define<WeaponDefinition>("pistol");
        weapon->RapidFireShots = 1;
        weapon->RapidFireTime = 0.0f;
        // Differs from the action's 2 below, so the damage recorded with a shot tells which of the
        // two amounts was used.
        weapon->Damage.Amount = 4;
        action = &Define<ActionDefinition>("shoot");
        action->Class = mapped_const_string_ref::Intern("FreeFire");
        action->Damage.Amount = 2;
        unitDefinition = std::make_shared<ActorDefinition>();
        unitDefinition->Name = mapped_const_string_ref::Intern("soldier");
        unitDefinition->Weapon = mapped_const_string_ref::Intern("pistol");
        session.gameState = GameState::Tactics;
        SetGlobalRandom(&random);
    }
    void TearDown() override
    {
        // The generator is a member of the fixture, so the global pointer has to be dropped before
        // the fixture is destroyed.
        SetGlobalRandom(nullptr);
        ClearTable<WeaponDefinition>();
        ClearTable<ActorDefinition>();
        ClearTable<ActionDefinition>();
    }

    // The faction decides who controls the unit: the world's playerFactionName makes it the
    // player's, other names make it an AI unit. The caller owns the unit and must keep it alive
    // while steps or contexts point at it.
    std::unique_ptr<Actor> MakeUnit(const std::string& faction)
    {
        auto unit = std::make_unique<Actor>(unitDefinition);
        unit->weapon = mapped_const_string_ref::Intern("pistol");
        unit->faction = mapped_const_string_ref::Intern(faction.c_str());
        unit->actionPoints = 1;
        return unit;
    }
    // Built anew for each frame, so done, cancel and keepSelected from an earlier frame can't leak
    // into the next check. The step only borrows the world, the unit and the port.
    ActionStep MakeStep(Actor& unit)
    {
        ActionStep step;
        step.world = &world;
        step.unit = &unit;
        step.fire = &port;
        return step;
    }
    // Frames of the selected action until it asks to perform; the step of that frame.
    ActionStep RunSelected(ActionFreeFire& fire, Actor& unit, bool trigger, int maxFrames = 40)
    {
        for (int frame = 0; frame < maxFrames; ++frame) {
            ActionStep step = MakeStep(unit);
            // The request is made once, in the first frame, and then ages while the pose is
            // awaited. Repeating it would hide whether it expires.
            if (trigger && frame == 0)
                fire.Trigger(step);
            fire.UpdateSelected(kFrame, step);
            // Advanced before the return as well, so the perform phase that follows starts one
            // frame later than the shot that ended this one.
            port.clock += kFrame;
            if (step.done || step.cancel)
                return step;
        }
        // When the frames run out, the caller gets an untouched step with done unset. An
        // ASSERT_TRUE on done then fails, while the blocked muzzle test expects just this result.
        return MakeStep(unit);
    }
    // Sets the unit's phase to 2 while performing and back to 1 on each way out, the timeout
    // included, so a following RunSelected starts from the selected phase.
    ActionStep RunPerform(ActionFreeFire& fire, Actor& unit, int maxFrames = 80)
    {
        unit.actionPhase = 2;
        for (int frame = 0; frame < maxFrames; ++frame) {
            ActionStep step = MakeStep(unit);
            fire.UpdatePerform(kFrame, step);
            port.clock += kFrame;
            if (step.done || step.cancel) {
                unit.actionPhase = 1;
                return step;
            }
        }
        unit.actionPhase = 1;
        return MakeStep(unit);
    }

    // Fixed seeds give every test the same sequence of draws on each run.
    Random random{17, 29};
    // Declared before the world, which is constructed with its address; members are initialised in
    // this order.
    GameSession session;
    World world{&session};
    ScriptedPort port;
    WeaponDefinition* weapon = nullptr;
    ActionDefinition* action = nullptr;
    std::shared_ptr<ActorDefinition> unitDefinition;
};

TEST(BurstSizeTest, MultipliesInWideArithmeticAndKeepsTheBurstBetweenOneAndSixtyFour)
{
    struct Case
    {
        std::int32_t unitShots, weaponShots, actionShots, expected;
    };
    // The rows cover both limits. INT_MAX x INT_MAX x 2 lies just below 2^63, so it fits 64 bits
    // but not 32, and is then cut to 64. Zero and negative products, such as -2 x 3 x 1 = -6, are
    // raised to 1, and 4 x 4 x 4 meets the upper limit exactly.
    const std::vector<Case> cases{
        {1, 3, 1, 3}, {2, 3, 2, 12}, {1000, 1000, 1000, 64}, {INT_MAX, INT_MAX, 2, 64},
        {0, 5, 5, 1}, {-2, 3, 1, 1}, {INT_MIN, 1, 1, 1},     {4, 4, 4, 64},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetBurstSize(c.unitShots, c.weaponShots, c.actionShots), c.expected)
            << c.unitShots << " x " << c.weaponShots << " x " << c.actionShots;
}

// The random part of each shot stays within a tenth of its nominal offset. With the aim at 0.5 and
// a high limit of 0.2, a full shot on the high side lands between 0.68 and 0.72, and a half shot
// between 0.59 and 0.61.
TEST(BurstAnglesTest, SymmetricSpreadAlternatesSidesAndReachesFullOffsetFromTheThirdShot)
{
    Random random(7, 11);
    const float lo = -0.1f;
    const float hi = 0.2f;
    const std::vector<float> angles = GenerateBurstAngles(4, 1, 0.5f, lo, hi, true, random);
    ASSERT_EQ(angles.size(), 4u);
    const float reach[] = {0.5f, 0.5f, 1.0f, 1.0f};
    for (std::size_t b = 0; b < 4; ++b) {
        const float offset = angles[b] - 0.5f;
        // Dividing by the limit of the shot's own side, sign included, makes the ratio positive on
        // both sides, so one pair of bounds near 1 serves the low and the high shots.
        const float s = offset < 0.0f ? lo : hi;
        EXPECT_GE(offset / (s * reach[b]), 0.9f - 1e-4f) << b;
        EXPECT_LE(offset / (s * reach[b]), 1.1f + 1e-4f) << b;
    }
    // Shots 0 and 1 take opposite sides, and so do 2 and 3, on the same pattern.
    EXPECT_NE(angles[0] < 0.5f, angles[1] < 0.5f);
    EXPECT_EQ(angles[0] < 0.5f, angles[2] < 0.5f);
    EXPECT_EQ(angles[1] < 0.5f, angles[3] < 0.5f);
}

TEST(BurstAnglesTest, WalkAddsADrawPerShotAndRestartsEachGroupNearTheAim)
{
    Random random(3, 5);
    const std::vector<float> angles = GenerateBurstAngles(6, 2, 0.0f, 0.05f, 0.1f, false, random);
    ASSERT_EQ(angles.size(), 6u);
    // Shots 0 and 3 are left out because they begin a group and have no predecessor to be measured
    // from.
    for (std::size_t b : {1u, 2u, 4u, 5u}) {
        EXPECT_GE(angles[b] - angles[b - 1], 0.05f - 1e-5f) << b;
        EXPECT_LE(angles[b] - angles[b - 1], 0.1f + 1e-5f) << b;
    }
    EXPECT_GE(angles[0], 0.05f - 1e-5f);
    // Without the restart, shot 3 would stand at least 0.2 from the aim after four draws of 0.05
    // or more; being within 0.01 proves that the walk began again.
    EXPECT_LE(std::fabs(angles[3]), 0.01f);
}

// The two attacks differ in how they end. The first finishes with done and keepSelected, which
// leaves the action open for the free shot; the second ends with cancel and without done, so no
// second completed action is reported.
TEST_F(FreeFireTest, AmmunitionTwoShootsTwiceAndOnlyTheFirstShotSpendsTheAction)
{
    weapon->Ammo = 2;
    auto unit = MakeUnit(world.playerFactionName);
    ActionFreeFire fire(ActionDefinition::GetShared("shoot"));
    ActionStep select = MakeStep(*unit);
    fire.OnSelected(select);
    // Selecting the action loads the weapon's ammunition into the unit, whose count starts from
    // the weapon's 2.
    EXPECT_EQ(unit->ammo, 2);
    EXPECT_EQ(port.previews, 1);

    ActionStep first = RunSelected(fire, *unit, true);
    ASSERT_TRUE(first.done);
    ASSERT_EQ(port.shots.size(), 1u);
    // The action's own 2 is used, neither the weapon's 4 nor the sum of both.
    EXPECT_EQ(port.shots[0].damage, 2);
    ActionStep firstEnd = RunPerform(fire, *unit);
    EXPECT_TRUE(firstEnd.done);
    EXPECT_FALSE(firstEnd.cancel);
    EXPECT_TRUE(firstEnd.keepSelected);

    ActionStep second = RunSelected(fire, *unit, true);
    ASSERT_TRUE(second.done);
    EXPECT_EQ(port.shots.size(), 2u);
    ActionStep secondEnd = RunPerform(fire, *unit);
    EXPECT_FALSE(secondEnd.done);
    EXPECT_TRUE(secondEnd.cancel);
    EXPECT_FALSE(secondEnd.keepSelected);
}

// A unit that fired once and put its free shot down: its next selection, on a later turn, sends the
// character from its idle pose with "aim"; the characters take "reaim" only after a shot.
TEST_F(FreeFireTest, ASelectionAfterAFreeShotWasPutDownEntersTheAimPoseWithAim)
{
    weapon->Ammo = 2;
    auto unit = MakeUnit(world.playerFactionName);
    ActionFreeFire fire(ActionDefinition::GetShared("shoot"));
    ActionStep select = MakeStep(*unit);
    fire.OnSelected(select);
    ASSERT_TRUE(RunSelected(fire, *unit, true).done);
    // keepSelected is the sign that a free shot is still open; without it the deselection below
    // would put nothing down.
    ASSERT_TRUE(RunPerform(fire, *unit).keepSelected);
    EXPECT_EQ(port.lastInput, "reaim") << "the free shot re-enters the pose";
    ActionStep putDown = MakeStep(*unit);
    fire.OnDeselected(putDown);

    // Brings the scripted character back to idle with no approach running, as a later turn would
    // find it. Otherwise the countdown begun by "reaim" would carry on.
    port.animation = "Idle";
    port.stepsToAim = -1;
    ActionStep next = MakeStep(*unit);
    fire.OnSelected(next);
    fire.UpdateSelected(kFrame, next);
    EXPECT_EQ(port.lastInput, "aim");
    // One update is only the first of three steps, so the unit must still be waiting for its pose.
    EXPECT_TRUE(unit->poseWait);
}

// Tests the request's lifetime from both sides: a pose that comes within three frames finds it
// fresh, one that takes about a second finds it gone.
TEST_F(FreeFireTest, ARequestWaitsForTheAimPoseAndExpiresAfterHalfASecond)
{
    auto unit = MakeUnit(world.playerFactionName);
    ActionFreeFire fire(ActionDefinition::GetShared("shoot"));
    ActionStep select = MakeStep(*unit);
    fire.OnSelected(select);
    // The pose is reached on the third frame: the request of the first frame is still fresh.
    EXPECT_EQ(world.actionHoldTimer, 0.0f);
    ActionStep shot = RunSelected(fire, *unit, true);
    EXPECT_TRUE(shot.done);
    ASSERT_EQ(port.shots.size(), 1u);
    EXPECT_EQ(world.actionHoldTimer, 0.5f) << "a shot holds input back";

    ActionFreeFire late(ActionDefinition::GetShared("shoot"));
    port.animation = "Idle";
    port.stepsToAim = -1;
    ActionStep again = MakeStep(*unit);
    late.OnSelected(again);
    // Requested here instead of through RunSelected, which is therefore called with trigger off
    // below, so there is a single request to grow old.
    late.Trigger(again);
    // Twenty steps at 0.05 s come to one second, twice the request's lifetime.
    port.stepsToAim = 20;
    // Thirty frames run past the arrival of the pose, so the missing shot comes from the expired
    // request and not from a pose that was still on its way. The count stays at the 1 of the
    // earlier shot.
    RunSelected(late, *unit, false, 30);
    EXPECT_EQ(port.shots.size(), 1u);
}

TEST_F(FreeFireTest, ABlockedMuzzleConsumesThePlayersRequestWithoutAShot)
{
    auto unit = MakeUnit(world.playerFactionName);
    ActionFreeFire fire(ActionDefinition::GetShared("shoot"));
    ActionStep select = MakeStep(*unit);
    fire.OnSelected(select);
    port.muzzleClear = false;
    // Ten frames are enough for the pose, which arrives on the third, so the request does meet the
    // blocked muzzle.
    ActionStep step = RunSelected(fire, *unit, true, 10);
    EXPECT_FALSE(step.done);
    EXPECT_TRUE(port.shots.empty());
    // Infinity marks that no request is pending.
    EXPECT_TRUE(std::isinf(fire.fireTimer));
}

// The four aim flags the aim icon reads, frame by frame: hidden through the pose wait, then the
// muzzle's state; a request refused for a blocked muzzle pops for one frame; deselection clears all.
TEST_F(FreeFireTest, TheAimFlagsFollowThePoseTheMuzzleAndARefusedShot)
{
    // A copy of the unit's flags in the order the expectations list them: aiming, clear,
    // suppressed, blocked.
    struct Flags
    {
        bool aiming, clear, suppressed, blocked;
    };
    const auto flagsOf = [](const Actor& unit) {
        return Flags{unit.aiming, unit.aimClear, unit.aimSuppressed, unit.aimBlocked};
    };
    const auto expect = [](const Flags& got, const Flags& want, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(got.aiming, want.aiming);
        EXPECT_EQ(got.clear, want.clear);
        EXPECT_EQ(got.suppressed, want.suppressed);
        EXPECT_EQ(got.blocked, want.blocked);
    };

    auto unit = MakeUnit(world.playerFactionName);
    ActionFreeFire fire(ActionDefinition::GetShared("shoot"));
    ActionStep select = MakeStep(*unit);
    fire.OnSelected(select);
    port.muzzleClear = false;
    ActionStep first = MakeStep(*unit);
    // The request comes in the first frame, so it is still pending when the pose arrives two
    // frames later.
    fire.Trigger(first);
    fire.UpdateSelected(kFrame, first);
    expect(flagsOf(*unit), {true, false, true, false}, "in the pose wait");
    // Starts at 1 because the update above was already the first step; the loop adds the two that
    // complete the pose.
    for (int frame = 1; frame < ScriptedPort::kStepsToAim; ++frame) {
        ActionStep step = MakeStep(*unit);
        fire.UpdateSelected(kFrame, step);
    }
    expect(flagsOf(*unit), {true, false, false, true}, "the pending request meets a blocked muzzle");
    // The refusal used up the request, so in the following frame the blocked flag drops although
    // the muzzle is still blocked.
    ActionStep next = MakeStep(*unit);
    fire.UpdateSelected(kFrame, next);
    expect(flagsOf(*unit), {true, false, false, false}, "blocked, no request");
    port.muzzleClear = true;
    ActionStep clear = MakeStep(*unit);
    fire.UpdateSelected(kFrame, clear);
    expect(flagsOf(*unit), {true, true, false, false}, "clear");
    ActionStep deselect = MakeStep(*unit);
    fire.OnDeselected(deselect);
    expect(flagsOf(*unit), {false, false, false, false}, "deselected");

    // An AI unit's aim never shows the icon.
    auto enemy = MakeUnit("enemy");
    ActionFreeFire enemyFire(ActionDefinition::GetShared("shoot"));
    ActionStep enemySelect = MakeStep(*enemy);
    enemyFire.OnSelected(enemySelect);
    // Puts the character straight into the pose. The suppressed flag can then only come from the
    // unit being an AI one, not from a pose wait.
    port.animation = "Aim";
    ActionStep enemyStep = MakeStep(*enemy);
    enemyFire.UpdateSelected(kFrame, enemyStep);
    EXPECT_TRUE(enemy->aiming);
    EXPECT_TRUE(enemy->aimSuppressed);
}

// The action asks to perform with the burst still under way, so RunPerform has to run before all
// three shots can be counted.
TEST_F(FreeFireTest, ABurstOfThreeFiresATenthOfASecondApart)
{
    weapon->RapidFireShots = 3;
    weapon->RapidFireTime = 0.1f;
    auto unit = MakeUnit(world.playerFactionName);
    ActionFreeFire fire(ActionDefinition::GetShared("shoot"));
    ActionStep select = MakeStep(*unit);
    fire.OnSelected(select);
    ASSERT_TRUE(RunSelected(fire, *unit, true).done);
    ActionStep end = RunPerform(fire, *unit);
    EXPECT_TRUE(end.done);
    ASSERT_EQ(port.shots.size(), 3u);
    // Shots are stamped with whole frames, and 0.1 s is two of them. The tolerance absorbs the
    // rounding of adding a float frame to the double clock.
    EXPECT_NEAR(port.shots[1].time - port.shots[0].time, 0.1, 1e-4);
    EXPECT_NEAR(port.shots[2].time - port.shots[1].time, 0.1, 1e-4);
    for (const ScriptedPort::Shot& shot : port.shots)
        EXPECT_TRUE(shot.skipAnimation);
    // A burst counts as one shot of the attack, however many projectiles it sends.
    EXPECT_EQ(unit->shotsOfAttack, 1);
}

// Uses the weapon of the burst test, so the property alone accounts for the single shot. That shot
// also plays its animation, while the shots of a burst skip it.
TEST_F(FreeFireTest, IgnoreRapidFireFiresOnce)
{
    weapon->RapidFireShots = 3;
    weapon->RapidFireTime = 0.1f;
    action->Properties["IgnoreRapidFire"] = Variant(1);
    auto unit = MakeUnit(world.playerFactionName);
    ActionFreeFire fire(ActionDefinition::GetShared("shoot"));
    ActionStep select = MakeStep(*unit);
    fire.OnSelected(select);
    ASSERT_TRUE(RunSelected(fire, *unit, true).done);
    RunPerform(fire, *unit);
    ASSERT_EQ(port.shots.size(), 1u);
    EXPECT_FALSE(port.shots[0].skipAnimation);
}

// The keys that aim up and down also move the tactics cursor, so using them has to delay the
// cursor; turning must leave it free.
TEST_F(FreeFireTest, AimKeysHoldTheCursorKeysForHalfASecondAndFacingKeysDoNot)
{
    struct Case
    {
        const char* name;
        const char* key;
        float delay;
    };
    const Case cases[] = {
        {"aim up", "move_up", 0.5f},
        {"aim down", "move_down", 0.5f},
        {"turn right", "move_right", 0.0f},
        {"nothing held", nullptr, 0.0f},
    };
    auto unit = MakeUnit(world.playerFactionName);
    ActionFreeFire fire(ActionDefinition::GetShared("shoot"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The world outlives the cases, so the 0.5 left by an aim key would otherwise show up in
        // the cases that expect 0.
        world.tacticsCursor.keyMoveDelay = 0.0f;
        UserInput input;
        if (c.key != nullptr)
            input.GetAction(c.key).Press();
        ActionStep step = MakeStep(*unit);
        fire.HandleInput(input, step);
        EXPECT_EQ(world.tacticsCursor.keyMoveDelay, c.delay);
    }
}

// Holds the nudge for 400 frames, 20 seconds, in each direction. The second pass starts at the
// upper limit and so crosses the whole range.
TEST_F(FreeFireTest, HeldAimKeysNeverTurnTheAimPastTheVertical)
{
    auto unit = MakeUnit(world.playerFactionName);
    ActionFreeFire fire(ActionDefinition::GetShared("shoot"));
    ActionStep select = MakeStep(*unit);
    fire.OnSelected(select);
    for (const float nudge : {1.0f, -1.0f}) {
        for (int frame = 0; frame < 400; ++frame) {
            ActionStep step = MakeStep(*unit);
            // Set again before each update, as a held key would do.
            fire.aimNudge = nudge;
            fire.UpdateSelected(kFrame, step);
            EXPECT_LE(std::fabs(unit->steeredAimAngle), ActionFreeFire::kMaxAimAngle);
            EXPECT_LE(std::fabs(unit->aimAngle), ActionFreeFire::kMaxAimAngle);
        }
        // Proves that the limit was really reached; an aim that did not move at all would also
        // satisfy the bounds checked in the loop.
        EXPECT_FLOAT_EQ(unit->steeredAimAngle, nudge * ActionFreeFire::kMaxAimAngle);
    }
}

// Charging takes one whole action and firing a second one, with a deselection between them. Both
// report done, so the charging flag and the recorded shots are what tells them apart.
TEST_F(FreeFireTest, AChargeWeaponChargesOnTheFirstPerformAndFiresOnTheSecond)
{
    weapon->Charge = true;
    auto unit = MakeUnit(world.playerFactionName);
    ActionFreeFire fire(ActionDefinition::GetShared("shoot"));
    ActionStep select = MakeStep(*unit);
    fire.OnSelected(select);
    ASSERT_TRUE(RunSelected(fire, *unit, true).done);
    EXPECT_TRUE(unit->charging);
    EXPECT_TRUE(port.shots.empty());
    EXPECT_EQ(port.barks, std::vector<std::string>{"charging"});
    EXPECT_EQ(port.removedPreviews, 1);
    ActionStep charged = RunPerform(fire, *unit);
    EXPECT_TRUE(charged.done);
    EXPECT_FALSE(charged.keepSelected);

    ActionStep deselect = MakeStep(*unit);
    fire.OnDeselected(deselect);
    // The charge lives on the unit and has to outlast the deselection, since the next selection
    // decides by it whether to fire.
    EXPECT_TRUE(unit->charging);
    ActionStep reselect = MakeStep(*unit);
    fire.OnSelected(reselect);
    ASSERT_TRUE(RunSelected(fire, *unit, true).done);
    EXPECT_FALSE(unit->charging);
    EXPECT_EQ(port.shots.size(), 1u);
}

// The AI path has no Trigger: Confirm is called each frame and the action fires by itself once
// aim, pose and hold allow it.
TEST_F(FreeFireTest, AnAiUnitFiresAfterItsAimSettlesAndItsHoldRunsOut)
{
    unitDefinition->AimHoldDelay = 0.2f;
    auto unit = MakeUnit("pirates");
    unit->aiOrder.aimAngle = 0.3f;
    ActionFreeFire fire(ActionDefinition::GetShared("shoot"));
    ActionStep select = MakeStep(*unit);
    fire.OnSelected(select);
    ActionStep step;
    int frame = 0;
    for (; frame < 40 && port.shots.empty(); ++frame) {
        // Assigned to a variable outside the loop so that the step of the firing frame can still
        // be checked afterwards.
        step = MakeStep(*unit);
        fire.Confirm(step);
        fire.UpdateSelected(kFrame, step);
        port.clock += kFrame;
    }
    ASSERT_EQ(port.shots.size(), 1u);
    EXPECT_TRUE(step.done);
    EXPECT_NEAR(port.shots[0].angle, 0.3f, 1e-5f);
    // The hold of 0.2 s is four frames once the aim has settled.
    EXPECT_GE(port.shots[0].time, 0.2 - 1e-6);
}

// A character that never reaches its aim pose (an animation state without the way there) must
// not hold the enemy turn forever; the player's own unit waits, since the player can step away.
TEST_F(FreeFireTest, AnAiUnitWhosePoseNeverComesFiresAfterTheWaitLimit)
{
    struct Case
    {
        const char* faction;
        bool fires;
    };
    // A null faction stands for the player's own unit, whose real name is known only to the world.
    for (const Case& c : {Case{"pirates", true}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.faction == nullptr ? "player" : c.faction);
        port.shots.clear();
        port.clock = 0.0;
        port.animation = "Idle";
        // So many steps that the pose can't be reached within the frames run below.
        port.stepsToAim = 1000000;
        auto unit = MakeUnit(c.faction == nullptr ? std::string(world.playerFactionName) : std::string(c.faction));
        unit->aiOrder.aimAngle = 0.3f;
        ActionFreeFire fire(ActionDefinition::GetShared("shoot"));
        ActionStep select = MakeStep(*unit);
        fire.OnSelected(select);
        // The limit in frames plus twenty more, one second of margin, so the player's case also
        // shows that no shot comes after the limit.
        const int frames = static_cast<int>(ActionFreeFire::kAiPoseWaitLimitSeconds / kFrame) + 20;
        for (int frame = 0; frame < frames && port.shots.empty(); ++frame) {
            ActionStep step = MakeStep(*unit);
            // The player's request is renewed every frame and can't expire, so the missing shot is
            // due to the pose wait alone.
            if (c.faction != nullptr)
                fire.Confirm(step);
            else
                fire.Trigger(step);
            fire.UpdateSelected(kFrame, step);
            port.clock += kFrame;
        }
        EXPECT_NE(port.animation, "Aim");
        ASSERT_EQ(port.shots.size(), c.fires ? 1u : 0u);
        if (c.fires)
            EXPECT_GE(port.shots[0].time, ActionFreeFire::kAiPoseWaitLimitSeconds - 1e-4);
    }
}

// An AI unit's chosen angle gives its front angle and its facing; a facing change also clears
// the value kept beside the facing, which a turned placement leaves there.
TEST_F(FreeFireTest, AnAiAimSetsTheFacingAndClearsTheValueBesideIt)
{
    struct Case
    {
        float world;
        float front;
        float facing;
    };
    // An angle to the left is mirrored into the front half by subtracting it from pi: pi - 0.3
    // gives 0.3 and pi + 0.2 gives -0.2, both with facing -1. An angle to the right stays as it
    // is.
    const std::vector<Case> cases{{0.3f, 0.3f, 1.0f}, {kPi - 0.3f, 0.3f, -1.0f}, {kPi + 0.2f, -0.2f, -1.0f}};
    ActionFreeFire fire(ActionDefinition::GetShared("shoot"));
    for (const Case& c : cases) {
        auto unit = MakeUnit("pirates");
        // Starts with a non-zero second value, since its reset to 0 could not be seen otherwise.
        unit->direction = {0.6f, 0.8f};
        unit->aiOrder.aimAngle = c.world;
        ActionStep step = MakeStep(*unit);
        // Confirm alone has to set aim and facing; no selection or update comes before it.
        fire.Confirm(step);
        EXPECT_NEAR(unit->steeredAimAngle, c.front, 1e-5f) << c.world;
        EXPECT_EQ(unit->direction.x, c.facing) << c.world;
        EXPECT_EQ(unit->direction.y, 0.0f) << c.world;
        EXPECT_TRUE(unit->aiAimSet);
    }
}

// Follows the charges through the action: none refuses it, two choose the second weapon, and
// asking for the damage spends them.
TEST_F(FreeFireTest, ChargeBeamNeedsChargesAndTakesItsWeaponAndDamageFromThem)
{
    Define<WeaponDefinition>("beam1");
    Define<WeaponDefinition>("beam2");
    ActionDefinition& beamDefinition = Define<ActionDefinition>("beam");
    beamDefinition.Class = mapped_const_string_ref::Intern("ChargeBeam");
    beamDefinition.Properties["WeaponCharge1"] = Variant(std::string("beam1"));
    beamDefinition.Properties["WeaponCharge2"] = Variant(std::string("beam2"));
    // No definition named beam4 exists and there is no entry for three charges, so the list of
    // weapons ends after the second.
    beamDefinition.Properties["WeaponCharge4"] = Variant(std::string("beam4"));
    auto unit = MakeUnit(world.playerFactionName);
    ActionChargeBeam beam(ActionDefinition::GetShared("beam"));
    EXPECT_EQ(beam.chargeWeapons, (std::vector<std::string>{"beam1", "beam2"}));

    ActionContext context(nullptr, &world, unit.get());
    context.actionPoints = 1;
    context.fire = &port;
    EXPECT_FALSE(beam.CanPerform(context));
    EXPECT_EQ(beam.reason, "action_disabled_no_charges");

    port.charges = 2;
    port.stepDamage = {5};
    // CanPerform also picks the weapon: two charges select the second entry, beam2.
    EXPECT_TRUE(beam.CanPerform(context));
    EXPECT_EQ(beam.weaponName, "beam2");
    ActionStep step = MakeStep(*unit);
    // GetDamage has a side effect. The first call takes the 5 and spends the charges, so the
    // second finds none and returns 0; an attack has to ask once and keep the answer.
    EXPECT_EQ(beam.GetDamage(step).Amount, 5);
    EXPECT_EQ(port.charges, 0);
    EXPECT_EQ(beam.GetDamage(step).Amount, 0);
}

TEST_F(FreeFireTest, AvailabilityNamesTheFirstMissingCondition)
{
    struct Case
    {
        const char* name;
        bool moved;
        bool moveAndShoot;
        bool adjacent;
        const char* weaponName;
        const char* reason;
    };
    // Each refused row breaks one condition while the others hold, so the reason can be traced to
    // it. The two rows that moved differ only in moveAndShoot.
    const std::vector<Case> cases{
        {"ready", false, false, false, "pistol", ""},
        {"no weapon definition", false, true, false, "missing", "action_disabled_generic_feedback"},
        {"moved with a stationary weapon", true, false, false, "pistol", "action_disabled_move_and_shoot_feedback"},
        {"moved with a mobile weapon", true, true, false, "pistol", ""},
        {"enemy adjacent", false, true, true, "pistol", "action_disabled_melee_feedback"},
    };
    for (const Case& c : cases) {
        weapon->MoveAndShoot = c.moveAndShoot;
        port.adjacentEnemies = c.adjacent;
        auto unit = MakeUnit(world.playerFactionName);
        unit->weapon = mapped_const_string_ref::Intern(c.weaponName);
        ActionFreeFire fire(ActionDefinition::GetShared("shoot"));
        ActionContext context(nullptr, &world, unit.get());
        context.actionPoints = 1;
        context.moved = c.moved;
        context.fire = &port;
        // Called before the reason is read, because this call is what fills it in.
        const bool can = fire.CanPerform(context);
        EXPECT_EQ(can, std::string(c.reason).empty()) << c.name;
        if (!can)
            EXPECT_EQ(fire.reason, c.reason) << c.name;
    }
}

} // namespace free_fire_test
} // namespace qrn
