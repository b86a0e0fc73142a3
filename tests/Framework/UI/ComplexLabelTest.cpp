/*
 * Checks a label that reveals its text over time, from SetText through timed updates to the event
 * that ends a page or the whole text. The fixture collects both events by name in one list and a
 * recording sound player collects the cues, so a test compares what was raised and played with
 * plain lists. Tests set a text, move time by hand and read the label's state directly. They
 * update at least once before reading the layout, if only by zero seconds.
 */
#include "Framework/Code/Common/UI/ComplexLabel.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Audio/SoundPlayer.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/LocalizedContent.h"
#include "tests/Support/TestFont.h"

namespace qrn {
namespace complex_label_test {

class CountingSoundPlayer : public NullSoundPlayer
{
public:
    SoundHandle Play(const std::string& cue, int32_t, const fpVector3&, float, float) override
    {
        played.push_back(cue);
        return 0;
    }
    std::vector<std::string> played;
};

// Labels of 400 x 100 (five lines of the test font's 20) at (10, 20), with an English table.
class ComplexLabelTest : public ::testing::Test
{
protected:
    // The label holds the font as a raw pointer, so it must not outlive the fixture. Both handlers
    // append to the same list, which keeps the order in which events were raised.
    std::shared_ptr<ComplexLabel> Make(const fpRect& rect = fpRect(10, 20, 400, 100))
    {
        MenuItemDescription description;
        description.Parse("complexlabel_x");
        auto label = std::make_shared<ComplexLabel>(&components_, nullptr, description, SpriteRef());
        label->font = font_.font.get();
        label->SetRect(rect);
        connections_.push_back(label->PageFinished.Connect([this] { events.push_back("page"); }));
        connections_.push_back(label->TextFinished.Connect([this] { events.push_back("text"); }));
        return label;
    }
    static void Step(ComplexLabel& label, float seconds)
    {
        FrameParams params;
        params.step = seconds;
        label.Update(params);
    }

    // Each entry is a key, a tab and its text: one plain, one with two numbered placeholders, one
    // whose percent sign starts no placeholder.
    test::LocalizedContent texts_{{{"en", "plain\tHello\n"
                                          "pair\t%1% / %2%\n"
                                          "percent\t50%.\n"}}};
    testing::TestFont font_;
    CountingSoundPlayer sound_;
    // Points at sound_, which is declared earlier and so is built before the components and
    // destroyed after them.
    MenuComponents components_{nullptr, nullptr, &sound_, nullptr, "", ""};
    std::vector<EventConnection> connections_;
    std::vector<std::string> events;
};

TEST_F(ComplexLabelTest, RevealTakesOneStepPerCharacterAndTagAndOneMore)
{
    struct Case
    {
        const char* text;
        int steps;
    };
    // A step lasts 0.011 s, so "hello" with 5 + 1 steps takes 0.066 s, and even an empty text
    // takes one step. In "{{x" the first brace counts, the second does not, and x and the closing
    // step make 3.
    const Case cases[] = {
        {"hello", 6},
        // Two characters between two colour tags: 2 + 2 tag openers.
        {"{color 1 0 0 1}ab{color reset}", 5},
        {"", 1},
        // A "{" inside a tag leaves it without counting.
        {"{{x", 3},
        // Code points, not bytes.
        {"\xC3\xA9t\xC3\xA9", 4},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ComplexLabel::RevealSeconds(c.text), static_cast<float>(c.steps) * 0.011f) << c.text;

    for (const Case& c : {Case{"hello", 6}, Case{"{color 1 0 0 1}ab{color reset}", 5}}) {
        events.clear();
        const std::shared_ptr<ComplexLabel> label = Make();
        label->SetText(c.text);
        EXPECT_EQ(label->revealState, RevealState::Revealing);
        const float total = static_cast<float>(c.steps) * 0.011f;
        EXPECT_FLOAT_EQ(label->revealDuration, total);
        // The first update stops 0.002 s short of the end and the second passes it by 0.001 s, for
        // "hello" at 0.064 s and 0.067 s. Landing right on the end would leave the result to float
        // rounding.
        Step(*label, total - 0.002f);
        EXPECT_EQ(label->revealState, RevealState::Revealing) << c.text;
        EXPECT_TRUE(events.empty()) << c.text;
        Step(*label, 0.003f);
        EXPECT_EQ(label->revealState, RevealState::Finished) << c.text;
        EXPECT_EQ(events, std::vector<std::string>{"text"}) << c.text;
        // Once the reveal is over the count is -1, no limit, rather than the number of glyphs.
        EXPECT_EQ(label->layout->visibleCount, -1);
    }
}

TEST_F(ComplexLabelTest, PrefixShowsAtOnceAndTheRestFollowsProportionally)
{
    const std::shared_ptr<ComplexLabel> label = Make();
    label->SetText("abcdefghij", "Kira: ");
    EXPECT_EQ(label->revealStart, 6);
    EXPECT_EQ(label->literalText, "Kira: abcdefghij");
    const float total = label->revealDuration;
    Step(*label, 0.0001f);
    ASSERT_NE(label->layout, nullptr);
    ASSERT_EQ(label->layout->elements.size(), 16u);
    EXPECT_EQ(label->layout->visibleCount, 6);
    // Half the time shows half of the ten glyphs after the prefix.
    Step(*label, total * 0.55f - 0.0001f);
    // 0.55 of ten glyphs is 5.5 and the fraction is dropped, so 6 + 5 = 11 show. Aiming between
    // two glyphs keeps rounding from tipping the count.
    EXPECT_EQ(label->layout->visibleCount, 11);
    EXPECT_EQ(label->visibleLimit, 11);
}

TEST_F(ComplexLabelTest, OverflowEndsThePageWithTheMarkerAndRaisesPageFinished)
{
    // One line of ten glyphs.
    const std::shared_ptr<ComplexLabel> label = Make(fpRect(0, 0, 80, 20));
    label->SetText("one two three four", "", ">");
    // No time passes here, but the update lays the text out, so the overflow is known before
    // FinishReveal has to choose between the two events.
    Step(*label, 0.0f);
    EXPECT_TRUE(label->layout->overflow);
    EXPECT_EQ(label->overflowText, "three four");
    label->FinishReveal();
    EXPECT_EQ(label->revealState, RevealState::PageFinished);
    EXPECT_EQ(events, std::vector<std::string>{"page"});
    EXPECT_EQ(label->layout->visibleCount, -1);

    // The owner shows the rest; it fits, so the text is finished.
    events.clear();
    // The label's own member is passed in, so SetText must have taken the text before it resets
    // overflowText. The rest is 5 + 1 + 4 = 10 glyphs, exactly one line.
    label->SetText(label->overflowText);
    for (int i = 0; i < 20 && label->revealState == RevealState::Revealing; ++i)
        Step(*label, 0.02f);
    EXPECT_EQ(label->revealState, RevealState::Finished);
    EXPECT_TRUE(label->overflowText.empty());
    EXPECT_EQ(events, std::vector<std::string>{"text"});
}

TEST_F(ComplexLabelTest, SameTextDoesNotRestartButAnotherPrefixDoes)
{
    const std::shared_ptr<ComplexLabel> label = Make();
    label->SetText("hi", "A: ");
    label->FinishReveal();
    ASSERT_EQ(label->revealState, RevealState::Finished);
    label->SetText("hi", "A: ");
    EXPECT_EQ(label->revealState, RevealState::Finished);
    // The prefix is part of the comparison: the same "hi" behind a new prefix counts as a new
    // text.
    label->SetText("hi", "B: ");
    EXPECT_EQ(label->revealState, RevealState::Revealing);
}

TEST_F(ComplexLabelTest, ClearDuringARevealLeavesAnEmptyFinishedLabelSilently)
{
    const std::shared_ptr<ComplexLabel> label = Make();
    label->revealSound = "type";
    label->SetText("a long line of text");
    Step(*label, 0.0f);
    label->Clear();
    EXPECT_EQ(label->revealState, RevealState::Finished);
    EXPECT_TRUE(events.empty());
    // No sound step played yet, so the reveal's sound plays once.
    EXPECT_EQ(sound_.played, std::vector<std::string>{"type"});
    Step(*label, 1.0f);
    EXPECT_EQ(label->BuildText(), "");
    EXPECT_TRUE(label->layout == nullptr || label->layout->elements.empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(ComplexLabelTest, RevealSoundPlaysOnEachNewSoundStep)
{
    const std::shared_ptr<ComplexLabel> label = Make();
    label->revealSound = "type";
    label->soundRate = 64.0f;
    label->SetText("hello");
    // Exact steps of 1/128 s: the sound clock moves half a step per update and the reveal of
    // 0.066 s ends on the ninth.
    for (int i = 0; i < 9; ++i)
        Step(*label, 1.0f / 128.0f);
    // Eight updates reach 0.0625 s, short of 0.066 s; the ninth reaches about 0.0703 s.
    EXPECT_EQ(label->revealState, RevealState::Finished);
    // The sound clock reads 0.5, 1, 1.5 and so on to 4.5. Steps 0 to 4 each come up as new once,
    // which makes five sounds.
    EXPECT_EQ(sound_.played.size(), 5u);
    EXPECT_EQ(label->lastSoundStep, 4);
}

// A reveal that ends within one update, before its first sound step, still sounds once, and
// counts that sound as played.
TEST_F(ComplexLabelTest, ARevealOverBeforeItsFirstSoundStepSoundsOnceAndCountsIt)
{
    const std::shared_ptr<ComplexLabel> label = Make();
    label->revealSound = "type";
    label->soundRate = 64.0f;
    label->SetText("a long line of text");
    // 19 characters and one more step take 0.22 s, so this single update runs past the whole
    // reveal.
    Step(*label, 1.0f);
    EXPECT_EQ(label->revealState, RevealState::Finished);
    EXPECT_EQ(sound_.played, std::vector<std::string>{"type"});
    EXPECT_GE(label->lastSoundStep, 0);
}

TEST_F(ComplexLabelTest, KeyTextWithAPercentThatIsNoDirectiveShowsPlainly)
{
    const std::shared_ptr<ComplexLabel> label = Make();
    EXPECT_NO_THROW(label->SetTextKey("percent"));
    EXPECT_EQ(label->format, nullptr);
    EXPECT_EQ(label->BuildText(), "50%.");
    label->SetTextKey("pair");
    EXPECT_NE(label->format, nullptr);
    // The text has placeholders but no arguments were set, so a fixed notice is shown instead.
    EXPECT_EQ(label->BuildText(), kLabelMissingArgs);
    label->SetTextKey("plain");
    EXPECT_EQ(label->BuildText(), "Hello");
}

TEST_F(ComplexLabelTest, WithoutFontTheRevealStillFinishes)
{
    const std::shared_ptr<ComplexLabel> label = Make();
    label->font = nullptr;
    label->SetText("abc");
    // Three characters and one more step take 0.044 s. With no layout to count glyphs in, time
    // alone must end the reveal, or an owner waiting for the event would wait forever.
    Step(*label, 0.1f);
    EXPECT_EQ(label->layout, nullptr);
    EXPECT_EQ(label->revealState, RevealState::Finished);
    EXPECT_EQ(events, std::vector<std::string>{"text"});
}

} // namespace complex_label_test
} // namespace qrn
