// The frame loop driven pass by pass: a clock that advances one frame per
// pass, the real SDL event pump on SDL's dummy video driver, the real
// level-editor socket, and a recording game state.
#include <gtest/gtest.h>

#include <SDL.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Engine/FrameLoop.h"
#include "Framework/Code/Common/Engine/ProgramServices.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Engine/Window/Window.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/MainError.h"
#include "Framework/Code/Common/Services/NamedPipe.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/SystemEvents.h"

namespace qrn {
namespace {

constexpr uint64_t kFrequency = 1000000;
// Every pass is a frame: 20 ms is more than the 1/60 s target.
constexpr uint64_t kTicksPerPass = 20000;

// What the state saw, per frame of the fake platform.
struct StateRecord
{
    std::vector<std::pair<int, int32_t>> updates; // frame, "Screen.VSync" at that update
    std::vector<int> preRenders;                  // frames
    int frame = 0;
};
StateRecord* g_record = nullptr;

class LoopRecordingState : public StateSurface
{
public:
    void Update(const FrameParams&) override
    {
        g_record->updates.emplace_back(g_record->frame, SettingsHandler::GetInstance()->GetInt("Screen.VSync"));
    }
    void PreRender(RenderContext& context) override
    {
        EXPECT_EQ(context.viewIndex, -1);
        g_record->preRenders.push_back(g_record->frame);
    }
};

class FakeFramePlatform : public FramePlatform
{
public:
    uint64_t GetCounter() override { return counter += kTicksPerPass; }
    uint64_t GetFrequency() override { return kFrequency; }
    void Sleep(uint32_t milliseconds) override { sleeps.emplace_back(record.frame, milliseconds); }
    void ClearWindow(const std::vector<ScreenView>&) override { ++clears; }
    void BindView(const ScreenView&) override { ++binds; }
    // The end of a frame: the test acts here, and the loop stops after the last one.
    void Present() override
    {
        ++record.frame;
        if (afterFrame)
            afterFrame(record.frame);
        if (record.frame >= frameLimit)
            SetQuitFlag();
    }

    StateRecord record;
    uint64_t counter = 0;
    int frameLimit = 10;
    int clears = 0;
    int binds = 0;
    std::vector<std::pair<int, uint32_t>> sleeps; // frame, milliseconds
    std::function<void(int frame)> afterFrame;
};

// Sends one message to the level-editor socket and returns once the server
// has taken it (it closes the connection after storing the text).
bool SendToPipe(const std::string& message)
{
    const std::string path = NamedPipe::PathFor(NamedPipe::kDefaultName);
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    bool taken = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                 send(fd, message.data(), message.size(), 0) == static_cast<ssize_t>(message.size());
    if (taken) {
        pollfd closed{fd, POLLIN, 0};
        char byte = 0;
        taken = poll(&closed, 1, 5000) == 1 && recv(fd, &byte, 1, 0) == 0;
    }
    close(fd);
    return taken;
}

void PushWindowEvent(Uint8 kind)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.windowID = SDL_GetWindowID(GetGameWindow());
    SDL_PushEvent(&event);
}

// Sets a variable for the life of the object.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class FrameLoopRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_Window* window = SDL_CreateWindow("frame loop", 0, 0, 960, 540, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        SetGameWindow(window);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

        services_ = std::make_unique<ProgramServices>();
        services_->events = std::make_unique<SystemEvents>();
        settings_ = std::make_unique<SettingsHandler>();
        const struct
        {
            const char* key;
            Variant value;
        } declared[] = {
            {"System.MaxFramesPerSecond", Variant(60.0f)},
            {"System.MinFramesPerSecond", Variant(10.0f)},
            {"System.UpdatesPerSecond", Variant(0.0f)},
            {"System.BusyWait", Variant(0)},
            {"Screen.VSync", Variant(1)},
            {"Screen.Fullscreen", Variant(0)},
            {"Screen.FullscreenSize", Variant("desktop")},
            {"Screen.Display", Variant(0)},
            {"Screen.WindowSize", Variant(fpVector2(960.0f, 540.0f))},
            {"Screen.KeepMouseInsideFullscreen", Variant(0)},
            {"Screen.KeepMouseInsideWindowed", Variant(0)},
        };
        for (const auto& d : declared)
            settings_->Declare(d.key, "", d.value, SettingPersistence::Temporary, SettingVisibility::Public);
        // As the platform start-up connects it.
        screenSettings_ = settings_->SettingChanged.Connect(
            [](const std::string& name, const Variant&, const Variant&) { OnScreenSettingChanged(name); });
        InitScreenViews();

        g_record = &platform_.record;
        System::ClearStateFactories();
        System::RegisterStateFactory(
            0, [](const StateSwitchCallback&, SystemComponents*) { return std::make_unique<LoopRecordingState>(); });
        System::ResetStateMachine();
        System::ClearErrorFlag();
        ClearQuitFlag();
    }

    void TearDown() override
    {
        // The window module keeps its state: leave it windowed and focused.
        if (settings_) {
            SetRequestedFullscreen(false);
            ApplyWindowMode();
            PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
            PumpSdlEvents();
        }
        System::ResetStateMachine();
        System::ClearStateFactories();
        System::ClearErrorFlag();
        ClearQuitFlag();
        g_record = nullptr;
        screenSettings_.reset();
        settings_.reset();
        services_.reset();
        if (SDL_Window* window = GetGameWindow())
            SDL_DestroyWindow(window);
        SetGameWindow(nullptr);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::filesystem::remove_all(runtime_);
    }

    static std::string MakeRuntimeFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qrn_frame_loop_XXXXXX").string();
        return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }

    std::string runtime_ = MakeRuntimeFolder();
    std::unique_ptr<ProgramServices> services_;
    ScopedVariable runtimeVariable_{"XDG_RUNTIME_DIR", runtime_};
    ScopedVariable videoDriver_{"SDL_VIDEODRIVER", "dummy"};
    std::unique_ptr<SettingsHandler> settings_;
    EventConnection screenSettings_;
    FakeFramePlatform platform_;
};

TEST_F(FrameLoopRunTest, PipeSetArrivingDuringAFrameIsAppliedBeforeTheNextFramesUpdates)
{
    bool sent = false;
    platform_.afterFrame = [&](int frame) {
        if (frame == 4)
            sent = SendToPipe("\"-set\" \"Screen.VSync\" \"0\"");
    };
    RunFrameLoop(platform_);
    ASSERT_TRUE(sent);
    // One update per frame (variable step) once the first state exists;
    // frames count from 0, so frame 4 is the first after the message.
    const auto& updates = platform_.record.updates;
    ASSERT_FALSE(updates.empty());
    EXPECT_LT(updates.front().first, 4);
    EXPECT_EQ(updates.back().first, 9);
    for (const auto& [frame, vsync] : updates)
        EXPECT_EQ(vsync, frame < 4 ? 1 : 0) << "frame " << frame;
    // The socket is the loop's own: gone once the loop returns.
    EXPECT_FALSE(std::filesystem::exists(NamedPipe::PathFor(NamedPipe::kDefaultName)));
}

// A quit asked for during a frame's steps ends them: a rate of many steps a frame never holds
// the program past it.
TEST_F(FrameLoopRunTest, AQuitAskedForDuringTheStepsEndsThem)
{
    settings_->SetValue("System.UpdatesPerSecond", Variant(1000.0f));
    static int updates = 0;
    updates = 0;
    class QuittingState : public StateSurface
    {
    public:
        void Update(const FrameParams&) override
        {
            ++updates;
            SetQuitFlag();
        }
    };
    System::RegisterStateFactory(
        0, [](const StateSwitchCallback&, SystemComponents*) { return std::make_unique<QuittingState>(); });
    platform_.frameLimit = 1000;
    RunFrameLoop(platform_);
    // Every pass of 20 ms holds 20 steps; the first the state sees is its last.
    EXPECT_EQ(updates, 1);
}

TEST_F(FrameLoopRunTest, RefusedSwapIntervalsFallBackToOne)
{
    // The dummy driver has no OpenGL context, so it refuses every interval.
    const char* values[] = {"0", "2", "-1"};
    int index = 0;
    std::vector<std::pair<int32_t, int32_t>> seen; // setting, wanted interval
    platform_.frameLimit = 4;
    platform_.afterFrame = [&](int frame) {
        if (frame > 1)
            seen.emplace_back(settings_->GetInt("Screen.VSync"), GetWantedSwapInterval());
        if (index < 3) {
            EXPECT_TRUE(SendToPipe(std::string("\"-set\" \"Screen.VSync\" \"") + values[index++] + "\""));
        }
    };
    RunFrameLoop(platform_);
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {2, 1}, {-1, 1}}));
}

TEST_F(FrameLoopRunTest, PreRenderWaitsForTheFirstStateAndPausesWhileTheErrorFlagIsSet)
{
    platform_.frameLimit = 20;
    platform_.afterFrame = [&](int frame) {
        if (frame == 12)
            System::SetErrorFlag();
        if (frame == 16)
            System::ClearErrorFlag();
    };
    RunFrameLoop(platform_);
    const std::vector<int>& pre = platform_.record.preRenders;
    ASSERT_FALSE(pre.empty());
    // No state during the first frames (the start fade), then every frame but the flagged ones.
    ASSERT_GT(pre.front(), 0);
    EXPECT_EQ(System::GetCurrentStateId(), 0);
    std::vector<int> expected;
    for (int frame = pre.front(); frame < 20; ++frame)
        if (frame < 12 || frame >= 16)
            expected.push_back(frame);
    EXPECT_EQ(pre, expected);
    // The window is still cleared and every view still rendered each frame.
    EXPECT_EQ(platform_.clears, 20);
    EXPECT_EQ(platform_.binds, 20 * static_cast<int>(GetScreenViews().size()));
}

TEST_F(FrameLoopRunTest, LosingFocusRaisesFocusLostAndSleepsEveryPassUntilItReturns)
{
    std::vector<std::string> events;
    EventConnection lost = SystemEvents::GetInstance()->FocusLost.Connect([&] { events.push_back("lost"); });
    EventConnection gained = SystemEvents::GetInstance()->FocusGained.Connect([&] { events.push_back("gained"); });
    platform_.afterFrame = [&](int frame) {
        if (frame == 3)
            PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        if (frame == 7)
            PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    };
    RunFrameLoop(platform_);
    EXPECT_EQ(events, (std::vector<std::string>{"lost", "gained"}));
    // Events are pumped at the start of the next pass: from the pass after the
    // loss to the one in which the focus returns, each pass sleeps 20 ms.
    EXPECT_EQ(platform_.sleeps, (std::vector<std::pair<int, uint32_t>>{{4, 20u}, {5, 20u}, {6, 20u}, {7, 20u}}));
}

TEST_F(FrameLoopRunTest, FullscreenSizeThatDoesNotParseGivesDesktopFullscreen)
{
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    ASSERT_NE(desktop.w, 1280); // so the two outcomes differ
    const struct
    {
        const char* size;
        bool desktop;
        int width;
        int height;
    } cases[] = {
        {"desktop", true, desktop.w, desktop.h},   {"big", true, desktop.w, desktop.h},
        {"1280x720 ", true, desktop.w, desktop.h}, {"1280x720", false, 1280, 720},
        {" 1280x720", false, 1280, 720},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        settings_->SetValue("Screen.FullscreenSize", Variant(c.size));
        settings_->SetValue("Screen.Fullscreen", Variant(1));
        ClearQuitFlag();
        platform_.frameLimit = platform_.record.frame + 1;
        RunFrameLoop(platform_);
        const Uint32 flags = SDL_GetWindowFlags(GetGameWindow());
        EXPECT_TRUE(IsAppliedFullscreen());
        EXPECT_EQ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP, c.desktop);
        EXPECT_NE(flags & SDL_WINDOW_FULLSCREEN, 0u);
        int width = 0, height = 0;
        SDL_GetWindowSize(GetGameWindow(), &width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);

        // Back to the window for the next case.
        settings_->SetValue("Screen.Fullscreen", Variant(0));
        ApplyWindowMode();
        SDL_SetWindowSize(GetGameWindow(), 960, 540);
    }
}

TEST_F(FrameLoopRunTest, MovingTheWindowStoresItsDisplay)
{
    settings_->SetValue("Screen.Display", Variant(3)); // stored by an earlier run on another display
    platform_.frameLimit = 3;
    platform_.afterFrame = [&](int frame) {
        if (frame == 1)
            PushWindowEvent(SDL_WINDOWEVENT_MOVED);
    };
    RunFrameLoop(platform_);
    EXPECT_EQ(settings_->GetInt("Screen.Display"), SDL_GetWindowDisplayIndex(GetGameWindow()));
    EXPECT_EQ(settings_->GetInt("Screen.Display"), 0);
}

TEST_F(FrameLoopRunTest, AChangedKeepInsideSwitchHoldsOrFreesTheMouseAtOnce)
{
    const auto grabbed = [] { return (SDL_GetWindowFlags(GetGameWindow()) & SDL_WINDOW_MOUSE_GRABBED) != 0; };
    ASSERT_FALSE(grabbed());
    settings_->SetValue("Screen.KeepMouseInsideWindowed", Variant(1));
    EXPECT_TRUE(grabbed());
    // The fullscreen switch does not hold a windowed mouse.
    settings_->SetValue("Screen.KeepMouseInsideWindowed", Variant(0));
    settings_->SetValue("Screen.KeepMouseInsideFullscreen", Variant(1));
    EXPECT_FALSE(grabbed());
}

} // namespace
} // namespace qrn
