// A running game over the built bundle with no presentation: the encounter named by the debug
// setting is built in the first frame beside the docked player's ship, approaches and docks, and
// the battle turns to tactics, without a save being written.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Game/Battle/Game.h"
#include "Game/Battle/NullPresentation.h"
#include "Game/Battle/WorldAudio.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Physics/MapChains.h"
#include "Game/World/Actor.h"
#include "Game/World/TileMap.h"
#include "Game/World/Tileset.h"
#include "Game/World/World.h"
#include "tests/Game/Battle/Game/GameTestSupport.h"
#include "tests/Support/RecordingSoundPlayer.h"

namespace qrn {
namespace headless_game_test {

// Whether the body holds a chain traced from the map.
bool HasChainOf(const Entity& holder, const TileMap& source)
{
    if (holder.body == nullptr)
        return false;
    for (const b2Fixture* fixture = holder.body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
        if (fixture->GetType() == b2Shape::e_chain && GetChainSource(*fixture) == &source)
            return true;
    }
    return false;
}

class HeadlessGameTest : public test::GameFixture
{
protected:
    // The real world audio over a recording player: the step's sound requests arrive as Play calls.
    HeadlessGameTest()
    {
        context.sounds = &sounds;
        context.presentation.createWorldAudio = CreateWorldAudio;
    }
    // The game's sound spaces stop their sounds on the player, which goes with this object.
    ~HeadlessGameTest() override { game.reset(); }

    const TileMap* Ship(Entity::ID id) const
    {
        const Entity* entity = game->GetWorld().registry.Find(id);
        return entity != nullptr ? dynamic_cast<const TileMap*>(entity) : nullptr;
    }

    // The units that came with the map.
    std::vector<const Actor*> UnitsOf(const TileMap& map) const
    {
        std::vector<const Actor*> units;
        for (const auto& [id, actor] : game->GetWorld().registry.Actors()) {
            if (actor->originMapId == map.id)
                units.push_back(actor);
        }
        return units;
    }

    static void ExpectStandsOnTheGraph(const Actor& unit)
    {
        SCOPED_TRACE(unit.GetDefinition().Name.c_str());
        EXPECT_NE(unit.body, nullptr);
        EXPECT_NE(unit.locomotion.node, nullptr);
    }

    int SoundsPlayed(const char* cue) const
    {
        int count = 0;
        for (const auto& call : sounds.Calls(test::RecordingSoundPlayer::Kind::Play))
            count += call.cue == cue ? 1 : 0;
        return count;
    }

    test::RecordingSoundPlayer sounds;
};

TEST_F(HeadlessGameTest, TheEncounterIsBuiltApproachesDocksAndTurnsTheBattleToTactics)
{
    for (const char* encounter : {"cowbot_outpost", "cowbot_derelict"}) {
        SCOPED_TRACE(encounter);
        const std::vector<std::filesystem::path> filesBefore = SavedFiles();
        Build(encounter);
        // Counted per game.
        sounds.calls.clear();
        GameSession& session = game->GetSession();
        EXPECT_EQ(session.GetGameState(), GameState::Roaming);
        std::vector<GameState> changes;
        EventConnection modeChanged =
            session.modeChanged.Connect([&changes, &session] { changes.push_back(session.GetGameState()); });

        Run(1);
        const World& world = game->GetWorld();
        const TileMap* player = Ship(world.playerShipId);
        const TileMap* enemy = Ship(world.enemyShipId);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(player->Docking, DockingState::Docked);
        EXPECT_NE(enemy->Docking, DockingState::Docked);
        EXPECT_TRUE(session.pendingEncounter == nullptr || session.pendingEncounter->Offered);
        const Entity* captain = world.registry.Find(world.playerActorId);
        ASSERT_NE(captain, nullptr);
        ASSERT_TRUE(captain->IsActor());
        EXPECT_EQ(static_cast<const Actor*>(captain)->GetDefinition().Name, Constants::GetDefault().Captain);
        ExpectStandsOnTheGraph(static_cast<const Actor&>(*captain));
        const std::vector<const Actor*> enemies = UnitsOf(*enemy);
        EXPECT_FALSE(enemies.empty());
        for (const Actor* unit : enemies)
            ExpectStandsOnTheGraph(*unit);
        // Each ship has its chains, and the player's ship a copy of the enemy's.
        EXPECT_TRUE(HasChainOf(*player, *player));
        EXPECT_TRUE(HasChainOf(*enemy, *enemy));
        EXPECT_TRUE(HasChainOf(*player, *enemy));

        Run(419);
        ASSERT_NE(Ship(world.enemyShipId), nullptr);
        EXPECT_EQ(Ship(world.enemyShipId)->Docking, DockingState::Docked);
        EXPECT_EQ(session.GetGameState(), GameState::Tactics);
        EXPECT_EQ(changes, std::vector<GameState>{GameState::Tactics});
        EXPECT_EQ(SoundsPlayed("docking_impact"), 1);
        EXPECT_EQ(SavedFiles(), filesBefore);
    }
}

TEST_F(HeadlessGameTest, WithoutTheSettingNoEncounterIsRequested)
{
    Build();
    Run(60);
    const World& world = game->GetWorld();
    EXPECT_EQ(game->GetSession().pendingEncounter, nullptr);
    EXPECT_NE(Ship(world.playerShipId), nullptr);
    EXPECT_EQ(world.registry.Find(world.enemyShipId), nullptr);
    EXPECT_EQ(game->GetSession().GetGameState(), GameState::Roaming);
}

TEST_F(HeadlessGameTest, TheWorldHoldsEveryTilesetOfTheTableByItsPath)
{
    Build();
    const World& world = game->GetWorld();
    ASSERT_EQ(world.tilesets.size(), std::size(kTilesetPaths));
    for (const char* path : kTilesetPaths) {
        const auto found = world.tilesets.find(path);
        ASSERT_NE(found, world.tilesets.end()) << path;
        EXPECT_NE(found->second, nullptr) << path;
    }
}

// A demo run's session carries the flag, which the pause menu reads; an ordinary run's does not.
TEST_F(HeadlessGameTest, TheSessionIsADemoOnlyWhenTheGameRunsAsOne)
{
    for (const bool demo : {true, false}) {
        SCOPED_TRACE(demo);
        context.demo = demo;
        Build();
        EXPECT_EQ(game->GetSession().demo, demo);
        game.reset();
    }
}

// Starts, then fails; tells when the game lets go of its crew portraits and of itself.
class FailingUserInterface : public test::RecordingUserInterface
{
public:
    explicit FailingUserInterface(test::CallLog& log) : RecordingUserInterface(log), events_(&log) {}
    ~FailingUserInterface() override { events_->push_back("ui destroyed"); }
    void Init(SpaceGame&, Simulator&) override { throw std::runtime_error("the HUD layout is missing"); }
    void SetCrewSelectCallback(CrewSelectCallback callback) override
    {
        events_->push_back(callback ? "crew select set" : "crew select cleared");
    }

private:
    test::CallLog* events_;
};

TEST_F(HeadlessGameTest, AUserInterfaceThatFailsToStartIsReleasedAfterTheSimulatorLetsGoOfIt)
{
    context.presentation.createUserInterface = [this](World&, GameContext&) {
        return std::make_unique<FailingUserInterface>(log);
    };
    settings.SetValue(Game::kSetEncounterSetting, Variant(std::string()));
    EXPECT_THROW(game = std::make_unique<Game>(NewCampaign(), context), std::runtime_error);
    EXPECT_EQ(game, nullptr);
    const auto cleared = std::find(log.begin(), log.end(), "crew select cleared");
    const auto destroyed = std::find(log.begin(), log.end(), "ui destroyed");
    ASSERT_NE(destroyed, log.end());
    ASSERT_NE(cleared, log.end());
    EXPECT_LT(cleared, destroyed);
}

} // namespace headless_game_test
} // namespace qrn
