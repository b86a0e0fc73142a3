// The crew's return to the own ship through the whole Game: after a won mission left through the
// evacuation, in the campaign continued from the save made at home, and after a battle lost to the
// last unit, the captain stands on the own ship's floor in a seen cell, walks to the map console,
// and using it opens the space map.
#include <memory>
#include <string>

#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/EncounterSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/EvacuationSimulator.h"
#include "Game/Battle/InteractionSimulator.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/Sequence.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/TurnSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/GameObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "tests/Game/Battle/Game/GameTestSupport.h"

namespace qrn::test {
namespace {

class GameReturnTest : public GameFixture
{
protected:
    // Steps until the condition holds, at most the given number of steps.
    template <class Condition>
    bool RunUntil(int steps, Condition condition)
    {
        for (int i = 0; i < steps && !condition(); ++i)
            Run(1);
        return condition();
    }

    // The captain stands on the own ship in a seen cell, walks to its map console, and using it
    // opens the map.
    void ExpectHomeAndWalking(const char* how)
    {
        SCOPED_TRACE(how);
        World& world = game->GetWorld();
        Simulator& simulator = game->GetSimulator();
        const TileMap* home = nullptr;
        if (Entity* entity = world.registry.Find(world.playerShipId);
            entity != nullptr && entity->type == EntityType::TileMap)
            home = static_cast<const TileMap*>(entity);
        ASSERT_NE(home, nullptr);
        Actor* captain = world.registry.GetActor(world.playerActorId);
        ASSERT_NE(captain, nullptr);
        Run(10);
        RunUntil(600, [&] { return !captain->locomotion.HasPath() && !captain->locomotion.IsMoving(); });
        const iVector2 at = captain->GetTilePosition();
        EXPECT_EQ(world.GetTileMapAt(at), home) << at.x << "," << at.y;
        ASSERT_NE(captain->locomotion.node, nullptr);
        EXPECT_TRUE(captain->locomotion.node->IsStandable());
        EXPECT_NE(world.GetWorldCell(at) & cell::kRevealed, 0u) << at.x << "," << at.y;
        EXPECT_EQ(game->GetSession().GetGameState(), GameState::Roaming);
        const GameObject* console = nullptr;
        for (const auto& [id, entity] : world.registry.View(EntityType::GameObject))
            if (static_cast<const GameObject&>(*entity).GetDefinition().Name == "map_console")
                console = static_cast<const GameObject*>(entity);
        ASSERT_NE(console, nullptr);
        const iVector2 consoleTile = console->GetTilePosition();
        ASSERT_TRUE(simulator.GetTacticsController().OrderWalkTo(*captain, consoleTile, true));
        EXPECT_TRUE(RunUntil(900, [&] { return captain->GetTilePosition() == consoleTile; }))
            << captain->GetTilePosition().x << "," << captain->GetTilePosition().y;
        EXPECT_TRUE(simulator.GetInteractionSimulator().CanInteract(captain->id, console->id, 2, true, false, false));
        EXPECT_TRUE(game->GetSession().mapOpen);
    }

    // Boards the encounter and runs to the player's first turn.
    void Board(const char* encounter)
    {
        auto request = std::make_shared<EncounterRequest>();
        request->EncounterName = encounter;
        game->GetSession().pendingEncounter = request;
        World& world = game->GetWorld();
        ASSERT_TRUE(RunUntil(4000, [&] {
            return world.encounterPhase == EncounterState::Battle && world.IsPlayerFactionActive() &&
                   world.GetActiveActor() != nullptr;
        }));
    }

    // Every enemy down, the crew placed in the evacuation zone, the turn ended and the evacuation
    // confirmed: runs until the crew is home and the queue is empty.
    void WinByEvacuation()
    {
        World& world = game->GetWorld();
        Simulator& simulator = game->GetSimulator();
        simulator.GetCombatSimulator().debug.killAll = true;
        Run(600);
        const TileMap* enemy = nullptr;
        if (Entity* entity = world.registry.Find(world.enemyShipId);
            entity != nullptr && entity->type == EntityType::TileMap)
            enemy = static_cast<const TileMap*>(entity);
        ASSERT_NE(enemy, nullptr);
        ASSERT_EQ(enemy->Zones.size(), 1u);
        const TileMapZone& zone = enemy->Zones[0];
        std::size_t tile = 0;
        for (const std::int32_t id : world.crewIds) {
            Actor* unit = world.registry.GetActor(Entity::ID(static_cast<std::uint32_t>(id)));
            ASSERT_NE(unit, nullptr);
            ASSERT_LT(tile, zone.Route.size());
            const iVector2 at = zone.Route[tile++];
            simulator.GetLocomotionSimulator().PlaceActor(
                *unit, {static_cast<float>(at.x) * kTileWidthUnits + kTileWidthUnits * 0.5f,
                        static_cast<float>(at.y) * kTileHeightUnits + kTileHeightUnits});
        }
        Run(60);
        ASSERT_TRUE(simulator.GetEvacuationSimulator().CanEvacuate());
        simulator.GetTurnSimulator().PostNextFaction(false);
        ASSERT_TRUE(RunUntil(300, [&] {
            for (const std::shared_ptr<Sequence>& step : world.sequenceQueue)
                if (step->key == "evac" && !step->done)
                    return true;
            return false;
        }));
        simulator.GetEvacuationSimulator().OnConfirm(1);
        ASSERT_TRUE(RunUntil(4000, [&] { return world.evacFinished && !world.missionComplete; }));
        ASSERT_TRUE(RunUntil(2000, [&] { return world.sequenceQueue.empty(); }));
    }
};

// The whole crew down: the defeat's confirmation ends the running game, and the program builds the
// next one over the campaign it kept, which starts on the own ship.
TEST_F(GameReturnTest, ALostBattleRestartsTheCampaignOnTheOwnShip)
{
    Build();
    ExpectHomeAndWalking("a new campaign");
    Board("mission_1");
    World& world = game->GetWorld();
    for (const std::int32_t id : world.crewIds)
        if (Actor* unit = world.registry.GetActor(Entity::ID(static_cast<std::uint32_t>(id))))
            game->GetSimulator().GetEntitySimulator().DestroyEntity(*unit, false);
    bool restarted = false;
    EventConnection restart = events.restartGame.Connect([&restarted] { restarted = true; });
    ASSERT_TRUE(RunUntil(1200, [&] { return restarted; }));
    EXPECT_EQ(game->GetSession().persistent->Summary.Defeats, 1);
    std::shared_ptr<Persistent> kept = game->GetSession().persistent;
    game.reset();
    game = std::make_unique<Game>(kept, context);
    ExpectHomeAndWalking("after the defeat");
}

// The first mission won and left through the evacuation, then saved on the own ship: the campaign
// continued from that save stands the crew at home.
TEST_F(GameReturnTest, AWonMissionLeavesTheCrewHomeAndSoDoesItsContinuedSave)
{
    Build();
    Board("mission_1");
    WinByEvacuation();
    ExpectHomeAndWalking("after the evacuation");
    game->GetSession().mapOpen = false;
    SaveNow();
    BuildLoaded();
    ExpectHomeAndWalking("continued after the mission");
}

// A second mission after one won on the same kind of ship: the first mission's evacuation ship
// no longer lies where the new ship docks, so the new ship's spawn point, and with it its
// evacuation point, is placed.
TEST_F(GameReturnTest, ASecondMissionAfterAWonOneOffersItsEvacuation)
{
    Build();
    Board("cowbot_outpost");
    WinByEvacuation();
    ExpectHomeAndWalking("after the first mission");
    game->GetSession().mapOpen = false;
    const Entity::ID firstEvacShip = game->GetWorld().evacShipId;
    Board("mission_1");
    EXPECT_EQ(game->GetWorld().registry.Find(firstEvacShip), nullptr);
    WinByEvacuation();
    ExpectHomeAndWalking("after the second mission");
}

} // namespace
} // namespace qrn::test
