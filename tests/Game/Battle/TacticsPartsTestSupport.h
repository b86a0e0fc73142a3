#pragma once
// A running game's battle members over drawn tile maps, for the tests of the tactics controller's
// parts: the session in battle, the Simulator built by Init, units with bodies on the graph, the
// controller's stand-ins reachable for scripting and reading back, and the global Random at a
// fixed state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/Sequence.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/EventAction.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "tests/Game/Battle/UnitTestSupport.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/Navigation/TileMapTestSupport.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn::test {

class TacticsPartsTest : public ::testing::Test
{
protected:
    // The user interface, when given, must outlive the fixture.
    explicit TacticsPartsTest(IUserInterface* userInterface = nullptr)
        : world(&session), simulator(world, userInterface), battle(random, session, world, simulator)
    {
        tactics = &simulator.GetTacticsController();
        standIns = &tactics->GetStandIns();
    }

    // Rows as DrawnCell reads them, and a digit for an empty cell of that room. Every cell is seen
    // by the player unless `revealed` is false. Without a tile set no drawn tile is solid, so only
    // the bottom row holds floor nodes; the rows above are air. The floor nodes of seen cells are
    // out of the fog, as a level's reveal leaves them.
    TileMap& AddMap(const std::vector<std::string>& rows, bool revealed = true)
    {
        const auto width = static_cast<std::int32_t>(rows.front().size());
        const auto height = static_cast<std::int32_t>(rows.size());
        auto made = MakeMap(width, height, [&](int x, int y) {
            const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            std::uint32_t word =
                c >= '1' && c <= '9' ? static_cast<std::uint32_t>(c - '0') << cell::kRoomShift : DrawnCell(c);
            return revealed ? word | cell::kRevealed : word;
        });
        made->Rooms.resize(10);
        made->id = world.TakeEntityId();
        TileMap& map = *made.release();
        world.registry.Register(map);
        map.UpdateNodeKinds(simulator.GetTileMapSimulator());
        map.UpdateNodeFog();
        simulator.GetTileMapSimulator().RebuildGraph();
        return map;
    }

    // The player stops seeing the cell.
    static void Hide(TileMap& map, int x, int y) { map.GetActiveLayer().CellAt(x, y) &= ~cell::kRevealed; }

    // A unit of the faction on the cell (pivot at its feet), with a body and its graph node;
    // `define` fills in its definition first.
    Actor& AddUnit(int x, int y, const char* faction, const std::function<void(ActorDefinition&)>& define = {})
    {
        Actor& unit = PlaceUnit(world, simulator, x, y, faction, "unit", define);
        unit.isCombatant = true;
        EXPECT_EQ(unit.GetTilePosition(), iVector2(x, y));
        return unit;
    }

    // Makes the unit the active one of the turn order, its faction the one whose turn it is.
    void Activate(Actor& unit)
    {
        world.factionOrder = {unit.faction.str()};
        world.factionIndex = 0;
        world.turnOrder = {static_cast<std::int32_t>(unit.id.value)};
        world.turnIndex = 0;
    }

    // The keys of the unfinished steps, in queue order.
    // An event action that plays the cue at once: the actions that ran show as the session's sound
    // requests (Cues).
    static EventAction CueAction(const char* cue)
    {
        EventAction action;
        action.type = EventType::PlaySound;
        action.text1 = mapped_const_string_ref::Intern(cue);
        action.instant = true;
        return action;
    }

    // The cues of the sounds requested so far, in order.
    std::vector<std::string> Cues() const
    {
        std::vector<std::string> cues;
        for (const SoundRequest& request : session.soundRequests)
            cues.push_back(request.cue.str());
        return cues;
    }

    static std::int64_t Count(const std::vector<std::string>& texts, const std::string& text)
    {
        return std::count(texts.begin(), texts.end(), text);
    }

    std::vector<std::string> PendingKeys() const
    {
        std::vector<std::string> keys;
        for (const auto& step : world.sequenceQueue) {
            if (!step->done)
                keys.push_back(step->key);
        }
        return keys;
    }

    Random random{12345u, 67890u};
    GameSession session;
    World world;
    Simulator simulator;
    TacticsBattleSetUp battle;
    TacticsController* tactics = nullptr;
    BattleStandIns* standIns = nullptr;
};

} // namespace qrn::test
