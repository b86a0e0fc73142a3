// What the running game's battle members ask of each other reaches the member that answers it:
// doors opened on a walk and docking doors go through the interaction member, the move range
// lists what the unit can use, a standing unit plays its modifier's stance or turns to its charge
// angle, the crew keeps a ship from undocking, the navigation member draws its debug rectangles,
// a flying shot keeps the battle unsettled, and a modifier the members take off goes through the
// modifier member.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Game/Actions/ActionStep.h"
#include "Game/Actions/WalkActionPort.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/ModifierSimulator.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Navigation/PathTree.h"
#include "Game/World/Door.h"
#include "Game/World/Projectile.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"
#include "tests/Game/Battle/TacticsTestSupport.h"

namespace qrn::test {
namespace battle_hook_wiring_test {

constexpr int kFloorRow = 2;
constexpr float kFrame = 1.0f / 60.0f;

void MakeDoor(GameObjectDefinition& d)
{
    d.SpecialType = SmartObjectType::Door;
    d.InteractionType = InteractionTriggers::Use;
    d.InteractionFunction = InteractionFunction::Door;
    d.CollisionType = CollisionType::Door;
    d.ActivateSound = mapped_const_string_ref::Intern("door_open");
    d.DeactivateSound = mapped_const_string_ref::Intern("door_shut");
    // Over the cell above its position (the middle of the cell's bottom edge).
    d.CollisionBox = {-kTileWidthUnits / 2.0f, -kTileHeightUnits, kTileWidthUnits, kTileHeightUnits};
}

class BattleHookWiringTest : public TacticsPartsTest
{
protected:
    BattleHookWiringTest()
    {
        ClearTable<ModifierDefinition>();
        map = &AddMap({"1111122222", "1111122222", "1111122222"});
        for (std::size_t i = 0; i < map->Rooms.size(); ++i)
            map->Rooms[i].Index = static_cast<std::int32_t>(i);
    }
    ~BattleHookWiringTest() override
    {
        // The units leave the World after the table is gone; a modifier needs its definition.
        for (const auto& [id, unit] : world.registry.Actors())
            unit->modifiers.clear();
        ClearTable<ModifierDefinition>();
    }

    // A game object standing on the floor cell of column x (its position the middle of the cell's
    // bottom edge); doors are made as Door.
    template <class T = GameObject>
    T& AddObject(int x, const std::function<void(GameObjectDefinition&)>& define)
    {
        auto definition = std::make_shared<GameObjectDefinition>();
        definition->Name = mapped_const_string_ref::Intern("thing");
        definition->CollisionBox = {-kTileWidthUnits / 2.0f, -kTileHeightUnits, kTileWidthUnits, kTileHeightUnits};
        define(*definition);
        std::unique_ptr<T> made;
        if constexpr (std::is_same_v<T, GameObject>)
            made = std::make_unique<GameObject>(0, definition);
        else
            made = std::make_unique<T>(definition);
        made->SetPosition(
            {(static_cast<float>(x) + 0.5f) * kTileWidthUnits, static_cast<float>(kFloorRow + 1) * kTileHeightUnits});
        made->animationMachine = std::make_shared<RecordingMachine>();
        made->id = world.TakeEntityId();
        T& object = *made.release();
        world.registry.Register(object);
        simulator.GetPhysicsSimulator().CreateBody(object);
        EXPECT_EQ(object.GetTilePosition(), iVector2(x, kFloorRow));
        return object;
    }

    // A closed, unlocked door on the floor of column x, its cells and links closed.
    Door& AddDoor(int x)
    {
        Door& door = AddObject<Door>(x, MakeDoor);
        door.interaction.Active = false;
        simulator.GetTileMapSimulator().SetDoorBlocking(door);
        simulator.GetTileMapSimulator().UpdateObjectLinks(door);
        return door;
    }

    // A unit on the floor of column x whose animations are recorded.
    Actor& AddWalker(int x, const char* faction, const std::function<void(ActorDefinition&)>& define = {})
    {
        Actor& unit = AddUnit(x, kFloorRow, faction, define);
        unit.animationMachine = std::make_shared<RecordingMachine>();
        return unit;
    }

    // Steps the unit's locomotion until it has no path left; the frames run.
    int WalkUntilStill(Actor& unit, int limit = 600)
    {
        LocomotionSimulator& locomotion = tactics->GetLocomotion();
        for (int frame = 1; frame <= limit; ++frame) {
            locomotion.UpdateUnit(kFrame, unit);
            if (!unit.locomotion.HasPath())
                return frame;
        }
        return limit;
    }

    static const std::vector<std::string>& Played(const GameObject& object)
    {
        return static_cast<const RecordingMachine&>(*object.animationMachine).inputs;
    }
    static bool HasPlayed(const GameObject& object, const std::string& name)
    {
        const std::vector<std::string>& played = Played(object);
        return std::find(played.begin(), played.end(), name) != played.end();
    }

    std::int32_t Sounds(const char* cue) const
    {
        return static_cast<std::int32_t>(std::count_if(session.soundRequests.begin(), session.soundRequests.end(),
                                                       [&](const SoundRequest& r) { return r.cue == cue; }));
    }

    // The door takes a room-link mark of room 2, which also lists `other`.
    void MarkRoomLink(Door& door, Door& other)
    {
        map->Rooms[2].DoorIds = {static_cast<std::int32_t>(door.id.value), static_cast<std::int32_t>(other.id.value)};
        door.cells = {{static_cast<std::int32_t>(map->id.value), 2}};
    }

    TileMap* map = nullptr;
};

// The battle that Init builds answers every question its navigation and locomotion members ask.
TEST_F(BattleHookWiringTest, InitBindsEveryHookOfTheNavigationAndLocomotion)
{
    const TileMapHooks& navigation = simulator.GetTileMapSimulator().GetHooks();
    const std::vector<std::pair<const char*, bool>> navigationHooks = {
        {"setDoorActive", static_cast<bool>(navigation.setDoorActive)},
        {"leaveEncounter", static_cast<bool>(navigation.leaveEncounter)},
        {"blocksUndocking", static_cast<bool>(navigation.blocksUndocking)},
        {"alertVisibleEnemies", static_cast<bool>(navigation.alertVisibleEnemies)},
        {"revealToEnemies", static_cast<bool>(navigation.revealToEnemies)},
        {"markRangeDirty", static_cast<bool>(navigation.markRangeDirty)},
        {"sendEvent", static_cast<bool>(navigation.sendEvent)},
        {"destroyEntityImmediate", static_cast<bool>(navigation.destroyEntityImmediate)},
        {"processDestroyQueue", static_cast<bool>(navigation.processDestroyQueue)},
        {"removeMapChainCopies", static_cast<bool>(navigation.removeMapChainCopies)},
        {"shake", static_cast<bool>(navigation.shake)},
        {"debugRect", static_cast<bool>(navigation.debugRect)},
        {"travel", navigation.travel != nullptr},
    };
    for (const auto& [name, bound] : navigationHooks)
        EXPECT_TRUE(bound) << "TileMapHooks::" << name;

    const LocomotionHooks& locomotion = tactics->GetLocomotion().GetHooks();
    const std::vector<std::pair<const char*, bool>> locomotionHooks = {
        {"currentAnimation", static_cast<bool>(locomotion.currentAnimation)},
        {"setCharacterInput", static_cast<bool>(locomotion.setCharacterInput)},
        {"footLift", static_cast<bool>(locomotion.footLift)},
        {"findInteractableAt", static_cast<bool>(locomotion.findInteractableAt)},
        {"setDoorActive", static_cast<bool>(locomotion.setDoorActive)},
        {"playModifierAnimation", static_cast<bool>(locomotion.playModifierAnimation)},
        {"splitAimAngle", static_cast<bool>(locomotion.splitAimAngle)},
        {"sequenceStepUnfinished", static_cast<bool>(locomotion.sequenceStepUnfinished)},
        {"skipMovementEnabled", static_cast<bool>(locomotion.skipMovementEnabled)},
        {"sessionMode", static_cast<bool>(locomotion.sessionMode)},
        {"objectAtTile", static_cast<bool>(locomotion.objectAtTile)},
        {"hasAdjacentEnemies", static_cast<bool>(locomotion.hasAdjacentEnemies)},
        {"canInteract", static_cast<bool>(locomotion.canInteract)},
    };
    for (const auto& [name, bound] : locomotionHooks)
        EXPECT_TRUE(bound) << "LocomotionHooks::" << name;
}

// A player's unit walking through a closed door opens it for good through the interaction member:
// the door plays its opening animation and sound, and passes its room-link mark on to the other
// door of the room.
TEST_F(BattleHookWiringTest, AWalkThroughAClosedDoorOpensItWithItsAnimationSoundAndRoomLinks)
{
    Door& door = AddDoor(4);
    Door& other = AddDoor(8);
    MarkRoomLink(door, other);
    Actor& unit = AddWalker(1, "crew");
    ASSERT_TRUE(tactics->OrderWalkTo(unit, {6, kFloorRow}, false));

    WalkUntilStill(unit);
    EXPECT_EQ(unit.GetTilePosition(), iVector2(6, kFloorRow));
    EXPECT_TRUE(door.interaction.Active);
    EXPECT_TRUE(HasPlayed(door, "activate"));
    EXPECT_EQ(Sounds("door_open"), 1);
    EXPECT_TRUE(door.cells.empty());
    EXPECT_EQ(other.cells, (std::vector<std::array<std::int32_t, 2>>{{static_cast<std::int32_t>(map->id.value), 2}}));
    EXPECT_FALSE(other.interaction.Active);
}

// The docking doors open (and unlock) and close (and lock) through the interaction member, with
// their animations and sounds; an opening docking door passes its room-link mark on.
TEST_F(BattleHookWiringTest, DockingDoorsOpenAndCloseWithTheirAnimationsSoundsAndRoomLinks)
{
    Door& door = AddDoor(4);
    door.dockingDoor = true;
    door.interaction.Enabled = false;
    Door& other = AddDoor(8);
    MarkRoomLink(door, other);
    TileMapSimulator& navigation = simulator.GetTileMapSimulator();

    navigation.SetDockingDoorsOpen(true);
    EXPECT_TRUE(door.interaction.Active);
    EXPECT_TRUE(door.interaction.Enabled);
    EXPECT_TRUE(HasPlayed(door, "activate"));
    EXPECT_EQ(Sounds("door_open"), 1);
    EXPECT_FALSE(other.cells.empty());
    EXPECT_FALSE(other.interaction.Active) << "only docking doors open";

    navigation.SetDockingDoorsOpen(false);
    EXPECT_FALSE(door.interaction.Active);
    EXPECT_FALSE(door.interaction.Enabled);
    EXPECT_TRUE(HasPlayed(door, "deactivate"));
    EXPECT_EQ(Sounds("door_shut"), 1);
}

// The move range lists an object the unit can use on the tile it is used from, and a closed door
// on its access tile; an object the unit may not use is left out.
TEST_F(BattleHookWiringTest, TheMoveRangeListsWhatTheUnitCanUse)
{
    GameObject& button = AddObject(3, [](GameObjectDefinition& d) {
        d.CollisionType = CollisionType::Interaction;
        d.InteractionType = InteractionTriggers::Use;
        d.InteractionFunction = InteractionFunction::Button;
    });
    GameObject& spent = AddObject(2, [](GameObjectDefinition& d) {
        d.CollisionType = CollisionType::Interaction;
        d.InteractionType = InteractionTriggers::Use;
        d.InteractionFunction = InteractionFunction::Button;
    });
    spent.interaction.Enabled = false;
    Door& door = AddObject<Door>(6, [](GameObjectDefinition& d) {
        MakeDoor(d);
        d.CollisionType =
            static_cast<CollisionType>(ToNumber(CollisionType::Door) | ToNumber(CollisionType::Interaction));
    });
    door.interaction.Active = false;
    simulator.GetTileMapSimulator().SetDoorBlocking(door);
    simulator.GetTileMapSimulator().UpdateObjectLinks(door);
    Actor& unit = AddWalker(1, "crew", [](ActorDefinition& d) { d.WalkDistance = 8.0f; });
    unit.movementLeft = 8.0f;

    tactics->GetLocomotion().ComputeMoveRange(unit);
    ASSERT_NE(world.pathTree, nullptr);
    const auto lists = [&](int x, const GameObject& object) {
        const PathTreeEntry* entry = world.pathTree->FindEntryAt({x, kFloorRow});
        if (entry == nullptr)
            return false;
        return std::any_of(entry->interactables.begin(), entry->interactables.end(),
                           [&](const TileInteraction& use) { return use.objectId == object.id.value; });
    };
    EXPECT_TRUE(lists(3, button));
    EXPECT_FALSE(lists(2, spent));
    const bool doorListed = lists(5, door) || lists(6, door) || lists(7, door);
    EXPECT_TRUE(doorListed);
}

// A unit standing still plays its modifier's stance in place of "idle"; without a modifier that
// has one it plays "idle".
TEST_F(BattleHookWiringTest, AStandingUnitPlaysItsModifiersStance)
{
    Define<ModifierDefinition>("braced").Animation = mapped_const_string_ref::Intern("brace");
    Define<ModifierDefinition>("plain");
    struct Case
    {
        const char* modifier;
        const char* played;
        const char* notPlayed;
    };
    const Case cases[] = {{"braced", "brace", "idle"}, {"plain", "idle", "brace"}};
    int x = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modifier);
        Actor& unit = AddWalker(x, "crew");
        x += 3;
        ASSERT_NE(tactics->GetModifiers().AddModifier(unit, c.modifier), nullptr);
        static_cast<RecordingMachine&>(*unit.animationMachine).inputs.clear();
        tactics->GetLocomotion().UpdateUnit(kFrame, unit);
        EXPECT_TRUE(HasPlayed(unit, c.played));
        EXPECT_FALSE(HasPlayed(unit, c.notPlayed));
    }
}

// A modifier the battle's own members take off (a saved shield dropped on load) goes through the
// modifier member: the unit plays the end of the modifier's stance, not only loses the name.
TEST_F(BattleHookWiringTest, AModifierRemovedThroughTheSimulatorEndsItsStance)
{
    Define<ModifierDefinition>("braced").Animation = mapped_const_string_ref::Intern("brace");
    Actor& unit = AddWalker(1, "crew");
    ASSERT_NE(tactics->GetModifiers().AddModifier(unit, "braced"), nullptr);
    static_cast<RecordingMachine&>(*unit.animationMachine).inputs.clear();
    simulator.GetModifiers().RemoveModifier(unit, "braced");
    EXPECT_FALSE(unit.HasModifier("braced"));
    EXPECT_TRUE(HasPlayed(unit, "done"));
}

// A charging unit that stands still aims and turns to the side its charge angle points to.
TEST_F(BattleHookWiringTest, AChargingUnitTurnsToItsChargeAngle)
{
    struct Case
    {
        const char* name;
        float chargeAngle;
        float facing;
    };
    const Case cases[] = {{"left", 3.0f, -1.0f}, {"right", 0.2f, 1.0f}};
    int x = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor& unit = AddWalker(x, "crew");
        x += 3;
        unit.direction = {-c.facing, 0.0f};
        unit.charging = true;
        unit.chargeAngle = c.chargeAngle;
        tactics->GetLocomotion().UpdateUnit(kFrame, unit);
        EXPECT_TRUE(HasPlayed(unit, "aim"));
        EXPECT_EQ(unit.direction.x, c.facing);
        const float front = c.facing > 0.0f ? c.chargeAngle : static_cast<float>(M_PI) - c.chargeAngle;
        EXPECT_NEAR(unit.steeredAimAngle, front, 1e-5f);
    }
}

// A docked ship stays while a crew member aboard the player's ship stands at its docking edge (two
// columns before its dock tile or beyond), and leaves once the crew stands further back.
TEST_F(BattleHookWiringTest, TheCrewAtTheDockingEdgeKeepsADockedShipFromLeaving)
{
    world.playerShipId = map->id;
    map->Docking = DockingState::Docked;
    map->ExitTile = {8, kFloorRow};
    struct Case
    {
        int column;
        bool stays;
    };
    const Case cases[] = {{6, true}, {9, true}, {5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        TileMap& ship = AddMap({"..", "..", ".."});
        ship.SetPosition({5000.0f, 0.0f});
        ship.Docking = DockingState::Docked;
        Actor& crew = AddWalker(c.column, "crew");
        crew.ownerMapId = map->id;
        world.crewIds = {static_cast<std::int32_t>(crew.id.value)};

        EXPECT_EQ(simulator.GetTileMapSimulator().Undock(false), !c.stays);
        EXPECT_EQ(ship.Docking, c.stays ? DockingState::Docked : DockingState::Undocking);
        ship.Docking = DockingState::Undocking;
        crew.ownerMapId = Entity::ID();
    }
}

// The walk's door plan asks the battle whether a path passes a tile: a drop off a ledge passes the
// cells it falls past, not only the nodes it stands on.
TEST_F(BattleHookWiringTest, APathPassesTheCellsItsDropFallsPast)
{
    TileMap& ledge = AddMap({"..........", "###.......", "..........", "..........", "##########"});
    ledge.SetPosition({0.0f, 1200.0f});
    TileRecord solid;
    solid.Solid = true;
    solid.Index = 1;
    ledge.GetActiveLayer().TileSet->Tiles.push_back(solid);
    ledge.UpdateNodeKinds(simulator.GetTileMapSimulator());
    simulator.GetTileMapSimulator().RebuildGraph();
    const iVector2 origin = ledge.GetOriginTile();
    const auto at = [&](int x, int y) { return iVector2(origin.x + x, origin.y + y); };
    Actor& unit = AddUnit(at(1, 0).x, at(1, 0).y, "crew", [](ActorDefinition& d) { d.WalkDistance = 20.0f; });
    unit.movementLeft = 20.0f;
    LocomotionSimulator& locomotion = tactics->GetLocomotion();
    locomotion.ComputeMoveRange(unit);
    MovePath path;
    locomotion.FindPathTo(at(4, 3), path);
    ASSERT_FALSE(path.points.empty());
    const auto standsOn = [&](const iVector2& tile) {
        return std::any_of(path.points.begin(), path.points.end(), [&](const PathPoint& point) {
            return point.node->tileX == tile.x && point.node->tileY == tile.y;
        });
    };
    ASSERT_FALSE(standsOn(at(3, 2))) << "the drop falls past the cell";

    WalkActionPort& walk = *tactics->GetActions().MakeStep(unit).walk;
    EXPECT_TRUE(walk.IsTileOnPath(path, at(3, 2)));
    EXPECT_TRUE(walk.IsTileOnPath(path, at(4, 3)));
    EXPECT_FALSE(walk.IsTileOnPath(path, at(6, 3)));
    EXPECT_FALSE(walk.IsTileOnPath(path, at(1, 3)));
}

// The navigation member's debug rectangles reach the battle's debug drawing.
TEST_F(BattleHookWiringTest, TheNavigationsDebugRectanglesAreDrawn)
{
    DebugDraw draw(nullptr, nullptr);
    simulator.SetDebugDraw(&draw);
    simulator.GetTileMapSimulator().DebugRect({120.0f, 60.0f, 120.0f, 60.0f}, 2.0f);
    EXPECT_GT(draw.GetLineCount(), 0u);
    simulator.SetDebugDraw(nullptr);
}

// A live shot in flight keeps the battle from settling; a preview does not.
TEST_F(BattleHookWiringTest, ALiveShotInFlightKeepsTheBattleUnsettled)
{
    ProjectileDefinition& shot = Define<ProjectileDefinition>("bolt");
    shot.GravityFactor = 0.0f;
    shot.MuzzleSpeed = 600.0f;
    EXPECT_TRUE(tactics->AreUnitsSettled());
    EntitySimulator& entities = simulator.GetEntitySimulator();
    Projectile* projectile = entities.SpawnProjectile({300.0f, 60.0f}, "bolt", {1.0f, 0.0f});
    ASSERT_NE(projectile, nullptr);
    entities.ProcessPendingEntities();

    projectile->mode = ProjectileMode::Preview;
    EXPECT_TRUE(tactics->AreUnitsSettled());
    projectile->mode = ProjectileMode::Live;
    EXPECT_FALSE(tactics->AreUnitsSettled());
    Actor& unit = AddWalker(1, "crew");
    EXPECT_FALSE(tactics->IsUnitIdle(unit));
    entities.DestroyEntity(*projectile, true);
    entities.ProcessDestroyQueue();
    EXPECT_TRUE(tactics->AreUnitsSettled());
    ClearTable<ProjectileDefinition>();
}

} // namespace battle_hook_wiring_test
} // namespace qrn::test
