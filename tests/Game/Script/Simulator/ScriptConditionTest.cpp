// The script member's condition callbacks against a recording battle.
#include <gtest/gtest.h>

#include <vector>

#include "Game/Script/GameActionNodes.h"
#include "Game/Script/GameConditionNodes.h"
#include "Game/Script/GameStagedNodes.h"
#include "Game/Script/ScriptSimulator.h"
#include "tests/Game/Script/Simulator/RecordingScriptBattle.h"

namespace qrn::test {
namespace {

// The tests set the battle's fields between calls to stand for passing time, and each node keeps
// its own memory from call to call.
struct ConditionFixture : ::testing::Test
{
    RecordingScriptBattle battle;
    ScriptSimulator simulator{battle};
};

// A plain node answers on the change from empty to occupied, so staying inside gives no further
// answer. With inArea set it answers on every occupied step.
TEST_F(ConditionFixture, OnEnterAnswersOncePerEntryUnlessInArea)
{
    battle.shapes[6] = {0.0f, 0.0f};
    // Enter, stay two steps, leave, enter again.
    const bool occupiedSteps[] = {true, true, true, false, true};
    for (const bool inArea : {false, true}) {
        // A new node per mode, because a node remembers whether its shape was entered.
        ScriptNodeOnEnter node;
        node.target = Entity::ID(6);
        node.inArea = inArea;
        std::vector<bool> answers;
        for (const bool occupied : occupiedSteps) {
            battle.occupied[6] = occupied;
            answers.push_back(simulator.NodeOnEnter(node));
        }
        const std::vector<bool> expected = inArea ? std::vector<bool>{true, true, true, false, true}
                                                  : std::vector<bool>{true, false, false, false, true};
        EXPECT_EQ(answers, expected) << "InArea " << inArea;
    }
}

TEST_F(ConditionFixture, OnEnterTriggerCountRunsOut)
{
    battle.shapes[6] = {0.0f, 0.0f};
    ScriptNodeOnEnter node;
    node.target = Entity::ID(6);
    // One trigger allowed: the first entry uses it, and the second entry is then refused.
    node.triggerCount = 1;
    battle.occupied[6] = true;
    EXPECT_TRUE(simulator.NodeOnEnter(node));
    battle.occupied[6] = false;
    EXPECT_FALSE(simulator.NodeOnEnter(node));
    battle.occupied[6] = true;
    EXPECT_FALSE(simulator.NodeOnEnter(node));
    // A used-up count reads -1 and not 0.
    EXPECT_EQ(node.triggerCount, -1);
}

TEST_F(ConditionFixture, OnScreenIsHalfOpenOnTheVisibleRectangle)
{
    // The rectangle is position and size, so it covers x from 100 up to but not including 300, and
    // y from 50 up to but not including 150.
    battle.visibleRect = {100.0f, 50.0f, 200.0f, 100.0f};
    struct Case
    {
        fpVector2 point;
        bool expected;
    };
    const Case cases[] = {
        {{100.0f, 50.0f}, true},   // left and top edges
        {{299.0f, 149.0f}, true},  // inside
        {{300.0f, 100.0f}, false}, // right edge
        {{150.0f, 150.0f}, false}, // bottom edge
        {{99.0f, 100.0f}, false},
    };
    for (const Case& c : cases) {
        battle.shapes[8] = c.point;
        ScriptNodeOnScreen node;
        node.target = Entity::ID(8);
        EXPECT_EQ(simulator.NodeOnScreen(node), c.expected) << c.point.x << "," << c.point.y;
    }
}

TEST_F(ConditionFixture, OnScreenHonoursFogUnlessIgnored)
{
    battle.visibleRect = {0.0f, 0.0f, 100.0f, 100.0f};
    battle.shapes[8] = {10.0f, 10.0f};
    battle.revealed = false;
    ScriptNodeOnScreen node;
    node.target = Entity::ID(8);
    node.ignoreFog = false;
    EXPECT_FALSE(simulator.NodeOnScreen(node));
    node.ignoreFog = true;
    EXPECT_TRUE(simulator.NodeOnScreen(node));
    // No shape has ID 99. A missing target is not on screen, even with the fog ignored.
    node.target = Entity::ID(99);
    EXPECT_FALSE(simulator.NodeOnScreen(node));
}

// The answer comes once, at the first update where current / maximum is at or below the fraction.
// With 0.5, 8 / 10 is too high, 5 / 10 fires, and 2 / 10 is silent because the node has already
// fired.
TEST_F(ConditionFixture, OnDamagedFiresOnceAtTheFractionOrWhenTheTargetIsGone)
{
    struct Case
    {
        std::vector<fpVector2> hitPoints; // per update: current, maximum
        std::vector<bool> expected;
    };
    const Case cases[] = {
        {{{8.0f, 10.0f}, {5.0f, 10.0f}, {2.0f, 10.0f}}, {false, true, false}},
        // No maximum: damaged only at 0 hit points or below, never by a division.
        {{{3.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}}, {false, true, false}},
    };
    for (const Case& c : cases) {
        ScriptNodeOnDamaged node;
        node.target = Entity::ID(4);
        node.hitPointFraction = 0.5f;
        std::vector<bool> answers;
        for (const fpVector2& hp : c.hitPoints) {
            battle.hitPoints[4] = hp;
            answers.push_back(simulator.NodeOnDamaged(node));
        }
        EXPECT_EQ(answers, c.expected);
    }
    // With no hit points on record the target counts as gone, which fires the node once like
    // damage does.
    battle.hitPoints.clear();
    ScriptNodeOnDamaged gone;
    gone.target = Entity::ID(4);
    gone.hitPointFraction = 0.5f;
    EXPECT_TRUE(simulator.NodeOnDamaged(gone));
    EXPECT_FALSE(simulator.NodeOnDamaged(gone));
    // A node that never had a target is not the same as one whose target is gone, so it does not
    // fire.
    ScriptNodeOnDamaged unbound;
    EXPECT_FALSE(simulator.NodeOnDamaged(unbound));
}

TEST_F(ConditionFixture, OnNewRoundRecordsTheFirstRoundThenAnswersOncePerRound)
{
    ScriptNodeOnNewRound node;
    battle.round = 3;
    // The first call only stores round 3. Without that a node first polled in the middle of a
    // battle would take the running round for a new one.
    EXPECT_FALSE(simulator.NodeOnNewRound(node));
    EXPECT_FALSE(simulator.NodeOnNewRound(node));
    battle.round = 4;
    EXPECT_TRUE(simulator.NodeOnNewRound(node));
    EXPECT_FALSE(simulator.NodeOnNewRound(node));
}

TEST_F(ConditionFixture, OnActivateFiresOnANewCountAndKeepsTakingItWhenExhausted)
{
    ScriptNodeOnActivate node;
    node.target = Entity::ID(2);
    node.triggerCount = 1;
    // The stored count equals the battle's, so nothing new has happened at the first call.
    node.lastActivationCount = 3;
    battle.activationCounts[2] = 3;
    EXPECT_FALSE(simulator.NodeOnActivate(node));
    battle.activationCounts[2] = 4;
    EXPECT_TRUE(simulator.NodeOnActivate(node));
    battle.activationCounts[2] = 5;
    EXPECT_FALSE(simulator.NodeOnActivate(node));
    // The exhausted node refuses the fifth activation but still stores its count, so it is not
    // left behind the battle's.
    EXPECT_EQ(node.lastActivationCount, 5);
}

TEST_F(ConditionFixture, AwaitControlNeedsEveryConditionOfControl)
{
    ScriptNodeAwaitControl node;
    EXPECT_FALSE(simulator.NodeAwaitControl(node)); // no active unit
    battle.activeUnitPlayers = true;
    EXPECT_TRUE(simulator.NodeAwaitControl(node));
    struct Case
    {
        // A pointer to member lets one loop switch four different flags of the battle.
        bool RecordingScriptBattle::*field;
        bool blocking;
    };
    const Case cases[] = {
        {&RecordingScriptBattle::unfinishedStep, true},
        {&RecordingScriptBattle::pendingOrder, true},
        {&RecordingScriptBattle::settled, false},
        {&RecordingScriptBattle::canAct, false},
    };
    for (const Case& c : cases) {
        // One flag blocks at a time and is put back afterwards, which shows that each alone is
        // enough to withhold control.
        battle.*c.field = c.blocking;
        EXPECT_FALSE(simulator.NodeAwaitControl(node));
        battle.*c.field = !c.blocking;
        EXPECT_TRUE(simulator.NodeAwaitControl(node));
    }
}

TEST_F(ConditionFixture, IsFacingComparesTheShapeWithTheUnitsSide)
{
    ScriptNodeIsFacing node;
    node.target = Entity::ID(3);
    EXPECT_FALSE(simulator.NodeIsFacing(node)); // no unit of the player
    battle.activeUnitPlayers = true;
    // A target that is gone counts as faced, so the script is not held up by it.
    EXPECT_TRUE(simulator.NodeIsFacing(node)); // target gone
    battle.activeUnitPosition = {100.0f, 0.0f};
    // The shape is 50 to the left of the unit at x = 100, so facing 1 looks away from it and
    // facing -1 looks at it.
    battle.shapes[3] = {50.0f, 0.0f};
    battle.facing = 1.0f;
    EXPECT_FALSE(simulator.NodeIsFacing(node));
    battle.facing = -1.0f;
    EXPECT_TRUE(simulator.NodeIsFacing(node));
}

} // namespace
} // namespace qrn::test
