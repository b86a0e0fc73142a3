#pragma once

#include <cstdint>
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

// The logic steps of one frame: runs whole steps out of the accumulator.
struct StepAccumulator
{
    float accumulator = 0.0f;

    // Adds the frame's elapsed time and calls step(stepSeconds) for every whole step;
    // returns the interpolation factor.
    template <class StepFunction>
    float Run(const FramePacing& pacing, float elapsed, StepFunction&& step)
    {
        accumulator += elapsed;
        const float stepSeconds = pacing.IsFixedStep() ? pacing.fixedStep : accumulator;
        while (accumulator >= stepSeconds) {
            accumulator -= stepSeconds;
            step(stepSeconds);
            if (stepSeconds <= 0.0f)
                break; // a zero variable step would never drain the accumulator
        }
        return pacing.IsFixedStep() ? accumulator / pacing.fixedStep : 1.0f;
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

// Runs frames until the window closes or a quit is requested.
void RunFrameLoop();
void RunFrameLoop(FramePlatform& platform);

// The quit hook's target.
void SetQuitFlag();
bool IsQuitFlagSet();
void ClearQuitFlag();

} // namespace qrn
