// Floating texts: stacking above a unit, following, scaling, pushing apart and expiring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/WorldTextSimulator.h"
#include "Game/Definitions/Mission/WorldTextDefinition.h"
#include "Game/Physics/FrameTime.h"
#include "Game/World/WorldText.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"

namespace qrn::test {
namespace {

// Each test gets a fresh fixture, so the constructor fills the global WorldTextDefinition table
// again before every test. Tests hold on to an Entity::ID rather than a pointer and look the text
// up through Text() each time, because a text can expire between two steps.
class WorldTextSimulatorTest : public TacticsPartsTest
{
protected:
    WorldTextSimulatorTest()
    {
        // The reference stays good while further definitions are added, since Define allocates
        // each one separately and the table holds only a shared pointer to it.
        WorldTextDefinition& stacked = Define<WorldTextDefinition>("stacked");
        stacked.SpawnDelay = 0.3f;
        // With 0.3 per text and a limit of 0.5, two texts fit: the unit's timer reads 0 and then
        // 0.3 when they are shown, but 0.6 for the third.
        stacked.IgnoreWhenOver = 0.5f;
        stacked.Velocity = {0.0f, -10.0f};
        WorldTextDefinition& free = Define<WorldTextDefinition>("free");
        free.SpawnDelay = -0.2f;
        WorldTextDefinition& attached = Define<WorldTextDefinition>("attached");
        attached.AttachToEntity = true;
        attached.SpawnDelay = 0.0f;
        attached.Velocity = {0.0f, -20.0f};
        attached.Offset = {0.0f, -5.0f};
        attached.ScaleStart = 2.0f;
        attached.Scale = 1.0f;
        attached.ScaleTime = 0.5f;
        WorldTextDefinition& pushed = Define<WorldTextDefinition>("pushed");
        pushed.Velocity = {0.0f, 0.0f};
        pushed.PushApartDistance = 40.0f;
        pushed.Fade = 0.5f;
        pushed.FadeDelay = 0.0f;
        AddMap({"11111", "11111"});
    }
    // The table is global and outlives the fixture. Left uncleared, the next Define of "stacked"
    // would repoint the index and leave the old entry behind in Definitions.
    ~WorldTextSimulatorTest() override { ClearTable<WorldTextDefinition>(); }

    WorldTextSimulator& Texts() { return simulator.GetWorldTextSimulator(); }
    // Texts join the World with the entity queues.
    void Flush()
    {
        simulator.GetEntitySimulator().ProcessPendingEntities();
        simulator.GetEntitySimulator().ProcessDestroyQueue();
    }
    // The flush comes after the update, so a text that expires during the update is already gone
    // from the registry when Step returns.
    void Step(float dt)
    {
        FrameTime frame;
        frame.dt = dt;
        Texts().Update(frame);
        Flush();
    }
    // Finds a text only after Flush has brought it into the World, so call Flush between showing a
    // text and looking it up. The type is checked before the cast, and an id that belongs to
    // another kind of entity gives null just like an unknown one.
    WorldText* Text(Entity::ID id) const
    {
        Entity* found = world.registry.Find(id);
        return found != nullptr && found->type == EntityType::WorldText ? static_cast<WorldText*>(found) : nullptr;
    }
};

TEST_F(WorldTextSimulatorTest, TextsAboveOneUnitQueueUpAndTheSurplusIsDropped)
{
    Actor& unit = AddUnit(1, 1, "crew");
    const Entity::ID first = Texts().ShowActorWorldText(unit, "stacked", "one");
    const Entity::ID second = Texts().ShowActorWorldTextFormatted(unit, "stacked", "two", "icon");
    const Entity::ID third = Texts().ShowActorWorldText(unit, "stacked", "three");
    EXPECT_TRUE(first.IsValid());
    EXPECT_TRUE(second.IsValid());
    EXPECT_FALSE(third.IsValid());
    // Two accepted texts add 0.3 each. The dropped third adds nothing, or this would read 0.9.
    EXPECT_FLOAT_EQ(unit.worldTextTimer, 0.6f);
    Flush();
    ASSERT_NE(Text(first), nullptr);
    ASSERT_NE(Text(second), nullptr);
    EXPECT_EQ(Text(first)->startDelay, 0.0f);
    EXPECT_FLOAT_EQ(Text(second)->startDelay, 0.3f);
    EXPECT_EQ(Text(second)->text, "two");
    EXPECT_EQ(Text(second)->argument, "icon");
    // Above the unit's bounds: top centre.
    const fpRect bounds = unit.GetBounds();
    EXPECT_FLOAT_EQ(Text(first)->GetPosition().x, bounds.x + bounds.width * 0.5f);
    EXPECT_FLOAT_EQ(Text(first)->GetPosition().y, bounds.y);

    // The waiting text stays put until its delay has run.
    const fpVector2 waiting = Text(second)->GetPosition();
    // 0.2 s is shorter than the second text's delay of 0.3 s, so only the first one moves, by -10
    // x 0.2 = -2. The unit's timer runs down by the same step, from 0.6 to 0.4.
    Step(0.2f);
    EXPECT_EQ(Text(second)->GetPosition().y, waiting.y);
    EXPECT_FLOAT_EQ(Text(first)->GetPosition().y, bounds.y - 2.0f);
    EXPECT_FLOAT_EQ(unit.worldTextTimer, 0.4f);
    // Below IgnoreWhenOver again: a new text is taken.
    EXPECT_TRUE(Texts().ShowActorWorldText(unit, "stacked", "four").IsValid());
}

TEST_F(WorldTextSimulatorTest, ANegativeDelayNeverDropsAndStartsTheNextAtOnce)
{
    Actor& unit = AddUnit(1, 1, "crew");
    std::vector<Entity::ID> made;
    for (int i = 0; i < 4; ++i)
        made.push_back(Texts().ShowActorWorldTextDefault(unit, "free"));
    Flush();
    for (const Entity::ID id : made) {
        ASSERT_NE(Text(id), nullptr);
        EXPECT_LE(Text(id)->startDelay, 0.0f);
    }
    // The delays are not summed: four texts at -0.2 each would otherwise leave -0.8.
    EXPECT_FLOAT_EQ(unit.worldTextTimer, -0.2f);
}

TEST_F(WorldTextSimulatorTest, AnAttachedTextFollowsItsUnitUntilItIsGone)
{
    Actor& unit = AddUnit(1, 1, "crew");
    const Entity::ID id = Texts().ShowActorWorldText(unit, "attached", "hi");
    Flush();
    ASSERT_NE(Text(id), nullptr);
    EXPECT_FLOAT_EQ(Text(id)->scale, 2.0f);
    Step(0.25f);
    fpRect bounds = unit.GetBounds();
    // The first 5 is the definition's offset, the second the drift so far, 20 x 0.25.
    EXPECT_FLOAT_EQ(Text(id)->GetPosition().y, bounds.y - 5.0f - 5.0f);
    // Halfway through ScaleTime, the scale is halfway from 2 to 1.
    EXPECT_FLOAT_EQ(Text(id)->scale, 1.5f);
    // The move shifts x only. The following checks thus show that the text follows its unit
    // sideways while the drift gathered before the move, now 20 x 0.5 = 10, is kept.
    unit.SetPosition(unit.GetPosition() + fpVector2(100.0f, 0.0f));
    Step(0.25f);
    bounds = unit.GetBounds();
    EXPECT_FLOAT_EQ(Text(id)->GetPosition().x, bounds.x + bounds.width * 0.5f);
    EXPECT_FLOAT_EQ(Text(id)->GetPosition().y, bounds.y - 5.0f - 10.0f);
    EXPECT_FLOAT_EQ(Text(id)->scale, 1.0f);
    // The unit leaves: the text keeps drifting with its velocity.
    const fpVector2 last = Text(id)->GetPosition();
    // The last position was copied beforehand, so the checks below no longer need the unit. Only
    // the velocity acts now: 20 x 0.5 = 10 further up.
    simulator.GetEntitySimulator().DestroyEntity(unit, true);
    Flush();
    Step(0.5f);
    EXPECT_FLOAT_EQ(Text(id)->GetPosition().x, last.x);
    EXPECT_FLOAT_EQ(Text(id)->GetPosition().y, last.y - 10.0f);
}

TEST_F(WorldTextSimulatorTest, TextsOnOnePointPushApartSidewaysAndExpire)
{
    const Entity::ID a = Texts().SpawnFormatted({100.0f, 50.0f}, "pushed", "1", "");
    const Entity::ID b = Texts().SpawnFormatted({100.0f, 50.0f}, "pushed", "2", "");
    Flush();
    ASSERT_NE(Text(a), nullptr);
    ASSERT_NE(Text(b), nullptr);
    Step(0.1f);
    // The first moves left by the least share 0.5 at full overlap: 0.1 x 1 x 25 x 0.5.
    EXPECT_FLOAT_EQ(Text(a)->GetPosition().x, 100.0f - 1.25f);
    EXPECT_FLOAT_EQ(Text(a)->GetPosition().y, 50.0f);
    // The second sees the first on its left and moves right.
    EXPECT_GT(Text(b)->GetPosition().x, 100.0f);
    // A fade of 0.5 s without delay: gone in the step that reaches it.
    Step(0.3f);
    EXPECT_NE(Text(a), nullptr);
    Step(0.15f);
    EXPECT_EQ(Text(a), nullptr);
    EXPECT_EQ(Text(b), nullptr);
}

} // namespace
} // namespace qrn::test
