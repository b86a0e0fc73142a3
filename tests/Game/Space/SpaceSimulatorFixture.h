#pragma once
// A space fixture with the map's controller over it and a status overlay that records what it is
// asked to show.
#include <memory>
#include <string>
#include <vector>

#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Space/SpaceMapController.h"
#include "Game/Space/SpaceNavigator.h"
#include "Game/Space/SpaceSimulator.h"
#include "Game/Space/SpaceStatusPort.h"
#include "tests/Game/Space/SpaceFixture.h"

namespace qrn::test {

class RecordingSpaceStatus : public SpaceStatusPort
{
public:
    void ShowPointer(const std::string& pointer, const std::string& key, const fpVector2& position) override
    {
        pointers.push_back(pointer + " " + key + " " + std::to_string(static_cast<int>(position.x)) + " " +
                           std::to_string(static_cast<int>(position.y)));
    }
    void ClearPointers() override { pointers.clear(); }
    void SpawnEffect(const std::string& effect, const fpVector2& position) override
    {
        (void)position;
        effects.push_back(effect);
    }
    void RefreshBriefing() override { ++briefings; }

    std::vector<std::string> pointers;
    std::vector<std::string> effects;
    int briefings = 0;
};

class SpaceSimulatorFixture : public SpaceFixture
{
protected:
    // Graphs are loaded through the services' assets when given (they need not be built yet).
    explicit SpaceSimulatorFixture(SpaceSimulatorServices services = {}) : simulator(world, &status, services)
    {
        ClearTable<TerritoryDefinition>();
    }
    ~SpaceSimulatorFixture() override { ClearTable<TerritoryDefinition>(); }

    // A fresh campaign record, after the quest definitions changed.
    void NewCampaign()
    {
        const std::string territory = session.persistent->CurrentTerritory;
        session.persistent = std::make_shared<Persistent>();
        session.persistent->CurrentTerritory = territory;
    }

    // The player ship at the named node, attached and with reachability flooded from it.
    SpaceActor& PlaceShipAt(const std::string& name)
    {
        SpaceActor& ship = world.SpawnActor("ship", Node(name).position);
        world.playerShip = &ship;
        session.persistent->CurrentNode = Node(name).id;
        simulator.RefreshMap();
        return ship;
    }

    int SoundsNamed(const char* cue) const
    {
        int count = 0;
        for (const SoundRequest& request : session.soundRequests)
            count += request.cue.str() == cue && request.nonPositional ? 1 : 0;
        return count;
    }

    RecordingSpaceStatus status;
    SpaceSimulator simulator;
};

} // namespace qrn::test
