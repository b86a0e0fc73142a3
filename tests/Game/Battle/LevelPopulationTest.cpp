/*
 * Tests how a built map and its placement list become a ship in the world. The first fixture
 * replaces the level build with a hand-made grid through members.onBuild; the second runs the real
 * LevelBuilder on bundle patches. A test calls Populate, then reads the registry, the map's fields
 * and the recorded calls, whose order shows the order of the steps. Expected positions follow one
 * rule: tiles are 120 by 60 units, and the exit lands on tile (0, 0) for the player's ship and on
 * (1, 0) for another. The last tests carry on into path finding and the reveal of cells.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <box2d/box2d.h>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/LevelGenerationSettings.h"
#include "Game/Generation/LevelBuilder.h"
#include "Game/Generation/PatchsetCache.h"
#include "Game/Generation/PlacedEntity.h"
#include "Game/Generation/PopulationContext.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/MovePath.h"
#include "Game/Navigation/PathFinder.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/EntityBodies.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/Door.h"
#include "Game/World/Effect.h"
#include "Game/World/Ladder.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/TileMap.h"
#include "tests/Content/BundleContent.h"
#include "tests/Game/Battle/SimulatorTestSupport.h"
#include "tests/Game/Generation/GenerationTestSupport.h"
#include "tests/Game/Generation/PatchTestSupport.h"

namespace qrn {
namespace level_population_test {

using test::Define;

// A placed patch entity of a fixture: the definition at a position on the map's grid (before the
// ship is moved onto its docking point), in placement 4.
PlacedEntity Place(const std::string& definition, const fpVector2& position, const PatchProperties& properties = {},
                   std::int32_t id = 1, const std::string& name = "")
{
    // Both pointers of the placement go to this one entity, so a test that later sets
    // entityCopy->Rotation or Depth changes what entity shows as well.
    auto entity = std::make_shared<Patchset::Entity>();
    entity->Definition = mapped_const_string_ref::InternString(definition);
    entity->Position = position;
    entity->Properties = properties;
    entity->Id = id;
    entity->Name = name.empty() ? definition : name;
    PlacedEntity placed;
    placed.entityCopy = entity;
    placed.entity = entity;
    placed.roomNumber = 4;
    // Here -1 stands for no index. The master loot test puts a real index in this field, and with
    // -1 its object gets no MasterLootIndex property.
    placed.requiredTag = -1;
    return placed;
}

// A population over a small ship the test lays out itself: a 10 x 6 grid of floor in room 1 (the
// bottom row) and room 0, its exit at tile (9, 4), and the placed list the test makes.
class LevelPopulationTest : public test::SimulatorTest
{
protected:
    // The hook runs inside PopulateLevel, in place of a real level build, and reads placements and
    // afterBuild only then. A test can therefore change both up to its call of Populate, and again
    // before a second call.
    LevelPopulationTest()
    {
        members.onBuild = [this](TileMap& map, std::vector<PlacedEntity>& placed) {
            auto layer = std::make_shared<TileMapLayer>();
            layer->SetCells(test::TestTileset(), 10, 6);
            // Row 5 is the solid floor with tile index 1. Rows 3 and 4 above it carry room 1 in
            // their room bits, and the rows above those keep what SetCells gave them.
            for (std::int32_t x = 0; x < 10; ++x) {
                layer->CellAt(x, 5) = 1u | cell::kSolid;
                for (std::int32_t y = 3; y < 5; ++y)
                    layer->CellAt(x, y) = 1u << cell::kRoomShift;
            }
            map.Layers.push_back(layer);
            map.ForegroundIndex = 0;
            map.Rooms.resize(2);
            map.Rooms[1].Index = 1;
            // Portal cells and door tiles are given in the map's own grid, counted from its top
            // left cell. The tests expect the door tiles to move with the map's origin tile, and
            // doors to be matched to the portals with the same shift.
            map.Rooms[1].PortalCells = {{3, 4}, {7, 4}};
            map.DoorTiles = {{3, 4}, {7, 4}};
            // The list is copied, so one test can populate several ships from it, though the
            // placed entities stay shared through their pointers.
            placed = placements;
            if (afterBuild)
                afterBuild(map);
        };
        // The exit's foot at (1140, 300) lies in column 9, as 1140 / 120 is 9.5, and on the lower
        // edge of row 4, as 300 / 60 is 5. It has to stay the first placement: the looping tests
        // call placements.resize(1) to drop the rest and keep the exit.
        exit = Place("exit", {1140.0f, 300.0f});
        placements.push_back(exit);
    }

    TileMap& Populate(float approachTime = 5.0f, bool playerShip = false)
    {
        // Each call gets its own context, while the world, its registry and the random generator
        // carry over. A second ship in a test therefore meets what the first one left: the
        // player's ship id, the camera shake and the earlier entities.
        PopulationContext context(&world.objectives, nullptr);
        TileMap* map = Entities().PopulateLevel(context, settings, approachTime, playerShip);
        EXPECT_NE(map, nullptr);
        return *map;
    }

    // A fresh campaign on the session.
    Persistent& NewCampaign()
    {
        session.persistent = test::NewCampaign();
        return *session.persistent;
    }

    bool Called(const std::string& line) const
    {
        // Whole lines are compared, ids included. A line is the operation's name followed by its
        // arguments, so a map with id 12 that chains to itself is found as CreateMapChains 12 12.
        return std::find(members.calls.begin(), members.calls.end(), line) != members.calls.end();
    }

    LevelGenerationSettings settings;
    // Changes the built map before it is populated.
    std::function<void(TileMap&)> afterBuild;
    PlacedEntity exit;
    std::vector<PlacedEntity> placements;
};

// The map's own entities of a type tag that are Ts, in id order.
template <class T>
std::vector<T*> OnMap(const World& world, const TileMap& map, EntityType type)
{
    // The GameObject tag also holds doors, loot and units, so the cast picks the Ts among them.
    // The test for the map matters where a test populates more than once, because the entities of
    // the earlier maps are still registered.
    std::vector<T*> found;
    for (const auto& [id, entity] : world.registry.View(type)) {
        auto* typed = dynamic_cast<T*>(entity);
        if (typed != nullptr && (entity->originMapId == map.id || entity->ownerMapId == map.id))
            found.push_back(typed);
    }
    // Ids rise as entities are made, so this sort gives the order of creation, which the tests
    // compare with the order of the placements.
    std::sort(found.begin(), found.end(), [](const T* a, const T* b) { return a->id.value < b->id.value; });
    return found;
}

// The whole approach of a ship other than the player's. Its exit tile (9, 4) has to end on tile
// (1, 0), so the origin tile is (-8, -4) and the docking end is (-8 * 120, -4 * 60) = (-960,
// -240). The ship starts 8000 units to the right of that, at 7040, and the approach time of 5
// becomes its docking timer and duration.
TEST_F(LevelPopulationTest, ShipDocksOntoThePlayersShipAndIsRegisteredBeforeItsObjects)
{
    Define<GameObjectDefinition>("crate");
    placements.push_back(Place("crate", {600.0f, 300.0f}));
    random = Random(21, 34);
    // A copy of the generator draws the same values ahead of the population. The first is the
    // seed; the second, divided by 2 to the 32nd, gives r from 0 up to but not including 1. The
    // expected height holds only while the population draws in this order.
    Random expected = random;
    expected.NextUInt(); // the map's seed
    const double r = static_cast<double>(expected.NextUInt()) / 4294967296.0;

    TileMap& map = Populate(5.0f);
    EXPECT_EQ(map.ExitTile, iVector2(9, 4));
    EXPECT_EQ(map.DockingEnd, fpVector2(-960.0f, -240.0f));
    EXPECT_EQ(map.GetPosition(), fpVector2(-960.0f, -240.0f));
    EXPECT_EQ(map.previousPosition, fpVector2(-960.0f, -240.0f));
    EXPECT_EQ(map.DockingStart.x, 7040.0f);
    // The start height spreads 200 units either way around the docking end: r = 0 gives -440, r =
    // 0.5 gives -240, and values near 1 come close to -40. The tolerance allows for float against
    // double arithmetic.
    EXPECT_NEAR(map.DockingStart.y, -240.0 + r * 400.0 - 200.0, 1e-3);
    EXPECT_EQ(map.PlayerShipPair[0], 1);
    EXPECT_EQ(map.ReferencePosition, map.DockingStart);
    EXPECT_EQ(map.Docking, DockingState::Docking);
    EXPECT_EQ(map.DockingTimer, 5.0f);
    EXPECT_EQ(map.DockingDuration, 5.0f);
    EXPECT_FALSE(map.ownerMapId.IsValid());
    // The door tiles moved with the map's origin tile (-8, -4).
    EXPECT_EQ(map.DoorTiles, (std::set<iVector2, TileOrder>{{-5, 0}, {-1, 0}}));

    const std::vector<GameObject*> crates = OnMap<GameObject>(world, map, EntityType::GameObject);
    ASSERT_EQ(crates.size(), 1u);
    // The crate moved with the ship: 600 - 960 = -360 and 300 - 240 = 60. Its source key holds the
    // room number 4 and the entity id 1 that Place gave it.
    EXPECT_EQ(crates[0]->GetPosition(), fpVector2(-360.0f, 60.0f));
    EXPECT_EQ(crates[0]->sourceKey[0], 4);
    EXPECT_EQ(crates[0]->sourceKey[1], 1);
    // Gives a line's place in the recorded calls, or the number of calls when the line is absent.
    // An absent line on the left of EXPECT_LT therefore fails the check.
    const auto at = [this](const std::string& line) {
        return std::find(members.calls.begin(), members.calls.end(), line) - members.calls.begin();
    };
    const std::string mapId = std::to_string(map.id.value);
    EXPECT_EQ(at("Registered " + mapId), at("Build " + mapId) + 3); // AddCharacter, CreateBody
    // The order the steps are held to: the map's flight data, the graph, Generate, and only then
    // the crate, which belongs to the second pass of objects.
    EXPECT_LT(at("UpdateFlightData " + mapId), at("RebuildGraph"));
    EXPECT_LT(at("RebuildGraph"), at("Generate " + mapId));
    EXPECT_LT(at("Generate " + mapId), at("Registered " + std::to_string(crates[0]->id.value)));
    // No player's ship: no chains; no player actor: the scripts wait.
    EXPECT_FALSE(Called("CreateMapChains " + mapId + " " + mapId));
    EXPECT_TRUE(map.ScriptsPending);
    EXPECT_EQ(world.playerShipId, Entity::ID());
}

// The player's ship docks with its exit on tile (0, 0), one column left of where another ship's
// exit goes, so nine columns of 120 give -1080. It comes in from the left, while the other ship
// comes from the right, and CreateMapChains gets its id twice, as the map and as the player's
// ship.
TEST_F(LevelPopulationTest, PlayersShipHasItsExitAtTheOriginAndChainsToItself)
{
    // The view's left edge is put at -9000, close to the ordinary start of -1080 - 8000 = -9080,
    // to bring about the other start position checked below.
    world.camera.visibleRect = {-9000.0f, -500.0f, 1600.0f, 900.0f};
    std::vector<std::int32_t> ready;
    // The handler keeps the ids and not just a count, so the comparison below shows that the event
    // came once and for this map.
    auto connection = world.onTileMapReady.Connect([&](TileMap& map) { ready.push_back(map.id.value); });
    TileMap& map = Populate(3.0f, true);
    EXPECT_EQ(world.playerShipId, map.id);
    EXPECT_EQ(map.DockingEnd, fpVector2(-1080.0f, -240.0f));
    EXPECT_EQ(map.PlayerShipPair[0], 0);
    EXPECT_TRUE(Called("CreateMapChains " + std::to_string(map.id.value) + " " + std::to_string(map.id.value)));
    EXPECT_EQ(ready, std::vector<std::int32_t>{static_cast<std::int32_t>(map.id.value)});
    // The start -9080 would show: it moves left of the view, to -9000 - width - 1000.
    EXPECT_EQ(map.DockingStart.x, -10000.0f - map.boundsSize.x);
    EXPECT_EQ(map.ReferencePosition, map.DockingStart);
    EXPECT_EQ(world.cameraState.shakeRemaining, 3.0f);

    // The next ship chains against the player's.
    TileMap& other = Populate(0.0f);
    EXPECT_TRUE(Called("CreateMapChains " + std::to_string(other.id.value) + " " + std::to_string(map.id.value)));
}

// With an approach time of 0 there is no flight: the ship is docked at once, and its reference
// position is the docking end and not the start. The shake begun beforehand shows that such a ship
// ends a running shake, leaving 0 remaining, while the strength is set to 2.
TEST_F(LevelPopulationTest, NoApproachTimeGivesADockedShipAtItsDockingEnd)
{
    world.cameraState.StartShake(1.0f, 4.0f, EasingType::Linear);
    TileMap& map = Populate(0.0f);
    EXPECT_EQ(map.Docking, DockingState::Docked);
    EXPECT_EQ(map.ReferencePosition, map.DockingEnd);
    EXPECT_EQ(world.cameraState.shakeRemaining, 0.0f);
    EXPECT_EQ(world.cameraState.shakeStrength, 2.0f);
}

// The longer shake stays in force: 5 is still remaining when the second ship brings only 3, and
// the duration stays 5 too. The strength, lowered to 1 by hand in between, is back at 2
// afterwards.
TEST_F(LevelPopulationTest, ASecondApproachRidesOnTheRunningShake)
{
    Populate(5.0f);
    world.cameraState.shakeStrength = 1.0f;
    Populate(3.0f);
    EXPECT_EQ(world.cameraState.shakeRemaining, 5.0f);
    EXPECT_EQ(world.cameraState.shakeDuration, 5.0f);
    EXPECT_EQ(world.cameraState.shakeStrength, 2.0f);
}

// The docking end follows the usual rule even when no exit is placed: the tile counts as (0, 0),
// so the ship moves one column of 120 units to the right and no row, which gives (120, 0).
TEST_F(LevelPopulationTest, FirstExitPlacesTheShipAndNoneActsAsTileZero)
{
    // The foot (120, 60) is in column 1 and on the lower edge of row 0, so this exit's tile is (1,
    // 0). It is second in the list and is passed over as long as the first exit stands before it.
    placements.push_back(Place("exit", {120.0f, 60.0f}));
    EXPECT_EQ(Entities().FindExitTile(placements), iVector2(9, 4));
    EXPECT_EQ(Entities().FindExitTile({placements[1]}), iVector2(1, 0));
    EXPECT_EQ(Entities().FindExitTile({}), iVector2(0, 0));
    placements.clear();
    TileMap& map = Populate();
    EXPECT_EQ(map.ExitTile, iVector2(0, 0));
    EXPECT_EQ(map.DockingEnd, fpVector2(120.0f, 0.0f));
}

// Ladder cells that lie above one another are gathered into one entity: rows 1 to 3 of column 6
// make a single ladder of length 3. It stands in the middle of the column, at 6.5 * 120 = 780, and
// on the lower edge of row 3, at 4 * 60 = 240, before the shift to the docking end.
TEST_F(LevelPopulationTest, LadderColumnsBecomeLadderEntitiesRegisteredAtOnce)
{
    afterBuild = [](TileMap& map) {
        // The assignment below replaces the whole word, the room bits of row 3 included, so after
        // the population the cells can be compared with the bare ladder bit.
        TileMapLayer& layer = map.GetActiveLayer();
        for (std::int32_t y = 1; y < 4; ++y)
            layer.CellAt(6, y) = 3u | cell::kLadder;
    };
    TileMap& map = Populate();
    const std::vector<Ladder*> ladders = OnMap<Ladder>(world, map, EntityType::Ladder);
    ASSERT_EQ(ladders.size(), 1u);
    // Centred on column 6, standing on row 4, moved with the docking end (-960, -240).
    EXPECT_EQ(ladders[0]->GetPosition(), fpVector2(-960.0f + 780.0f, -240.0f + 240.0f));
    EXPECT_EQ(ladders[0]->length, 3);
    const std::string ladderId = std::to_string(ladders[0]->id.value);
    const auto at = [this](const std::string& line) {
        return std::find(members.calls.begin(), members.calls.end(), line) - members.calls.begin();
    };
    EXPECT_LT(at("Registered " + ladderId), at("UpdateFlightData " + std::to_string(map.id.value)));
    // The tile index 3 has been taken out of the cells, and the ladder bit is what remains.
    for (std::int32_t y = 1; y < 4; ++y)
        EXPECT_EQ(map.GetActiveLayer().GetCell(6, y), cell::kLadder) << y;
}

// The crate is placed first but made last: doors and zones are made in the first pass, before the
// map's flight data and the graph, and the crate in the second. The numbers 7, 8 and 9 in the
// source keys tell which placement each object came from.
TEST_F(LevelPopulationTest, DoorsAndZonesComeInTheFirstPassAndDoorsJoinTheirRoomsPortals)
{
    Define<GameObjectDefinition>("door").SpecialType = SmartObjectType::Door;
    Define<GameObjectDefinition>("objective_zone").SpecialType = SmartObjectType::Zone;
    Define<GameObjectDefinition>("crate");
    placements.push_back(Place("crate", {600.0f, 300.0f}, {}, 7));
    placements.push_back(Place("door", {420.0f, 300.0f}, {}, 8));
    placements.push_back(Place("objective_zone", {120.0f, 300.0f}, {}, 9, "hold"));
    TileMap& map = Populate();
    const std::vector<GameObject*> objects = OnMap<GameObject>(world, map, EntityType::GameObject);
    ASSERT_EQ(objects.size(), 3u);
    // Ids follow the passes: door, zone, then the crate.
    EXPECT_EQ(objects[0]->sourceKey[1], 8);
    EXPECT_EQ(objects[1]->sourceKey[1], 9);
    EXPECT_EQ(objects[2]->sourceKey[1], 7);
    // Place names the crate and the door after their definitions, yet only the zone, which the
    // test named hold, is entered in the map's table of names.
    EXPECT_EQ(map.NamedEntities.at("hold"), static_cast<std::int32_t>(objects[1]->id.value));
    EXPECT_EQ(map.NamedEntities.size(), 1u);
    for (const GameObject* object : objects)
        EXPECT_EQ(object->originMapId, map.id);

    const std::string door = std::to_string(objects[0]->id.value);
    const auto at = [this](const std::string& line) {
        return std::find(members.calls.begin(), members.calls.end(), line) - members.calls.begin();
    };
    // The door is registered before its blocking is set, the zone at the end of the first pass.
    EXPECT_LT(at("Registered " + door), at("SetDoorBlocking " + door + " on"));
    EXPECT_LT(at("SetDoorBlocking " + door + " on"), at("Registered " + std::to_string(objects[1]->id.value)));
    EXPECT_LT(at("Registered " + std::to_string(objects[1]->id.value)),
              at("UpdateFlightData " + std::to_string(map.id.value)));
    // The door's links are in the graph before Generate runs.
    EXPECT_LT(at("UpdateObjectLinks " + door), at("Generate " + std::to_string(map.id.value)));
    // Portal (3, 4) moved by the origin tile (-8, -4) is the door's tile.
    EXPECT_EQ(map.Rooms[1].DoorIds, (std::vector<std::int32_t>{static_cast<std::int32_t>(objects[0]->id.value), 0}));
    // Room 1 has one entry for each of its two portals, with 0 for the portal where no door
    // stands. Room 0 has no portals, so its list stays empty.
    EXPECT_TRUE(map.Rooms[0].DoorIds.empty());
}

// A door's state comes from the placement's locked flag and from the properties DockingDoor,
// OpenOnAlarm and Enabled. The door is enabled only if it is not locked, not a docking door and
// not placed disabled. A locked door also opens on the alarm, unless it is a docking door.
TEST_F(LevelPopulationTest, DoorSetUpFromItsPropertiesAndTheDoorFlag)
{
    Define<GameObjectDefinition>("door").SpecialType = SmartObjectType::Door;
    const struct
    {
        const char* name;
        PatchProperties properties;
        bool locked;
        bool dockingDoor;
        bool openOnAlarm;
        bool enabled;
    } cases[] = {
        {"plain", {}, false, false, false, true},
        {"docking", {{"DockingDoor", Variant("1")}}, false, true, false, false},
        {"locked", {}, true, false, true, false},
        {"docking wins over locked", {{"DockingDoor", Variant("true")}}, true, true, false, false},
        {"opens on alarm", {{"OpenOnAlarm", Variant("1")}}, false, false, true, true},
        {"placed disabled", {{"Enabled", Variant("0")}}, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the exit is kept from the case before, so each ship gets a single door.
        placements.resize(1);
        placements.push_back(Place("door", {420.0f, 300.0f}, c.properties));
        placements.back().locked = c.locked;
        TileMap& map = Populate();
        const std::vector<Door*> doors = OnMap<Door>(world, map, EntityType::GameObject);
        ASSERT_EQ(doors.size(), 1u);
        EXPECT_EQ(doors[0]->dockingDoor, c.dockingDoor);
        EXPECT_EQ(doors[0]->openOnAlarm, c.openOnAlarm);
        EXPECT_EQ(doors[0]->interaction.Enabled, c.enabled);
    }
}

// The index comes from the map's own counter, which goes up by one with each shop made. The shops
// at x 180, 300 and 420 get 0, 1 and 2, and the counter ends at 3.
TEST_F(LevelPopulationTest, ShopsAreNumberedInPlacementOrder)
{
    Define<GameObjectDefinition>("shop").SpecialType = SmartObjectType::Shop;
    for (std::int32_t i = 0; i < 3; ++i)
        placements.push_back(Place("shop", {180.0f + 120.0f * static_cast<float>(i), 300.0f}, {}, 10 + i));
    TileMap& map = Populate();
    const std::vector<GameObject*> shops = OnMap<GameObject>(world, map, EntityType::GameObject);
    ASSERT_EQ(shops.size(), 3u);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(shops[static_cast<std::size_t>(i)]->sourceKey[1], 10 + i);
        EXPECT_EQ(shops[static_cast<std::size_t>(i)]->properties.at("ShopIndex").ToInt(), i);
    }
    EXPECT_EQ(map.ShopCounter, 3);
}

// A master loot object is replaced by its placeholder when its index is in the location's list of
// bought shop indices. The placeholder still gets the MasterLootIndex property and the spawn value
// 33, so it keeps the place of what was taken.
TEST_F(LevelPopulationTest, MasterLootTakenBeforeLeavesAPlaceholderThatKeepsItsIndex)
{
    Define<GameObjectDefinition>("loot_master");
    Define<GameObjectDefinition>("loot_master_placeholder");
    auto encounter = std::make_shared<EncounterDefinition>();
    // The shared location name is the key under which the campaign keeps what was taken, so the
    // encounter and the campaign entry below must use the same word.
    encounter->SharedLocationName = mapped_const_string_ref::InternString("outpost");
    NewCampaign().Encounters["outpost"].ShopIndicesBought = {2};
    const struct
    {
        const char* name;
        bool withEncounter;
        std::int32_t index;
        const char* made;
    } cases[] = {
        // Without an encounter nothing counts as taken.
        {"no encounter", false, 2, "loot_master"},
        {"not taken", true, 1, "loot_master"},
        {"taken", true, 2, "loot_master_placeholder"},
        {"no index", true, -1, "loot_master"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.encounter = c.withEncounter ? encounter : nullptr;
        placements.resize(1);
        placements.push_back(Place("loot_master", {420.0f, 300.0f}));
        // The placement carries the index in requiredTag and the value in requiredValue. The
        // object shows them as its MasterLootIndex property and its spawnValue.
        placements.back().requiredTag = c.index;
        placements.back().requiredValue = 33;
        TileMap& map = Populate();
        const std::vector<GameObject*> objects = OnMap<GameObject>(world, map, EntityType::GameObject);
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0]->GetDefinition().Name, c.made);
        EXPECT_EQ(objects[0]->spawnValue, 33);
        if (c.index >= 0)
            EXPECT_EQ(objects[0]->properties.at("MasterLootIndex").ToInt(), c.index);
        else
            EXPECT_EQ(objects[0]->properties.count("MasterLootIndex"), 0u);
    }
}

// A placed loot object takes the name of what it holds from "LootName"; without it, or on another
// kind of object, nothing is named.
TEST_F(LevelPopulationTest, PlacedLootNamesWhatItHolds)
{
    Define<GameObjectDefinition>("hat_pickup").SpecialType = SmartObjectType::Loot;
    Define<GameObjectDefinition>("crate");
    placements.push_back(Place("hat_pickup", {180.0f, 300.0f}, {{"LootName", Variant("tricorne")}}, 2));
    placements.push_back(Place("hat_pickup", {420.0f, 300.0f}, {}, 3));
    placements.push_back(Place("crate", {660.0f, 300.0f}, {{"LootName", Variant("tricorne")}}, 4));
    TileMap& map = Populate();
    const std::vector<GameObject*> objects = OnMap<GameObject>(world, map, EntityType::GameObject);
    ASSERT_EQ(objects.size(), 3u);
    // The Loot special type makes a Loot object, the class with the lootName field. The crate is
    // made as another class, so its LootName property names nothing.
    const auto* named = dynamic_cast<const Loot*>(objects[0]);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->lootName, "tricorne");
    const auto* unnamed = dynamic_cast<const Loot*>(objects[1]);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_TRUE(unnamed->lootName.empty());
    EXPECT_EQ(dynamic_cast<const Loot*>(objects[2]), nullptr);
}

// A spawn point's room is read from the cell it stands on. The first two stand in columns 3 and 4
// of row 4, which is room 1. The third stands on the cell that claims room 5, outside the map's
// two rooms, so it joins no room and one log line names it, but the object itself is still made.
TEST_F(LevelPopulationTest, SpawnPointsJoinTheRoomUnderThemAndAlwaysCarryBothPriorities)
{
    Define<GameObjectDefinition>("spawn").SpecialType = SmartObjectType::SpawnPoint;
    // Cell (1, 4) claims room 5, which the map does not have.
    afterBuild = [](TileMap& map) { map.GetActiveLayer().CellAt(1, 4) = 5u << cell::kRoomShift; };
    placements.push_back(Place("spawn", {420.0f, 300.0f}, {{"SpawnPrio", Variant("4")}}, 2, "first"));
    placements.push_back(Place("spawn", {540.0f, 300.0f}, {{"EvacPrio", Variant("3")}}, 3, "second"));
    placements.push_back(Place("spawn", {180.0f, 300.0f}, {{"SpawnPrio", Variant("9")}}, 4, "stray"));
    // The capture has to start before the population, or the line written during it would be
    // missed.
    test::LogCapture log;
    TileMap& map = Populate();
    const std::vector<GameObject*> points = OnMap<GameObject>(world, map, EntityType::GameObject);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(map.Rooms[1].SpawnPointIds, (std::vector<std::int32_t>{static_cast<std::int32_t>(points[0]->id.value),
                                                                     static_cast<std::int32_t>(points[1]->id.value)}));
    EXPECT_TRUE(map.Rooms[0].SpawnPointIds.empty());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("spawn point 'stray'"), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find("room 5"), std::string::npos) << log.Lines()[0];
    // Each pair holds EvacPrio and then SpawnPrio. The one that the placement leaves out is filled
    // in as 0, so the first point, placed with SpawnPrio 4 alone, reads {0, 4}.
    const std::int32_t expected[][2] = {{0, 4}, {3, 0}, {0, 9}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(points[i]->properties.at("EvacPrio").ToInt(), expected[i][0]) << i;
        EXPECT_EQ(points[i]->properties.at("SpawnPrio").ToInt(), expected[i][1]) << i;
    }
    // The stray point's 9 counts towards the map's highest priority, although the point belongs to
    // no room.
    EXPECT_EQ(map.HighestSpawnPriority, 9);
}

// Some options come from the definition and some from the placement. TrapProjectile enters the
// object in the map's trap list, and StoreEditorName lets it keep its placed name. Active, Enabled
// and the sign of scaleX belong to the placement. The crate's definition does not store the editor
// name, so its name box is dropped.
TEST_F(LevelPopulationTest, ObjectOptionsFromTheDefinitionAndThePlacement)
{
    GameObjectDefinition& trap = Define<GameObjectDefinition>("trap");
    trap.TrapProjectile = mapped_const_string_ref::InternString("dart");
    trap.StoreEditorName = true;
    Define<GameObjectDefinition>("crate");
    placements.push_back(Place("trap", {180.0f, 300.0f}, {{"Active", Variant("1")}}, 2, "left_trap"));
    placements.back().scaleX = -1.0f;
    placements.push_back(Place("crate", {420.0f, 300.0f}, {{"Enabled", Variant("0")}}, 3, "box"));
    // A blocked tile (1, 4) + origin (-8, -4) makes nothing.
    members.blockedTiles.insert({-3, 0});
    // This crate stands on cell (5, 4) of the grid, as 660 / 120 is 5.5. With the origin tile (-8,
    // -4) that becomes (-3, 0), the tile just marked as blocked, so only two of the three objects
    // are made.
    placements.push_back(Place("crate", {660.0f, 300.0f}, {}, 4));
    TileMap& map = Populate();
    const std::vector<GameObject*> objects = OnMap<GameObject>(world, map, EntityType::GameObject);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->editorName, "left_trap");
    EXPECT_TRUE(objects[0]->interaction.Active);
    EXPECT_TRUE(objects[0]->interaction.Enabled);
    EXPECT_EQ(objects[0]->direction, fpVector2(-1.0f, 0.0f));
    EXPECT_TRUE(objects[1]->editorName.empty());
    EXPECT_FALSE(objects[1]->interaction.Enabled);
    EXPECT_EQ(objects[1]->direction, fpVector2(1.0f, 0.0f));
    EXPECT_EQ(map.TrapObjectIds, std::vector<std::int32_t>{static_cast<std::int32_t>(objects[0]->id.value)});
}

// A unit's direction comes from its placed rotation, and a scaleX of -1 mirrors it. The turret's
// FlipX mode leaves the rotation out: it faces left by the sign of scaleX alone, and its aim angle
// stays 0 although it is placed with the same rotation as the first grunt.
TEST_F(LevelPopulationTest, UnitsFaceTheirPlacedRotationAndTakeTheirWeapon)
{
    ActorDefinition& grunt = Define<ActorDefinition>("grunt");
    grunt.StoreEditorName = true;
    Define<ActorDefinition>("turret").DirectionMode = DirectionMode::FlipX;
    Define<WeaponDefinition>("rifle");
    // An angle in radians. The first unit's direction is (cos 3, sin 3), about (-0.99, 0.14), and
    // its aim angle is 3 - pi / 4, about 2.21.
    constexpr float r = 3.0f;
    placements.push_back(Place("grunt", {180.0f, 300.0f}, {}, 2, "boss"));
    placements.back().entityCopy->Rotation = r;
    placements.push_back(Place("grunt", {420.0f, 300.0f}, {{"Weapon", Variant("rifle")}}, 3));
    placements.back().scaleX = -1.0f;
    placements.push_back(Place("turret", {660.0f, 300.0f}, {}, 4));
    placements.back().entityCopy->Rotation = r;
    placements.back().scaleX = -1.0f;
    members.blockedTiles.insert({-2, 0}); // a grunt here is not made
    placements.push_back(Place("grunt", {780.0f, 300.0f}, {}, 5));
    TileMap& map = Populate();
    std::vector<Actor*> actors;
    for (const auto& [id, actor] : world.registry.Actors())
        actors.push_back(actor);
    // Sorting by id brings the units into the order of their placements: the named grunt, the
    // mirrored one with the rifle, and the turret. The grunt on the blocked tile leaves no gap,
    // since it was not made.
    std::sort(actors.begin(), actors.end(), [](const Actor* a, const Actor* b) { return a->id.value < b->id.value; });
    ASSERT_EQ(actors.size(), 3u);
    for (const Actor* actor : actors)
        EXPECT_EQ(actor->originMapId, map.id);
    EXPECT_EQ(actors[0]->editorName, "boss");
    EXPECT_FLOAT_EQ(actors[0]->direction.x, std::cos(r));
    EXPECT_FLOAT_EQ(actors[0]->direction.y, std::sin(r));
    EXPECT_FLOAT_EQ(actors[0]->aimAngle, r - std::numbers::pi_v<float> / 4.0f);
    EXPECT_TRUE(actors[0]->weapon.empty());
    // Rotation 0 mirrored.
    EXPECT_EQ(actors[1]->direction, fpVector2(-1.0f, 0.0f));
    EXPECT_EQ(actors[1]->weapon, "rifle");
    // A unit that keeps its direction is only mirrored.
    EXPECT_EQ(actors[2]->direction, fpVector2(-1.0f, 0.0f));
    EXPECT_EQ(actors[2]->aimAngle, 0.0f);
}

// The placement's Weapon property comes first, then the campaign's record under the unit's name,
// then no weapon at all. A recorded item without a weapon definition, like the spoon, counts as no
// record, so the unit stays unarmed.
TEST_F(LevelPopulationTest, UnitsTakeTheCampaignsRecordedWeaponUnlessThePlacementNamesOne)
{
    Define<ActorDefinition>("gunner");
    Define<WeaponDefinition>("rifle");
    Define<WeaponDefinition>("pistol");
    const struct
    {
        const char* name;
        const char* recorded; // "" none
        const char* placed;   // "" none
        const char* weapon;
    } cases[] = {
        {"nothing", "", "", ""},
        {"recorded", "rifle", "", "rifle"},
        {"placed wins", "rifle", "pistol", "pistol"},
        {"recorded is no weapon", "spoon", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Persistent& campaign = NewCampaign();
        if (*c.recorded != '\0') {
            campaign.Inventory.CrewTable.Add("gunner");
            // The crew member's row holds what ItemTable.Add returns for the item and not its
            // name, so the item must be added to the table for the record to mean anything.
            campaign.Inventory.Rows.FindOrAdd("gunner").Values[0] = campaign.Inventory.ItemTable.Add(c.recorded);
        }
        PatchProperties properties;
        if (*c.placed != '\0')
            properties["Weapon"] = Variant(c.placed);
        placements.resize(1);
        placements.push_back(Place("gunner", {420.0f, 300.0f}, properties));
        TileMap& map = Populate();
        // Units are filed under the GameObject tag, like doors and crates, so that is the type to
        // ask for here.
        const std::vector<Actor*> actors = OnMap<Actor>(world, map, EntityType::GameObject);
        ASSERT_EQ(actors.size(), 1u);
        EXPECT_EQ(actors[0]->weapon, c.weapon);
    }
}

// The exception passes through PopulateLevel to the caller, and by then the map is out of the
// registry again. Both kinds of ship are tried because the player's ship also has its id kept in
// the world.
TEST_F(LevelPopulationTest, BuildThatThrowsLeavesNoMapBehind)
{
    // This replaces the fixture's build step, so the failure comes while the map already exists
    // but before its placements have been turned into entities.
    members.onBuild = [](TileMap&, std::vector<PlacedEntity>&) { ThrowAssertReleaseError("no tiled layer"); };
    for (const bool playerShip : {false, true}) {
        SCOPED_TRACE(playerShip);
        PopulationContext context(&world.objectives, nullptr);
        EXPECT_THROW(Entities().PopulateLevel(context, settings, 5.0f, playerShip), AssertReleaseError);
        EXPECT_TRUE(world.registry.All().empty());
        // The freed map's id never becomes the player's ship.
        EXPECT_EQ(world.playerShipId, Entity::ID());
    }
}

// Recruits are matched to the unnamed crew placements by position, the first recruit to the first
// placement and so on. A recruit who is already in the roster, or who has no definition, leaves
// the placement empty instead of moving the next one up: with ann in the roster, bob still stands
// on the second place.
TEST_F(LevelPopulationTest, CrewPlacementsTakeTheEncountersRecruitsNotYetInTheRoster)
{
    Define<ActorDefinition>("ann");
    Define<ActorDefinition>("bob");
    Define<ActorDefinition>("cid");
    const struct
    {
        const char* name;
        std::vector<std::string> recruits; // empty: no encounter
        std::vector<std::string> roster;
        std::size_t crewPlacements;
        std::vector<std::string> made; // by placement
    } cases[] = {
        {"no encounter", {}, {}, 2, {}},
        {"fewer recruits", {"ann"}, {}, 2, {"ann"}},
        {"fewer placements", {"ann", "bob"}, {}, 1, {"ann"}},
        {"one in the roster", {"ann", "bob"}, {"ann"}, 2, {"", "bob"}},
        {"unknown recruit", {"zed", "bob"}, {}, 2, {"", "bob"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto encounter = std::make_shared<EncounterDefinition>();
        for (const std::string& name : c.recruits)
            encounter->Recruits.push_back(mapped_const_string_ref::InternString(name));
        world.encounter = c.recruits.empty() ? nullptr : encounter;
        Persistent& campaign = NewCampaign();
        for (const std::string& name : c.roster)
            campaign.Inventory.CrewTable.Add(name);
        placements.resize(1);
        for (std::size_t i = 0; i < c.crewPlacements; ++i)
            placements.push_back(Place("crew", {180.0f + 240.0f * static_cast<float>(i), 300.0f}, {}, 20));
        // A crew placement that names its actor is made as that actor, and is no recruit.
        placements.push_back(Place("crew", {900.0f, 300.0f}, {{"Actor", Variant("cid")}}, 21));
        TileMap& map = Populate();
        std::vector<std::string> made(c.crewPlacements);
        std::size_t named = 0;
        for (const auto& [id, actor] : world.registry.Actors()) {
            // Units of the earlier cases are still registered, under their own maps, and must not
            // be counted here.
            if (actor->originMapId != map.id)
                continue;
            // The named placement was given id 21 and the recruits' placements id 20, so the
            // source key tells them apart before the position is looked at.
            if (actor->sourceKey[1] == 21) {
                EXPECT_EQ(actor->GetActorDefinition().Name, "cid");
                ++named;
                continue;
            }
            // Turns the position back into the placement's number, undoing the docking shift of
            // -960 and the spacing of 240 that starts at 180. The second placement at 420 ends at
            // -540, and (-540 + 960 - 180) / 240 is 1.
            const auto slot = static_cast<std::size_t>((actor->GetPosition().x + 960.0f - 180.0f) / 240.0f);
            ASSERT_LT(slot, made.size());
            made[slot] = actor->GetActorDefinition().Name.c_str();
        }
        EXPECT_EQ(named, 1u);
        std::vector<std::string> expected = c.made;
        // A case's list stops at its last unit. The places after it become empty names, which
        // stand for nobody made: {ann} with two placements is compared as {ann, empty}.
        expected.resize(c.crewPlacements);
        EXPECT_EQ(made, expected);
    }
}

// Without an event the effect is on and is culled off screen. The three cases with an event are
// not culled: with OffEvent the effect starts on, and with Event or ToggleEvent it starts off. The
// effect is marked persistent in each case.
TEST_F(LevelPopulationTest, PlacedEffectsListenToTheirEventsAndAreSaved)
{
    Define<EffectDefinition>("hum");
    const struct
    {
        const char* name;
        PatchProperties properties;
        bool on;
        bool cull;
    } cases[] = {
        {"always on", {}, true, true},
        {"on event", {{"Event", Variant("dock")}}, false, false},
        {"off event", {{"OffEvent", Variant("alarm")}}, true, false},
        {"toggle", {{"ToggleEvent", Variant("alarm")}}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PatchProperties properties = c.properties;
        properties["Effect"] = Variant("hum");
        placements.resize(1);
        placements.push_back(Place("effect", {180.0f, 300.0f}, properties));
        placements.back().entityCopy->Rotation = 0.5f;
        placements.back().entityCopy->Depth = -2.0f;
        // No effect name: nothing.
        placements.push_back(Place("effect", {300.0f, 300.0f}));
        // The effects of the earlier cases stay in the registry, so the new count is compared with
        // the one taken here. A rise of one also shows that the placement without an effect name
        // added nothing.
        const std::size_t before = world.registry.View(EntityType::Effect).size();
        Populate();
        ASSERT_EQ(world.registry.View(EntityType::Effect).size(), before + 1);
        const Effect* effect = nullptr;
        // The effect just made is the one with the highest id.
        for (const auto& [id, entity] : world.registry.View(EntityType::Effect)) {
            if (effect == nullptr || entity->id.value > effect->id.value)
                effect = static_cast<const Effect*>(entity);
        }
        // The shift to the docking end gives 180 - 960 = -780 and 300 - 240 = 60, while rotation
        // and depth are taken over from the placed entity unchanged.
        EXPECT_EQ(effect->GetPosition(), fpVector2(-780.0f, 60.0f));
        EXPECT_EQ(effect->rotation, 0.5f);
        EXPECT_EQ(effect->depth, -2.0f);
        EXPECT_EQ(effect->on, c.on);
        EXPECT_EQ(effect->cullOffscreen, c.cull);
        EXPECT_TRUE(effect->persistent);
        EXPECT_EQ(effect->onEvent, properties.count("Event") ? properties["Event"].ToString() : "");
        EXPECT_EQ(effect->offEvent, properties.count("OffEvent") ? properties["OffEvent"].ToString() : "");
        EXPECT_EQ(effect->toggleEvent, properties.count("ToggleEvent") ? properties["ToggleEvent"].ToString() : "");
    }
}

// The oil patch needs no definition: its placed name leads to a CreateOnEnd call for oil_patch, at
// a point 0.1 units above its foot. Shapes of kind 0 and 1 become ShapeObjects, and the one of
// kind 2 makes nothing. The barrel is made from its PhysicalObjectDefinition and keeps its
// placement's id in the source key.
TEST_F(LevelPopulationTest, OilPatchesShapesAndPhysicalObjectsOfTheSecondPass)
{
    Define<PhysicalObjectDefinition>("barrel");
    placements.push_back(Place("oil_patch_wide", {300.0f, 300.0f}));
    placements.push_back(Place("barrel", {420.0f, 300.0f}, {}, 6));
    auto rectangle = std::make_shared<Patchset::Shape>();
    rectangle->Name = "bay";
    rectangle->Id = 11;
    rectangle->Kind = 1;
    rectangle->Position = {120.0f, 60.0f};
    rectangle->Size = {240.0f, 120.0f};
    // The copies keep the rectangle's id, position and size, so the checks tell the shapes apart
    // by name and kind.
    auto point = std::make_shared<Patchset::Shape>(*rectangle);
    point->Name = "spot";
    point->Kind = 0;
    auto other = std::make_shared<Patchset::Shape>(*rectangle);
    other->Kind = 2;
    for (const auto& shape : {rectangle, point, other}) {
        PlacedEntity& placed = placements.emplace_back();
        placed.shape = shape;
        placed.roomNumber = 4;
        // The placement's own offset is added to the shape's position: 120 + 60 - 960 = -780
        // across, and 60 - 240 = -180 in height.
        placed.x = 60.0f;
    }
    TileMap& map = Populate();
    EXPECT_TRUE(Called("CreateOnEnd oil_patch 1 0 0"));
    ASSERT_EQ(members.onEndPoints.size(), 1u);
    EXPECT_EQ(members.onEndPoints[0], fpVector2(-660.0f, 60.0f - 0.1f));
    const std::vector<ShapeObject*> shapes = OnMap<ShapeObject>(world, map, EntityType::ShapeObject);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0]->name, "bay");
    EXPECT_EQ(shapes[0]->shapeKind, 1);
    EXPECT_EQ(shapes[0]->size, fpVector2(240.0f, 120.0f));
    EXPECT_EQ(shapes[0]->GetPosition(), fpVector2(-780.0f, -180.0f));
    EXPECT_EQ(shapes[0]->sourceKey[0], 4);
    EXPECT_EQ(shapes[0]->sourceKey[1], 11);
    EXPECT_EQ(shapes[1]->name, "spot");
    EXPECT_EQ(shapes[1]->shapeKind, 0);
    const std::vector<PhysicalObject*> barrels = OnMap<PhysicalObject>(world, map, EntityType::PhysicalObject);
    ASSERT_EQ(barrels.size(), 1u);
    EXPECT_EQ(barrels[0]->sourceKey[1], 6);
}

// Without a player actor no script call is made and the map's scripts stay pending, even though it
// has script entities. With one, the system is built from the script entities, unless the map
// already has a system, in which case only its callbacks are bound. A map without script entities
// has nothing to wait for.
TEST_F(LevelPopulationTest, ScriptGraphIsBuiltOnlyOnceThereIsAPlayerActor)
{
    const auto scriptEntity = std::make_shared<Patchset::ScriptEntity>();
    const struct
    {
        const char* name;
        bool playerActor;
        bool scriptEntities;
        bool hasSystem;
        std::vector<std::string> calls;
        bool pending;
    } cases[] = {
        {"no player actor", false, true, false, {}, true},
        {"no script entities", true, false, false, {}, false},
        {"build", true, true, false, {"BuildScriptSystem"}, false},
        {"bind", true, true, true, {"BindCallbacks"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The id alone decides here: no actor with id 999 is registered in this test, and 0 stands
        // for none.
        world.playerActorId = Entity::ID(c.playerActor ? 999u : 0u);
        afterBuild = [&](TileMap& map) {
            if (c.scriptEntities)
                map.ScriptEntities.push_back({scriptEntity, {}, 0, 1});
            if (c.hasSystem)
                map.Scripts = std::make_shared<ScriptSystem>();
        };
        members.calls.clear();
        TileMap& map = Populate();
        std::vector<std::string> scriptCalls;
        // Only the script operations for this map are kept from the record. InitPendingScripts is
        // looked for although no case lists it, so a call to it during the population would fail
        // the comparison below.
        for (const std::string& line : members.calls) {
            for (const char* operation : {"BuildScriptSystem", "BindCallbacks", "InitPendingScripts"}) {
                if (line == std::string(operation) + " " + std::to_string(map.id.value))
                    scriptCalls.push_back(operation);
            }
        }
        EXPECT_EQ(scriptCalls, c.calls);
        EXPECT_EQ(map.ScriptsPending, c.pending);
    }
}

// The mask names the cell bits that stop a reveal from spreading. With the setting on, the closed
// door bit is taken out, so a closed door no longer stops it, while the mask's other bits stay as
// they are.
TEST_F(LevelPopulationTest, FogIgnoringDoorsClearsTheClosedDoorBitOfTheRoomBlockMask)
{
    EXPECT_EQ(Populate().RoomBlockMask, TileMap::kDefaultRoomBlockMask);
    settings.FowIgnoresDoorMask = true;
    EXPECT_EQ(Populate().RoomBlockMask, TileMap::kDefaultRoomBlockMask & ~cell::kClosedDoor);
}

// The bundle's two fixed ships, built by the level builder from their patches; the player's ship
// first, then the outpost docking onto it.
class SampleShipTest : public test::SimulatorTest
{
protected:
    // The bundle's content is loaded once for the whole suite, and the animation machines are
    // built after it. The teardown goes the other way round.
    static void SetUpTestSuite()
    {
        test::BundleContent::SetUpTestSuite();
        BuildAnimationMachines();
    }
    static void TearDownTestSuite()
    {
        ResetAnimationMachines();
        test::BundleContent::TearDownTestSuite();
    }

    // The hook runs the real builder on the settings member that Populate has just filled, so the
    // builder and PopulateLevel work from the same patch. A new builder is made for each build,
    // but the patch cache and builderRandom live on in the fixture.
    SampleShipTest()
    {
        members.onBuild = [this](TileMap& map, std::vector<PlacedEntity>& placed) {
            LevelBuilder(patches, *test::BundleContent::tilesets_, builderRandom).Build(placed, settings, map);
        };
    }

    TileMap& Populate(const char* patchset, const char* patch, float approachTime, bool playerShip)
    {
        settings = test::SpecificPatch(patchset, patch);
        PopulationContext context(&world.objectives, nullptr);
        return *Entities().PopulateLevel(context, settings, approachTime, playerShip);
    }

    std::int32_t IndexOf(const std::string& line) const
    {
        return static_cast<std::int32_t>(std::find(members.calls.begin(), members.calls.end(), line) -
                                         members.calls.begin());
    }

    // The graph over the maps as the battle builds it: each map's flight data, the links of all of
    // them, then door and unit blocking; the maps' doors are returned. The physics member gives
    // doors their collision boxes and the recording one leaves them empty, so they are set here.
    std::vector<Door*> BuildNavigation(TileMapSimulator& navigation, const std::vector<TileMap*>& maps)
    {
        std::vector<Door*> doors;
        for (TileMap* map : maps) {
            for (Door* door : OnMap<Door>(world, *map, EntityType::GameObject)) {
                const fpRect box = door->GetDefinition().CollisionBox;
                door->boundsOffset = {box.x, box.y};
                door->boundsSize = {box.width, box.height};
                doors.push_back(door);
            }
            map->UpdateFlightData(navigation);
        }
        // The rebuild waits until the flight data of all the maps is there, because the links
        // between two docked ships need both sides. The object links follow, as doors and units
        // are marked on the finished graph.
        navigation.RebuildGraph();
        for (const auto& [id, entity] : world.registry.View(EntityType::GameObject))
            navigation.UpdateObjectLinks(static_cast<GameObject&>(*entity));
        return doors;
    }

    PatchsetCache patches;
    // The builder draws from a generator of its own and leaves the simulator's random alone. That
    // is what lets the outpost test foretell the docking height from a copy of random.
    Random builderRandom{5, 6};
    LevelGenerationSettings settings;
};

// The exit tile (11, 5) goes to (0, 0), so the origin tile is (-11, -5) and the docking end is
// (-11 * 120, -5 * 60) = (-1320, -300). The tiles checked below are cells of the patch with that
// shift: the player start (-7, -3) is cell (4, 2).
TEST_F(SampleShipTest, PlayersShipIsBuiltAroundItsExit)
{
    TileMap& ship = Populate("player_ships", "player_ship_a", 3.0f, true);
    EXPECT_EQ(world.playerShipId, ship.id);
    EXPECT_EQ(ship.ExitTile, iVector2(11, 5));
    EXPECT_EQ(ship.DockingEnd, fpVector2(-1320.0f, -300.0f));
    EXPECT_EQ(ship.GetOriginTile(), iVector2(-11, -5));
    EXPECT_EQ(ship.PlayerStartPosition, fpVector2(-960.0f, -120.0f));
    ASSERT_EQ(ship.PlayerStarts.size(), 1u);
    EXPECT_EQ(ship.PlayerStarts[0].Tile, iVector2(-7, -3));
    EXPECT_EQ(ship.PlayerStarts[0].Priority, 2);
    EXPECT_TRUE(ship.PlayerStarts[0].ReadyRoomSlot);
    EXPECT_TRUE(ship.PlayerStarts[0].CrewName.empty());

    // The ladder shaft of column 8, rows 2 to 5.
    const std::vector<Ladder*> ladders = OnMap<Ladder>(world, ship, EntityType::Ladder);
    // The middle of column 8 is 8.5 * 120 = 1020 and the lower edge of row 5 is 6 * 60 = 360,
    // which the docking end moves to (-300, 60). The four rows 2 to 5 give the length.
    ASSERT_EQ(ladders.size(), 1u);
    EXPECT_EQ(ladders[0]->GetPosition(), fpVector2(-300.0f, 60.0f));
    EXPECT_EQ(ladders[0]->length, 4);
    for (std::int32_t row = 2; row < 6; ++row)
        EXPECT_EQ(ship.GetActiveLayer().GetCell(8, row) & cell::kTileIndexMask, 0u) << row;

    // The middle door, then the docking door, which starts locked.
    const std::vector<Door*> doors = OnMap<Door>(world, ship, EntityType::GameObject);
    ASSERT_EQ(doors.size(), 2u);
    // Taken back to the patch, this is (660, 180), the foot of cell (5, 2).
    EXPECT_EQ(doors[0]->GetPosition(), fpVector2(-660.0f, -120.0f));
    EXPECT_TRUE(doors[0]->interaction.Enabled);
    EXPECT_FALSE(doors[0]->dockingDoor);
    EXPECT_TRUE(doors[1]->dockingDoor);
    EXPECT_FALSE(doors[1]->interaction.Enabled);
    EXPECT_FALSE(doors[1]->interaction.Active);
    // Which room lists the door is left open; one entry in the list of some room is enough.
    bool inRoom = false;
    for (const RoomInfo& room : ship.Rooms)
        inRoom = inRoom || std::count(room.DoorIds.begin(), room.DoorIds.end(),
                                      static_cast<std::int32_t>(doors[0]->id.value)) != 0;
    EXPECT_TRUE(inRoom);

    const std::vector<Effect*> effects = OnMap<Effect>(world, ship, EntityType::Effect);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->GetPosition(), fpVector2(-1080.0f, 30.0f));
    EXPECT_EQ(effects[0]->onEvent, "dock");
    EXPECT_FALSE(effects[0]->on);
    EXPECT_TRUE(effects[0]->persistent);

    const std::string id = std::to_string(ship.id.value);
    EXPECT_EQ(IndexOf("Registered " + id), IndexOf("Build " + id) + 3);
    EXPECT_LT(IndexOf("Registered " + std::to_string(ladders[0]->id.value)), IndexOf("UpdateFlightData " + id));
    EXPECT_LT(IndexOf("CreateMapChains " + id + " " + id), IndexOf("RebuildGraph"));
    EXPECT_EQ(world.cameraState.shakeRemaining, 3.0f);
}

// The player's ship is docked first and without an approach. The encounter and the campaign are
// set only after that, so they bear on the outpost alone. The new campaign has nobody in its
// roster, which leaves the encounter's recruit free to appear.
TEST_F(SampleShipTest, OutpostDocksOntoThePlayersShipWithItsCrewAndRecruit)
{
    TileMap& ship = Populate("player_ships", "player_ship_a", 0.0f, true);
    world.encounter = EncounterDefinition::GetShared("cowbot_outpost");
    session.persistent = std::make_shared<Persistent>();
    // The copy is taken after the first ship, whose population has already drawn from the
    // generator.
    Random expected = random;
    expected.NextUInt(); // the map's seed
    const double r = static_cast<double>(expected.NextUInt()) / 4294967296.0;
    members.calls.clear();
    TileMap& outpost = Populate("outposts", "outpost_small", 5.0f, false);

    EXPECT_EQ(world.playerShipId, ship.id);
    // Its exit on its left edge docks one tile right of the player's exit at the origin.
    EXPECT_EQ(outpost.ExitTile, iVector2(0, 5));
    // With its exit in column 0 the outpost moves one column of 120 units to the right, and five
    // rows of 60 units up to bring row 5 to row 0.
    EXPECT_EQ(outpost.DockingEnd, fpVector2(120.0f, -300.0f));
    EXPECT_NEAR(outpost.DockingStart.y, -300.0 + r * 400.0 - 200.0, 1e-3);
    EXPECT_EQ(outpost.PlayerShipPair[0], 1);
    EXPECT_EQ(outpost.ReferencePosition, outpost.DockingStart);
    const std::string id = std::to_string(outpost.id.value);
    EXPECT_TRUE(std::count(members.calls.begin(), members.calls.end(),
                           "CreateMapChains " + id + " " + std::to_string(ship.id.value)) == 1);

    // The starts have to be listed by rising priority, from 1 at index 0 to 3 at index 2.
    ASSERT_EQ(outpost.PlayerStarts.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(outpost.PlayerStarts[i].Priority, static_cast<std::int32_t>(i) + 1);
    EXPECT_EQ(outpost.PlayerStartPosition, fpVector2(240.0f, 60.0f));

    // Two grunts of the patch and the encounter's recruit on the "crew" placement.
    std::multiset<std::string> units;
    for (const auto& [unitId, actor] : world.registry.Actors()) {
        EXPECT_EQ(actor->originMapId, outpost.id);
        units.insert(actor->GetActorDefinition().Name.c_str());
        if (actor->GetActorDefinition().Name == "crew_gunner") {
            EXPECT_EQ(actor->GetPosition(), fpVector2(1080.0f, 60.0f));
        }
    }
    // A multiset and not a set, so that the two grunts of the same name count twice.
    EXPECT_EQ(units, (std::multiset<std::string>{"cowbot_grunt", "cowbot_grunt", "crew_gunner"}));

    // The sum runs over the rooms and not over the objects, so it also shows that the spawn point
    // found its room.
    std::size_t spawnPoints = 0;
    for (const RoomInfo& room : outpost.Rooms)
        spawnPoints += room.SpawnPointIds.size();
    EXPECT_EQ(spawnPoints, 1u);
    EXPECT_EQ(outpost.HighestSpawnPriority, 2) << "the spawn point's \"SpawnPrio\"";

    std::multiset<std::string> objects;
    for (const GameObject* object : OnMap<GameObject>(world, outpost, EntityType::GameObject)) {
        // Units share the GameObject tag with the objects and were checked above, so they are left
        // out here.
        if (!object->IsActor())
            objects.insert(object->GetDefinition().Name.c_str());
    }
    EXPECT_EQ(objects.count("spawn_point"), 1u);
    EXPECT_EQ(objects.count("pickup_crate"), 1u);
    EXPECT_GE(objects.count("door_standard"), 1u);

    // The alarm lamp waits for its event; the one without events is always on and culled.
    std::size_t waiting = 0;
    std::size_t always = 0;
    for (const Effect* effect : OnMap<Effect>(world, outpost, EntityType::Effect)) {
        EXPECT_TRUE(effect->persistent);
        // Each count takes an effect only if its event, its start state and its culling fit
        // together, so an effect with one wrong flag falls out of both.
        waiting += effect->onEvent == "alarm" && !effect->on && !effect->cullOffscreen ? 1 : 0;
        always += effect->onEvent.empty() && effect->on && effect->cullOffscreen ? 1 : 0;
    }
    EXPECT_EQ(waiting, 1u);
    EXPECT_EQ(always, 1u);
    // Two shakes: the docked ship's, then the outpost's own.
    EXPECT_EQ(world.cameraState.shakeRemaining, 5.0f);
}

// The market's hat pickup holds a hat of the bundle.
TEST_F(SampleShipTest, TheMarketsHatPickupHoldsAHat)
{
    // The encounter and the campaign are set before the population, which reads them while it
    // makes the entities.
    world.encounter = EncounterDefinition::GetShared("cowbot_market");
    ASSERT_NE(world.encounter, nullptr);
    session.persistent = std::make_shared<Persistent>();
    TileMap& market = Populate("outposts", "outpost_market", 0.0f, true);
    std::size_t hats = 0;
    for (GameObject* object : OnMap<GameObject>(world, market, EntityType::GameObject)) {
        if (object->GetDefinition().Name != "hat_pickup")
            continue;
        ++hats;
        const auto* loot = dynamic_cast<const Loot*>(object);
        ASSERT_NE(loot, nullptr);
        EXPECT_NE(HatDefinition::Find(loot->lootName), nullptr) << loot->lootName;
    }
    // The count keeps the test from passing on a market where no pickup was made and the loop
    // checked nothing.
    EXPECT_EQ(hats, 1u);
}

// The outpost is populated alone, as the player's ship, which puts its exit cell (0, 5) on tile
// (0, 0) and its origin tile at (0, -5). The checks name the cells of the patch and cover one
// special place of the graph after another.
TEST_F(SampleShipTest, TheOutpostsGraphHasItsLedgeSlopePairNoFlyZoneExitAndLockedDockingDoor)
{
    TileMap& outpost = Populate("outposts", "outpost_small", 0.0f, true);
    TileMapSimulator navigation(world);
    const std::vector<Door*> doors = BuildNavigation(navigation, {&outpost});
    const iVector2 origin = outpost.GetOriginTile();
    // Nodes are looked up by the map's own cells, whereas FindDropLanding takes world tiles, so
    // the origin is added to its argument below.
    const auto node = [&](int x, int y) -> GraphNode& { return *outpost.SearchGraph.GetNode({x, y}); };
    // Links run one way, so the checks ask for each direction separately. Null means that there is
    // no link of that type to that node.
    const auto linkTo = [](const GraphNode& from, const GraphNode& to, std::int32_t type) -> const Link* {
        for (const Link& link : from.links) {
            if (link.to == &to && link.type == type)
                return &link;
        }
        return nullptr;
    };

    // The hold's ledge drops three rows to its floor, and the landing jumps back up.
    EXPECT_EQ(node(7, 7).flags, GraphNode::kFloor);
    // The drop is looked for beside the ledge, from cell (6, 7), and lands on (6, 10): 10 - 7
    // gives the three rows.
    EXPECT_EQ(navigation.FindDropLanding({origin.x + 6, origin.y + 7}).rows, 3);
    const Link* drop = linkTo(node(7, 7), node(6, 10), 3);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->kind, 64u);
    EXPECT_NE(linkTo(node(6, 10), node(7, 7), 4), nullptr);

    // The slope pair: up the rising one, over the top, down the falling one.
    EXPECT_NE(node(2, 10).flags & GraphNode::kRisingSlope, 0);
    EXPECT_NE(node(3, 10).flags & GraphNode::kFallingSlope, 0);
    EXPECT_NE(linkTo(node(1, 10), node(2, 10), 0), nullptr);
    EXPECT_NE(linkTo(node(2, 10), node(3, 10), 2), nullptr);
    EXPECT_NE(linkTo(node(3, 10), node(2, 10), 2), nullptr);

    // The no-fly zone covers two cells of the hold's air.
    EXPECT_EQ(node(4, 8).flags, GraphNode::kNoFlyAir);
    EXPECT_EQ(node(5, 8).flags, GraphNode::kNoFlyAir);
    EXPECT_EQ(node(6, 8).flags, GraphNode::kAir);

    // The exit on the left edge is floor inside the hull, joined to the deck beside it.
    EXPECT_EQ(outpost.ExitTile, iVector2(0, 5));
    EXPECT_EQ(outpost.GetActiveLayer().GetCell(0, 5) & cell::kOutside, 0u);
    EXPECT_EQ(node(0, 5).flags, GraphNode::kFloor);
    EXPECT_NE(linkTo(node(0, 5), node(1, 5), 0), nullptr);

    // The docking door stands closed and locked in the opening.
    const auto docking = std::find_if(doors.begin(), doors.end(), [](const Door* door) { return door->dockingDoor; });
    ASSERT_NE(docking, doors.end());
    EXPECT_FALSE((*docking)->interaction.Enabled);
    // The door covers two cells, (0, 4) and (0, 5), and sets both low bits in each. The deck cell
    // beside it and the cell below it stay free.
    EXPECT_EQ(node(0, 4).blockingBits & 3u, 3u);
    EXPECT_EQ(node(0, 5).blockingBits & 3u, 3u);
    EXPECT_EQ(node(1, 5).blockingBits & 3u, 0u);
    EXPECT_EQ(node(0, 6).blockingBits & 3u, 0u);
}

// Both ships are populated without an approach, so they already lie against each other. The same
// request is run twice. While the docking doors are locked the path stays empty; after
// SetDockingDoorsOpen it has to lead through both of them, without the test building the graph
// again.
TEST_F(SampleShipTest, TheCrewWalksIntoTheDockedOutpostOnceItsDockingDoorsOpen)
{
    TileMap& ship = Populate("player_ships", "player_ship_a", 0.0f, true);
    TileMap& outpost = Populate("outposts", "outpost_small", 0.0f, false);
    TileMapSimulator navigation(world);
    const std::vector<Door*> doors = BuildNavigation(navigation, {&ship, &outpost});

    // From the player's start in the upper room to the outpost's first crew slot, on foot: closed
    // doors may be opened on the way, locked ones not.
    ASSERT_FALSE(ship.PlayerStarts.empty());
    ASSERT_FALSE(outpost.PlayerStarts.empty());
    PathRequest request;
    request.start = ship.PlayerStarts[0].Tile;
    request.goal = outpost.PlayerStarts[0].Tile;
    request.costBudget = 1000.0f;
    // Links through air and through locked doors are closed to the search. A door that is closed
    // but not locked is not in the list, so the ship's middle door does not stop the crew.
    request.blockedKinds = KindBits(LinkKind::Air) | KindBits(LinkKind::DoorLocked);
    request.jumpHeight = 1;
    ASSERT_NE(navigation.GetNode(request.start), nullptr);
    ASSERT_NE(navigation.GetNode(request.goal), nullptr);
    // Both ships lie on one world grid, so this makes sure that the goal tile belongs to the
    // outpost and the path has to cross over.
    EXPECT_EQ(navigation.GetNode(request.goal)->graph, &outpost.SearchGraph);
    MovePath locked;
    world.pathFinder->FindPath(request, locked);
    EXPECT_TRUE(locked.IsEmpty());

    navigation.SetDockingDoorsOpen(true);
    ASSERT_TRUE(navigation.AreDockingDoorsOpen());
    MovePath path;
    world.pathFinder->FindPath(request, path);
    ASSERT_FALSE(path.IsEmpty());
    // The points run from the goal back to the start; turned round, the ship's tiles come first, then
    // the outpost's, crossing once from the player's exit at the origin to the outpost's beside it.
    std::vector<iVector2> tiles;
    for (auto point = path.points.rbegin(); point != path.points.rend(); ++point)
        tiles.emplace_back(point->node->tileX, point->node->tileY);
    // GetNode finds a world tile on either ship, and the node's graph tells which ship it belongs
    // to. The first tile of the outpost's graph is the crossing.
    const auto crossing = std::find_if(tiles.begin(), tiles.end(), [&](const iVector2& tile) {
        return navigation.GetNode(tile)->graph == &outpost.SearchGraph;
    });
    // Both must hold before the next lines may run: crossing - 1 needs a tile in front of it, and
    // the crossing itself must exist to be read.
    ASSERT_NE(crossing, tiles.begin());
    ASSERT_NE(crossing, tiles.end());
    EXPECT_EQ(*(crossing - 1), iVector2(0, 0));
    EXPECT_EQ(*crossing, iVector2(1, 0));
    // From the crossing on, the path has to stay in the outpost and not turn back into the ship.
    for (auto tile = crossing; tile != tiles.end(); ++tile)
        EXPECT_EQ(navigation.GetNode(*tile)->graph, &outpost.SearchGraph) << tile->x << "," << tile->y;
    // Both docking doors stand on the way.
    std::size_t dockingDoors = 0;
    for (const Door* door : doors) {
        if (!door->dockingDoor)
            continue;
        ++dockingDoors;
        EXPECT_NE(std::find(tiles.begin(), tiles.end(), door->GetTilePosition()), tiles.end())
            << door->GetTilePosition().x << "," << door->GetTilePosition().y;
    }
    // One docking door for each ship. The count also keeps the loop from passing without having
    // found a door.
    EXPECT_EQ(dockingDoors, 2u);
}

using Cells = std::set<std::pair<std::int32_t, std::int32_t>>;

Cells Revealed(const TileMapLayer& layer)
{
    // Collects the cells as pairs of column and row, wherever they lie on the layer, joined to
    // each other or not.
    Cells cells;
    for (std::int32_t y = 0; y < layer.Height; ++y) {
        for (std::int32_t x = 0; x < layer.Width; ++x) {
            if ((layer.GetCell(x, y) & cell::kRevealed) != 0)
                cells.insert({x, y});
        }
    }
    return cells;
}

// The revealed cells joined to the start through revealed cells.
Cells FloodedFrom(const TileMapLayer& layer, std::int32_t x, std::int32_t y)
{
    // A flood fill with a stack in place of recursion. A cell can be pushed once from each of its
    // neighbours; the insert that fails on a repeat drops it, and that is what brings the loop to
    // an end. A start cell that is not revealed gives an empty set.
    Cells reached;
    std::vector<std::pair<std::int32_t, std::int32_t>> open = {{x, y}};
    while (!open.empty()) {
        const auto [cx, cy] = open.back();
        open.pop_back();
        if ((layer.GetCell(cx, cy) & cell::kRevealed) == 0 || !reached.insert({cx, cy}).second)
            continue;
        open.push_back({cx - 1, cy});
        open.push_back({cx + 1, cy});
        open.push_back({cx, cy - 1});
        open.push_back({cx, cy + 1});
    }
    return reached;
}

// Every cell the flood reached from the start has each neighbour revealed or stopped by the mask,
// and nothing else was revealed since the cells known from the start.
void ExpectClosedFlood(const TileMap& ship, const Cells& known, std::int32_t x, std::int32_t y)
{
    // The first loop checks that the reveal went far enough, and the last one that it went no
    // further: a revealed cell that is neither in the flood nor among the known ones is a stray.
    // Neighbours off the layer are skipped, so the layer's edge counts as closed.
    const TileMapLayer& layer = ship.GetActiveLayer();
    const Cells flooded = FloodedFrom(layer, x, y);
    for (const auto& [cx, cy] : flooded) {
        for (const auto& [nx, ny] : {std::pair{cx - 1, cy}, {cx + 1, cy}, {cx, cy - 1}, {cx, cy + 1}}) {
            if (nx < 0 || ny < 0 || nx >= layer.Width || ny >= layer.Height)
                continue;
            const std::uint32_t word = layer.GetCell(nx, ny);
            EXPECT_TRUE((word & cell::kRevealed) != 0 || (word & ship.RoomBlockMask) != 0)
                << "unrevealed open cell " << nx << "," << ny << " beside " << cx << "," << cy;
        }
    }
    for (const auto& revealed : Revealed(layer))
        EXPECT_TRUE(flooded.count(revealed) != 0 || known.count(revealed) != 0)
            << "stray reveal " << revealed.first << "," << revealed.second;
}

TEST_F(SampleShipTest, TheCrewUncoversEveryOpenCellJoinedToItsStart)
{
    TileMap* ship = &Populate("player_ships", "player_ship_a", 0.0f, true);
    // The population leaves a map's bounds empty; the reveal finds units aboard by them.
    ship->boundsSize = {static_cast<float>(ship->GetActiveLayer().Width) * kTileWidthUnits,
                        static_cast<float>(ship->GetActiveLayer().Height) * kTileHeightUnits};
    // The order below matters. InitializeReveal comes first, then the doors' blocking, and only
    // then are the known cells collected. In this way the closed doors are already marked in the
    // cells when UpdateReveal spreads out from the unit.
    TileMapSimulator navigation(world);
    ship->InitializeReveal();
    for (Door* door : OnMap<Door>(world, *ship, EntityType::GameObject))
        navigation.SetDoorBlocking(*door);
    TileMapLayer& layer = ship->GetActiveLayer();
    const Cells known = Revealed(layer);
    std::int32_t outside = 0;
    for (std::int32_t y = 0; y < layer.Height; ++y) {
        for (std::int32_t x = 0; x < layer.Width; ++x)
            outside += (layer.GetCell(x, y) & cell::kOutside) != 0 ? 1 : 0;
    }
    // Without a single outside cell, the check further down that the outside is never revealed
    // would prove nothing.
    EXPECT_GT(outside, 0);

    // A unit of the player's side on the ship's first player start.
    ASSERT_FALSE(ship->PlayerStarts.empty());
    // Turns the world tile into a cell of the layer: (-7, -3) - (-11, -5) = (4, 2). The cell must
    // carry no bit of the mask beforehand, or the reveal could not start from it.
    const iVector2 start = ship->PlayerStarts[0].Tile - ship->GetOriginTile();
    ASSERT_EQ(layer.GetCell(start.x, start.y) & ship->RoomBlockMask, 0u);
    auto unit = std::make_unique<Actor>(std::make_shared<ActorDefinition>());
    unit->id = world.TakeEntityId();
    unit->faction = mapped_const_string_ref::InternString(world.playerFactionName);
    unit->ownerMapId = ship->id;
    // The middle of the start tile, for a unit that has no body in this test: -6.5 * 120 = -780
    // and -2.5 * 60 = -150.
    unit->SetPosition({(static_cast<float>(ship->PlayerStarts[0].Tile.x) + 0.5f) * kTileWidthUnits,
                       (static_cast<float>(ship->PlayerStarts[0].Tile.y) + 0.5f) * kTileHeightUnits});
    world.registry.Register(*unit);

    navigation.UpdateReveal();
    EXPECT_NE(layer.GetCell(start.x, start.y) & cell::kRevealed, 0u);
    EXPECT_TRUE(ship->RevealChanged);
    ExpectClosedFlood(*ship, known, start.x, start.y);
    // The ship's rooms all join its start (through the ladder shaft), so nothing open stays hidden,
    // while walls, doors and the outside never take the reveal.
    for (std::int32_t y = 0; y < layer.Height; ++y) {
        for (std::int32_t x = 0; x < layer.Width; ++x) {
            const std::uint32_t word = layer.GetCell(x, y);
            // An uncovered cell passes because the reveal sets a bit of the mask in it: the start
            // cell had none before, as asserted above, and must have one now. A result of 0 is
            // thus an open cell that the reveal did not reach.
            EXPECT_NE(word & ship->RoomBlockMask, 0u) << "still hidden " << x << "," << y;
            if ((word & (cell::kStopsProjectiles | cell::kClosedDoor | cell::kOutside)) != 0) {
                EXPECT_EQ(word & cell::kRevealed, 0u) << "revealed through the mask " << x << "," << y;
            }
        }
    }
    // The unit still belongs to the local pointer, so it has to leave the registry before that
    // pointer deletes it.
    world.registry.Unregister(*unit);
}

// A sample crew member stands on the ship's start as the level places units, feet on the floor, with
// the box its body gives it: the reveal starts from the cell its body fills, not the floor below.
TEST_F(SampleShipTest, ASampleCrewMemberUncoversTheRoomItStandsIn)
{
    TileMap* ship = &Populate("player_ships", "player_ship_a", 0.0f, true);
    TileMapLayer& layer = ship->GetActiveLayer();
    ship->boundsSize = {static_cast<float>(layer.Width) * kTileWidthUnits,
                        static_cast<float>(layer.Height) * kTileHeightUnits};
    TileMapSimulator navigation(world);
    ship->InitializeReveal();
    for (Door* door : OnMap<Door>(world, *ship, EntityType::GameObject))
        navigation.SetDoorBlocking(*door);
    const Cells known = Revealed(layer);
    // The words are saved after the set-up, with the door bits already in them, so both units can
    // start from the same cells.
    std::vector<std::uint32_t> before;
    for (std::int32_t y = 0; y < layer.Height; ++y) {
        for (std::int32_t x = 0; x < layer.Width; ++x)
            before.push_back(layer.GetCell(x, y));
    }
    ASSERT_FALSE(ship->PlayerStarts.empty());
    const iVector2 tile = ship->PlayerStarts[0].Tile;
    const iVector2 start = tile - ship->GetOriginTile();

    for (const char* name : {"crew_gunner", "piper"}) {
        SCOPED_TRACE(name);
        auto unit = std::make_unique<Actor>(TableOf<ActorDefinition>().GetShared(name));
        unit->id = world.TakeEntityId();
        unit->faction = mapped_const_string_ref::InternString(world.playerFactionName);
        unit->ownerMapId = ship->id;
        // The foot is on the lower edge of the start tile, at (-3 + 1) * 60 = -120. That line is
        // also the upper edge of the next row, so the position alone would point to the floor
        // cell, and the body's box is what puts the unit in the room.
        unit->SetPosition(
            {(static_cast<float>(tile.x) + 0.5f) * kTileWidthUnits, static_cast<float>(tile.y + 1) * kTileHeightUnits});
        b2World physics(b2Vec2(0.0f, 10.0f));
        // Only the bounds the body gives are wanted; the body goes with the local physics world.
        CreateGameObjectBody(physics, *unit);
        // The local physics world is destroyed before the unit, being declared after it, and takes
        // the body along. The unit must not be left with a pointer to it.
        unit->body = nullptr;
        world.registry.Register(*unit);
        // The first unit's update leaves the flag true, so without this reset the check below
        // would say nothing about the second unit.
        ship->RevealChanged = false;

        navigation.UpdateReveal();
        EXPECT_NE(layer.GetCell(start.x, start.y) & cell::kRevealed, 0u);
        EXPECT_TRUE(ship->RevealChanged);
        ExpectClosedFlood(*ship, known, start.x, start.y);
        // More than one cell shows that the reveal spread from the start into the room.
        EXPECT_GT(FloodedFrom(layer, start.x, start.y).size(), 1u);

        world.registry.Unregister(*unit);
        // Writes the saved words back in the order they were read, row by row, with i counting on
        // across the rows. Otherwise the second unit would find the room uncovered already, and
        // its update would have nothing to change.
        for (std::int32_t y = 0, i = 0; y < layer.Height; ++y) {
            for (std::int32_t x = 0; x < layer.Width; ++x, ++i)
                layer.CellAt(x, y) = before[static_cast<std::size_t>(i)];
        }
    }
}

} // namespace level_population_test
} // namespace qrn
