#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Battle/Simulator.h"
#include "Game/Battle/TileMapSimulatorPort.h"
#include "Game/World/CellWord.h"
#include "tests/Game/Battle/SimulatorTestSupport.h"
#include "tests/Game/Navigation/ShipFixture.h"

namespace qrn::test {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// A battle whose navigation member is the real one, reached through its port; the other members
// record. The ships, doors and units belong to the navigation fixture, not to the battle.
class SimulatorNavigationTest : public ShipFixture
{
protected:
    SimulatorNavigationTest()
    {
        SimulatorPorts ports = members.Ports();
        ports.tileMaps = &port;
        battle = std::make_unique<qrn::Simulator>(world, ports);
    }

    ~SimulatorNavigationTest() override
    {
        // The battle destroys what is still registered when it goes.
        for (const auto& entity : owned) {
            if (world.registry.Find(entity->id) != nullptr)
                world.registry.Unregister(*entity);
        }
        battle.reset();
    }

    void Step() { battle->Update({kDt, static_cast<double>(++steps) * kDt, false}); }

    // Steps until done says so; the steps run, or -1 at the limit.
    std::int32_t StepUntil(std::int32_t limit, const std::function<bool()>& done)
    {
        for (std::int32_t step = 1; step <= limit; ++step) {
            Step();
            if (done())
                return step;
        }
        return -1;
    }

    RecordingMembers members;
    TileMapSimulatorPort port{*simulator};
    std::unique_ptr<qrn::Simulator> battle;
    std::int32_t steps = 0;
};

TEST_F(SimulatorNavigationTest, SteppingTheBattleDocksAnArrivingShip)
{
    const fpVector2 end{0.0f, 0.0f};
    TileMap& playerShip = AddArrivingShip(end, end, 0.0f);
    world.playerShipId = playerShip.id;
    Door& door = AddDoor(playerShip, {120.0f, 60.0f, 120.0f, 60.0f}, false, true);
    world.camera.visibleRect = {-500.0f, -500.0f, 1000.0f, 1000.0f};
    TileMap& ship = AddArrivingShip({3000.0f, 0.0f}, end, 1.0f);

    // Half way through its second of approach the ship has covered three quarters of its way.
    for (std::int32_t step = 0; step < 30; ++step)
        Step();
    EXPECT_NEAR(ship.ReferencePosition.x, 750.0f, 0.05f);
    EXPECT_EQ(ship.Docking, DockingState::Docking);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(door.interaction.Active);

    // It arrives after the other half second, opens the docking door and docks after the pause.
    const std::int32_t arrival = StepUntil(60, [&] { return world.dockingPause > 0.0f; });
    EXPECT_NEAR(arrival, 30, 1);
    EXPECT_EQ(ship.ReferencePosition, end);
    EXPECT_TRUE(door.interaction.Active);
    EXPECT_EQ(ship.Docking, DockingState::Docking);
    const std::int32_t pause = StepUntil(200, [&] { return ship.Docking == DockingState::Docked; });
    EXPECT_NEAR(pause * kDt, 1.5f, kDt * 1.01f);
    EXPECT_EQ(CountCalls("event dock"), 1);
    EXPECT_EQ(CountCalls("open"), 1);
    ASSERT_EQ(session.soundRequests.size(), 1u);
    EXPECT_STREQ(session.soundRequests[0].cue.c_str(), "docking_impact");
}

TEST_F(SimulatorNavigationTest, SteppingTheBattleRevealsTheRoomAroundAPlayerUnit)
{
    // Room 1 on the left, a wall, room 2 on the right.
    const std::vector<std::string> picture = {"...W,,,", "...W,,,"};
    TileMap& map = AddShip(7, 2, {0.0f, 0.0f}, [&](int x, int y) {
        switch (picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) {
        case '.':
            return 1u << cell::kRoomShift;
        case ',':
            return 2u << cell::kRoomShift;
        default:
            return 1u | cell::kSolid | cell::kStopsProjectiles;
        }
    });
    map.Rooms.resize(3);
    map.Rooms[0].Cells = {0, 0, 7, 2};
    map.Rooms[1].Index = 1;
    map.Rooms[1].Cells = {0, 0, 3, 2};
    map.Rooms[2].Index = 2;
    map.Rooms[2].Cells = {4, 0, 3, 2};
    // Another side's unit in room 2 shows the player nothing.
    AddUnit("pirates", {5.0f * kTileWidthUnits + 60.0f, 30.0f}, map.id);
    const auto known = [&] {
        const TileMapLayer& layer = map.GetActiveLayer();
        std::vector<std::string> rows;
        for (std::int32_t y = 0; y < layer.Height; ++y) {
            std::string row;
            for (std::int32_t x = 0; x < layer.Width; ++x)
                row += (layer.GetCell(x, y) & cell::kRevealed) != 0 ? 'r' : '-';
            rows.push_back(row);
        }
        return rows;
    };

    Step();
    EXPECT_EQ(known(), std::vector<std::string>({"-------", "-------"}));
    EXPECT_TRUE(calls.empty());

    AddUnit("cowbots", {60.0f, 90.0f}, map.id);
    Step();
    EXPECT_EQ(known(), std::vector<std::string>({"rrr----", "rrr----"}));
    EXPECT_TRUE(map.RevealChanged);
    EXPECT_EQ(calls, std::vector<std::string>({"alert", "range"}));
}

} // namespace
} // namespace qrn::test
