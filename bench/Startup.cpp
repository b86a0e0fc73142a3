// Start-up to the first swapped frame that shows the logo state, and shutdown, of the game on the
// sample bundle, against a minimal SDL program that opens an OpenGL window and swaps once. Needs a
// display and the bundle in the working directory: bench/startup.sh sets both up.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <SDL.h>

#include <chrono>
#include <exception>
#include <memory>
#include <string>

#include "Framework/Code/Common/Engine/FrameLoop.h"
#include "Framework/Code/Common/Engine/ProgramMain.h"
#include "Framework/Code/Common/Engine/ProgramServices.h"
#include "Framework/Code/Common/Engine/System.h"
#include "Framework/Code/Common/Engine/SystemHooks.h"
#include "Framework/Code/Common/Engine/Window/PlatformComponents.h"
#include "Framework/Code/Common/Engine/Window/Window.h"
#include "Framework/Code/Common/Graphics/OGLShader.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/VertexBufferPool.h"
#include "Framework/Code/Common/Input/InputHandler.h"
#include "Framework/Code/Common/Services/CommandLine.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/SystemEvents.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/StateSurface.h"
#include "Game/Front/GameStartup.h"
#include "Game/Front/GameStates.h"
#include "Game/Front/Logos.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Durations are in seconds. When ok is false both stay 0.0 and error holds the reason, so callers
// must test ok before using either time.
struct Times
{
    double startup = 0.0;
    double shutdown = 0.0;
    bool ok = true;
    std::string error;
};

// Startup runs from before SDL_Init until the swapped frame has finished. Shutdown covers the
// three teardown calls after it.
Times MinimalProgram()
{
    const auto start = Clock::now();
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* window =
        SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 540, SDL_WINDOW_OPENGL);
    // A failed window leaves the context null too, so the one check below catches both failures
    // and has to test the window again before destroying it.
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        if (window != nullptr)
            SDL_DestroyWindow(window);
        SDL_Quit();
        return {0.0, 0.0, false, SDL_GetError()};
    }
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    // Waits until GL has carried out the clear and the swap's commands. Without it the clock could
    // stop while work is still queued, and that work would be charged to shutdown.
    glFinish();
    const auto swapped = Clock::now();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    // Braced initialisers are evaluated left to right, and the second Clock::now() runs here,
    // after SDL_Quit, so the whole teardown is inside the shutdown time.
    return {Seconds(start, swapped), Seconds(swapped, Clock::now()), true, {}};
}

// The game's first state, the logos, which ends the run once it has drawn its first frame: the
// frame loop swaps that frame and stops.
class FirstLogoFrame : public qrn::StateSurface
{
public:
    // The base class is initialised before the members, so GetRect reads the pointer before
    // std::move empties it.
    explicit FirstLogoFrame(std::unique_ptr<qrn::StateSurface> logos)
        : qrn::StateSurface(logos->GetRect()), logos_(std::move(logos))
    {}
    bool HandleInput(qrn::UserInput& input) override { return logos_->HandleInput(input); }
    void Update(const qrn::FrameParams& params) override { logos_->Update(params); }
    void Draw(qrn::RenderContext& context) override
    {
        logos_->Draw(context);
        // Only the draw of view 0 raises the flag, and it does so after the logos have drawn, so
        // the frame that ends the run has its content.
        if (context.viewIndex == 0)
            qrn::SetQuitFlag();
    }

private:
    std::unique_ptr<qrn::StateSurface> logos_;
};

// main's sequence with the game's hooks; the first state is the logos, watched for their first frame.
Times EngineProgram()
{
    qrn::SystemHooks hooks = qrn::MakeGameHooks();
    // Copies the original hook before the next statement replaces it. The wrapper captures this
    // copy by value; calling through hooks would end up in the wrapper itself.
    const auto registerGame = hooks.registerGameTypes;
    hooks.registerGameTypes = [registerGame] {
        qrn::System::RegisterStateFactory(
            qrn::StateIdOf(qrn::GameStateId::Logos),
            [](const qrn::StateSwitchCallback& callback, qrn::SystemComponents* components) {
                return std::make_unique<FirstLogoFrame>(qrn::Logos::Create(callback, components));
            });
        registerGame();
    };
    // Installed before the clock starts, so building and wrapping the hooks is not part of the
    // startup time.
    qrn::SetSystemHooks(hooks);
    // argv needs writable characters, which a string literal does not give, and ends with a null
    // pointer as main's does.
    char program[] = "bench";
    char* argv[] = {program, nullptr};

    const auto start = Clock::now();
    auto services = std::make_unique<qrn::ProgramServices>();
    try {
        qrn::InitializePlatform(1, argv);
    } catch (const std::exception& error) {
        // The failure path undoes only what exists by now: services first, then window and SDL. No
        // frame has been drawn, so the quit flag needs no clearing here.
        services.reset();
        qrn::DestroyWindowAndContext();
        SDL_Quit();
        return {0.0, 0.0, false, error.what()};
    }
    qrn::CommandLine::ParseArguments(1, argv);
    qrn::InitInputDevices();
    // Returns once FirstLogoFrame::Draw has raised the quit flag. The glFinish after it ends the
    // startup time at the same point as in MinimalProgram.
    qrn::RunFrameLoop();
    glFinish();
    const auto swapped = Clock::now();
    qrn::SettingsHandler::GetInstance()->SaveIfDirty();
    qrn::DestroyWorkQueues();
    qrn::SystemEvents::GetInstance()->Shutdown.Raise();
    qrn::VertexBufferPool::Shutdown();
    qrn::FreeCursor();
    qrn::System::Shutdown();
    qrn::OGLShader::ReleaseUnused();
    services.reset();
    // The window and its context go after the pools, shaders and services, because releasing GL
    // objects needs a context that still exists.
    qrn::DestroyWindowAndContext();
    SDL_Quit();
    const auto end = Clock::now();
    // The flag outlives this call, so left raised it would carry over into the next iteration's
    // frame loop. It is cleared after the end time is taken and so costs the measurement nothing.
    qrn::ClearQuitFlag();
    return {Seconds(start, swapped), Seconds(swapped, end), true, {}};
}

// Each iteration runs a whole program, teardown included, but reports only its startup part.
// SetIterationTime takes seconds, the unit Times uses.
template <Times (*Program)()>
void Startup(benchmark::State& state)
{
    for (auto _ : state) {
        const Times times = Program();
        if (!times.ok) {
            state.SkipWithError(("no OpenGL window (bench/startup.sh starts Xvfb): " + times.error).c_str());
            // Leaves before SetIterationTime, so the zero times of a failed run are never reported
            // as a result.
            break;
        }
        state.SetIterationTime(times.startup);
    }
}

// The counterpart of Startup: the program still has to start in each iteration, but only the
// teardown time is reported.
template <Times (*Program)()>
void Shutdown(benchmark::State& state)
{
    for (auto _ : state) {
        const Times times = Program();
        if (!times.ok) {
            state.SkipWithError(("no OpenGL window (bench/startup.sh starts Xvfb): " + times.error).c_str());
            break;
        }
        state.SetIterationTime(times.shutdown);
    }
}

// UseManualTime makes the reported time the one given to SetIterationTime. The fixed count of 8
// stops the library from choosing its own number of these slow full runs.
BENCHMARK(Startup<MinimalProgram>)
    ->Name("Startup/MinimalSdlProgram")
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Startup<EngineProgram>)
    ->Name("Startup/Engine")
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Shutdown<MinimalProgram>)
    ->Name("Shutdown/MinimalSdlProgram")
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Shutdown<EngineProgram>)
    ->Name("Shutdown/Engine")
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
