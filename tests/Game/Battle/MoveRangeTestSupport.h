#pragma once
// Tile maps drawn as text in a World with the real navigation, physics and tactics members, and
// the locomotion member over them.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/PathTree.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/Door.h"
#include "tests/Game/Battle/SimulatorTestSupport.h"
#include "tests/Game/Navigation/TileMapTestSupport.h"

namespace qrn::test {

// Bottom centre of a cell: where an object anchored at its foot stands on it.
inline fpVector2 CellFoot(int x, int y)
{
    return {static_cast<float>(x) * kTileWidthUnits + kTileWidthUnits / 2.0f,
            static_cast<float>(y + 1) * kTileHeightUnits};
}

// A World over drawn tile maps with the real navigation, physics and tactics members; units and
// objects get bodies.
class TacticsFixture : public TileMapFixture
{
public:
    TacticsFixture()
    {
        world.physics.Create();
        physics = std::make_unique<PhysicsSimulator>(world);
        tactics = std::make_unique<TacticsController>(world, *physics);
    }

    // A walker of the faction on the cell: air links blocked (every step costs 1), locked doors too.
    Actor& AddWalker(int x, int y, const char* faction, float movement = 4.0f, std::int32_t actionPoints = 1,
                     float runDistance = 6.0f)
    {
        auto definition = std::make_shared<ActorDefinition>();
        definition->Name = mapped_const_string_ref::Intern("walker");
        definition->CollisionBox = {-30.0f, -100.0f, 60.0f, 100.0f};
        definition->PathBlock = PathBlock::Air | PathBlock::DoorLocked;
        definition->RunDistance = runDistance;
        definition->WalkDistance = 4.0f;
        return AddActor(definition, x, y, faction, movement, actionPoints);
    }

    Actor& AddActor(const std::shared_ptr<ActorDefinition>& definition, int x, int y, const char* faction,
                    float movement, std::int32_t actionPoints)
    {
        auto unit = std::make_unique<Actor>(definition);
        unit->SetPosition(CellFoot(x, y));
        unit->faction = mapped_const_string_ref::Intern(faction);
        unit->movementLeft = movement;
        unit->actionPoints = actionPoints;
        Actor& added = Add(std::move(unit));
        physics->CreateBody(added);
        added.locomotion.node = Simulator().GetEntityNode(added);
        EXPECT_EQ(added.GetTilePosition(), iVector2(x, y));
        return added;
    }

    // A game object of the special type standing on the cell, of the collision kinds, with a body
    // of the box (relative to its foot).
    template <class T = GameObject>
    T& AddObject(SmartObjectType type, int x, int y, CollisionType collision, bool interactive = false,
                 bool inLadders = false, const fpRect& box = {-50.0f, -50.0f, 100.0f, 50.0f})
    {
        auto definition = std::make_shared<GameObjectDefinition>();
        definition->SpecialType = type;
        definition->CollisionType = collision;
        definition->CollisionBox = box;
        definition->InLadders = inLadders;
        if (interactive)
            definition->InteractionType = InteractionTriggers::Use;
        std::unique_ptr<T> object;
        if constexpr (std::is_same_v<T, GameObject>)
            object = std::make_unique<GameObject>(0, definition);
        else
            object = std::make_unique<T>(definition);
        object->SetPosition(CellFoot(x, y));
        T& added = Add(std::move(object));
        physics->CreateBody(added);
        EXPECT_EQ(added.GetTilePosition(), iVector2(x, y));
        return added;
    }

    std::unique_ptr<PhysicsSimulator> physics;
    std::unique_ptr<TacticsController> tactics;
};

// The locomotion member over them, whose interaction test is the fixture's: it records what it
// is asked and accepts the objects listed as usable.
class MoveRangeFixture : public TacticsFixture
{
public:
    MoveRangeFixture()
    {
        battle = std::make_unique<qrn::Simulator>(world, members.Ports());
        LocomotionHooks hooks;
        hooks.objectAtTile = [this](const iVector2& tile, const Actor* ignored) {
            return tactics->GetActorAtTile(tile, ignored, false);
        };
        hooks.hasAdjacentEnemies = [this](const iVector2& tile, const Actor& unit) {
            return tactics->HasAdjacentEnemies(tile, unit);
        };
        hooks.canInteract = [this](Actor& unit, GameObject& object, std::int32_t mask) {
            interactionTests.push_back(std::to_string(unit.id.value) + " " + std::to_string(object.id.value) + " " +
                                       std::to_string(mask));
            return usable.count(object.id.value) != 0;
        };
        locomotion = std::make_unique<LocomotionSimulator>(*battle, world, Simulator(), *physics, hooks);
        rangeChanged = world.onMoveRangeChanged.Connect([this] { ++rangeChanges; });
    }
    ~MoveRangeFixture()
    {
        // The entities are the fixture's: the Simulator must not find them to destroy.
        for (const auto& entity : owned) {
            if (world.registry.Find(entity->id) != nullptr)
                world.registry.Unregister(*entity);
        }
        locomotion.reset();
        battle.reset();
    }
    MoveRangeFixture(const MoveRangeFixture&) = delete;
    MoveRangeFixture& operator=(const MoveRangeFixture&) = delete;

    // A door of the cell that a unit may use; closed, and locked when asked. Its cell blocks paths
    // as the navigation member says.
    Door& AddUsableDoor(int x, int y, bool locked, bool hatch = false)
    {
        // The whole cell: the navigation member closes the cells the door's bounds cover.
        Door& door = AddObject<Door>(SmartObjectType::Door, x, y, CollisionType::Door | CollisionType::Interactable,
                                     true, hatch, {-60.0f, -60.0f, 120.0f, 60.0f});
        door.interaction.Active = false;
        door.interaction.Enabled = !locked;
        usable.insert(door.id.value);
        Simulator().UpdateObjectLinks(door);
        return door;
    }

    PathTree& Range()
    {
        EXPECT_NE(world.pathTree, nullptr);
        return *world.pathTree;
    }

    // Null when the range does not reach the cell.
    const PathTreeEntry* EntryAt(int x, int y) { return Range().FindEntryAt({x, y}); }
    // The entry's flags; -1 when the range does not reach the cell.
    std::int32_t FlagsAt(int x, int y)
    {
        const PathTreeEntry* entry = EntryAt(x, y);
        return entry != nullptr ? entry->flags : -1;
    }

    // Clears the fog bit of every node of the map: the player has seen all of it.
    static void Reveal(TileMap& map)
    {
        for (int y = 0; y < map.SearchGraph.GetHeight(); ++y) {
            for (int x = 0; x < map.SearchGraph.GetWidth(); ++x)
                map.SearchGraph.GetNode({x, y})->blockingBits &= ~KindBits(LinkKind::FogOfWar);
        }
    }

    RecordingMembers members;
    std::unique_ptr<qrn::Simulator> battle;
    std::unique_ptr<LocomotionSimulator> locomotion;
    std::set<std::uint32_t> usable;
    std::vector<std::string> interactionTests;
    int rangeChanges = 0;
    EventConnection rangeChanged;
};

} // namespace qrn::test
