/*
 * Sets up a running battle for the interaction tests. The constructor joins session, world,
 * simulator and battle set-up and adds a map of ten by two tiles. AddObject and AddUnit then put
 * entities on its tiles, and a test acts on them through Interaction(). Results are read from
 * shared state: the session's sound requests, the world's destroy queue and the objects' own
 * fields.
 */
#pragma once
// A running battle with a small map, and helpers that place objects and units on its tiles, for the
// interaction member's tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/GameEvents.h"
#include "Game/Battle/InteractionSimulator.h"
#include "Game/Battle/MissionSimulator.h"
#include "Game/Battle/NullPresentation.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/Door.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "tests/Game/Battle/TacticsTestSupport.h"
#include "tests/Game/Battle/UnitTestSupport.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Navigation/TileMapTestSupport.h"

namespace qrn::test {

class InteractionTest : public ::testing::Test
{
protected:
    InteractionTest() : world(&session), ui(world), simulator(world, &ui), battle(random, session, world, simulator)
    {
        // Columns 0 to 4 are room 1 and columns 5 to 9 are room 2, in both rows.
        map = AddMap({"1111122222", "1111122222"});
    }

    TileMap* AddMap(const std::vector<std::string>& rows)
    {
        const auto width = static_cast<std::int32_t>(rows.front().size());
        const auto height = static_cast<std::int32_t>(rows.size());
        auto made = MakeMap(width, height, [&](int x, int y) {
            const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            return (static_cast<std::uint32_t>(c - '0') << cell::kRoomShift) | cell::kRevealed;
        });
        // Four rooms, though the default map uses only two, so a test can give Rooms[3] rules of
        // its own.
        made->Rooms.resize(4);
        for (std::size_t i = 0; i < made->Rooms.size(); ++i)
            made->Rooms[i].Index = static_cast<std::int32_t>(i);
        made->id = world.TakeEntityId();
        // The local pointer must let go of the map, or it would delete it on return.
        TileMap& added = *made.release();
        world.registry.Register(added);
        added.UpdateNodeKinds(simulator.GetTileMapSimulator());
        simulator.GetTileMapSimulator().RebuildGraph();
        return &added;
    }

    // A game object on the tile; doors (SpecialType Door) are made as Door.
    template <class T = GameObject>
    T& AddObject(int x, int y, const std::function<void(GameObjectDefinition&)>& define)
    {
        auto definition = std::make_shared<GameObjectDefinition>();
        definition->Name = mapped_const_string_ref::Intern("thing");
        definition->CollisionBox = {0.0f, 0.0f, kTileWidthUnits, kTileHeightUnits};
        definition->CollisionType = CollisionType::Interactable;
        // The defaults come first so that the test's define can replace them, as the crushing door
        // does with its collision type.
        define(*definition);
        std::unique_ptr<T> made;
        // GameObject takes one argument more than the derived classes, so the choice has to be
        // made at compile time.
        if constexpr (std::is_same_v<T, GameObject>)
            made = std::make_unique<GameObject>(0, definition);
        else
            made = std::make_unique<T>(definition);
        // The position is the object's foot, so its tile is the one above: an object added at (6,
        // 2) shares its tile with a unit added at (6, 1).
        made->SetPosition({static_cast<float>(x) * kTileWidthUnits, static_cast<float>(y) * kTileHeightUnits});
        made->animationMachine = std::make_shared<RecordingMachine>();
        made->id = world.TakeEntityId();
        T& object = *made.release();
        world.registry.Register(object);
        simulator.GetPhysicsSimulator().CreateBody(object);
        return object;
    }

    Actor& AddUnit(int x, int y, const char* faction, const char* name = "unit",
                   const std::function<void(ActorDefinition&)>& define = {})
    {
        return PlaceUnit(world, simulator, x, y, faction, name, define);
    }

    std::int32_t Sounds(const char* cue) const
    {
        return static_cast<std::int32_t>(std::count_if(session.soundRequests.begin(), session.soundRequests.end(),
                                                       [&](const SoundRequest& r) { return r.cue == cue; }));
    }

    static bool IsQueuedForDestruction(World& world, const Entity& entity)
    {
        // An entity that has left the queue but has a destroyState counts as well.
        return std::find(world.destroyQueue.begin(), world.destroyQueue.end(), &entity) != world.destroyQueue.end() ||
               entity.destroyState != 0;
    }

    InteractionSimulator& Interaction() { return simulator.GetInteractionSimulator(); }

    Random random{12345u, 67890u};
    // Members are built in this order, and each takes the ones before it: the world needs the
    // session, the interface needs the world, and the simulator needs both world and interface.
    GameSession session;
    World world;
    NullUserInterface ui;
    Simulator simulator;
    TacticsBattleSetUp battle;
    TileMap* map = nullptr;
};

} // namespace qrn::test
