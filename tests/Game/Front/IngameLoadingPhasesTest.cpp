// When a running game gives the screen to the loading indicator and when it gets it back, driven by
// faked busy answers: a missing game or a fixed-layout encounter shows the indicator at once, a
// generated one first lets the screen darken, and the game returns once the indicator has faded.
#include "Game/Front/IngameLoadingPhases.h"

#include <gtest/gtest.h>

#include <string>

#include "Framework/Code/Common/Graphics/ScreenFade.h"
#include "Game/Front/LoadingMenu.h"

namespace qrn {
namespace ingame_loading_phases_test {

class IngameLoadingPhasesTest : public ::testing::Test
{
protected:
    IngameLoadingPhasesTest()
    {
        fade_.duration = IngameLoadingPhases::kFadeSeconds;
        // The game has just faded in.
        fade_.elapsed = 1.0f;
    }

    // Steps until the game may update or the limit is reached; the steps taken.
    int RunUntilTheGameUpdates(const IngameLoadingPhases::Busy& busy, int limit)
    {
        for (int i = 1; i <= limit; ++i) {
            if (phases_.Step(kStep, busy, indicator_, fade_))
                return i;
        }
        return -1;
    }

    static IngameLoadingPhases::Busy Busy(bool busy, bool atOnce)
    {
        IngameLoadingPhases::Busy answer;
        answer.busy = busy;
        answer.atOnce = atOnce;
        return answer;
    }

    static constexpr float kStep = 0.01f;
    IngameLoadingPhases phases_;
    LoadingMenu indicator_{nullptr, nullptr};
    ScreenFade fade_;
};

TEST_F(IngameLoadingPhasesTest, AnIdleGameUpdatesAndNothingFades)
{
    EXPECT_TRUE(phases_.Step(kStep, Busy(false, false), indicator_, fade_));
    EXPECT_EQ(phases_.GetPhase(), IngameLoadingPhases::Phase::Running);
    EXPECT_EQ(fade_.toColor, 0);
    EXPECT_FLOAT_EQ(fade_.elapsed, 1.0f + kStep);
}

TEST_F(IngameLoadingPhasesTest, WithoutAGameOrForAFixedLayoutTheIndicatorShowsAtOnce)
{
    IngameLoadingPhases::Busy busy = Busy(true, true);
    int asked = 0;
    busy.loadingText = [&asked] {
        ++asked;
        return std::string();
    };
    EXPECT_FALSE(phases_.Step(kStep, busy, indicator_, fade_));
    EXPECT_EQ(phases_.GetPhase(), IngameLoadingPhases::Phase::Indicator);
    // The screen never darkened over the game.
    EXPECT_EQ(fade_.toColor, 0);
    EXPECT_FALSE(indicator_.IsClosing());
    // The indicator is fading in.
    EXPECT_GT(indicator_.GetAlpha(), 0.0f);
    // The text is set once, when the indicator opens.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(phases_.Step(kStep, busy, indicator_, fade_));
    EXPECT_EQ(asked, 1);
}

TEST_F(IngameLoadingPhasesTest, AGeneratedEncounterDarkensTheGameBeforeTheIndicator)
{
    const IngameLoadingPhases::Busy busy = Busy(true, false);
    EXPECT_FALSE(phases_.Step(kStep, busy, indicator_, fade_));
    EXPECT_EQ(phases_.GetPhase(), IngameLoadingPhases::Phase::Darkening);
    EXPECT_EQ(fade_.toColor, 1);
    EXPECT_FLOAT_EQ(fade_.elapsed, 0.0f);
    int steps = 1;
    while (phases_.GetPhase() == IngameLoadingPhases::Phase::Darkening && steps < 100) {
        phases_.Step(kStep, busy, indicator_, fade_);
        ++steps;
    }
    EXPECT_EQ(phases_.GetPhase(), IngameLoadingPhases::Phase::Indicator);
    // The whole fade time passed first.
    EXPECT_GE(fade_.elapsed, IngameLoadingPhases::kFadeSeconds);
    EXPECT_LE(fade_.elapsed, IngameLoadingPhases::kFadeSeconds + kStep * 1.5f);
}

TEST_F(IngameLoadingPhasesTest, TheGameReturnsOnceTheIndicatorHasFadedOut)
{
    struct Row
    {
        const char* name;
        bool atOnce;
    };
    for (const Row row : {Row{"fixed layout", true}, Row{"generated", false}}) {
        SCOPED_TRACE(row.name);
        IngameLoadingPhases phases;
        phases_ = phases;
        EXPECT_EQ(RunUntilTheGameUpdates(Busy(true, row.atOnce), 60), -1);
        // The set-up is done: the indicator closes and the game comes back after its fade time.
        const int steps = RunUntilTheGameUpdates(Busy(false, row.atOnce), 100);
        const int fadeSteps = static_cast<int>(LoadingMenu::kFadeSeconds / kStep + 0.5f);
        EXPECT_GE(steps, fadeSteps);
        EXPECT_LE(steps, fadeSteps + 2);
        EXPECT_TRUE(indicator_.HasClosed());
        // The game fades in from black.
        EXPECT_EQ(fade_.toColor, 0);
        EXPECT_FLOAT_EQ(fade_.elapsed, 0.0f);
    }
}

TEST_F(IngameLoadingPhasesTest, ASetUpDoneWhileDarkeningStillWaitsOutTheDarkening)
{
    EXPECT_FALSE(phases_.Step(kStep, Busy(true, false), indicator_, fade_));
    // Done at once: the darkening still runs its course before the indicator may close.
    EXPECT_FALSE(phases_.Step(kStep, Busy(false, false), indicator_, fade_));
    EXPECT_EQ(phases_.GetPhase(), IngameLoadingPhases::Phase::Darkening);
    const int steps = RunUntilTheGameUpdates(Busy(false, false), 100);
    const int darkSteps = static_cast<int>(IngameLoadingPhases::kFadeSeconds / kStep + 0.5f);
    const int fadeSteps = static_cast<int>(LoadingMenu::kFadeSeconds / kStep + 0.5f);
    EXPECT_GE(steps, darkSteps - 1 + fadeSteps - 1);
    EXPECT_LE(steps, darkSteps + fadeSteps + 2);
}

} // namespace ingame_loading_phases_test
} // namespace qrn
