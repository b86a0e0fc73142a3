// Every transition the game's states make: the request each one sends, the settings that go with
// it, the state debug commands and the one switch a state gets however often it asks.
#include "Game/Front/GameStates.h"

#include <gtest/gtest.h>

#include <boost/format.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"

namespace qrn {
namespace game_states_test {

// (request kind, state id)
using Request = std::pair<int32_t, int32_t>;

// Gives each test its own settings, command keys and request list, since gtest builds a new
// fixture object per test. Only the save directory and the file handler are shared by the whole
// suite.
class GameStatesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The process id in the name keeps test runs going on at the same time out of each other's
        // directory.
        save_ = std::filesystem::temp_directory_path() / ("qrn_game_states_" + std::to_string(::getpid()));
        // Set before the file handler starts, so whatever reads the variable from here on finds
        // the temporary directory. The last argument replaces a value the environment already has.
        setenv("XDG_DATA_HOME", save_.c_str(), 1);
        // The declarations are text files the bundle copies as they are.
        FileHandler::Initialize(std::string(QRN_SOURCE_DIR) + "/Content");
    }
    static void TearDownTestSuite()
    {
        // The handler ends before its directory goes. remove_all accepts a path that was never
        // created.
        FileHandler::Shutdown();
        std::filesystem::remove_all(save_);
    }

    // The settings as the program declares them: the engine's temporary ones, then the game's files.
    GameStatesTest()
    {
        // "Intro" here and state 4 below are the defaults that the cutscene test expects to find
        // again after each order is taken.
        settings_.Declare(kCutsceneNameSetting, "", Variant(std::string("Intro")), SettingPersistence::Temporary,
                          SettingVisibility::Internal);
        settings_.Declare(kCutsceneSystemStateSetting, "", Variant(4), SettingPersistence::Temporary,
                          SettingVisibility::Internal);
        settings_.Declare(kEndGameSetting, "", Variant(0), SettingPersistence::Temporary, SettingVisibility::Internal);
        settings_.Declare(kTriggerMenuSetting, "", Variant(std::string()), SettingPersistence::Temporary,
                          SettingVisibility::Internal);
        settings_.LoadDeclarations("Definitions/settings.xml");
        settings_.LoadDeclarations("Definitions/settings_game.xml");
        RegisterStateDebugCommands(commands_.keys);
        commands_.globalStateSwitch.Set(Recorder());
    }

    // Stands in for the real state switch: it notes kind and state id in the order asked and
    // switches nothing. The callback holds this fixture's pointer, so it must not outlive the
    // test.
    StateSwitchCallback Recorder()
    {
        return [this](const StateRequest& request) {
            requests_.emplace_back(request.mode, request.stateId);
            return 0;
        };
    }

    static inline std::filesystem::path save_;
    SettingsHandler settings_;
    StateCommands commands_;
    std::vector<Request> requests_;
};

TEST_F(GameStatesTest, TheStartUpScreensFollowEachOtherUnlessTheIntroIsSkipped)
{
    RequestAfterLogos(Recorder(), settings_);
    // The first call ran with the declared value and asked for state 1. With the skip set, the
    // same call goes straight to state 4.
    settings_.SetValue(kSkipIntroCutsceneSetting, Variant(true));
    RequestAfterLogos(Recorder(), settings_);
    RequestAfterGamepadInfo(Recorder());
    RequestAfterSaveInfo(Recorder());
    const std::vector<Request> expected = {{1, 1}, {1, 4}, {1, 2}, {1, 3}};
    EXPECT_EQ(requests_, expected);
}

// The rows run in sequence on the same settings, so a row that left its order behind would also
// spoil the next one. The first row sets nothing and therefore shows the defaults at work.
TEST_F(GameStatesTest, TheCutsceneStateReadsItsOrderOnceAndFollowsIt)
{
    struct Row
    {
        const char* name;
        // What the asking state does before the switch.
        void (*before)(const StateSwitchCallback&, SettingsHandler&);
        std::string cutscene;
        // Left as {0, 0} in the start-up row, where it is not compared because no state asks for
        // the cutscene.
        Request toCutscene;
        Request afterCutscene;
        std::string triggerMenu;
    };
    const Row rows[] = {
        {"start-up, nobody set the order", nullptr, "Intro", {}, {1, 4}, ""},
        {"new game",
         [](const StateSwitchCallback& cb, SettingsHandler& s) { RequestNewGame(cb, s); },
         "Scrapper",
         {1, 3},
         {1, 5},
         ""},
        {"replay from the extras",
         [](const StateSwitchCallback& cb, SettingsHandler& s) { RequestCutsceneReplay(cb, s, "Finale"); },
         "Finale",
         {1, 3},
         {1, 4},
         "cutscene_menu"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        requests_.clear();
        if (row.before != nullptr) {
            row.before(Recorder(), settings_);
            // An ASSERT, because the next line would index an empty vector if no request had come.
            ASSERT_EQ(requests_.size(), 1u);
            EXPECT_EQ(requests_[0], row.toCutscene);
            requests_.clear();
        }
        // The order is carried in this value from here on: RequestAfterCutscene gets no settings,
        // so the return to the defaults cannot change where the cutscene leads.
        const CutsceneOrder order = TakeCutsceneOrder(settings_);
        EXPECT_EQ(order.name, row.cutscene);
        RequestAfterCutscene(Recorder(), order);
        ASSERT_EQ(requests_.size(), 1u);
        EXPECT_EQ(requests_[0], row.afterCutscene);
        // Used once: the next cutscene state finds the defaults again.
        EXPECT_EQ(settings_.GetString(kCutsceneNameSetting), "Intro");
        EXPECT_EQ(settings_.GetInt(kCutsceneSystemStateSetting), 4);
        EXPECT_EQ(settings_.GetStringNotify(kTriggerMenuSetting), row.triggerMenu);
    }
}

TEST_F(GameStatesTest, TheFrontEndAndARunningGameAskForTheirSuccessors)
{
    RequestSavedGame(Recorder());
    RequestQuit(Recorder());
    RequestFinale(Recorder());
    RequestFrontEnd(Recorder());
    // Quitting is the only request here of another kind, 4 with state 0; the other three are
    // switches of kind 1.
    const std::vector<Request> expected = {{1, 5}, {4, 0}, {1, 3}, {1, 4}};
    EXPECT_EQ(requests_, expected);
}

TEST_F(GameStatesTest, DebugCommandsAskOneStatePerStepRestartFirst)
{
    // Set in the order menu, game, restart but answered as restart, game, menu: the poll decides
    // the order, not the moment a flag was set.
    for (const DebugCommandKey* key : {&kStateMenuCommand, &kStateGameCommand, &kStateRestartCommand})
        commands_.keys.SetFlag(*key, true);
    commands_.keys.SetFlag(kGameDemoSwitch, true);
    // One step more than there are commands, so a flag that stayed set after its request would
    // show up as a fourth entry.
    for (int step = 0; step < 4; ++step)
        PollStateDebugCommands(commands_.keys, commands_.globalStateSwitch);
    // The restart re-enters whatever state runs; the demo switch asks for nothing.
    const std::vector<Request> expected = {{3, 0}, {1, 5}, {1, 4}};
    EXPECT_EQ(requests_, expected);
    EXPECT_TRUE(commands_.keys.IsOn(kGameDemoSwitch));
}

TEST_F(GameStatesTest, TheCommandSettingWaitsForTheSwitchToEndAndIsUsedOnce)
{
    settings_.SetValue(kDebugCommandSetting, Variant(std::string("state/game")));
    // The last argument says that a switch is still running. The command then stays in the setting
    // and sets no key, so the poll finds nothing to ask.
    TriggerDebugCommandSetting(commands_.keys, settings_, true);
    PollStateDebugCommands(commands_.keys, commands_.globalStateSwitch);
    EXPECT_TRUE(requests_.empty());
    EXPECT_EQ(settings_.GetString(kDebugCommandSetting), "state/game");

    // The first round turns the setting into one request and empties it; the second shows that
    // nothing is repeated.
    for (int step = 0; step < 2; ++step) {
        TriggerDebugCommandSetting(commands_.keys, settings_, false);
        PollStateDebugCommands(commands_.keys, commands_.globalStateSwitch);
    }
    const std::vector<Request> expected = {{1, 5}};
    EXPECT_EQ(requests_, expected);
    EXPECT_EQ(settings_.GetString(kDebugCommandSetting), "");
}

TEST_F(GameStatesTest, AnUnknownOrMalformedCommandIsDroppedWithoutARequest)
{
    // An unknown name, a group without a name, one level too many and an empty group.
    for (const char* path : {"state/nowhere", "state", "game/demo/x", "/menu"}) {
        SCOPED_TRACE(path);
        settings_.SetValue(kDebugCommandSetting, Variant(std::string(path)));
        TriggerDebugCommandSetting(commands_.keys, settings_, false);
        PollStateDebugCommands(commands_.keys, commands_.globalStateSwitch);
        // Emptied even though nothing matched, otherwise the bad command would be tried again on
        // every step.
        EXPECT_EQ(settings_.GetString(kDebugCommandSetting), "");
    }
    EXPECT_TRUE(requests_.empty());
}

TEST_F(GameStatesTest, WithoutAKeptSwitchACommandIsTakenAndNothingIsAsked)
{
    // Never given a callback, unlike the switch the fixture keeps.
    GlobalStateSwitch none;
    commands_.keys.SetFlag(kStateMenuCommand, true);
    PollStateDebugCommands(commands_.keys, none);
    // The flag is used up all the same, so the command does not fire later once a switch is there.
    EXPECT_FALSE(commands_.keys.IsOn(kStateMenuCommand));
    EXPECT_TRUE(requests_.empty());
}

TEST_F(GameStatesTest, TheWatchedRecordKeepsTheHighestPosition)
{
    // The counter as the declarations intend it: an int starting at 0.
    settings_.Declare(kCutscenesPlayedSetting, "", Variant(0), SettingPersistence::Persistent,
                      SettingVisibility::Internal);
    // Position 2 and then 1: watching an earlier cutscene again must not lower the record.
    RecordCutscenePlayed(settings_, 2);
    RecordCutscenePlayed(settings_, 1);
    EXPECT_EQ(settings_.GetInt(kCutscenesPlayedSetting), 2);
}

// The logos asking for the front end on every update, from the first one on.
class GameStatesTestAsker : public StateSurface
{
public:
    // Keeps its own callback, because the factory only receives a reference to one.
    GameStatesTestAsker(StateSwitchCallback callback, bool asks) : callback_(std::move(callback)), asks_(asks) {}
    void Update(const FrameParams&) override
    {
        if (asks_)
            callback_(StateRequest{StateRequestSwitch, 4});
    }

private:
    StateSwitchCallback callback_;
    bool asks_;
};

// Runs the real state machine, whose state is global to the process, so it is reset both before
// and after each test.
class GameStatesTestMachine : public ::testing::Test
{
protected:
    GameStatesTestMachine()
    {
        System::ClearStateFactories();
        System::ResetStateMachine();
        // State 0 asks for state 4 and state 4 stays quiet. State 5 is registered only to show
        // that nobody creates it.
        for (int32_t id : {0, 4, 5})
            System::RegisterStateFactory(id, [this, id](const StateSwitchCallback& callback, SystemComponents*) {
                ++created_[id];
                return std::make_unique<GameStatesTestAsker>(callback, id == 0);
            });
    }
    ~GameStatesTestMachine() override
    {
        // The running state goes first, then the factories, which hold this fixture's pointer and
        // must not remain after it.
        System::DestroyCurrentState();
        System::ClearStateFactories();
        System::ResetStateMachine();
    }

    // Plays the main loop in steps of a sixtieth of a second, so 3 seconds give about 180 updates.
    // The machine moves before the state does, and only while a switch is under way.
    void Run(float seconds)
    {
        const float step = 1.0f / 60.0f;
        for (float t = 0.0f; t < seconds; t += step) {
            if (System::GetSwitchPhase() != System::SwitchIdle)
                System::UpdateStateMachine(step);
            // Fetched anew on each step, since the machine may just have replaced the state or
            // have none at the moment.
            if (StateSurface* state = System::GetCurrentState()) {
                FrameParams params;
                params.step = step;
                state->Update(params);
            }
        }
    }

    // Indexed by state id, so a factory with an id above 6 needs a larger array.
    int created_[7] = {};
    LogHandler log_;
};

TEST_F(GameStatesTestMachine, AStateAskingOnEveryUpdateSwitchesOnce)
{
    std::vector<std::string> lines;
    log_.AddListener(
        boost::format("%1%"), [&lines](const std::string& line, LogHandler::LevelType) { lines.push_back(line); }, 0,
        LogHandler::LevelDebug);
    Run(3.0f);
    // The whole list is compared, so entering state 4 a second time would fail here as an extra
    // line.
    EXPECT_EQ(lines, (std::vector<std::string>{"State 0 entered", "State 4 entered"}));
    EXPECT_EQ(System::GetCurrentStateId(), 4);
    // Every request after the first arrived during the fade-out and was dropped.
    EXPECT_EQ(created_[0], 1);
    EXPECT_EQ(created_[4], 1);
    EXPECT_EQ(created_[5], 0);
}

// A debug build's assertion: the optimised build does not check the thread.
#ifndef NDEBUG
TEST_F(GameStatesTestMachine, ARequestFromAWorkerThreadIsAProgrammerError)
{
    // The statement runs in a child process, and the pattern is matched against its error output.
    // The join matters: destroying a joinable thread would end the process too, but for another
    // reason.
    EXPECT_DEATH(
        {
            std::thread worker([] { System::RequestState(StateRequest{StateRequestSwitch, 4}); });
            worker.join();
        },
        "off the main thread");
}
#endif

} // namespace game_states_test
} // namespace qrn
