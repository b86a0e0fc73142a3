#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace qrn {

struct ScreenView;

// Pacing values read once when the loop starts.
struct FramePacing
{
    float fixedStep = 0.0f; // +inf: one variable step per frame
    float targetFrameTime = 0.0f;
    float maxElapsed = 0.0f; // +inf when there is no lower bound
    bool busyWait = false;

    bool IsFixedStep() const;
    // A stall never advances the game by more than the max elapsed time.
    float ClampElapsed(float elapsed) const { return elapsed > maxElapsed ? maxElapsed : elapsed; }
    static FramePacing FromValues(float maxFps, float minFps, float updatesPerSecond, bool busyWait);
};

class SettingsHandler;

// The rates the pacing settings may ask for: "System.UpdatesPerSecond", "System.MaxFramesPerSecond"
// and "System.MinFramesPerSecond" each lie in 0 (no rate of its own) .. this.
constexpr float kMaxPacingRatePerSecond = 1000.0f;
// One frame runs at most this many logic steps, whatever the time that passed (a stall without a
// lowest frame rate); the whole steps beyond are dropped.
constexpr int kMaxStepsPerFrame = 1000;

// The pacing settings, each clamped into 0 .. kMaxPacingRatePerSecond (a value that is no number
// counts as 0) with a warning naming "settings.xml" and the setting.
FramePacing ReadFramePacing(const SettingsHandler& settings);

// The logic steps of one frame: runs whole steps out of the accumulator.
struct StepAccumulator
{
    float accumulator = 0.0f;

    // Adds the frame's elapsed time and calls step(stepSeconds) for every whole step, at most
    // kMaxStepsPerFrame, until stop() is true; returns the interpolation factor.
    template <class StepFunction, class StopFunction>
    float Run(const FramePacing& pacing, float elapsed, StepFunction&& step, StopFunction&& stop)
    {
        accumulator += elapsed;
        const float stepSeconds = pacing.IsFixedStep() ? pacing.fixedStep : accumulator;
        int steps = 0;
        while (accumulator >= stepSeconds && !stop()) {
            if (steps == kMaxStepsPerFrame) {
                accumulator = pacing.IsFixedStep() ? std::fmod(accumulator, stepSeconds) : 0.0f;
                break;
            }
            accumulator -= stepSeconds;
            step(stepSeconds);
            ++steps;
            if (stepSeconds <= 0.0f)
                break; // a zero variable step would never drain the accumulator
        }
        return pacing.IsFixedStep() ? accumulator / pacing.fixedStep : 1.0f;
    }
    template <class StepFunction>
    float Run(const FramePacing& pacing, float elapsed, StepFunction&& step)
    {
        return Run(pacing, elapsed, std::forward<StepFunction>(step), [] { return false; });
    }
};

// The clock, the sleeps and the drawing surface of the frame loop. The
// program's one reads SDL's performance counter and draws with OpenGL; tests
// drive the loop with their own.
class FramePlatform
{
public:
    virtual ~FramePlatform() = default;
    virtual uint64_t GetCounter() = 0;
    virtual uint64_t GetFrequency() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
    // Binds the first view, sets the viewport to the whole window and clears it.
    virtual void ClearWindow(const std::vector<ScreenView>& views) = 0;
    virtual void BindView(const ScreenView& view) = 0;
    // Re-applies the wanted swap interval when the driver changed it, then swaps.
    virtual void Present() = 0;
};

// Runs frames until the window closes or a quit is requested; a quit asked for during a frame's
// steps ends them.
void RunFrameLoop();
void RunFrameLoop(FramePlatform& platform);

// The quit hook's target.
void SetQuitFlag();
bool IsQuitFlagSet();
void ClearQuitFlag();

} // namespace qrn
