// What an objective's line reads: the progress suffix for each kind of count, and a countdown
// turned into what is left.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/Hud/ObjectiveText.h"

#include "tests/Support/PromptContent.h"

namespace qrn {
namespace objective_text_test {

// Counts above 1 read as a pair, even at 0 or when full. A count of 1 adds nothing, whether the
// progress is 0 or 1. With a count of 0 the progress stands alone, but only when positive: 3 gives
// " (3)", while 0 and -2 give an empty suffix.
TEST(ObjectiveText, TheSuffixShowsProgressAgainstACountAboveOneOrAloneForNoCount)
{
    const struct
    {
        std::int32_t progress;
        std::int32_t count;
        const char* suffix;
    } cases[] = {{1, 2, " (1/2)"}, {0, 5, " (0/5)"}, {5, 5, " (5/5)"}, {3, 0, " (3)"},
                 {0, 0, ""},       {0, 1, ""},       {1, 1, ""},       {-2, 0, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ObjectiveSuffix(c.progress, c.count), c.suffix) << c.progress << "/" << c.count;
}

// The conversion feeds the suffix: 2 of 5 becomes progress 3 with count 0, which prints as a lone
// " (3)". A finished countdown, 5 of 5, becomes 0 with count 0 and prints nothing. A null
// definition counts as a plain one, so its numbers pass through unchanged.
TEST(ObjectiveText, ACountdownShowsWhatIsLeftAsALoneNumber)
{
    MissionObjectiveDefinition countdown;
    countdown.MissionItem.Countdown = true;
    const MissionObjectiveDefinition plain;
    const struct
    {
        const MissionObjectiveDefinition* definition;
        std::int32_t progress;
        std::int32_t count;
        ObjectiveCounts shown;
        const char* suffix;
    } cases[] = {{&countdown, 2, 5, {3, 0}, " (3)"},
                 {&countdown, 5, 5, {0, 0}, ""},
                 {&plain, 2, 5, {2, 5}, " (2/5)"},
                 {nullptr, 2, 5, {2, 5}, " (2/5)"}};
    for (const auto& c : cases) {
        const ObjectiveCounts shown = ShownObjectiveCounts(c.definition, c.progress, c.count);
        EXPECT_EQ(shown, c.shown) << c.progress << "/" << c.count;
        EXPECT_EQ(ObjectiveSuffix(shown.progress, shown.count), c.suffix);
    }
}

TEST(ObjectiveText, TheTextIsTheLocalizedKeyOrTheKeyItselfFollowedByTheSuffix)
{
    test::PromptContent content([](const std::string& dir) {
        test::WriteContentFile(dir, "en_objectives.csv", "objective_reach\tReach the bridge\n");
    });
    EXPECT_EQ(ObjectiveText("objective_reach", 1, 2), "Reach the bridge (1/2)");
    // No row in the table has this key, so the key itself is the text and still takes the suffix.
    EXPECT_EQ(ObjectiveText("objective_unknown", 3, 0), "objective_unknown (3)");
    EXPECT_EQ(ObjectiveText("objective_reach", 0, 1), "Reach the bridge");
}

} // namespace objective_text_test
} // namespace qrn
