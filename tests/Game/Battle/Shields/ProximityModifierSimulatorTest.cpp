/*
 * Tests how shield generators shield nearby enemy units during a battle. Each test builds units
 * and generators on a small flat map, calls Update on the proximity simulator and reads the
 * outcome from the units' modifiers and from the generator and unit pairs in the shared world.
 * Update has to run after every change of position, alertness or generator state, because the
 * expectations describe the result of the latest pass. Several tests run more than one pass, since
 * a shield held in the previous frame affects the next decision.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/ProximityModifierSimulator.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/World/GameObject.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"
#include "tests/Game/DefineSupport.h"

namespace qrn {
namespace proximity_modifier_test {

using Pair = ProximityModifierSimulator::Pair;

class ProximityModifierTest : public test::TacticsPartsTest
{
protected:
    // The modifier table is static and shared between tests, so it is emptied before the one
    // shield modifier is defined. The solid bottom row of the map is the floor under row 2, where
    // the units are placed.
    ProximityModifierTest()
    {
        test::ClearTable<ModifierDefinition>();
        test::Define<ModifierDefinition>(kShield);
        AddMap({"............", "............", "............", "############"});
        proximity = &simulator.GetProximityModifierSimulator();
    }
    ~ProximityModifierTest() override { test::ClearTable<ModifierDefinition>(); }

    // An alerted enemy on row 2 whose definition names the shield modifier.
    Actor& AddEnemy(int x, float rangeMultiplier = 1.0f, const char* modifier = kShield)
    {
        Actor& unit = AddUnit(x, 2, "pirates", [&](ActorDefinition& definition) {
            definition.ShieldRangeMultiplier = rangeMultiplier;
            definition.ShieldModifier = mapped_const_string_ref::Intern(modifier);
        });
        unit.alerted = true;
        return unit;
    }
    // A running generator whose centre lies `distance` units left of the unit's centre.
    GameObject& AddGenerator(float range, const Actor& unit, float distance)
    {
        auto definition = std::make_shared<GameObjectDefinition>();
        definition->SpecialType = SmartObjectType::ShieldGenerator;
        definition->Range = range;
        auto made = std::make_unique<GameObject>(0, definition);
        // The id is taken before registration, and release() ends the unique_ptr's ownership, so
        // the fixture never deletes the generator itself. Tests take it out of the world through
        // Remove.
        made->id = world.TakeEntityId();
        GameObject& generator = *made.release();
        simulator.GetEntitySimulator().RegisterEntity(generator);
        generator.interaction.Active = true;
        PlaceLeftOf(generator, unit, distance);
        return generator;
    }
    // Moves the entity so that its centre lies `distance` units left of the unit's centre.
    static void PlaceLeftOf(Entity& entity, const Actor& unit, float distance)
    {
        const fpVector2 target = unit.GetCenter() - fpVector2(distance, 0.0f);
        // SetPosition takes the entity's position, not its centre, so the position is shifted by
        // the gap between the centres. With a unit centre at x 500 and a distance of 300 the
        // target is 200; a generator centred at 20 then moves by 180.
        entity.SetPosition(entity.GetPosition() + (target - entity.GetCenter()));
    }
    static void MoveBy(Actor& unit, float dx) { unit.SetPosition(unit.GetPosition() + fpVector2(dx, 0.0f)); }
    // Destruction is queued, so the queue is processed at once to let the next Update run without
    // the entity. The caller's reference must not be used afterwards.
    void Remove(Entity& entity)
    {
        EntitySimulator& entities = simulator.GetEntitySimulator();
        entities.DestroyEntity(entity, true);
        entities.ProcessDestroyQueue();
    }

    static constexpr const char* kShield = "shielded";
    // Borrowed from the simulator, which owns it.
    ProximityModifierSimulator* proximity = nullptr;
};

TEST_F(ProximityModifierTest, TheReachIsInclusiveAndScaledByTheUnitsMultiplier)
{
    struct Case
    {
        const char* name;
        float range;
        float multiplier;
        float distance;
        bool shielded;
    };
    // The reach is the generator's range times the unit's multiplier: 150 * 2.0 gives 300, which
    // still includes a unit at 300, while 300 * 0.5 gives 150 and leaves out one at 151.
    const std::vector<Case> cases{
        {"exactly at the reach", 300.0f, 1.0f, 300.0f, true},
        {"just beyond it", 300.0f, 1.0f, 301.0f, false},
        {"a doubled reach", 150.0f, 2.0f, 300.0f, true},
        {"a halved reach", 300.0f, 0.5f, 151.0f, false},
    };
    std::int32_t column = 3;
    for (const Case& c : cases) {
        // Units of earlier cases stay on the map, so each case uses a new column: 3, 5, 7, then 9.
        Actor& unit = AddEnemy(column, c.multiplier);
        column += 2;
        GameObject& generator = AddGenerator(c.range, unit, c.distance);
        proximity->Update();
        EXPECT_EQ(unit.HasModifier(kShield), c.shielded) << c.name;
        const Pair pair{static_cast<std::int32_t>(generator.id.value), static_cast<std::int32_t>(unit.id.value)};
        // Looks for this one pair instead of comparing the whole list, because units left from
        // earlier cases may be in reach too.
        const bool paired =
            std::find(world.shieldPairs.begin(), world.shieldPairs.end(), pair) != world.shieldPairs.end();
        EXPECT_EQ(paired, c.shielded) << c.name;
        // The generator goes before the next case starts, so it cannot shield that case's unit.
        Remove(generator);
        proximity->Update();
        EXPECT_FALSE(unit.HasModifier(kShield)) << c.name;
    }
}

// A range of 300 plus the margin of 50 keeps an existing shield up to 350, but a new shield needs
// 300. The generator stays still to the left, so moving the unit right adds to the distance: 280 +
// 69 = 349 keeps the shield and 351 loses it.
TEST_F(ProximityModifierTest, AShieldedUnitKeepsItsShieldFiftyUnitsFurtherOut)
{
    // Distances stay a unit clear of each edge: positions pass through the physics body.
    Actor& kept = AddEnemy(6);
    AddGenerator(300.0f, kept, 280.0f);
    proximity->Update();
    ASSERT_TRUE(kept.HasModifier(kShield));

    MoveBy(kept, 69.0f); // 349 units out
    proximity->Update();
    EXPECT_TRUE(kept.HasModifier(kShield));
    // The unit has not moved, so this pass shows that a shield kept only by the margin counts as a
    // shield for the following frame.
    proximity->Update();
    EXPECT_TRUE(kept.HasModifier(kShield)) << "the margin holds frame after frame";

    MoveBy(kept, 2.0f); // 351 units out
    proximity->Update();
    EXPECT_FALSE(kept.HasModifier(kShield));
    // Coming back into the margin is not enough without a shield in the last frame.
    MoveBy(kept, -2.0f);
    proximity->Update();
    EXPECT_FALSE(kept.HasModifier(kShield));
    // Back at 280, inside the plain range, the unit gains a shield without having had one.
    MoveBy(kept, -69.0f);
    proximity->Update();
    EXPECT_TRUE(kept.HasModifier(kShield));
}

TEST_F(ProximityModifierTest, PlayerUnitsQuietEnemiesAndUnshieldableUnitsAreNeverChanged)
{
    Actor& player = AddUnit(5, 2, "crew", [](ActorDefinition& definition) {
        definition.ShieldModifier = mapped_const_string_ref::Intern(kShield);
    });
    // Alerted like the shielded enemy and naming the same modifier, so its side is what rules it
    // out.
    player.alerted = true;
    Actor& quiet = AddEnemy(6);
    quiet.alerted = false;
    Actor& plain = AddEnemy(7, 1.0f, "");
    Actor& shielded = AddEnemy(8);
    AddGenerator(1000.0f, shielded, 200.0f);
    proximity->Update();
    EXPECT_TRUE(shielded.HasModifier(kShield));
    EXPECT_FALSE(player.HasModifier(kShield));
    EXPECT_FALSE(quiet.HasModifier(kShield));
    EXPECT_FALSE(plain.HasModifier(kShield));
    // Only the shielded enemy is paired.
    ASSERT_EQ(world.shieldPairs.size(), 1u);
    EXPECT_EQ(world.shieldPairs[0].second, static_cast<std::int32_t>(shielded.id.value));
}

TEST_F(ProximityModifierTest, EveryGeneratorInReachAddsAPairAndThePairsAreSorted)
{
    Actor& first = AddEnemy(8);
    Actor& second = AddEnemy(9);
    GameObject& near = AddGenerator(500.0f, first, 100.0f);
    GameObject& far = AddGenerator(500.0f, first, 300.0f);
    proximity->Update();
    const auto id = [](const Entity& entity) { return static_cast<std::int32_t>(entity.id.value); };
    std::vector<Pair> expected{
        {id(near), id(first)}, {id(near), id(second)}, {id(far), id(first)}, {id(far), id(second)}};
    // Pairs order by generator id, then unit id. Sorting the expected list keeps the test
    // independent of how ids are handed out.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(world.shieldPairs, expected);
    EXPECT_TRUE(std::is_sorted(world.shieldPairs.begin(), world.shieldPairs.end()));
}

TEST_F(ProximityModifierTest, AGeneratorOfNoRangeShieldsOnlyTheUnitItHangsOn)
{
    Actor& carrier = AddEnemy(6);
    Actor& beside = AddEnemy(7);
    GameObject& generator = AddGenerator(0.0f, carrier, 0.0f);
    // The binding is keyed by the generator's id and names the carrier. With a range of zero it is
    // this link that shields the carrier, and no pair is recorded for it.
    world.entityBindings[static_cast<std::int32_t>(generator.id.value)] =
        EntityBinding{static_cast<std::int32_t>(carrier.id.value), {}};
    proximity->Update();
    EXPECT_TRUE(carrier.HasModifier(kShield));
    EXPECT_FALSE(beside.HasModifier(kShield));
    EXPECT_TRUE(world.shieldPairs.empty());
}

TEST_F(ProximityModifierTest, UnitsLoseTheirShieldWhenTheLastGeneratorIsRemovedOrStopped)
{
    struct Case
    {
        const char* name;
        bool remove;
    };
    for (const Case& c : {Case{"removed", true}, Case{"deactivated", false}}) {
        Actor& unit = AddEnemy(6);
        GameObject& generator = AddGenerator(300.0f, unit, 200.0f);
        proximity->Update();
        ASSERT_TRUE(unit.HasModifier(kShield)) << c.name;
        if (c.remove)
            Remove(generator);
        else
            generator.interaction.Active = false;
        proximity->Update();
        EXPECT_FALSE(unit.HasModifier(kShield)) << c.name;
        EXPECT_TRUE(world.shieldPairs.empty()) << c.name;
        EXPECT_TRUE(proximity->GetActiveGenerators().empty()) << c.name;
        // Started again, the generator shields again.
        if (!c.remove) {
            generator.interaction.Active = true;
            proximity->Update();
            EXPECT_TRUE(unit.HasModifier(kShield)) << c.name;
            Remove(generator);
            proximity->Update();
        }
        // The unit stays on column 6, where the next case adds its own. Without the alert it can
        // no longer be shielded.
        unit.alerted = false;
    }
}

TEST_F(ProximityModifierTest, AGeneratorOrUnitTheCrewHasNotSeenDoesNotCount)
{
    Actor& unit = AddEnemy(6);
    GameObject& generator = AddGenerator(300.0f, unit, 240.0f);
    // At 240 units the generator is within its range of 300 and running, so the hidden tile is
    // what keeps it out of the active list.
    Hide(*world.GetTileMapAt(generator.GetTilePosition()), generator.GetTilePosition().x,
         generator.GetTilePosition().y);
    proximity->Update();
    EXPECT_TRUE(proximity->GetActiveGenerators().empty());
    EXPECT_FALSE(unit.HasModifier(kShield));
}

} // namespace proximity_modifier_test
} // namespace qrn
