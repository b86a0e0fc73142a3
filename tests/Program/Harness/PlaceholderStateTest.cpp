// The first screen over the built bundle: the menu of "Menus/placeholder", its dump, and
// closing through the outro into a quit request.
#include "Program/Harness/PlaceholderState.h"
#include "Framework/Code/Common/Audio/IMusicPlayer.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Engine/System.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/NamedPipe.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/Bar.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/Menu.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Game/Definitions/Base/Constants.h"

#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/PipeClient.h"

#include <gtest/gtest.h>

#include <boost/format.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qrn {
namespace placeholder_state_test {

// The fixture builds a PlaceholderState over the real bundle before each test and records the mode
// of each state request in requests_. The state works through raw pointers into components_ and
// assets_, so it has to be the first of them to go.
class PlaceholderStateTest : public ::testing::Test
{
protected:
    // A failed ASSERT here leaves the method at once and the test body does not run, but TearDown
    // still does; it copes because resetting an empty unique_ptr does nothing.
    void SetUp() override
    {
        const std::filesystem::path bundle = std::filesystem::path(QRN_BINARY_DIR) / "Bundle";
        ASSERT_TRUE(std::filesystem::exists(bundle / "Menus/placeholder/spriteset.dat")) << bundle;
        settings_.Declare("Screen.SafeAreaScale", "", Variant(0.0f), SettingPersistence::Temporary,
                          SettingVisibility::Internal);
        settings_.Declare(PlaceholderState::kDumpSetting, "", Variant(false), SettingPersistence::Temporary,
                          SettingVisibility::Internal);
        // Shutting down first makes Initialize start afresh on the bundle, whatever an earlier
        // test in this program had opened.
        FileHandler::Shutdown();
        FileHandler::Initialize(bundle.string());
        AssetHandler::RegisterAssetType<SpriteManager>("SpriteSet");
        // As the engine's start-up does.
        MenuItem::RegisterBuiltinTypes();
        // The asset handler takes over the texture handler, while components_ gets only a plain
        // pointer; assets_ stays the owner.
        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        components_.assetHandler = assets_.get();
        // The callback only notes the requested mode and returns 0, so no state switch happens and
        // a test can count the requests. The state receives the address of the member components_,
        // which lets a test fill in more services and build another state from it.
        state_ = std::make_unique<PlaceholderState>(
            [this](const StateRequest& request) {
                requests_.push_back(request.mode);
                return 0;
            },
            &components_);
    }
    void TearDown() override
    {
        // The state goes first, while the asset handler that components_ points to still exists.
        state_.reset();
        // Tables a test registered are emptied with the registry.
        DefinitionTableBase::ResetRegistry();
        assets_.reset();
        AssetHandler::ClearAssetTypes();
        FileHandler::Shutdown();
    }

    // Runs one update of the given length. Ten default steps make one second, which the tests use
    // to get past the intro.
    void Step(float seconds = 0.1f)
    {
        FrameParams params;
        params.step = seconds;
        state_->Update(params);
    }
    // Builds a fresh input in which the one action is both held and newly pressed, and returns
    // whether the state took it.
    bool Press(const char* action)
    {
        UserInput input;
        input.actions[action].bits = ActionState::Down | ActionState::Pressed;
        return state_->HandleInput(input);
    }
    // The dump line of the item at that path, or an empty text.
    std::string LineOf(const std::string& path) const
    {
        // rfind with position 0 matches only at the start of the line. The space after the path
        // keeps "menu_placeholder" from also matching "menu_placeholder/label_title".
        for (const std::string& line : state_->DumpUi())
            if (line.rfind("ui " + path + " ", 0) == 0)
                return line;
        // A search in the empty text finds nothing, so an absent item fails the EXPECT_NE checks
        // against npos instead of slipping through.
        return {};
    }

    SettingsHandler settings_;
    std::unique_ptr<AssetHandler> assets_;
    SystemComponents components_;
    std::unique_ptr<PlaceholderState> state_;
    std::vector<int32_t> requests_;

private:
    // Being a member, the view is set up before SetUp runs and restored after TearDown, so the
    // state is built, updated and destroyed with 1920 x 1080 design units.
    test::DesignViewScope designView_;
};

TEST_F(PlaceholderStateTest, ShowsTheLayoutsMenuOverTheWholeDesignScreen)
{
    ASSERT_NE(state_->GetMenu(), nullptr);
    // The whole line is compared, so the root must also have nothing after its rectangle.
    EXPECT_EQ(LineOf("menu_placeholder"), "ui menu_placeholder Menu 0 0 1920 1080");
    // Each item where the layout puts its bounds (type and flags after the rectangle).
    const struct
    {
        const char* path;
        const char* rect;
    } items[] = {
        {"menu_placeholder/label_title", "160 100 880 60"},  {"menu_placeholder/button_a", "160 300 240 100"},
        {"menu_placeholder/button_b", "480 300 240 100"},    {"menu_placeholder/button_c", "800 300 240 100"},
        {"menu_placeholder/bar_progress", "160 480 880 40"}, {"menu_placeholder/label_status", "160 560 880 40"},
        {"menu_placeholder/frame_box", "1200 300 400 200"},  {"menu_placeholder/panel_testcard", "1200 600 128 128"},
    };
    // The space put before the rectangle makes its first number match whole: "160 100 880 60" is
    // not found inside "1160 100 880 60".
    for (const auto& item : items) {
        const std::string line = LineOf(item.path);
        EXPECT_NE(line.find(std::string(" ") + item.rect), std::string::npos) << item.path << ": " << line;
    }
}

TEST_F(PlaceholderStateTest, EachButtonNamesItselfAndSetsTheBar)
{
    Menu& menu = *state_->GetMenu();
    for (int i = 0; i < 10; ++i)
        Step();
    // The bar starts empty.
    EXPECT_NE(LineOf("menu_placeholder/bar_progress").find(" Bar 160 480 880 40 value=0"), std::string::npos)
        << LineOf("menu_placeholder/bar_progress");
    // The cast gives null both for an absent child and for one of another type, and the ASSERT
    // stops the test before the pointer is used.
    Bar* bar = dynamic_cast<Bar*>(menu.FindChild("bar_progress"));
    ASSERT_NE(bar, nullptr);
    // The reference is taken once and read after each button, so the loop watches the same picture
    // change.
    const Sprite& fill = *bar->sprite.sprite->FindChild("bar")->GetVisibleChild();
    const struct
    {
        const char* button;
        const char* value;
        float width;
    } cases[] = {{"button_b", "0.5", 0.5f}, {"button_a", "0.25", 0.25f}, {"button_c", "0.75", 0.75f}};
    // The order b, a, c moves the bar from 0 up to 0.5, down to 0.25 and up to 0.75, so a fill
    // that could only grow would be noticed.
    for (const auto& c : cases) {
        Button* button = dynamic_cast<Button*>(menu.FindChild(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        // The button is activated directly, without input; the step after it gives the state and
        // the menu an update before the dump is read.
        button->Activate();
        Step();
        EXPECT_EQ(LineOf("menu_placeholder/bar_progress"),
                  std::string("ui menu_placeholder/bar_progress Bar 160 480 880 40 value=") + c.value);
        EXPECT_NE(LineOf("menu_placeholder/label_status").find(std::string("text=\"activated ") + c.button + "\""),
                  std::string::npos)
            << c.button;
        // The fill picture shows its left part, as wide as the value.
        EXPECT_EQ(fill.cropOrigin, fpVector2(0.0f, 0.0f)) << c.button;
        // The widths 0.5, 0.25 and 0.75 are exact in binary, so comparing the floats for equality
        // holds.
        EXPECT_EQ(fill.cropSize, fpVector2(c.width, 1.0f)) << c.button;
    }
}

TEST_F(PlaceholderStateTest, DebugDumpUiPrintsTheMenuAtTheNextUpdateAndClearsItself)
{
    // This update runs before the capture begins and with the setting still off, so the dump below
    // is owed to the setting alone.
    Step();
    settings_.SetValue(PlaceholderState::kDumpSetting, Variant(true));
    ::testing::internal::CaptureStdout();
    // Two updates are captured but one dump is expected: if the first left the setting on, the
    // second would print the block again and the texts would differ.
    Step();
    Step();
    const std::string out = ::testing::internal::GetCapturedStdout();
    std::string expected = "ui-dump begin\n";
    for (const std::string& line : state_->DumpUi())
        expected += line + "\n";
    expected += "ui-dump end\n";
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(settings_.GetBool(PlaceholderState::kDumpSetting));
}

// The level editor sends each token in double quotes: the frame's dispatch of the pipe text sets
// the dump, and the next update prints it. Unquoted, the whole message is one token that names
// no option, and nothing is asked for.
TEST_F(PlaceholderStateTest, TheDumpAskedForOverTheLevelEditorPipeIsPrintedByTheNextUpdate)
{
    TempEnvironment environment;
    NamedPipe pipe("qrn_placeholder_test_pipe");
    ASSERT_TRUE(pipe.IsServing());
    // A message after the one under test, so that the test knows when both went through.
    settings_.Declare("Test.Marker", "", Variant(0), SettingPersistence::Temporary, SettingVisibility::Internal);
    Step();
    const struct
    {
        const char* message;
        bool dumps;
    } cases[] = {
        {"-set Debug.DumpUi 1", false},
        {"\"-set\" \"Debug.DumpUi\" \"1\"", true},
    };
    // The marker setting also starts at 0, and the count goes up before each send. The cases
    // therefore wait for 1 and then 2, values that are not there already.
    int marker = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(test::SendToPipe(pipe.GetPath(), c.message));
        ++marker;
        ASSERT_TRUE(test::SendToPipe(pipe.GetPath(), "\"-set\" \"Test.Marker\" \"" + std::to_string(marker) + "\""));
        // Waits at most 500 rounds of 10 ms, about 5 s, and stops as soon as the marker arrives.
        // The messages take effect through DispatchPending, so the loop has to call it in each
        // round.
        for (int i = 0; i < 500 && settings_.GetInt("Test.Marker") != marker; ++i) {
            pipe.DispatchPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(settings_.GetInt("Test.Marker"), marker) << "the pipe never delivered";
        // Checked before the step: the dispatch only sets the option, and printing is left to the
        // update.
        EXPECT_EQ(settings_.GetBool(PlaceholderState::kDumpSetting), c.dumps) << c.message;
        ::testing::internal::CaptureStdout();
        Step();
        const std::string out = ::testing::internal::GetCapturedStdout();
        // One comparison serves both cases: the output must begin with the dump when it was asked
        // for, and must not when it was not.
        EXPECT_EQ(out.find("ui-dump begin\nui menu_placeholder Menu 0 0 1920 1080\n") == 0, c.dumps)
            << c.message << ": " << out;
        // Off in both cases, once because it was never set and once because the update cleared it.
        EXPECT_FALSE(settings_.GetBool(PlaceholderState::kDumpSetting));
    }
}

TEST_F(PlaceholderStateTest, MenuCancelPlaysTheOutroAndThenAsksOnceToQuit)
{
    Menu& menu = *state_->GetMenu();
    // Through the intro into idle.
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_EQ(menu.GetAnimationName(), "idle");
    // An action the idle menu does not know is refused, so the true results below do come from the
    // cancel and the closing.
    EXPECT_FALSE(Press("menu_accept_nothing"));
    EXPECT_TRUE(Press("menu_cancel"));
    EXPECT_TRUE(menu.IsClosing());
    // The outro swallows input, a second cancel too.
    EXPECT_TRUE(Press("menu_cancel"));
    int steps = 0;
    // The limit of 50 steps, 2.5 s, turns a request that never comes into a failure instead of an
    // endless loop.
    while (requests_.empty() && steps < 50) {
        Step(0.05f);
        ++steps;
    }
    // 0.3 s at 20 frames a second.
    EXPECT_GE(steps, 6);
    // 0.3 s in steps of 0.05 s is 6 updates; the upper bound allows two more before the request
    // arrives.
    EXPECT_LE(steps, 8);
    EXPECT_EQ(requests_, (std::vector<int32_t>{StateRequestQuit}));
    EXPECT_TRUE(menu.closed);
    // Further updates of the closed menu must not ask again.
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_EQ(requests_.size(), 1u);
}

TEST_F(PlaceholderStateTest, WithoutServicesThereIsNoMenuAndNothingToHandle)
{
    // Built from the callback alone, without components.
    PlaceholderState bare(System::MakeStateSwitchCallback());
    EXPECT_EQ(bare.GetMenu(), nullptr);
    EXPECT_TRUE(bare.DumpUi().empty());
    UserInput input;
    input.actions["menu_cancel"].bits = ActionState::Down | ActionState::Pressed;
    // The same press is taken by the fixture's state, which has a menu.
    EXPECT_FALSE(bare.HandleInput(input));
    RenderContext context;
    // Nothing is checked afterwards; the call only has to return without a menu to draw.
    bare.Draw(context);
}

// The music calls a state makes, in order.
class RecordingMusicPlayer : public IMusicPlayer
{
public:
    void Stop(float fade) override { calls.push_back("Stop " + Number(fade)); }
    void SetTrack(const std::string& name) override { calls.push_back("SetTrack " + name); }
    void Play(int mode, float fade) override { calls.push_back("Play " + std::to_string(mode) + " " + Number(fade)); }
    // Recorded as one entry of its own, not as SetTrack and Play, so the log shows which call was
    // really made.
    void PlayTrack(const std::string& name, int mode, float fade) override
    {
        calls.push_back("PlayTrack " + name + " " + std::to_string(mode) + " " + Number(fade));
    }
    void Pause(bool pause) override { calls.push_back(pause ? "Pause on" : "Pause off"); }
    // Reports silence and leaves no entry, so asking does not disturb the expected list.
    bool IsPlaying() const override { return false; }
    void SetVolume(float volume, bool direct) override
    {
        calls.push_back("SetVolume " + Number(volume) + (direct ? " direct" : ""));
    }

    std::vector<std::string> calls;

private:
    // "%g" drops trailing zeros: a fade of 1.0f is written "1", where std::to_string would give
    // "1.000000".
    static std::string Number(float value) { return (boost::format("%g") % value).str(); }
};

// The bundle's constants name "music_main_menu" and a fade-in of 1 s; the first music player
// plays it in a loop, the second is left alone, and the track is not restarted by the state's end.
TEST_F(PlaceholderStateTest, TheConstantsMainMenuTrackLoopsOnTheFirstMusicPlayer)
{
    // The table has to be registered before the new state is built; the one from SetUp was made
    // without it.
    DefinitionTableBase::Register(&TableOf<Constants>(), "Definitions/constants.xml",
                                  PlaceholderState::kMenuDefinitionGroup);
    RecordingMusicPlayer first;
    RecordingMusicPlayer second;
    components_.musicPlayer0 = &first;
    components_.musicPlayer1 = &second;
    // The new state is complete before the assignment destroys the old one. Both use components_,
    // so a music call from the old state's end would show up in the list too.
    state_ = std::make_unique<PlaceholderState>([](const StateRequest&) { return 0; }, &components_);
    EXPECT_EQ(first.calls, (std::vector<std::string>{"PlayTrack music_main_menu 1 1"}));
    EXPECT_TRUE(second.calls.empty());
    // Destroyed here while both players still exist, so a call made at its end would be recorded.
    state_.reset();
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_TRUE(second.calls.empty());
}

// Without the constants (a bundle without them, a program without definitions) nothing plays.
TEST_F(PlaceholderStateTest, WithoutConstantsNoMusicStarts)
{
    RecordingMusicPlayer first;
    components_.musicPlayer0 = &first;
    // SetUp built its state before a player was set, so only a new one can show that the silence
    // comes from the constants not being there.
    state_ = std::make_unique<PlaceholderState>([](const StateRequest&) { return 0; }, &components_);
    EXPECT_NE(state_->GetMenu(), nullptr);
    EXPECT_TRUE(first.calls.empty());
}

} // namespace placeholder_state_test
} // namespace qrn
