/*
 * Sets up a TileMapSimulator whose hooks write a line of text into calls, or a force into shakes,
 * so that a test can check what happened and in which order. The Add methods put ships, doors and
 * units into the world, RunUntil steps the simulator, and CountCalls searches the log. Two hooks
 * also act: door changes go back into the simulator, and a destroyed entity leaves the registry.
 * The hooks capture the fixture's address, so it has to stay in place while the simulator lives.
 */
#pragma once
// A World with a navigation member whose calls into the other battle members are recorded, and
// the ships, doors and units the docking and fog tests put into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/Door.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/Tileset.h"
#include "Game/World/World.h"
#include "tests/Game/Navigation/TileMapTestSupport.h"

namespace qrn::test {

class ShipFixture : public ::testing::Test, public TileMapFixture
{
protected:
    static constexpr float kShipAcceleration = 100.0f;
    static constexpr float kShipSpeed = 250.0f;

    ShipFixture()
    {
        // Both rates enter as settings with the constants above as values, so a test can work out
        // the expected motion from the same numbers.
        settings.Declare("Game.ShipAcceleration", "", Variant(kShipAcceleration), SettingPersistence::Temporary,
                         SettingVisibility::Internal);
        settings.Declare("Game.ShipSpeed", "", Variant(kShipSpeed), SettingPersistence::Temporary,
                         SettingVisibility::Internal);
        TileMapHooks hooks;
        // The log line is written before the change is passed on, so whatever the change triggers
        // is logged after it. The simulator pointer is still null here; it is read only when the
        // hook runs, which must be after the constructor has filled it.
        hooks.setDoorActive = [this](Door& door, bool open, bool locked) {
            calls.push_back(std::string(open ? "open" : "close") + (locked ? " locked" : ""));
            simulator->SetDoorActive(door, open, locked);
        };
        hooks.leaveEncounter = [this](std::int32_t flag) { calls.push_back("leave " + std::to_string(flag)); };
        // Logs nothing. A test chooses who holds up the undocking by setting blockingCrewId.
        hooks.blocksUndocking = [this](const Actor& actor) { return actor.id == blockingCrewId; };
        hooks.alertVisibleEnemies = [this] { calls.push_back("alert"); };
        hooks.revealToEnemies = [this](Entity::ID id) { calls.push_back("reveal " + std::to_string(id.value)); };
        hooks.markRangeDirty = [this] { calls.push_back("range"); };
        hooks.sendEvent = [this](const std::string& name) { calls.push_back("event " + name); };
        // The entity leaves the registry but is not freed here, so references a test holds to it
        // stay valid.
        hooks.destroyEntityImmediate = [this](Entity& entity) {
            calls.push_back("destroy " + std::to_string(entity.id.value));
            world.registry.Unregister(entity);
        };
        // Only logged: the queue is not worked off, and the chain copies below are not removed
        // either.
        hooks.processDestroyQueue = [this] { calls.push_back("destroy queue"); };
        hooks.removeMapChainCopies = [this](TileMap& map) {
            calls.push_back("remove chains " + std::to_string(map.id.value));
        };
        hooks.shake = [this](const fpVector2& force) { shakes.push_back(force); };
        hooks.travel = &travel;
        simulator = std::make_unique<TileMapSimulator>(world, hooks);
    }

    ~ShipFixture() override
    {
        // Entities destroyed during the test have left the registry already, so only those still
        // found in it are unregistered.
        for (const auto& entity : owned) {
            if (world.registry.Find(entity->id) != nullptr)
                world.registry.Unregister(*entity);
        }
    }

    // A ship whose foreground is width x height cells given by cellAt (tile 1 is a plain solid tile,
    // tile 2 a hull hole), at the world position.
    TileMap& AddShip(std::int32_t width, std::int32_t height, const fpVector2& position,
                     const std::function<std::uint32_t(int, int)>& cellAt = {})
    {
        auto map = std::make_unique<TileMap>();
        auto tileset = std::make_shared<Tileset>();
        tileset->Tiles.resize(3);
        tileset->Tiles[1].Solid = true;
        tileset->Tiles[2].Special = TileSpecial::Hole;
        auto layer = std::make_shared<TileMapLayer>();
        layer->SetCells(tileset, width, height);
        // Without a cellAt function the loop does not run and the cells stay as SetCells left
        // them.
        for (std::int32_t y = 0; y < height && cellAt; ++y) {
            for (std::int32_t x = 0; x < width; ++x)
                layer->CellAt(x, y) = cellAt(x, y);
        }
        map->Layers.push_back(layer);
        map->ForegroundIndex = 0;
        map->SetPosition(position);
        // With cells of 120 x 60 units, a ship of 4 x 3 cells is 480 x 180.
        map->boundsSize = {static_cast<float>(width) * kTileWidthUnits, static_cast<float>(height) * kTileHeightUnits};
        // The move empties map, so the rest goes through the returned reference. The graph is
        // built last, once cells, position and bounds are set.
        TileMap& added = Add(std::move(map));
        added.BuildGraph();
        return added;
    }

    // A ship flying from start to end in the seconds (already docked at end for 0).
    TileMap& AddArrivingShip(const fpVector2& start, const fpVector2& end, float seconds)
    {
        // The map is placed at the end point even while it is still arriving; only
        // ReferencePosition begins at the start.
        TileMap& map = AddShip(4, 3, end);
        // Timer and duration start equal, so the whole flight lies ahead: 2 seconds give 2 of 2
        // left and the Docking state.
        map.DockingTimer = seconds;
        map.DockingDuration = seconds;
        map.Docking = seconds > 0.0f ? DockingState::Docking : DockingState::Docked;
        map.DockingStart = start;
        map.DockingEnd = end;
        map.ReferencePosition = seconds > 0.0f ? start : end;
        return map;
    }

    Door& AddDoor(TileMap& owner, const fpRect& bounds, bool open, bool dockingDoor)
    {
        auto definition = std::make_shared<GameObjectDefinition>();
        definition->SpecialType = SmartObjectType::Door;
        auto door = std::make_unique<Door>(definition);
        door->SetPosition({bounds.x, bounds.y});
        door->boundsSize = {bounds.width, bounds.height};
        // The owner needs its id by now, so it must have been added to the world before its door.
        door->ownerMapId = owner.id;
        door->interaction.Active = open;
        door->dockingDoor = dockingDoor;
        return Add(std::move(door));
    }

    // A unit of the faction whose bounds centre is the point.
    Actor& AddUnit(const std::string& faction, const fpVector2& centre, Entity::ID ownerMap = {})
    {
        auto actor = std::make_unique<Actor>(std::make_shared<ActorDefinition>());
        actor->faction = mapped_const_string_ref::InternString(faction);
        // The offset is minus half the size, which makes the position the centre: a unit at (300,
        // 200) covers (270, 150) to (330, 250).
        actor->boundsOffset = {-30.0f, -50.0f};
        actor->boundsSize = {60.0f, 100.0f};
        actor->SetPosition(centre);
        actor->ownerMapId = ownerMap;
        return Add(std::move(actor));
    }

    // Runs steps of dt until done says so or the step limit; the number of steps run.
    std::int32_t RunUntil(float dt, std::int32_t limit, const std::function<bool()>& done)
    {
        // The step comes before the question, so a condition that already holds still costs one
        // step and returns 1. Reaching the limit gives -1.
        for (std::int32_t step = 1; step <= limit; ++step) {
            simulator->Update(dt);
            if (done())
                return step;
        }
        return -1;
    }

    std::int32_t CountCalls(const std::string& call) const
    {
        // Whole lines are compared: "open" does not count "open locked".
        return static_cast<std::int32_t>(std::count(calls.begin(), calls.end(), call));
    }

    SettingsHandler settings;
    ShipTravel travel;
    std::vector<std::string> calls;
    std::vector<fpVector2> shakes;
    Entity::ID blockingCrewId;
    // Declared last and so destroyed first, while travel and the logs its hooks use still exist.
    std::unique_ptr<TileMapSimulator> simulator;
};

} // namespace qrn::test
