/*
 * Checks the arithmetic of frame timing with made-up times, so no clock is involved. FramePacing
 * turns rate settings into a target frame time, a step length and a cap on elapsed time;
 * StepAccumulator uses it to cut a frame into update steps, carries the rest to the next frame and
 * returns an interpolation fraction. A stall is passed through ClampElapsed before it reaches Run.
 * The last tests cover parsing two integers from text and recognising screen setting names.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Engine/FrameLoop.h"
#include "Framework/Code/Common/Engine/Window/Window.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "tests/Framework/Engine/LogCapture.h"

namespace qrn {
namespace {

// The maximum is raised to at least min fps + 1, then held to 1000: 30 with a minimum of 40 gives
// 41, and 5000 gives 1000. A maximum of 0 means no limit of its own and also ends at 1000.
TEST(FramePacingTest, TargetFrameTimeStaysBetweenMinPlusOneAndAThousandFps)
{
    const struct
    {
        float maxFps;
        float minFps;
        float expectedFps;
    } cases[] = {
        {0.0f, 10.0f, 1000.0f},                          // no bound of its own
        {60.0f, 10.0f, 60.0f},    {30.0f, 40.0f, 41.0f}, // min fps + 1 wins
        {5000.0f, 0.0f, 1000.0f}, {1000.0f, 0.0f, 1000.0f}, {999.0f, 0.0f, 999.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.maxFps << " / " << c.minFps);
        const FramePacing p = FramePacing::FromValues(c.maxFps, c.minFps, 60.0f, false);
        EXPECT_FLOAT_EQ(p.targetFrameTime, static_cast<float>(1.0 / c.expectedFps));
    }
}

TEST(FramePacingTest, ZeroMeansUnboundedStepAndElapsed)
{
    // The arguments are maximum fps, minimum fps, updates per second and busy wait. Without a
    // minimum fps the cap is infinite, so 7.5 s passes unchanged.
    const FramePacing variable = FramePacing::FromValues(0.0f, 0.0f, 0.0f, true);
    EXPECT_FALSE(variable.IsFixedStep());
    EXPECT_TRUE(std::isinf(variable.maxElapsed));
    EXPECT_EQ(variable.ClampElapsed(7.5f), 7.5f);
    EXPECT_TRUE(variable.busyWait);

    const FramePacing fixed = FramePacing::FromValues(0.0f, 10.0f, 60.0f, false);
    EXPECT_TRUE(fixed.IsFixedStep());
    EXPECT_FLOAT_EQ(fixed.fixedStep, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(fixed.ClampElapsed(5.0f), 0.1f); // a stall advances at most 1 / min fps
    EXPECT_FLOAT_EQ(fixed.ClampElapsed(0.05f), 0.05f);
}

TEST(StepAccumulatorTest, VariableStepRunsOneStepOfTheWholeFrame)
{
    const FramePacing p = FramePacing::FromValues(0.0f, 10.0f, 0.0f, false);
    // One accumulator serves all three frames, so time wrongly kept from one would lengthen the
    // step of the next.
    StepAccumulator acc;
    for (float elapsed : {0.016f, 0.033f, 0.1f}) {
        std::vector<float> steps;
        const float interpolation = acc.Run(p, elapsed, [&](float s) { steps.push_back(s); });
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_FLOAT_EQ(steps[0], elapsed);
        EXPECT_EQ(interpolation, 1.0f);
        EXPECT_EQ(acc.accumulator, 0.0f);
    }
}

TEST(StepAccumulatorTest, FixedStepCarriesTheRemainderAndReportsItsFraction)
{
    const FramePacing p = FramePacing::FromValues(0.0f, 10.0f, 60.0f, false);
    StepAccumulator acc;
    int steps = 0;
    // 1/30 + 0.001 s holds two steps of 1/60 s and leaves 0.001 s, which is 0.06 of a step.
    float interpolation = acc.Run(p, 1.0f / 30.0f + 0.001f, [&](float s) {
        EXPECT_FLOAT_EQ(s, 1.0f / 60.0f);
        ++steps;
    });
    EXPECT_EQ(steps, 2);
    EXPECT_NEAR(interpolation, 0.001f * 60.0f, 1e-3);

    // Frames shorter than a step only fill the accumulator.
    steps = 0;
    // 0.001 s left over plus 0.005 s makes 0.006 s, or 0.36 of a step. The next call brings it to
    // 0.017 s, just over one step of about 0.0167 s.
    interpolation = acc.Run(p, 0.005f, [&](float) { ++steps; });
    EXPECT_EQ(steps, 0);
    EXPECT_NEAR(interpolation, 0.006f * 60.0f, 1e-3);
    acc.Run(p, 0.011f, [&](float) { ++steps; });
    EXPECT_EQ(steps, 1);

    // After a stall (clamped to 0.1 s) the steps are bounded by 0.1 / step.
    steps = 0;
    // Clears the small remainder so that the bound concerns the stall alone.
    acc.accumulator = 0.0f;
    acc.Run(p, p.ClampElapsed(3.0f), [&](float) { ++steps; });
    // 0.1 s is six steps of 1/60 s on paper, but float rounding may leave the sixth just short, so
    // five is accepted too.
    EXPECT_GE(steps, 5);
    EXPECT_LE(steps, 6);
}

// A rate the loop cannot run (billions of steps a frame, a negative step, no number) is clamped
// into 0 .. 1000 with a warning naming the file and the setting; the values inside stay.
TEST(FramePacingTest, RatesOutsideTheirBoundsAreClampedWithAWarningNamingTheSetting)
{
    // Not-a-number and -60 become 0, which selects one variable step per frame. A negative minimum
    // fps also becomes 0 and leaves the elapsed time unbounded. In the last row the minimum is
    // clamped to 1000, and the limit of 1000 fps wins over minimum + 1 = 1001.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float updates;
        float maxFps;
        float minFps;
        float fixedStep; // 0: one variable step per frame
        float targetFrameTime;
        bool elapsedBounded;
        std::vector<const char*> warned;
    } cases[] = {
        {60.0f, 200.0f, 10.0f, 1.0f / 60.0f, 1.0f / 200.0f, true, {}},
        {2000000000.0f, 200.0f, 10.0f, 1.0f / 1000.0f, 1.0f / 200.0f, true, {"System.UpdatesPerSecond"}},
        {-60.0f, 200.0f, 10.0f, 0.0f, 1.0f / 200.0f, true, {"System.UpdatesPerSecond"}},
        {nan, 200.0f, 10.0f, 0.0f, 1.0f / 200.0f, true, {"System.UpdatesPerSecond"}},
        {60.0f,
         -30.0f,
         -10.0f,
         1.0f / 60.0f,
         1.0f / 1000.0f,
         false,
         {"System.MaxFramesPerSecond", "System.MinFramesPerSecond"}},
        {60.0f,
         1e30f,
         5000.0f,
         1.0f / 60.0f,
         1.0f / 1000.0f,
         true,
         {"System.MaxFramesPerSecond", "System.MinFramesPerSecond"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.updates << " / " << c.maxFps << " / " << c.minFps);
        SettingsHandler settings;
        const std::pair<const char*, float> declared[] = {{"System.UpdatesPerSecond", c.updates},
                                                          {"System.MaxFramesPerSecond", c.maxFps},
                                                          {"System.MinFramesPerSecond", c.minFps},
                                                          {"System.BusyWait", 0.0f}};
        for (const auto& [key, value] : declared)
            settings.Declare(key, "", Variant(value), SettingPersistence::Persistent, SettingVisibility::Internal);
        // Capturing starts after the declarations, so the lines compared below come from reading
        // the pacing.
        testing::LogCapture log;
        const FramePacing p = ReadFramePacing(settings);
        const std::vector<std::string> lines = log.Lines();
        EXPECT_EQ(p.IsFixedStep(), c.fixedStep > 0.0f);
        if (c.fixedStep > 0.0f)
            EXPECT_FLOAT_EQ(p.fixedStep, c.fixedStep);
        EXPECT_FLOAT_EQ(p.targetFrameTime, c.targetFrameTime);
        EXPECT_EQ(std::isinf(p.maxElapsed), !c.elapsedBounded);
        EXPECT_GT(p.maxElapsed, 0.0f);
        // Has to be an ASSERT: the loop indexes c.warned by the number of log lines. The order
        // counts too, with the maximum warned about before the minimum.
        ASSERT_EQ(lines.size(), c.warned.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_NE(lines[i].find(std::string("settings.xml: \"") + c.warned[i] + "\""), std::string::npos)
                << lines[i];
            EXPECT_NE(lines[i].find("lies outside 0 to 1000"), std::string::npos) << lines[i];
        }
    }
}

TEST(StepAccumulatorTest, AFrameRunsAtMostItsBoundOfStepsAndStopsWhenAsked)
{
    // No lowest frame rate: a stall of 100 s at 1000 steps a second.
    const FramePacing p = FramePacing::FromValues(0.0f, 0.0f, 1000.0f, false);
    StepAccumulator acc;
    int steps = 0;
    // 100 s would be about 100000 steps, far more than one frame may run.
    acc.Run(p, 100.0f, [&](float) { ++steps; });
    EXPECT_EQ(steps, kMaxStepsPerFrame);
    // Time beyond the bound is dropped, leaving less than one step. If it were carried over, the
    // following frames would hit the bound again.
    EXPECT_LT(acc.accumulator, p.fixedStep);

    steps = 0;
    acc.accumulator = 0.0f;
    // The second callback asks for the stop. Unlike the step bound, stopping keeps the unused
    // time: 0.05 s less three steps of 0.001 s leaves 0.047 s.
    acc.Run(
        p, 0.05f, [&](float) { ++steps; }, [&] { return steps == 3; });
    EXPECT_EQ(steps, 3);
    EXPECT_NEAR(acc.accumulator, 0.047f, 1e-4);
}

TEST(ReadIVector2Test, TakesAnySingleSeparatorAndNothingAfter)
{
    // White space may precede either number, and exactly one character of any kind separates them.
    // In "1280x 720" the x separates and the space belongs to the second number; in "1920xx1080"
    // the second x cannot start a number. Even a trailing space makes the text invalid.
    const struct
    {
        const char* text;
        bool ok;
        int32_t x;
        int32_t y;
    } cases[] = {
        {"1920x1080", true, 1920, 1080},
        {"1920 1080", true, 1920, 1080},
        {"1920,1080", true, 1920, 1080},
        {"1280x 720", true, 1280, 720},
        {"-5;7", true, -5, 7},
        {"1920", false, 0, 0},
        {" 1280x720", true, 1280, 720},
        {"\t 800x600", true, 800, 600},
        {" ", false, 0, 0},
        {"1920x", false, 0, 0},
        {"1920xx1080", false, 0, 0},
        {"1920x1080 ", false, 0, 0},
        {"desktop", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t x = 0, y = 0;
        EXPECT_EQ(ReadIVector2(c.text, x, y), c.ok);
        // The outputs are compared on success alone; what a failed read leaves in x and y is not
        // fixed here.
        if (c.ok) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
    }
}

TEST(ScreenSettingNameTest, OnlyTheScreenSectionCounts)
{
    // The match is on the prefix "Screen." with its dot and exact case. Nothing needs to follow
    // the dot, while "Screen" alone fails.
    EXPECT_TRUE(IsScreenSettingName("Screen.VSync"));
    EXPECT_TRUE(IsScreenSettingName("Screen."));
    EXPECT_FALSE(IsScreenSettingName("Screen"));
    EXPECT_FALSE(IsScreenSettingName("screen.VSync"));
    EXPECT_FALSE(IsScreenSettingName("System.BusyWait"));
}

} // namespace
} // namespace qrn
