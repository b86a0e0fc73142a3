// The in-game state of a battle named on the command line: it is the first state only with the
// setting, loads the battle's definitions, reports the ships and the docking once each, rebuilds
// its game on a restart and leaves for the first state without the setting.
#include "Game/Front/IngameState.h"

#include <gtest/gtest.h>

#include <boost/format.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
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
#include "Framework/Code/Common/UI/UiDump.h"
#include "Game/Battle/Game.h"
#include "Game/Battle/SequenceTypes.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Front/PlaceholderState.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/ProfileSaves.h"
#include "Game/World/Actor.h"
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
        test::DisableAudio(settings_);
        components_.profileSaves = &profiles_;
        log_.AddListener(
            boost::format("%1%"), [this](const std::string& line, LogHandler::LevelType) { lines_.push_back(line); }, 0,
            LogHandler::LevelDebug);
    }
    ~IngameStateTest() override
    {
        state_.reset();
        SetGlobalRandom(nullptr);
    }

    void Start(const std::string& encounter)
    {
        settings_.SetValue(Game::kSetEncounterSetting, Variant(encounter));
        state_ = CreateFirstState(
            [this](const StateRequest& request) {
                requests_.push_back(request);
                return 0;
            },
            &components_);
    }

    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            FrameParams params;
            params.step = 1.0f / 60.0f;
            clock_ += params.step;
            params.runningTime = clock_;
            state_->Update(params);
        }
    }

    int Reported(const char* text) const { return static_cast<int>(std::count(lines_.begin(), lines_.end(), text)); }

    IngameState* Ingame() const { return dynamic_cast<IngameState*>(state_.get()); }

    static inline std::filesystem::path save_;
    Random random_{3, 5};
    LogHandler log_;
    SettingsHandler settings_;
    ProfileSaves profiles_;
    SystemComponents components_;
    std::vector<std::string> lines_;
    std::vector<StateRequest> requests_;
    double clock_ = 0.0;
    std::unique_ptr<StateSurface> state_;
};

TEST_F(IngameStateTest, TheEncounterSettingPicksTheFirstState)
{
    Start("");
    EXPECT_NE(dynamic_cast<PlaceholderState*>(state_.get()), nullptr);
    EXPECT_EQ(Ingame(), nullptr);

    Start("cowbot_outpost");
    ASSERT_NE(Ingame(), nullptr);
    // The battle's definitions came with it.
    EXPECT_NE(TableOf<EncounterDefinition>().Find("cowbot_outpost"), nullptr);
    const std::shared_ptr<EncounterRequest>& request = Ingame()->GetGame()->GetSession().pendingEncounter;
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->EncounterName, "cowbot_outpost");
}

TEST_F(IngameStateTest, ShipsAndTheDockingAreReportedOnceEach)
{
    Start("cowbot_outpost");
    ASSERT_NE(Ingame(), nullptr);
    Run(1);
    EXPECT_EQ(Reported(IngameState::kPlayerShipBuilt), 1);
    EXPECT_EQ(Reported(IngameState::kEnemyShipBuilt), 1);
    EXPECT_EQ(Reported(IngameState::kEnemyShipDocked), 0);
    Run(480);
    EXPECT_EQ(Reported(IngameState::kPlayerShipBuilt), 1);
    EXPECT_EQ(Reported(IngameState::kEnemyShipBuilt), 1);
    EXPECT_EQ(Reported(IngameState::kEnemyShipDocked), 1);
}

TEST_F(IngameStateTest, ARestartRebuildsTheGameFromTheSameCampaignAndLeavingDropsTheSetting)
{
    Start("cowbot_outpost");
    ASSERT_NE(Ingame(), nullptr);
    Game* first = Ingame()->GetGame();
    const std::shared_ptr<Persistent> campaign = first->GetSession().persistent;
    // A mark only the first game's World carries.
    first->GetWorld().roundCounter = 77;
    first->GetContext().events->restartGame.Raise();
    Run(1);
    ASSERT_NE(Ingame()->GetGame(), nullptr);
    EXPECT_EQ(Ingame()->GetGame()->GetWorld().roundCounter, 0);
    EXPECT_EQ(Ingame()->GetGame()->GetSession().persistent, campaign);
    EXPECT_TRUE(requests_.empty());

    Ingame()->GetGame()->GetContext().events->leaveToFrontEnd.Raise();
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].mode, StateRequestSwitch);
    EXPECT_EQ(requests_[0].stateId, StateIdOf(GameStateId::Logos));
    EXPECT_EQ(settings_.GetString(Game::kSetEncounterSetting), "");
    // A second way out asks nothing more.
    Ingame()->GetGame()->GetContext().events->endOfGame.Raise();
    EXPECT_EQ(requests_.size(), 1u);
}

TEST_F(IngameStateTest, TheDumpTellsTheStepsTheGameStateAndWhoseTurnItIs)
{
    Start("cowbot_outpost");
    ASSERT_NE(Ingame(), nullptr);
    const World& world = Ingame()->GetGame()->GetWorld();
    Run(3);
    const std::string early = IngameState::DescribeWorld(world);
    EXPECT_EQ(early.rfind("world steps=" + std::to_string(world.stepCount) + " ", 0), 0u) << early;
    EXPECT_GT(world.stepCount, 0u);

    // After the docking the battle turns to tactics and the player's faction has the first turn.
    for (int i = 0; i < 4000 && !(world.gameSession->GetGameState() == GameState::Tactics &&
                                  world.IsPlayerFactionActive() && world.GetActiveActor() != nullptr);
         ++i)
        Run(1);
    const Actor* active = world.GetActiveActor();
    ASSERT_NE(active, nullptr) << IngameState::DescribeWorld(world);
    ASSERT_TRUE(world.IsPlayerFactionActive()) << IngameState::DescribeWorld(world);
    const std::string line = IngameState::DescribeWorld(world);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        line, m,
        std::regex(R"(world steps=(\d+) state=tactics active=(\d+) action=(\S+) phase=(\d) acted=(\d) faction=(\S+) )"
                   R"(unit=(-?\d+),(-?\d+) cursor=(-?\d+),(-?\d+) view=(-?\d+),(-?\d+))")))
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
    // The world line, then the camera's centre to two decimals.
    const std::string head = "ui-dump begin\n" + IngameState::DescribeWorld(world) + "\ncamera ";
    ASSERT_EQ(printed.rfind(head, 0), 0u) << printed;
    std::smatch camera;
    const std::string tail = printed.substr(head.size());
    ASSERT_TRUE(std::regex_match(tail, camera, std::regex(R"(^(-?\d+\.\d\d) (-?\d+\.\d\d)\nui-dump end\n$)")))
        << printed;
    EXPECT_NEAR(std::stod(camera[1]), world.camera.position.x, 0.0051);
    EXPECT_NEAR(std::stod(camera[2]), world.camera.position.y, 0.0051);
    ::testing::internal::CaptureStdout();
    Run(1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

} // namespace ingame_state_test
} // namespace qrn
