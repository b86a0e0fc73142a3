// Reinforcement waves through the enemy ship's spawn points: which points a wave uses, how the
// budget is shared, where the units land, whether they may act, and how their arrival shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Actions/ActionSpawnActor.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/World/Graph.h"
#include "Game/World/SpawnCounts.h"
#include "Game/World/TileMap.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"

namespace qrn::test {
namespace combat_reinforcements_test {

constexpr std::int32_t kAnyPriority = std::numeric_limits<std::int32_t>::max();

class CombatReinforcementsTest : public TacticsPartsTest
{
protected:
    // One room two rows high, units on its bottom row 1; its first column is hull wall.
    CombatReinforcementsTest()
    {
        ship = &AddMap({"W111111111", "W111111111"});
        world.enemyShipId = ship->id;
        GameObjectDefinition& point = Define<GameObjectDefinition>("spawner");
        point.HitPoints = 10;
        point.CollisionBox = {-10.0f, -10.0f, 20.0f, 10.0f};
        ActorDefinition& grunt = Define<ActorDefinition>("grunt");
        grunt.Faction = mapped_const_string_ref::Intern("pirates");
        grunt.HitPoints = 5;
        grunt.ActionsPerTurn = 2;
        grunt.WalkDistance = 4.0f;
        grunt.SpawnCost = 1.0f;
        grunt.CollisionBox = {-30.0f, -100.0f, 60.0f, 100.0f};
    }
    // The grunts stay in the actor table: the Simulator's teardown still composes their definition.
    ~CombatReinforcementsTest() override { ClearTable<GameObjectDefinition>(); }

    CombatSimulator& Combat() { return simulator.GetCombatSimulator(); }
    static ActorDefinition& Grunt() { return const_cast<ActorDefinition&>(*ActorDefinition::Find("grunt")); }

    // A spawn point of the priority on the bottom row, listed by the ship's room.
    GameObject& Point(int x, std::int32_t priority = 0)
    {
        const fpVector2 foot{(static_cast<float>(x) + 0.5f) * kTileWidthUnits, 2.0f * kTileHeightUnits};
        GameObject* point = simulator.GetEntitySimulator().SpawnGameObject(foot, "spawner", false);
        point->properties["SpawnPrio"] = Variant(priority);
        ship->Rooms[1].SpawnPointIds.push_back(static_cast<std::int32_t>(point->id.value));
        ship->HighestSpawnPriority = std::max(ship->HighestSpawnPriority, priority);
        return *point;
    }

    // The encounter with one tier 1 of grunts.
    void Tier(std::int32_t doors, ReinforcementPosition position, std::int32_t priority = kAnyPriority)
    {
        auto encounter = std::make_shared<EncounterDefinition>();
        ReinforcementTier& tier = encounter->Reinforcements.emplace_back();
        tier.Tier = 1;
        tier.Doors = doors;
        tier.Position = position;
        tier.SpecificPriority = priority;
        tier.Entries.push_back({mapped_const_string_ref::Intern("grunt")});
        world.encounter = encounter;
    }

    // The spawn point of every unit waiting to join, in order: the point on the tile it arrived on.
    std::vector<Entity::ID> PointsUsed() const
    {
        std::vector<Entity::ID> points;
        for (const Actor* unit : Spawned()) {
            for (const std::int32_t id : ship->Rooms[1].SpawnPointIds) {
                const GameObject* point = world.registry.GetGameObject(Entity::ID(static_cast<std::uint32_t>(id)));
                if (point != nullptr && point->GetTilePosition() == unit->GetTilePosition())
                    points.push_back(point->id);
            }
        }
        return points;
    }

    std::vector<Actor*> Spawned() const
    {
        std::vector<Actor*> units;
        for (Entity* entity : world.pendingAddQueue) {
            if (entity->IsActor())
                units.push_back(static_cast<Actor*>(entity));
        }
        return units;
    }

    // Where a spawned unit ends up: the end of its path, else where it stands.
    static iVector2 LandingOf(const Actor& unit)
    {
        return unit.locomotion.HasPath() ? unit.locomotion.path.goal : unit.GetTilePosition();
    }

    TileMap* ship = nullptr;
};

// Two doors share the budget 4 over three points: each visited point adds 2 to the share, what a
// point leaves carries to the next, and the third point is never used.
TEST_F(CombatReinforcementsTest, DoorsShareTheBudgetAndCarryTheRest)
{
    struct Case
    {
        float cost;
        std::vector<int> perPoint;
        float spent;
    };
    const Case cases[] = {{1.0f, {2, 2, 0}, 4.0f}, {1.5f, {1, 1, 0}, 3.0f}, {3.0f, {0, 1, 0}, 3.0f}};
    const GameObject& a = Point(2);
    const GameObject& b = Point(5);
    const GameObject& c = Point(8);
    Tier(2, ReinforcementPosition::Nearest);
    for (const Case& test : cases) {
        world.spawnCounts = SpawnCounts();
        Grunt().SpawnCost = test.cost;
        EXPECT_EQ(Combat().SpawnReinforcements(1, 4.0f, ship->id, kAnyPriority), test.spent) << test.cost;
        const std::vector<Entity::ID> used = PointsUsed();
        std::vector<int> perPoint;
        for (const GameObject* point : {&a, &b, &c})
            perPoint.push_back(static_cast<int>(std::count(used.begin(), used.end(), point->id)));
        EXPECT_EQ(perPoint, test.perPoint) << test.cost;
        simulator.GetEntitySimulator().ProcessPendingEntities();
    }
}

// A tier's "SpecificPriority" keeps only the points of exactly that priority when some point
// reaches it, none when it falls between; above them all every point serves, lowest first.
TEST_F(CombatReinforcementsTest, SpecificPriorityChoosesThePoints)
{
    const GameObject& five = Point(2, 5);
    const GameObject& one = Point(5, 1);
    const GameObject& three = Point(8, 3);
    struct Case
    {
        std::int32_t priority;
        std::vector<Entity::ID> used;
    };
    const Case cases[] = {{3, {three.id}}, {2, {}}, {kAnyPriority, {one.id, three.id, five.id}}};
    for (const Case& test : cases) {
        world.spawnCounts = SpawnCounts();
        Tier(3, ReinforcementPosition::Nearest, test.priority);
        Combat().SpawnReinforcements(1, 3.0f, ship->id, test.priority);
        EXPECT_EQ(PointsUsed(), test.used) << test.priority;
        simulator.GetEntitySimulator().ProcessPendingEntities();
    }
}

// Points are ordered by their distance to the crew; equal distances keep the level's order.
TEST_F(CombatReinforcementsTest, PositionOrdersByCrewDistanceKeepingTies)
{
    Actor& crewman = AddUnit(5, 1, "crew");
    world.crewIds.push_back(static_cast<std::int32_t>(crewman.id.value));
    const GameObject& near = Point(6);
    const GameObject& right = Point(7);
    const GameObject& left = Point(3);
    struct Case
    {
        ReinforcementPosition position;
        std::vector<Entity::ID> used;
    };
    const Case cases[] = {{ReinforcementPosition::Farthest, {right.id, left.id, near.id}},
                          {ReinforcementPosition::Nearest, {near.id, right.id, left.id}}};
    for (const Case& test : cases) {
        world.spawnCounts = SpawnCounts();
        Tier(3, test.position);
        Combat().SpawnReinforcements(1, 3.0f, ship->id, kAnyPriority);
        EXPECT_EQ(PointsUsed(), test.used) << static_cast<int>(test.position);
        simulator.GetEntitySimulator().ProcessPendingEntities();
    }
}

// Unknown tiers, ships and disabled points spawn nothing and spend nothing.
TEST_F(CombatReinforcementsTest, NothingToUseSpendsNothing)
{
    GameObject& point = Point(4);
    Tier(1, ReinforcementPosition::Nearest);
    EXPECT_EQ(Combat().SpawnReinforcements(2, 4.0f, ship->id, kAnyPriority), 0.0f);
    EXPECT_EQ(Combat().SpawnReinforcements(1, 4.0f, point.id, kAnyPriority), 0.0f);
    point.interaction.Enabled = false;
    EXPECT_EQ(Combat().SpawnReinforcements(1, 4.0f, ship->id, kAnyPriority), 0.0f);
    EXPECT_TRUE(PointsUsed().empty());
    EXPECT_TRUE(Spawned().empty());
}

// New units keep their action points only when they arrive in the player's running turn while a
// unit of it can still act; they join the turn order right after the active unit when their
// faction is the one acting, else their faction joins the faction order.
TEST_F(CombatReinforcementsTest, ArrivalsActOnlyInARunningPlayerTurn)
{
    const GameObject& point = Point(8);
    Actor& crewman = AddUnit(2, 1, "crew");
    Actor& other = AddUnit(3, 1, "crew");
    struct Case
    {
        const char* what;
        std::string active;
        std::int32_t crewPoints;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"player can act", "crew", 1, 2}, {"player spent", "crew", 0, 0}, {"enemy turn", "pirates", 1, 0}};
    for (const Case& test : cases) {
        world.factionOrder = {"crew", "pirates"};
        world.factionIndex = test.active == "crew" ? 0 : 1;
        world.turnOrder = {static_cast<std::int32_t>(crewman.id.value), static_cast<std::int32_t>(other.id.value)};
        world.turnIndex = 0;
        crewman.actionPoints = test.crewPoints;
        crewman.movementLeft = 0.0f;
        other.actionPoints = 0;
        other.movementLeft = 0.0f;
        Combat().SpawnReinforcement(point.id, {"grunt"});
        ASSERT_EQ(Spawned().size(), 1u) << test.what;
        Actor& unit = *Spawned().front();
        EXPECT_EQ(unit.actionPoints, test.expected) << test.what;
        EXPECT_TRUE(unit.alerted) << test.what;
        EXPECT_TRUE(unit.knownTargets.count(static_cast<std::int32_t>(crewman.id.value))) << test.what;
        if (test.active == "pirates")
            EXPECT_EQ(world.turnOrder[1], static_cast<std::int32_t>(unit.id.value)) << test.what;
        else
            EXPECT_EQ(world.turnOrder.size(), 2u) << test.what;
        simulator.GetEntitySimulator().ProcessPendingEntities();
    }
    // A faction not yet in the battle joins the faction order.
    world.factionOrder = {"crew"};
    Combat().SpawnReinforcement(point.id, {"grunt"});
    EXPECT_EQ(world.factionOrder, (std::vector<std::string>{"crew", "pirates"}));
    simulator.GetEntitySimulator().ProcessPendingEntities();
}

// Units of one group never share a landing tile; tiles beside an enemy come after every other one,
// and a unit with no tile left stays where it appeared.
TEST_F(CombatReinforcementsTest, LandingTilesAreDistinctAndAvoidEnemies)
{
    const GameObject& point = Point(1);
    AddUnit(4, 1, "crew");
    Combat().SpawnReinforcement(point.id, std::vector<std::string>(6, "grunt"));
    std::vector<iVector2> landed;
    for (const Actor* unit : Spawned())
        landed.push_back(LandingOf(*unit));
    // Within reach: 1 to 6 but the crewman's own 4; 3 and 5 are beside him.
    EXPECT_EQ(landed, (std::vector<iVector2>{{1, 1}, {2, 1}, {6, 1}, {3, 1}, {5, 1}, {1, 1}}))
        << "the point's own tile at once, the tiles beside the crewman last, then no tile: it stays";
    simulator.GetEntitySimulator().ProcessPendingEntities();
}

// A point the player has not seen lets its units arrive quietly, visible at once and without a step;
// a point in sight shows them with a "spawn" step that holds the battle until it is done.
TEST_F(CombatReinforcementsTest, QuietArrivalShowsAtOnceAndShownArrivalWaitsForItsStep)
{
    const GameObject& unseen = Point(4);
    Hide(*ship, 4, 1);
    Combat().SpawnReinforcement(unseen.id, {"grunt"});
    ASSERT_EQ(Spawned().size(), 1u);
    EXPECT_FALSE(Spawned().front()->fadingOut);
    EXPECT_EQ(Spawned().front()->fadeOutLevel, 0.0f);
    EXPECT_TRUE(PendingKeys().empty());
    EXPECT_TRUE(simulator.IsIdle());

    const GameObject& seen = Point(6);
    Combat().SpawnReinforcement(seen.id, {"grunt", "unknown_kind", "grunt"});
    ASSERT_EQ(Spawned().size(), 3u) << "the unknown kind is skipped";
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_TRUE(Spawned()[i]->fadingOut);
        EXPECT_EQ(Spawned()[i]->fadeOutLevel, 1.0f);
    }
    ASSERT_EQ(PendingKeys(), std::vector<std::string>{"spawn"});
    const auto& step = static_cast<const SequenceSpawn&>(*world.sequenceQueue.back());
    EXPECT_EQ(step.spawner, seen.id);
    EXPECT_EQ(step.units, (std::vector<Entity::ID>{Spawned()[1]->id, Spawned()[2]->id}));
    EXPECT_FALSE(simulator.IsIdle());
    world.sequenceQueue.back()->done = true;
    EXPECT_TRUE(simulator.IsIdle());
    simulator.GetEntitySimulator().ProcessPendingEntities();
}

// The single-unit search: the highest priority any map holds, nearest to the position; nothing
// when no point has it.
TEST_F(CombatReinforcementsTest, FindReinforcementSpawnTakesTheNearestOfTheHighestPriority)
{
    EXPECT_FALSE(Combat().FindReinforcementSpawn({0.0f, 0.0f}).IsValid());
    Point(1, 1);
    const GameObject& far = Point(8, 2);
    const GameObject& near = Point(4, 2);
    EXPECT_EQ(Combat().FindReinforcementSpawn({60.0f, 90.0f}), near.id);
    EXPECT_EQ(Combat().FindReinforcementSpawn({1100.0f, 90.0f}), far.id);
}

// A single unit is registered at once and made ready like a wave's; walking in, it heads for a
// tile within the smaller of the asked distance and its own walk.
TEST_F(CombatReinforcementsTest, SingleUnitsSpawnReadyAndWalkIn)
{
    Actor& crewman = AddUnit(1, 1, "crew");
    Activate(crewman);
    const fpVector2 foot{5.5f * kTileWidthUnits, 2.0f * kTileHeightUnits};
    EXPECT_EQ(Combat().SpawnUnitAt(foot, "no_such_unit", true), nullptr);

    Actor* still = Combat().SpawnUnitAt(foot, "grunt", false);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(world.registry.FindActor(still->id), still);
    EXPECT_TRUE(still->alerted);
    EXPECT_EQ(still->actionPoints, 0);
    EXPECT_EQ(world.factionOrder, (std::vector<std::string>{"crew", "pirates"}));
    EXPECT_FALSE(still->locomotion.HasPath());

    Grunt().WalkDistance = 1.0f;
    Actor* walker = Combat().SpawnUnitWalkingIn("grunt", {7.5f * kTileWidthUnits, 2.0f * kTileHeightUnits}, 3.0f, true);
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->actionPoints, 2);
    ASSERT_TRUE(walker->locomotion.HasPath());
    const GraphNode* end = walker->locomotion.path.points.front().node;
    const iVector2 goal{end->tileX, end->tileY};
    EXPECT_NE(goal, iVector2(7, 1));
    EXPECT_LE(std::abs(goal.x - 7), 1) << "the unit's own walk of 1 caps the asked 3";
    EXPECT_LE(std::abs(goal.y - 1), 1);
}

// Flying in, the unit appears on its tile and heads along the offset, tile by tile through open
// air: it stops where the air ends, and an offset that starts into the floor leaves it standing.
TEST_F(CombatReinforcementsTest, SingleUnitsFlyInAlongTheOffset)
{
    Actor& crewman = AddUnit(1, 1, "crew");
    Activate(crewman);
    Grunt().IsFlying = true;
    const fpVector2 foot{5.5f * kTileWidthUnits, 2.0f * kTileHeightUnits};
    EXPECT_EQ(Combat().SpawnUnitFlyingIn(true, {1.0f, -1.0f}, "no_such_unit", foot), nullptr);

    struct Case
    {
        fpVector2 offset;
        bool flies;
        iVector2 goal;
    };
    const Case cases[] = {
        {{1.0f, -1.0f}, true, {6, 0}},
        {{0.0f, -4.0f}, true, {5, 0}},
        {{2.0f, 0.0f}, false, {5, 1}},
        {{0.0f, 0.0f}, false, {5, 1}},
    };
    for (const Case& c : cases) {
        Actor* flyer = Combat().SpawnUnitFlyingIn(false, c.offset, "grunt", foot);
        ASSERT_NE(flyer, nullptr);
        EXPECT_EQ(world.registry.FindActor(flyer->id), flyer);
        EXPECT_EQ(flyer->actionPoints, 0);
        EXPECT_EQ(flyer->GetTilePosition(), iVector2(5, 1));
        EXPECT_EQ(flyer->locomotion.HasPath(), c.flies) << c.offset.x << "," << c.offset.y;
        EXPECT_EQ(LandingOf(*flyer), c.goal) << c.offset.x << "," << c.offset.y;
        simulator.GetEntitySimulator().DestroyEntityImmediate(*flyer);
    }
    Grunt().IsFlying = false;
}

// The unit's own spawn action in the running battle: after its wait the new unit stands beside it,
// counted under it, until the per-parent limit makes the action unavailable.
TEST_F(CombatReinforcementsTest, SpawnActorActionBringsAUnitIntoTheBattle)
{
    Actor& crewman = AddUnit(1, 1, "crew");
    Actor& caller = AddUnit(6, 1, "pirates");
    Activate(caller);
    caller.actionPoints = 2;
    Grunt().MaxSpawnCountPerParent = 1;
    ActionDefinition& definition = Define<ActionDefinition>("call_grunt");
    definition.Class = mapped_const_string_ref::Intern("SpawnActor");
    definition.Properties["Spawn"] = Variant("grunt");
    definition.Properties["SpawnWithGroundMovement"] = Variant(2.0f);
    const ActionPtr action(new ActionSpawnActor(ActionDefinition::GetShared("call_grunt")));
    ActorActionSimulator& actions = tactics->GetActions();
    // As every frame does before units act: nothing is performing, so nobody is held back.
    actions.UpdateBlocking();
    EXPECT_TRUE(action->CanPerform(actions.MakeContext(caller)));

    bool done = false;
    for (int frame = 0; frame < 2 && !done; ++frame) {
        ActionStep step = actions.MakeStep(caller);
        action->UpdatePerform(0.1f, step);
        done = step.done;
    }
    std::vector<Actor*> grunts;
    for (const auto& [id, unit] : world.registry.Actors()) {
        if (unit->GetDefinition().Name == "grunt")
            grunts.push_back(unit);
    }
    ASSERT_EQ(grunts.size(), 1u);
    EXPECT_EQ(grunts[0]->GetTilePosition(), iVector2(6, 1));
    EXPECT_EQ(done, !grunts[0]->locomotion.HasPath()) << "the step waits while the grunt walks in";
    EXPECT_EQ(world.spawnCounts.GetChildCount(caller.id, grunts[0]->GetDefinition().Name), 1u);
    EXPECT_FALSE(action->CanPerform(actions.MakeContext(caller)));
    EXPECT_NE(&crewman, grunts[0]);
    ClearTable<ActionDefinition>();
}

} // namespace combat_reinforcements_test
} // namespace qrn::test
