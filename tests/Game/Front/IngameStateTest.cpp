// The in-game state of a battle named on the command line: it is the first state only with the
// setting, loads the battle's definitions, builds its Game on the worker behind the loading
// indicator, keeps input from a game that loads or is left, reports the ships and the docking once
// each, rebuilds its game on a restart and leaves for the front end without the setting. The game's
// requests reach it on the main thread, and a state gone before its Game was built never sees it.
#include "Game/Front/IngameState.h"

#include <gtest/gtest.h>

#include <boost/format.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/UiDump.h"
#include "Game/Battle/Game.h"
#include "Game/Battle/GameEvents.h"
#include "Game/Battle/SequenceTypes.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Front/GameServices.h"
#include "Game/Front/GameStates.h"
#include "Game/Front/LoadingMenu.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/ProfileSaves.h"
#include "Game/World/Actor.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

#include "tests/Support/SilentAudio.h"

namespace qrn {
namespace ingame_state_test {

class IngameStateTest : public ::testing::Test
{
protected:
    // As the program starts: only the first two definition groups are loaded.
    static void SetUpTestSuite()
    {
        save_ = std::filesystem::temp_directory_path() / ("qrn_ingame_state_" + std::to_string(::getpid()));
        setenv("XDG_DATA_HOME", save_.c_str(), 1);
        FileHandler::Initialize(std::string(QRN_BINARY_DIR) + "/Bundle");
        DefinitionTableBase::ResetRegistry();
        BindPersistenceTables();
        RegisterDefinitionCatalogue();
        RegisterSequenceTypes();
        DefinitionLoader::LoadRegistered(0);
        DefinitionLoader::LoadRegistered(1);
    }
    static void TearDownTestSuite()
    {
        ItemRegistry::Clear();
        ResetAnimationMachines();
        DefinitionTableBase::ResetRegistry();
        FileHandler::Shutdown();
        std::filesystem::remove_all(save_);
    }

    IngameStateTest()
    {
        SetGlobalRandom(&random_);
        settings_.LoadDeclarations("Definitions/settings.xml");
        settings_.LoadDeclarations("Definitions/settings_game.xml");
        // Only the dump test prints.
        settings_.SetValue(kDumpUiSetting, Variant(false));
        settings_.SetValue(Game::kDisableSavesSetting, Variant(1));
        CreateWorkQueues();
        test::DisableAudio(settings_);
        components_.profileSaves = &profiles_;
        log_.AddListener(
            boost::format("%1%"), [this](const std::string& line, LogHandler::LevelType) { lines_.push_back(line); }, 0,
            LogHandler::LevelDebug);
    }
    ~IngameStateTest() override
    {
        state_.reset();
        DestroyWorkQueues();
        SetGlobalRandom(nullptr);
    }

    void Start(const std::string& encounter)
    {
        settings_.SetValue(Game::kSetEncounterSetting, Variant(encounter));
        state_ = Ingame::Create(
            [this](const StateRequest& request) {
                requests_.push_back(request);
                requestsOnMainThread_ = requestsOnMainThread_ && IsMainThread();
                return 0;
            },
            &components_, &record_);
    }

    // One program step: what the worker handed back first, as the System does.
    void Step()
    {
        MainThreadQueue::Pump();
        FrameParams params;
        params.step = kStep;
        clock_ += params.step;
        params.runningTime = clock_;
        state_->Update(params);
    }

    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i)
            Step();
    }

    static void WaitForWorker()
    {
        while (GetWorkerQueue()->IsBusy())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    bool Playing() const
    {
        return Ingame()->IsGameReady() && Ingame()->GetLoadingPhase() == IngameLoadingPhases::Phase::Running &&
               !Ingame()->GetGame()->IsEncounterBusy();
    }

    // Steps until the worker has handed the Game to the state.
    void RunUntilBuilt()
    {
        for (int i = 0; i < 100000 && Ingame()->GetGame() == nullptr; ++i) {
            WaitForWorker();
            Step();
        }
        ASSERT_NE(Ingame()->GetGame(), nullptr);
    }

    // Steps until the game updates again: built, its encounter set up and the indicator gone.
    void RunUntilPlaying()
    {
        for (int i = 0; i < 100000 && !Playing(); ++i) {
            if (GetWorkerQueue()->IsBusy())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            Step();
        }
        ASSERT_TRUE(Playing());
    }

    static bool PauseReachesTheGame(StateSurface& state)
    {
        UserInput input;
        input.GetAction(Game::kPauseAction).Press();
        return state.HandleInput(input);
    }

    int Reported(const char* text) const { return static_cast<int>(std::count(lines_.begin(), lines_.end(), text)); }

    qrn::Ingame* Ingame() const { return dynamic_cast<qrn::Ingame*>(state_.get()); }

    static constexpr float kStep = 1.0f / 60.0f;

    static inline std::filesystem::path save_;
    Random random_{3, 5};
    LogHandler log_;
    SettingsHandler settings_;
    ProfileSaves profiles_;
    SystemComponents components_;
    // What the game's hooks would hand the state; a fresh one per test, as per run.
    GameServices record_;
    std::vector<std::string> lines_;
    std::vector<StateRequest> requests_;
    bool requestsOnMainThread_ = true;
    double clock_ = 0.0;
    std::unique_ptr<StateSurface> state_;
};

TEST_F(IngameStateTest, TheEncounterSettingIsTheBuiltGamesFirstRequest)
{
    Start("cowbot_outpost");
    ASSERT_NE(Ingame(), nullptr);
    RunUntilBuilt();
    // The battle's definitions came ahead of it.
    EXPECT_NE(TableOf<EncounterDefinition>().Find("cowbot_outpost"), nullptr);
    // Asked for when the game is built; on a quick worker the game's first update, in the step
    // that hands the game over, has already taken it and started that encounter.
    const std::shared_ptr<EncounterRequest>& request = Ingame()->GetGame()->GetSession().pendingEncounter;
    if (request != nullptr) {
        EXPECT_EQ(request->EncounterName, "cowbot_outpost");
    } else {
        const std::shared_ptr<const EncounterDefinition>& started = Ingame()->GetGame()->GetWorld().encounter;
        ASSERT_NE(started, nullptr) << "the request was neither kept nor taken";
        EXPECT_EQ(started->Name.str(), "cowbot_outpost");
    }
}

TEST_F(IngameStateTest, TheIndicatorShowsAtOnceAndNoInputReachesALoadingGame)
{
    Start("cowbot_outpost");
    ASSERT_NE(Ingame(), nullptr);
    // Nothing runs on the main thread until the worker hands the Game back.
    EXPECT_EQ(Ingame()->GetGame(), nullptr);
    Step();
    EXPECT_EQ(Ingame()->GetLoadingPhase(), IngameLoadingPhases::Phase::Indicator);
    EXPECT_FALSE(PauseReachesTheGame(*state_));

    // Built, but the encounter's ships are still set up: the game stands still behind the indicator.
    RunUntilBuilt();
    EXPECT_TRUE(Ingame()->IsGameReady());
    while (Ingame()->GetGame()->IsEncounterBusy()) {
        EXPECT_NE(Ingame()->GetLoadingPhase(), IngameLoadingPhases::Phase::Running);
        EXPECT_FALSE(PauseReachesTheGame(*state_));
        EXPECT_EQ(Ingame()->GetGame()->GetWorld().stepCount, 0u);
        WaitForWorker();
        Step();
    }
    // The indicator fades out over its own time before the game is handed anything.
    EXPECT_TRUE(Ingame()->GetLoadingMenu()->IsClosing());
    RunUntilPlaying();
    EXPECT_TRUE(PauseReachesTheGame(*state_));
}

// The battle's definitions load on the worker, ahead of the build, behind the indicator; a second
// state of the same run posts the loads again and loads nothing.
TEST_F(IngameStateTest, TheDefinitionsLoadOnTheWorkerOncePerRunBehindTheIndicator)
{
    // Held until the main thread has looked: the loads queue behind this.
    std::promise<void> gate;
    PostToWorker([held = gate.get_future().share()] { held.wait(); });
    Start("cowbot_outpost");
    ASSERT_NE(Ingame(), nullptr);
    for (int i = 0; i < 3; ++i) {
        Step();
        EXPECT_FALSE(record_.menuDefinitionsLoaded);
        EXPECT_FALSE(record_.gameDefinitionsLoaded);
        EXPECT_EQ(Ingame()->GetLoadingPhase(), IngameLoadingPhases::Phase::Indicator);
        EXPECT_FALSE(PauseReachesTheGame(*state_));
    }
    gate.set_value();
    RunUntilBuilt();
    EXPECT_TRUE(record_.menuDefinitionsLoaded);
    EXPECT_TRUE(record_.gameDefinitionsLoaded);
    const std::vector<std::string> report = DescribeLootTables();
    ASSERT_FALSE(report.empty());
    const auto reports = [this, &report] {
        return std::count_if(lines_.begin(), lines_.end(), [&report](const std::string& line) {
            return line.size() >= report[0].size() &&
                   line.compare(line.size() - report[0].size(), report[0].size(), report[0]) == 0;
        });
    };
    EXPECT_EQ(reports(), 1);
    const std::size_t encounters = TableOf<EncounterDefinition>().size();

    state_.reset();
    Start("cowbot_outpost");
    ASSERT_NE(Ingame(), nullptr);
    RunUntilBuilt();
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(TableOf<EncounterDefinition>().size(), encounters);
}

// A campaign starts its counters afresh, all but the global ones, before its Game is built.
TEST_F(IngameStateTest, ACampaignStartsItsCountersAfreshButTheGlobalOnes)
{
    Achievements::Init();
    struct Case
    {
        const char* counter;
        std::int32_t after;
    };
    const Case cases[] = {{"kills", 4}, {"hats_found", 0}, {"encounter_damage", 0}};
    for (const Case& c : cases)
        Achievements::UpdateCounter(c.counter, 4, true, false);
    // Held, so the build cannot touch a counter before the main thread has looked.
    std::promise<void> gate;
    PostToWorker([held = gate.get_future().share()] { held.wait(); });
    Start("cowbot_outpost");
    for (const Case& c : cases)
        EXPECT_EQ(Achievements::GetCounterValue(c.counter), c.after) << c.counter;
    gate.set_value();
    state_.reset();
    WaitForWorker();
    MainThreadQueue::Pump();
    Achievements::ResetForTests();
}

// What the front end changed is in the settings file before the game is built.
TEST_F(IngameStateTest, TheSettingsChangedBeforeAreSavedFirst)
{
    settings_.SetValue("Game.SkipMovement", Variant(true));
    ASSERT_TRUE(settings_.IsDirty());
    Start("cowbot_outpost");
    EXPECT_FALSE(settings_.IsDirty());
    SharedBytes bytes;
    const std::size_t size = FileHandler::ReadFile("settings.xml", bytes, FileHandler::SaveRoot, false);
    const std::string saved(reinterpret_cast<const char*>(bytes.get()), size);
    EXPECT_NE(saved.find("Key=\"Game.SkipMovement\" Value=\"1\""), std::string::npos) << saved;
}

TEST_F(IngameStateTest, ShipsAndTheDockingAreReportedOnceEach)
{
    Start("cowbot_outpost");
    ASSERT_NE(Ingame(), nullptr);
    RunUntilPlaying();
    Run(1);
    EXPECT_EQ(Reported(qrn::Ingame::kPlayerShipBuilt), 1);
    EXPECT_EQ(Reported(qrn::Ingame::kEnemyShipBuilt), 1);
    EXPECT_EQ(Reported(qrn::Ingame::kEnemyShipDocked), 0);
    Run(480);
    EXPECT_EQ(Reported(qrn::Ingame::kPlayerShipBuilt), 1);
    EXPECT_EQ(Reported(qrn::Ingame::kEnemyShipBuilt), 1);
    EXPECT_EQ(Reported(qrn::Ingame::kEnemyShipDocked), 1);
}

TEST_F(IngameStateTest, ARestartRebuildsTheGameFromTheSameCampaignAndLeavingDropsTheSetting)
{
    Start("cowbot_outpost");
    ASSERT_NE(Ingame(), nullptr);
    RunUntilPlaying();
    Game* first = Ingame()->GetGame();
    const std::shared_ptr<Persistent> campaign = first->GetSession().persistent;
    // A mark only the first game's World carries.
    first->GetWorld().roundCounter = 77;
    first->GetContext().events->restartGame.Raise();
    Run(2);
    EXPECT_FALSE(Ingame()->IsGameReady());
    RunUntilPlaying();
    EXPECT_EQ(Ingame()->GetGame()->GetWorld().roundCounter, 0);
    EXPECT_EQ(Ingame()->GetGame()->GetSession().persistent, campaign);
    EXPECT_TRUE(requests_.empty());

    Ingame()->GetGame()->GetContext().events->leaveToFrontEnd.Raise();
    // Handled at the next pump of the main thread.
    EXPECT_TRUE(requests_.empty());
    Step();
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].mode, StateRequestSwitch);
    EXPECT_EQ(requests_[0].stateId, StateIdOf(GameStateId::Menus));
    EXPECT_EQ(settings_.GetString(Game::kSetEncounterSetting), "");
    // Asked to leave: the game gets no more input.
    EXPECT_FALSE(PauseReachesTheGame(*state_));
}

TEST_F(IngameStateTest, TheGameAsksForTheFinaleOrGivesUpOnABrokenSaveFromTheMainThread)
{
    Start("cowbot_outpost");
    ASSERT_NE(Ingame(), nullptr);
    RunUntilPlaying();
    GameEvents& events = *Ingame()->GetGame()->GetContext().events;
    events.endOfGame.Raise();
    Step();
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].stateId, StateIdOf(GameStateId::Intro));
    EXPECT_FALSE(PauseReachesTheGame(*state_));

    // A broken save is found while the Game is built, on the worker.
    std::thread([&events] { events.corruptSave.Raise(); }).join();
    EXPECT_EQ(requests_.size(), 1u);
    const std::uint64_t steps = Ingame()->GetGame()->GetWorld().stepCount;
    Run(3);
    ASSERT_EQ(requests_.size(), 2u);
    EXPECT_EQ(requests_[1].mode, StateRequestSwitch);
    EXPECT_EQ(requests_[1].stateId, StateIdOf(GameStateId::Menus));
    EXPECT_TRUE(requestsOnMainThread_);
    // Frozen from then on.
    EXPECT_EQ(Ingame()->GetGame()->GetWorld().stepCount, steps);
}

TEST_F(IngameStateTest, AStateGoneBeforeItsGameIsBuiltLeavesTheOrphanToTheMainThread)
{
    Start("cowbot_outpost");
    ASSERT_NE(Ingame(), nullptr);
    state_.reset();
    WaitForWorker();
    // The Game and what it was built with wait on the main queue for a state that is gone.
    EXPECT_NE(GameEvents::GetInstance(), nullptr);
    MainThreadQueue::Pump();
    EXPECT_EQ(GameEvents::GetInstance(), nullptr);
}

TEST_F(IngameStateTest, TheDumpTellsTheStepsTheGameStateAndWhoseTurnItIs)
{
    Start("cowbot_outpost");
    ASSERT_NE(Ingame(), nullptr);
    RunUntilPlaying();
    const World& world = Ingame()->GetGame()->GetWorld();
    Run(3);
    const std::string early = qrn::Ingame::DescribeWorld(world);
    EXPECT_EQ(early.rfind("world steps=" + std::to_string(world.stepCount) + " ", 0), 0u) << early;
    EXPECT_GT(world.stepCount, 0u);

    // After the docking the battle turns to tactics and the player's faction has the first turn.
    for (int i = 0; i < 4000 && !(world.gameSession->GetGameState() == GameState::Tactics &&
                                  world.IsPlayerFactionActive() && world.GetActiveActor() != nullptr);
         ++i)
        Run(1);
    const Actor* active = world.GetActiveActor();
    ASSERT_NE(active, nullptr) << qrn::Ingame::DescribeWorld(world);
    ASSERT_TRUE(world.IsPlayerFactionActive()) << qrn::Ingame::DescribeWorld(world);
    const std::string line = qrn::Ingame::DescribeWorld(world);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        line, m,
        std::regex(R"(world steps=(\d+) state=tactics active=(\d+) action=(\S+) phase=(\d) acted=(\d) faction=(\S+) )"
                   R"(unit=(-?\d+),(-?\d+) cursor=(-?\d+),(-?\d+) view=(-?\d+),(-?\d+) input=(free|held))")))
        << line;
    EXPECT_EQ(m[1], std::to_string(world.stepCount));
    EXPECT_EQ(m[2], std::to_string(active->id.value));
    EXPECT_NE(std::find(world.crewIds.begin(), world.crewIds.end(), static_cast<std::int32_t>(active->id.value)),
              world.crewIds.end())
        << line;
    EXPECT_EQ(m[3], active->currentAction != nullptr ? active->GetCurrentActionName().str() : "-");
    EXPECT_EQ(m[4], std::to_string(active->actionPhase));
    EXPECT_EQ(m[5], active->hasPerformedAnyAction ? "1" : "0");
    EXPECT_EQ(m[6], world.playerFactionName);
    EXPECT_EQ(m[7], std::to_string(active->GetTilePosition().x));
    EXPECT_EQ(m[8], std::to_string(active->GetTilePosition().y));
    EXPECT_EQ(m[9], std::to_string(world.tacticsCursor.tile.x));
    EXPECT_EQ(m[10], std::to_string(world.tacticsCursor.tile.y));
    EXPECT_EQ(m[11], std::to_string(std::lround(world.camera.position.x)));
    EXPECT_EQ(m[12], std::to_string(std::lround(world.camera.position.y)));

    // The setting asks for one dump at the next update, printed between its markers, and clears itself.
    settings_.SetValue(kDumpUiSetting, Variant(true));
    ::testing::internal::CaptureStdout();
    Run(1);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(settings_.GetBool(kDumpUiSetting));
    // The world line, then the camera's centre to two decimals, the campaign and one line per
    // living unit.
    const std::string head = "ui-dump begin\n" + qrn::Ingame::DescribeWorld(world) + "\ncamera ";
    ASSERT_EQ(printed.rfind(head, 0), 0u) << printed;
    std::smatch camera;
    const std::string tail = printed.substr(head.size());
    ASSERT_TRUE(std::regex_search(tail, camera, std::regex(R"(^(-?\d+\.\d\d) (-?\d+\.\d\d)\n)"))) << printed;
    EXPECT_NEAR(std::stod(camera[1]), world.camera.position.x, 0.0051);
    EXPECT_NEAR(std::stod(camera[2]), world.camera.position.y, 0.0051);
    EXPECT_NE(tail.find("\ncampaign money="), std::string::npos) << printed;
    EXPECT_NE(tail.find("\nunit " + std::to_string(active->id.value) + " " + world.playerFactionName),
              std::string::npos)
        << printed;
    // The encounter's objectives and the active zones follow the units.
    const std::vector<std::string> mission = qrn::Ingame::DescribeMission(world);
    std::vector<std::string> expected;
    for (const ObjectiveState& record : world.objectives)
        expected.push_back("objective " + record.Name.str() + " " + std::to_string(ToNumber(record.State)) + " " +
                           std::to_string(record.Progress) + "/" + std::to_string(record.Count));
    for (const auto& [id, entity] : world.registry.View(EntityType::TileMap))
        for (const TileMapZone& zone : static_cast<const TileMap&>(*entity).Zones) {
            if (!zone.Active)
                continue;
            std::string line = "zone " + std::to_string(zone.EntityId) + " " + std::to_string(ToNumber(zone.Type));
            for (const iVector2& tile : zone.Route)
                line += " " + std::to_string(tile.x) + "," + std::to_string(tile.y);
            expected.push_back(line);
        }
    EXPECT_EQ(mission, expected);
    ASSERT_FALSE(world.objectives.empty());
    EXPECT_EQ(mission.front().rfind("objective outpost_defeat_cowbots ", 0), 0u) << mission.front();
    for (const std::string& line : mission)
        EXPECT_NE(tail.find("\n" + line + "\n"), std::string::npos) << line << "\n" << printed;
    EXPECT_TRUE(tail.ends_with("ui-dump end\n")) << printed;
    ::testing::internal::CaptureStdout();
    Run(1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// While the active unit aims, the dump tells where its aim marker shows, in view units, and the aim's
// flags; a unit that does not aim has no such line.
TEST_F(IngameStateTest, TheDumpTellsWhereTheAimMarkerShows)
{
    Start("cowbot_outpost");
    ASSERT_NE(Ingame(), nullptr);
    RunUntilPlaying();
    World& world = const_cast<World&>(Ingame()->GetGame()->GetWorld());
    for (int i = 0; i < 4000 && !(world.gameSession->GetGameState() == GameState::Tactics &&
                                  world.IsPlayerFactionActive() && world.GetActiveActor() != nullptr);
         ++i)
        Run(1);
    Actor* active = world.GetActiveActor();
    ASSERT_NE(active, nullptr) << qrn::Ingame::DescribeWorld(world);
    active->aimFlag = false;
    EXPECT_FALSE(qrn::Ingame::DescribeAim(world).has_value());

    active->aimFlag = true;
    active->aimPoint = active->GetPosition() + fpVector2(200.0f, -100.0f);
    active->aimPointPlaced = true;
    active->aimDragging = false;
    const std::optional<std::string> line = qrn::Ingame::DescribeAim(world);
    ASSERT_TRUE(line.has_value());
    const fpVector2 shown = world.camera.view.TransformPoint(active->aimPoint);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        *line, m,
        std::regex(R"(aim at=(-?\d+),(-?\d+) placed=1 dragging=0 posewait=[01] clear=[01] pose=\S+ hits=(-|\d+))")))
        << *line;
    EXPECT_EQ(m[1], std::to_string(std::lround(shown.x)));
    EXPECT_EQ(m[2], std::to_string(std::lround(shown.y)));
    active->aimFlag = false;
}

} // namespace ingame_state_test
} // namespace qrn
