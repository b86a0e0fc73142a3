// Zones: their tiles from the widening searches, lookups, the banner when the crew stands in an
// objective zone, and the turn-end check that completes zone objectives.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/BattleMenus.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/MarkerSimulator.h"
#include "Game/Battle/MissionSimulator.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/Physics/FrameTime.h"
#include "Game/World/GameObject.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"

namespace qrn::test {
namespace marker_simulator_test {

// Holds one map of two rows by twenty columns and a zone definition. The tests either spawn a zone
// object and let the simulator build the zone from it, or write a finished zone straight into the
// map when only lookups or the banner matter.
class MarkerSimulatorTest : public TacticsPartsTest
{
protected:
    // The map has to be added in the initializer list, because a reference member must be bound
    // before the body runs.
    MarkerSimulatorTest() : ship(AddMap({"11111111111111111111", "11111111111111111111"}))
    {
        GameObjectDefinition& zone = Define<GameObjectDefinition>("objective_zone");
        zone.SpecialType = SmartObjectType::Zone;
        zone.CollisionBox = {-10.0f, -10.0f, 20.0f, 10.0f};
    }
    ~MarkerSimulatorTest() override
    {
        // The definition tables outlive the fixture, so what a test defined is taken out again
        // here. The queued steps go first, before the definitions.
        world.sequenceQueue.clear();
        ClearTable<GameObjectDefinition>();
        ClearTable<MissionObjectiveDefinition>();
    }

    MarkerSimulator& Markers() { return simulator.GetMarkerSimulator(); }

    // A zone object on the cell of the ship, known to the ship by name.
    GameObject& ZoneObject(const std::string& name, int x)
    {
        // For x = 3 the foot lies at 3.5 tile widths, the middle of column 3, and at 2 tile
        // heights, the lower edge of row 1. The object then counts as standing on tile (3, 1).
        const fpVector2 foot{(static_cast<float>(x) + 0.5f) * kTileWidthUnits, 2.0f * kTileHeightUnits};
        GameObject* object = simulator.GetEntitySimulator().SpawnGameObject(foot, "objective_zone", false);
        // CreateZone finds the map through this id; with an id that no map has, it makes no zone.
        object->ownerMapId = ship.id;
        ship.NamedEntities[name] = static_cast<std::int32_t>(object->id.value);
        return *object;
    }

    // A zone of the given tiles, as CreateZone leaves it.
    TileMapZone& Zone(const std::string& name, std::vector<iVector2> tiles, ZoneType type = ZoneType::ZoneObjective)
    {
        // The reference points into ship.Zones, so use it before another zone is added.
        TileMapZone& zone = ship.Zones.emplace_back();
        zone.Active = true;
        zone.Type = type;
        zone.Route = std::move(tiles);
        zone.Name = name;
        // The size is read after the zone was added: the first zone gets 901, the second 902. No
        // object is spawned for these ids.
        zone.EntityId = 900 + static_cast<std::int32_t>(ship.Zones.size());
        return zone;
    }

    // Counts the banners held at this moment, not all that were ever shown; one whose time has run
    // out is no longer counted.
    std::size_t Banners() const { return standIns->menus.banners.size(); }

    // Puts the unit on the cell, standing.
    void StandAt(Actor& unit, int x)
    {
        // Only the node and the path change. An empty path is what makes the unit count as
        // standing.
        unit.locomotion.node = simulator.GetTileMapSimulator().GetNode({x, 1});
        unit.locomotion.path = MovePath();
    }

    TileMap& ship;
};

TEST_F(MarkerSimulatorTest, TheBannerShowsOncePerEntryAndNotForAWalkThrough)
{
    Zone("hold", {{2, 1}, {3, 1}});
    Actor& a = AddUnit(2, 1, "crew");
    Actor& b = AddUnit(8, 1, "crew");
    // Both units are listed as crew, so b on column 8 holds the banner back although a already
    // stands on tile (2, 1).
    world.crewIds = {static_cast<std::int32_t>(a.id.value), static_cast<std::int32_t>(b.id.value)};

    Markers().Update();
    EXPECT_EQ(Banners(), 0u) << "one of the crew is outside";
    StandAt(b, 3);
    // A single link left in the path makes b a walker, even though its node is already inside the
    // zone.
    b.locomotion.path.links.push_back({});
    Markers().Update();
    EXPECT_EQ(Banners(), 0u) << "still walking";
    StandAt(b, 3);
    Markers().Update();
    EXPECT_EQ(Banners(), 1u) << "entered";
    // Gone from the queue, it is not shown again while the crew stays.
    standIns->menus.Update(kBannerShowSeconds + 1.0f);
    Markers().Update();
    EXPECT_EQ(Banners(), 0u) << "once per entry";
    StandAt(a, 6);
    // The absence must be seen by an update of its own. Without this call the unit would go from 2
    // to 6 and back unnoticed, and no second banner would come.
    Markers().Update();
    StandAt(a, 2);
    Markers().Update();
    EXPECT_EQ(Banners(), 1u) << "leaving and coming back shows it again";
    EXPECT_EQ(standIns->menus.banners.back().name, "banner_zone");
}

// With crewIds empty there is nobody who could be outside, so the condition holds and the first
// update shows the banner.
TEST_F(MarkerSimulatorTest, WithoutCrewEveryZoneCountsAsReached)
{
    const TileMapZone& zone = Zone("hold", {{2, 1}});
    EXPECT_TRUE(Markers().IsCrewInZone(zone));
    Markers().Update();
    EXPECT_EQ(Banners(), 1u);
}

TEST_F(MarkerSimulatorTest, AZoneObjectiveCompletesOnlyAtTheTurnEndWithTheCrewStillInside)
{
    MissionObjectiveDefinition& objective = Define<MissionObjectiveDefinition>("reach");
    objective.Type = ObjectiveType::Zone;
    // The target is the name under which ZoneObject enters the object in the ship's NamedEntities.
    // The object must be there before the mission begins, or the objective clears at once.
    objective.Target = mapped_const_string_ref::Intern("hold");
    GameObject& object = ZoneObject("hold", 3);
    ObjectiveState& record = world.objectives.emplace_back();
    record.Name = objective.Name;
    record.Id = 1;
    Actor& unit = AddUnit(10, 1, "crew");
    world.crewIds = {static_cast<std::int32_t>(unit.id.value)};
    simulator.GetMissionSimulator().StartObjectives();
    simulator.GetMissionSimulator().BeginMission();
    ASSERT_EQ(record.State, ObjectiveStatus::Active);
    ASSERT_TRUE(Markers().HasZone(object.id));
    // The zone exists only after BeginMission. This reference ends when the cleared objective
    // removes the zone, so it is not used after that.
    const TileMapZone& zone = ship.Zones.back();
    ASSERT_NE(std::find(zone.Route.begin(), zone.Route.end(), iVector2(3, 1)), zone.Route.end());

    StandAt(unit, 3);
    Markers().Update();
    EXPECT_EQ(record.State, ObjectiveStatus::Active) << "reached mid-turn";
    StandAt(unit, 12);
    world.zoneTurnEndPending = true;
    Markers().Update();
    EXPECT_EQ(record.State, ObjectiveStatus::Active) << "left again before the turn ended";
    EXPECT_FALSE(world.zoneTurnEndPending);
    StandAt(unit, 3);
    // The flag asks for one check only: the update before cleared it although the crew was
    // outside, so the next turn end has to set it again.
    world.zoneTurnEndPending = true;
    Markers().Update();
    EXPECT_EQ(record.State, ObjectiveStatus::GoalReached);
    EXPECT_FALSE(Markers().HasZone(object.id)) << "the cleared objective removes its zone";
}

TEST_F(MarkerSimulatorTest, AMissingZoneObjectClearsItsObjectiveWhenItStarts)
{
    MissionObjectiveDefinition& objective = Define<MissionObjectiveDefinition>("reach");
    objective.Type = ObjectiveType::Zone;
    // No object is registered under this name. The objective goes straight to GoalReached instead
    // of waiting for a zone that cannot be entered.
    objective.Target = mapped_const_string_ref::Intern("nowhere");
    ObjectiveState& record = world.objectives.emplace_back();
    record.Name = objective.Name;
    record.Id = 1;
    simulator.GetMissionSimulator().StartObjectives();
    simulator.GetMissionSimulator().BeginMission();
    EXPECT_EQ(record.State, ObjectiveStatus::GoalReached);
    EXPECT_TRUE(ship.Zones.empty());
}

TEST_F(MarkerSimulatorTest, LookupsFindZonesByObjectNameTileAndOwner)
{
    GameObject& object = ZoneObject("hold", 4);
    EXPECT_EQ(Markers().FindZoneObject("hold"), &object);
    EXPECT_EQ(Markers().FindZoneObject("other"), nullptr);

    const std::int32_t objectiveOwner = Zone("hold", {{1, 1}}).EntityId;
    // Both zones hold tile (1, 1) and the objective zone comes first in the list, so the lookup
    // has to go by type and not take the first match.
    const std::int32_t evacuationOwner = Zone("", {{1, 1}, {2, 1}}, ZoneType::Evacuation).EntityId;
    EXPECT_EQ(Markers().FindZoneAtTile({1, 1}), evacuationOwner) << "objective zones are passed over";
    // Zero is the answer when no zone covers the tile.
    EXPECT_EQ(Markers().FindZoneAtTile({5, 1}), 0);
    EXPECT_TRUE(Markers().HasZone(Entity::ID(static_cast<std::uint32_t>(objectiveOwner))));
    Markers().RemoveZone(Entity::ID(static_cast<std::uint32_t>(objectiveOwner)));
    EXPECT_FALSE(Markers().HasZone(Entity::ID(static_cast<std::uint32_t>(objectiveOwner))));
    EXPECT_TRUE(Markers().HasZone(Entity::ID(static_cast<std::uint32_t>(evacuationOwner))));
}

TEST_F(MarkerSimulatorTest, AZoneWidensItsSearchUntilItHoldsEnoughFreeTiles)
{
    GameObject& object = ZoneObject("hold", 9);
    auto limited = std::make_shared<EncounterDefinition>();
    struct Case
    {
        std::int32_t limit;
        const char* name;
    };
    std::vector<std::size_t> sizes;
    // The map has 40 tiles, so a limit of 100 can never be met and the search runs to its widest
    // step. The result must then be larger than for a limit of 1.
    for (const Case& c : {Case{1, "the first search is enough"}, Case{100, "none is: the widest search stays"}}) {
        SCOPED_TRACE(c.name);
        // Each case starts without zones, so that front() is the zone just made.
        ship.Zones.clear();
        limited->CharacterLimit = c.limit;
        world.encounter = limited;
        Markers().CreateZone(ZoneType::Evacuation, std::string(), object);
        ASSERT_EQ(ship.Zones.size(), 1u);
        const TileMapZone& zone = ship.Zones.front();
        EXPECT_TRUE(zone.Active);
        EXPECT_FALSE(zone.Entered);
        EXPECT_EQ(zone.EntityId, static_cast<std::int32_t>(object.id.value));
        EXPECT_NE(std::find(zone.Route.begin(), zone.Route.end(), iVector2(9, 1)), zone.Route.end());
        sizes.push_back(zone.Route.size());
    }
    world.encounter.reset();
    EXPECT_LT(sizes[0], sizes[1]);

    // An object whose ship is not in the World makes no zone.
    ship.Zones.clear();
    object.ownerMapId = Entity::ID(4242);
    Markers().CreateZone(ZoneType::Evacuation, std::string(), object);
    EXPECT_TRUE(ship.Zones.empty());
}

} // namespace marker_simulator_test
} // namespace qrn::test
