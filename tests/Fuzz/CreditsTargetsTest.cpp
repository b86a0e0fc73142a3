// The credits target: the sample file and the odd forms the reader takes in stride are read to the
// end and scrolled through; a font the set does not name is the one refusal.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "fuzz/Targets/FuzzEnvironment.h"
#include "fuzz/Targets/FuzzTargets.h"

namespace qrn::fuzz {
namespace credits_targets_test {

FuzzOutcome FeedCredits(const std::string& text)
{
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return FuzzCredits(bytes.data(), bytes.size());
}

TEST(CreditsFuzzTargets, TheSampleAndOddFormsAreReadAndAMissingFontIsRefused)
{
    FuzzEnvironment::Get();
    std::string sample;
    FileHandler::ReadText("Language/credits.en", sample);
    ASSERT_FALSE(sample.empty());
    struct Case
    {
        const char* what;
        std::string text;
        FuzzOutcome outcome;
    };
    const Case cases[] = {
        {"the sample credits", sample, FuzzOutcome::Accepted},
        {"an empty file", "", FuzzOutcome::Accepted},
        {"text before any font", "Dropped\nAlso dropped\n", FuzzOutcome::Accepted},
        {"counts out of range and not numbers",
         "$f body_medium $c 99999999999999999999 A\n$c -99999999999999999999 B\n$c 0 C\n$c x D\n",
         FuzzOutcome::Accepted},
        {"a line far wider than the frame", "$f body_medium " + std::string(5000, 'w') + "\n", FuzzOutcome::Accepted},
        {"directives only, and a short tail", "$f body_medium $c 4 $a se\n$c\n$\n", FuzzOutcome::Accepted},
        {"a zero byte and a carriage return", std::string("$f body_medium A\0B\r\nC\n", 21), FuzzOutcome::Accepted},
        {"a font the set does not name", "$f body_medium Fine\n$f no_such_font Text\n", FuzzOutcome::Refused},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FeedCredits(c.text), c.outcome) << c.what;
    EXPECT_NE(FindFuzzTarget("credits"), nullptr);
}

} // namespace credits_targets_test
} // namespace qrn::fuzz
