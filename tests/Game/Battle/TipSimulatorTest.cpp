// Tips: pattern keys expand up to the first missing number, priority tips come first and once, the
// rest at random, encounter and character conditions, and the typing-out timeline.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Battle/TipSimulator.h"
#include "Game/Definitions/Base/TipDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/FrameTime.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"
#include "tests/Support/LocalizedContent.h"

namespace qrn::test {
namespace tip_simulator_test {

// The gap matters: there is a 004 and a 006 but no 005, so the expansion of "tip_general_*" has a
// hole to stop at. Names used below without a row here, such as "tip_without_text", stand for tips
// that have no text.
constexpr const char* kStrings = "tip_prefix\tTip:\n"
                                 "tip_general_000\tzero\n"
                                 "tip_general_001\tone\n"
                                 "tip_general_002\ttwo\n"
                                 "tip_general_003\tthree\n"
                                 "tip_general_004\tfour\n"
                                 "tip_general_006\tsix\n"
                                 "tip_plain\tabc\n"
                                 "tip_five\tfive\n"
                                 "tip_nine\tnine\n"
                                 "tip_bound\tbound\n"
                                 "tip_piper\tpiper\n"
                                 "encounter_title\tThe Outpost\n";

class TipSimulatorTest : public TacticsPartsTest
{
protected:
    TipSimulatorTest()
    {
        // The destructor does not clear this table, so the entry outlives the test and the check
        // keeps later tests from defining "quest" again.
        if (TableOf<QuestDefinition>().size() == 0)
            Define<QuestDefinition>("quest");
        // A fresh object for each test, so shown tips, completed encounters and crew members do
        // not carry over.
        session.persistent = std::make_shared<Persistent>();
    }
    ~TipSimulatorTest() override
    {
        ClearTable<TipDefinition>();
        ClearTable<EncounterDefinition>();
    }

    // Returns the table's own entry, so a test can set further conditions on it. The definition
    // must exist before the first Tips() call to be expanded.
    static TipDefinition& Tip(const std::string& name, std::int32_t priority = 0)
    {
        TipDefinition& tip = Define<TipDefinition>(name);
        tip.TipName = name;
        tip.Priority = priority;
        return tip;
    }

    // Built once the tips are defined: the expansion happens in the constructor.
    TipSimulator& Tips()
    {
        // The same simulator serves the whole test. A test that changes the set of tips must reset
        // tips_, or it keeps working with the old expansion.
        if (!tips_)
            tips_ = std::make_unique<TipSimulator>(simulator, world);
        return *tips_;
    }

    // Declared before tips_, so the texts are in place before the simulator is built and go away
    // after it.
    LocalizedContent strings_{{{"en", kStrings}}};
    std::unique_ptr<TipSimulator> tips_;
};

TEST_F(TipSimulatorTest, PatternsExpandUpToTheFirstMissingNumber)
{
    Tip("tip_general_*");
    Tip("tip_plain");
    Tip("tip_without_text");
    EXPECT_EQ(Tips().GetKeys("tip_general_*"),
              (std::vector<std::string>{"tip_general_000", "tip_general_001", "tip_general_002", "tip_general_003",
                                        "tip_general_004"}));
    EXPECT_EQ(Tips().GetKeys("tip_plain"), std::vector<std::string>{"tip_plain"});
    // A plain name without a text yields no key at all, rather than its own name.
    EXPECT_TRUE(Tips().GetKeys("tip_without_text").empty());
}

TEST_F(TipSimulatorTest, PriorityNineThenFiveThenRandom)
{
    Tip("tip_plain");
    Tip("tip_five", 5);
    Tip("tip_nine", 9);
    Tip("tip_bound").Disabled = true;
    // Nine wins although it is defined after five. Each pick is recorded in ShownTips, which is
    // what lets the next call move on to the lower priority.
    EXPECT_EQ(Tips().ChooseTip(), "tip_nine");
    EXPECT_EQ(Tips().ChooseTip(), "tip_five");
    EXPECT_EQ(session.persistent->ShownTips, (std::unordered_set<std::string>{"tip_nine", "tip_five"}));
    // Shown priority tips stay among the random candidates, in table order.
    const std::vector<std::string> candidates{"tip_plain", "tip_five", "tip_nine"};
    for (int draw = 0; draw < 4; ++draw) {
        // Drawing from a copy predicts the pick without advancing the shared generator. The
        // comparison after the call then shows that ChooseTip used up exactly this one draw from
        // three candidates, so the disabled tip is not among them.
        Random expected = random;
        const std::string chosen = candidates[static_cast<std::size_t>(expected.NextInt(3))];
        EXPECT_EQ(Tips().ChooseTip(), chosen);
        EXPECT_EQ(random, expected);
    }
}

TEST_F(TipSimulatorTest, EqualPrioritiesTakeTheEarliestAndNothingLeavesTheFallback)
{
    Tip("tip_five", 5);
    Tip("tip_nine", 5);
    EXPECT_EQ(Tips().ChooseTip(), "tip_five");
    ClearTable<TipDefinition>();
    // Clearing the table alone would leave the old keys in the simulator; the next Tips() call
    // builds a new one from the new definitions.
    tips_.reset();
    Tip("tip_without_text");
    EXPECT_EQ(Tips().ChooseTip(), "");
    // A priority tip without a text is passed over, not taken for a pattern.
    ClearTable<TipDefinition>();
    tips_.reset();
    Tip("tip_priority_without_text", 9);
    Tip("tip_five", 5);
    // ShownTips still holds "tip_five" from the first pick, so here it comes from the random
    // candidates, where it is the only one with a text.
    EXPECT_EQ(Tips().ChooseTip(), "tip_five");
}

TEST_F(TipSimulatorTest, APriorityPatternIsBrokenData)
{
    Tip("tip_general_*", 3);
    // Tips() builds the simulator inside the macro, so an error from the constructor would satisfy
    // this as well as one from the choice.
    EXPECT_THROW(Tips().ChooseTip(), AssertReleaseError);
}

TEST_F(TipSimulatorTest, AnEncounterTipIsOfferedThereAndEverywhereOnceCompleted)
{
    EncounterDefinition& outpost = Define<EncounterDefinition>("outpost");
    // The tip names the encounter's definition, "outpost", but completion is stored under this
    // shared location name, which is the key used further down.
    outpost.SharedLocationName = mapped_const_string_ref::Intern("outpost_place");
    auto elsewhere = std::make_shared<EncounterDefinition>();
    elsewhere->Name = mapped_const_string_ref::Intern("elsewhere");
    Tip("tip_bound").StartEncounter = "outpost";

    world.encounter = nullptr;
    EXPECT_EQ(Tips().ChooseTip(), "");
    world.encounter = elsewhere;
    EXPECT_EQ(Tips().ChooseTip(), "");
    world.encounter = TableOf<EncounterDefinition>().GetShared("outpost");
    EXPECT_EQ(Tips().ChooseTip(), "tip_bound");
    // Back in the encounter that refused the tip before; only the completed flag differs, so that
    // alone lifts the restriction.
    world.encounter = elsewhere;
    session.persistent->Encounters["outpost_place"].Completed = true;
    EXPECT_EQ(Tips().ChooseTip(), "tip_bound");
    world.encounter = nullptr;
}

TEST_F(TipSimulatorTest, ACharacterTipNeedsThatCharacterInTheCrew)
{
    // The reference is kept because the required level changes after the simulator is built:
    // conditions are read at each choice, not during expansion.
    TipDefinition& tip = Tip("tip_piper");
    tip.RequiredCharacter = "piper";
    EXPECT_EQ(Tips().ChooseTip(), "");
    CrewInventory& crew = session.persistent->Inventory;
    crew.CrewOrder.push_back(crew.CrewTable.Add("piper"));
    // No level needed: a crew member without experience qualifies.
    EXPECT_EQ(Tips().ChooseTip(), "tip_piper");
    // A level the character has not reached (no persona: level 0).
    tip.RequiredLevel = 1;
    EXPECT_EQ(Tips().ChooseTip(), "");
}

TEST_F(TipSimulatorTest, ATipTypesItsPrefixPausesTypesTheRestHoldsAndIsCleared)
{
    Tip("tip_plain");
    auto encounter = std::make_shared<EncounterDefinition>();
    encounter->LocalizedNameId = mapped_const_string_ref::Intern("encounter_title");
    world.encounter = encounter;
    session.soundRequests.clear();
    Tips().ShowEncounterTip();
    // The title was already resolved into the tip state, so the encounter is not needed while the
    // tip plays.
    world.encounter = nullptr;
    const TipState& tip = world.tipState;
    EXPECT_EQ(tip.text, "{color 0.54,0.91,1.0,1}Tip:{color reset} abc");
    EXPECT_EQ(tip.title, "The Outpost");
    // "Tip:", the blank and "abc" until the presentation lays the text out.
    EXPECT_EQ(tip.glyphCount, 8);

    // When each phase begins, in seconds from the start, and the characters shown then.
    struct Mark
    {
        TipPhase phase;
        double seconds;
    };
    std::vector<Mark> marks;
    std::vector<std::pair<double, std::int32_t>> counts;
    TipPhase last = tip.phase;
    // Well below the 0.03 s per character, so a phase change can be placed to within two frames,
    // 0.01 s.
    const float dt = 0.005f;
    double elapsed = 0.0;
    // The tip should end near 8.74 s; the 20 s limit only stops a tip that never clears from
    // hanging the test.
    while (tip.IsActive() && elapsed < 20.0) {
        Tips().Update(FrameTime{dt, elapsed, false});
        elapsed += dt;
        // The starting phase is already in last, and clearing makes the tip inactive, so neither
        // adds a mark and four remain.
        if (tip.IsActive() && tip.phase != last) {
            marks.push_back({tip.phase, elapsed});
            last = tip.phase;
        }
        counts.emplace_back(elapsed, tip.shownCount);
    }
    // 0.5 s delay; the prefix, 4 characters at 0.03 s; a 1 s pause; 4 more characters; 3 s hold; cleared
    // 4 s later.
    const double prefixStart = 0.5;
    const double bodyStart = prefixStart + 4 * 0.03;
    // The pause belongs to the body phase: 0.5 + 0.12 gives 0.62 for its start, then 1.0 + 0.12
    // gives 1.74 for the hold, and the fade follows at 4.74.
    const double holdStart = bodyStart + 1.0 + 4 * 0.03;
    const double fadeStart = holdStart + 3.0;
    ASSERT_EQ(marks.size(), 4u);
    const TipPhase phases[] = {TipPhase::Prefix, TipPhase::Body, TipPhase::Holding, TipPhase::Fading};
    const double starts[] = {prefixStart, bodyStart, holdStart, fadeStart};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(marks[i].phase, phases[i]) << i;
        EXPECT_NEAR(marks[i].seconds, starts[i], 2 * dt) << i;
    }
    EXPECT_NEAR(elapsed, fadeStart + 4.0, 2 * dt);
    EXPECT_FALSE(tip.IsActive());
    EXPECT_EQ(tip.shownCount, 0);
    // During the pause only the prefix shows.
    for (const auto& [at, shown] : counts) {
        // Two frames are left out at each end, giving roughly 0.63 to 1.61 s, so rounding at the
        // phase changes cannot fail the check.
        if (at > bodyStart + 2 * dt && at < bodyStart + 1.0 - 2 * dt) {
            EXPECT_EQ(shown, 4) << at;
        }
    }
    std::size_t typed = 0;
    for (const SoundRequest& request : session.soundRequests)
        typed += request.cue == "tip_text" && request.nonPositional ? 1u : 0u;
    // One sound for each character, the blank included: four for the prefix and four for the rest.
    EXPECT_EQ(typed, 8u);
}

TEST_F(TipSimulatorTest, TheDebugWalkShowsEveryKeyInTurnThenStops)
{
    Tip("tip_general_*");
    Tip("tip_plain");
    Tips().testTips = true;
    std::vector<std::string> shown;
    // At 0.01 s a frame the limit is 200 s of tip time; normally the simulator ends the loop by
    // switching testTips off itself.
    for (int frame = 0; frame < 20000 && Tips().testTips; ++frame) {
        const bool wasActive = world.tipState.IsActive();
        Tips().Update(FrameTime{0.01f, 0.0, false});
        // Only the change from inactive to active is recorded, so a tip that stays up for many
        // frames is listed once.
        if (!wasActive && world.tipState.IsActive())
            shown.push_back(world.tipState.text);
        EXPECT_LE(world.tipState.delayTimer, TipSimulator::kDebugMaxDelaySeconds);
    }
    EXPECT_FALSE(Tips().testTips);
    // Five keys from the pattern, 000 to 004, plus "tip_plain".
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown.front(), "{color 0.54,0.91,1.0,1}Tip:{color reset} zero");
    EXPECT_EQ(shown.back(), "{color 0.54,0.91,1.0,1}Tip:{color reset} abc");
}

TEST(TipTextTest, MarkupIsNotCounted)
{
    // Without the markup "ab", the blank and "c" remain, which makes four.
    EXPECT_EQ(CountShownCharacters("{color 1,1,1,1}ab{color reset} c"), 4);
    // Five bytes but three characters: each accented letter takes two bytes in UTF-8 and counts
    // once.
    EXPECT_EQ(CountShownCharacters("\xC3\xA9t\xC3\xA9"), 3);
    EXPECT_EQ(CountShownCharacters(""), 0);
}

} // namespace tip_simulator_test
} // namespace qrn::test
