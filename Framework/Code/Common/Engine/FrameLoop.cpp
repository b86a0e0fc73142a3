/*
 * Runs the game's main loop: pump events, measure the time since the last frame, and either update
 * and draw or wait. The rate settings are turned into a FramePacing once, before the loop, so
 * changing them takes effect only in the next RunFrameLoop. Clock, sleep and window access go
 * through FramePlatform, with SDL and OpenGL behind the default one. The quit flag is shared by
 * the whole program and is checked between the stages of a pass.
 */
#include "Framework/Code/Common/Engine/FrameLoop.h"

#include <GL/glew.h>
#include <SDL.h>

#include <atomic>
#include <limits>
#include <string>
#include <vector>

#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Engine/System.h"
#include "Framework/Code/Common/Engine/Window/PlatformComponents.h"
#include "Framework/Code/Common/Engine/Window/Window.h"
#include "Framework/Code/Common/Graphics/OGLShader.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/VertexBufferPool.h"
#include "Framework/Code/Common/Input/InputHandler.h"
#include "Framework/Code/Common/Services/CommandLine.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/MainError.h"
#include "Framework/Code/Common/Services/NamedPipe.h"
#include "Framework/Code/Common/Services/Platform/Clock.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"

namespace qrn {

namespace {
// Atomic, so it may be set from any thread. It stays set until ClearQuitFlag, and a loop started
// before that returns at once.
std::atomic<bool> g_quit{false};
// Stands for "no limit" in maxElapsed and for "no fixed step" in fixedStep.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The frame rate never exceeds this, whatever the settings ask.
constexpr double kFrameRateCapPerSecond = 1000.0;
// The loop sleeps only when more than this is left of the frame.
constexpr float kShortestSleepSeconds = 0.001f;
// Each frame of an inactive window sleeps this long on top.
constexpr uint32_t kInactiveSleepMilliseconds = 20;
} // namespace

void SetQuitFlag()
{
    g_quit = true;
}
bool IsQuitFlagSet()
{
    return g_quit;
}
void ClearQuitFlag()
{
    g_quit = false;
}

bool FramePacing::IsFixedStep() const
{
    return fixedStep != kInfinity;
}

// A rate of 0 switches its limit off: no fixed step, no longest elapsed time, or only the general
// cap as the maximum. For example 60, 30 and 0 give a target of 1/60 s, at most 1/30 s elapsed,
// and no fixed step.
FramePacing FramePacing::FromValues(float maxFps, float minFps, float updatesPerSecond, bool busyWait)
{
    FramePacing p;
    p.fixedStep = updatesPerSecond == 0.0f ? kInfinity : static_cast<float>(1.0 / double(updatesPerSecond));
    double m = kFrameRateCapPerSecond;
    if (maxFps != 0.0f) {
        m = maxFps;
        // Keeps the maximum at least 1 above the minimum, so 30 with a minimum of 60 becomes 61.
        // Before the cap below applies, this keeps the target frame time shorter than maxElapsed;
        // the loop draws only when the clamped time exceeds the target.
        if (double(minFps) + 1.0 > m)
            m = double(minFps) + 1.0;
        if (!(m < kFrameRateCapPerSecond))
            m = kFrameRateCapPerSecond;
    }
    p.targetFrameTime = static_cast<float>(1.0 / m);
    p.maxElapsed = minFps == 0.0f ? kInfinity : static_cast<float>(1.0 / double(minFps));
    p.busyWait = busyWait;
    return p;
}

namespace {

// The setting's value clamped into 0 .. kMaxPacingRatePerSecond, with a warning when it was not.
float BoundedRate(const SettingsHandler& settings, const char* name)
{
    const float value = settings.GetFloat(name);
    float bounded = value;
    if (!(value >= 0.0f)) // below 0, or no number
        bounded = 0.0f;
    else if (value > kMaxPacingRatePerSecond)
        bounded = kMaxPacingRatePerSecond;
    // A value that is no number compares unequal to everything, so it is reported too.
    if (bounded != value)
        LogLine(LogCategory::General, LogHandler::LevelWarning,
                std::string("settings.xml: \"") + name + "\" " + settings.GetString(name) + " lies outside 0 to " +
                    std::to_string(static_cast<int>(kMaxPacingRatePerSecond)) + "; the frame loop uses " +
                    std::to_string(static_cast<int>(bounded)));
    return bounded;
}

class SdlFramePlatform final : public FramePlatform
{
public:
    uint64_t GetCounter() override { return SDL_GetPerformanceCounter(); }
    uint64_t GetFrequency() override { return SDL_GetPerformanceFrequency(); }
    void Sleep(uint32_t milliseconds) override { PlatformSleep(milliseconds); }
    void ClearWindow(const std::vector<ScreenView>& views) override
    {
        if (!views.empty()) {
            ScreenView::Bind(views.front());
            glViewport(0, 0, views.front().windowWidth, views.front().windowHeight);
        }
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        // glClear obeys the depth and colour masks, so both are opened first; a mask left closed
        // by earlier drawing would keep the old contents.
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Sets filled polygons again for each view, so a line mode left by earlier drawing does not
    // carry over.
    void BindView(const ScreenView& view) override
    {
        ScreenView::Bind(view);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    void Present() override
    {
        // Compared at each swap, so a changed wish takes effect with the next frame shown, without
        // setting the interval every time.
        if (SDL_GL_GetSwapInterval() != GetWantedSwapInterval())
            SDL_GL_SetSwapInterval(GetWantedSwapInterval());
        SDL_GL_SwapWindow(GetGameWindow());
    }
};

} // namespace

FramePacing ReadFramePacing(const SettingsHandler& settings)
{
    const float maxFps = BoundedRate(settings, "System.MaxFramesPerSecond");
    const float minFps = BoundedRate(settings, "System.MinFramesPerSecond");
    const float updates = BoundedRate(settings, "System.UpdatesPerSecond");
    return FramePacing::FromValues(maxFps, minFps, updates, settings.GetBool("System.BusyWait"));
}

void RunFrameLoop()
{
    SdlFramePlatform platform;
    RunFrameLoop(platform);
}

void RunFrameLoop(FramePlatform& platform)
{
    NamedPipe pipe;
    const FramePacing pacing = ReadFramePacing(*SettingsHandler::GetInstance());

    uint64_t last = platform.GetCounter();
    StepAccumulator steps;
    if (IsQuitFlagSet())
        return;
    for (;;) {
        // Read before the events are handled, so the time they take counts towards the next frame.
        const uint64_t now = platform.GetCounter();
        if (!PumpSdlEvents())
            break;
        ApplyWindowMode();
        float elapsed =
            static_cast<float>(static_cast<double>(now - last) / static_cast<double>(platform.GetFrequency()));
        elapsed = pacing.ClampElapsed(elapsed);
        if (elapsed > pacing.targetFrameTime) {
            // Moves only when a frame runs, so passes that merely wait add up in elapsed. It moves
            // to now whatever ClampElapsed cut off, and the time lost in a long stall is not
            // caught up.
            last = now;
            pipe.DispatchPending();
            const float interpolation = steps.Run(
                pacing, elapsed,
                [](float step) {
                    // Input is polled before every update step and with the same step, so
                    // System::Update works on fresh input. The cursor is hidden only in fullscreen
                    // once the mouse activity timer has run out.
                    PollInputDevices(step);
                    SDL_ShowCursor(!IsAppliedFullscreen() || GetMouseActivityTimer() > 0.0f ? 1 : 0);
                    System::Update(step);
                },
                [] { return IsQuitFlagSet(); });
            // A quit during the updates leaves before anything is drawn.
            if (IsQuitFlagSet())
                break;
            VertexBufferPool::Recycle();

            // Runs once per frame, ahead of the views; the index -1 marks a context that belongs
            // to none of them.
            if (!System::HasErrorFlag() && System::GetCurrentState() != nullptr) {
                RenderContext pre;
                pre.viewIndex = -1;
                pre.interpolation = interpolation;
                pre.frameTime = elapsed;
                PrepareRenderContext(pre);
                System::CallState(&StateSurface::PreRender, pre);
            }

            std::vector<ScreenView>& views = GetScreenViews();
            platform.ClearWindow(views);
            // Each view gets a fresh context, but all share one interpolation and frame time and
            // so show the same moment.
            for (size_t i = 0; i < views.size(); ++i) {
                RenderContext context;
                context.viewIndex = static_cast<int32_t>(i);
                context.interpolation = interpolation;
                context.frameTime = elapsed;
                platform.BindView(views[i]);
                System::Render(context);
            }
            platform.Present();
        } else if (!pacing.busyWait) {
            // Sleep only when more than 1 ms is left, minus the timer resolution.
            const float s =
                static_cast<float>((double(pacing.targetFrameTime) - double(elapsed)) - GetTimerResolutionSeconds());
            // With a target of 16.7 ms, 5 ms elapsed and a timer resolution of 1 ms, 10.7 ms are
            // left and the cast sleeps 10. Rounding down avoids oversleeping; the rest passes in
            // further turns of the loop.
            if (s > kShortestSleepSeconds)
                platform.Sleep(static_cast<uint32_t>(s * 1000.0f));
        }
        // Applies to waiting passes as well as drawn ones, and even with busyWait on.
        if (IsWindowInactive())
            platform.Sleep(kInactiveSleepMilliseconds);
        if (IsQuitFlagSet())
            break;
    }
}

} // namespace qrn
