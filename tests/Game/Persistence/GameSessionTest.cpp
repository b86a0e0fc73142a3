// The session's own operations: mode changes, the failure cost, tutorial popups and its saved block.
#include "Game/Persistence/GameSession.h"

#include "Fixture.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Persistence/Persistent.h"

namespace qrn {
namespace {

// Every test gets a new campaign and session, while the difficulty table is global and keeps the
// added rows.
class GameSessionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Two difficulties with the failure factors the cost cases need, beside the sample's own.
        test::XmlText difficulties("<Difficulties>"
                                   "<Difficulty><Name>test_fail_quarter</Name>"
                                   "<MissionFailMoneyFactor>0.75</MissionFailMoneyFactor></Difficulty>"
                                   "<Difficulty><Name>test_fail_tenth</Name>"
                                   "<MissionFailMoneyFactor>0.9</MissionFailMoneyFactor></Difficulty>"
                                   "<Difficulty><Name>test_fail_all</Name>"
                                   "<MissionFailMoneyFactor>0</MissionFailMoneyFactor></Difficulty>"
                                   "</Difficulties>");
        // The three rows are read together, so finding one shows that all are there and a repeated
        // set-up does not read them again.
        if (!TableOf<DifficultyDefinition>().Contains("test_fail_quarter"))
            DefinitionTableBase::ReadElements(&TableOf<DifficultyDefinition>(), difficulties.Root(), "test.xml");
    }

    // Declared before the session because members are initialised in order and the session is
    // built from this pointer.
    std::shared_ptr<Persistent> campaign = std::make_shared<Persistent>();
    GameSession session{campaign};
};

TEST_F(GameSessionTest, StartsWithNoModeAndSharesTheCampaign)
{
    EXPECT_EQ(session.persistent, campaign);
    // One owner is the fixture and the other the session, so the session holds the same campaign
    // and not a copy.
    EXPECT_EQ(campaign.use_count(), 2);
    EXPECT_EQ(session.timeScale, 1.0f);
    EXPECT_EQ(session.GetGameState(), GameState::None);
    EXPECT_FALSE(session.pendingEncounter);
    EXPECT_TRUE(session.spaceMap.GetNodes().empty());
    EXPECT_FALSE(session.mapOpen);
}

// The count is cumulative. Setting None on a new session raises nothing because that is already
// its mode, and repeating Roaming or Tactics leaves the count at 1 or 2.
TEST_F(GameSessionTest, ModeChangedFiresOnlyOnRealChanges)
{
    int raised = 0;
    // Declared after the counter it captures by reference, so it is destroyed first.
    const EventConnection connection = session.modeChanged.Connect([&raised] { ++raised; });
    const struct
    {
        GameState next;
        int raisedAfter;
    } steps[] = {
        {GameState::None, 0},    {GameState::Roaming, 1}, {GameState::Roaming, 1},
        {GameState::Tactics, 2}, {GameState::Tactics, 2}, {GameState::Roaming, 3},
    };
    for (const auto& step : steps) {
        session.SetGameState(step.next);
        EXPECT_EQ(session.GetGameState(), step.next);
        EXPECT_EQ(raised, step.raisedAfter) << WordOf(step.next);
    }
}

// The factor is the share kept, and the loss is money times one minus the factor, cut toward zero:
// 999 at 0.9 loses 99.9, so 99, and 9 loses 0.9, so 0. Truncating the kept part instead would make
// the first loss 100.
TEST_F(GameSessionTest, FailureCostIsTruncatedShareOfTheMoney)
{
    const struct
    {
        const char* difficulty;
        int32_t money;
        int32_t lost;
    } cases[] = {
        {"test_fail_quarter", 1000, 250}, {"test_fail_tenth", 999, 99}, {"test_fail_tenth", 9, 0},
        {"test_fail_all", 321, 321},      {"test_fail_quarter", 0, 0},
    };
    for (const auto& c : cases) {
        campaign->Summary.DifficultyName = c.difficulty;
        campaign->Stash.Money = c.money;
        // Compares addresses: the session returns the table's own entry, looked up by the
        // campaign's current name.
        EXPECT_EQ(&session.GetDifficultyDefinition(), &DifficultyDefinition::Get(c.difficulty));
        EXPECT_EQ(session.GetDifficultyScaledValue(), c.lost) << c.difficulty << " " << c.money;
    }
}

// Any name can be stored in the summary; the failure comes when the definition is needed, and the
// cost calculation fails in the same way because it depends on that definition.
TEST_F(GameSessionTest, UnknownDifficultyIsABrokenInvariant)
{
    campaign->Summary.DifficultyName = "no_such_difficulty";
    EXPECT_THROW(session.GetDifficultyDefinition(), AssertReleaseError);
    EXPECT_THROW(session.GetDifficultyScaledValue(), AssertReleaseError);
}

// Each refused row breaks exactly one condition: already shown, tutorials off, or a name that is
// not known.
TEST_F(GameSessionTest, TutorialPopupIsShownOnlyWhenOnKnownAndNew)
{
    const struct
    {
        const char* name;
        bool tutorialsOff;
        bool shownBefore;
        bool show;
    } cases[] = {
        {"popup_boarding", false, false, true},
        {"popup_boarding", false, true, false},
        {"popup_boarding", true, false, false},
        {"popup_no_such_popup", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.tutorialsOff ? " off" : " on") + (c.shownBefore ? " shown" : ""));
        campaign->TutorialsOff = c.tutorialsOff;
        // The campaign is shared by all rows, so a mark left by the row before would otherwise
        // hide the popup.
        campaign->ShownTutorialPopups.clear();
        if (c.shownBefore)
            session.MarkTutorialPopupShown(c.name);
        EXPECT_EQ(session.ShouldShowTutorialPopup(c.name), c.show);
    }
}

TEST_F(GameSessionTest, ShowingATutorialPopupQueuesItsLocalizedTextsOnce)
{
    PumpedWorkQueue queue;
    LocalizationHandler localization;
    // Without a table folder the language names its file below the content root.
    ASSERT_TRUE(localization.LoadLanguage("Language/en", {}, queue));
    // Language loading goes through the queue, so it has to be pumped before any text is looked
    // up.
    queue.Pump();
    PopupQueue popups;
    // The session keeps just the address, so the queue has to outlive the popup calls.
    session.popups = &popups;

    ASSERT_TRUE(session.ShouldShowTutorialPopup("popup_boarding"));
    const std::shared_ptr<BasicPopup> popup = session.ShowTutorialPopup("popup_boarding");
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->title, "Boarding");
    EXPECT_EQ(popup->text, localization.GetString("popup_boarding_desc"));
    EXPECT_FALSE(popup->text.empty());
    EXPECT_EQ(popup->buttons, std::vector<std::string>{"ok"});
    EXPECT_EQ(popup->value, -1.0f);
    ASSERT_EQ(popups.GetPopups().size(), 1u);
    // The caller gets the queued object itself, so a change made through the returned pointer is
    // seen by the queue.
    EXPECT_EQ(popups.GetPopups()[0], popup);
    // Showing the popup also records it in the campaign, without a separate mark call; that is why
    // the next question is answered with false.
    EXPECT_TRUE(campaign->ShownTutorialPopups.contains("popup_boarding"));
    EXPECT_FALSE(session.ShouldShowTutorialPopup("popup_boarding"));
}

// Checks the conversion both ways: the session's fields must give the same bytes as a state block
// filled by hand, and reading those bytes must restore them in another session.
TEST_F(GameSessionTest, SavedBlockCarriesTheSessionsSavedFields)
{
    session.pendingEncounter = std::make_shared<EncounterRequest>();
    session.pendingEncounter->EncounterName = "cowbot_outpost";
    session.pendingEncounter->Offered = true;
    session.playback.CurrentTrack = mapped_const_string_ref::Intern("music_battle");
    session.playback.FadeTime = 0.5f;
    session.musicLevel = 0.75f;
    session.sessionClock = 12.25;
    session.SetGameState(GameState::Roaming);
    OutputArchive out(64);
    session.WriteState(out);

    // The same bytes as the block written directly.
    GameSessionState direct;
    // Shares the encounter and copies the playback record, so a difference in the bytes can come
    // only from how the session maps its fields.
    direct.PendingEncounter = session.pendingEncounter;
    direct.Playback = session.playback;
    direct.MusicLevel = 0.75f;
    direct.State = GameState::Roaming;
    direct.SessionClock = 12.25;
    OutputArchive expected(64);
    direct.Write(expected);
    EXPECT_EQ(test::BytesOf(out), test::BytesOf(expected));

    GameSession loaded(campaign);
    // Counts from before the read, so a notification raised during loading would be caught.
    int raised = 0;
    const EventConnection connection = loaded.modeChanged.Connect([&raised] { ++raised; });
    InputArchive in(test::BytesOf(out));
    loaded.ReadState(in);
    ASSERT_TRUE(loaded.pendingEncounter);
    EXPECT_EQ(loaded.pendingEncounter->EncounterName, "cowbot_outpost");
    EXPECT_TRUE(loaded.pendingEncounter->Offered);
    EXPECT_FALSE(loaded.pendingEncounter->Restart);
    EXPECT_EQ(loaded.playback.CurrentTrack, "music_battle");
    EXPECT_EQ(loaded.playback.FadeTime, 0.5f);
    EXPECT_EQ(loaded.musicLevel, 0.75f);
    EXPECT_EQ(loaded.sessionClock, 12.25);
    EXPECT_EQ(loaded.GetGameState(), GameState::Roaming);
    // Loading moves the mode from None to Roaming without raising modeChanged, unlike
    // SetGameState. Code that reacts to the mode has to look at it after a load.
    EXPECT_EQ(raised, 0);
}

// The writer does not check the state, so 3 reaches the file and the reader refuses it. The music
// level comes earlier in the block: a session that took over fields while reading would already
// hold 0.25. Seeing 0.5 shows that nothing is taken over until the whole block is accepted.
TEST_F(GameSessionTest, DamagedBlockLeavesTheSessionAsItWas)
{
    GameSessionState bad;
    bad.MusicLevel = 0.25f;
    bad.State = static_cast<GameState>(3);
    OutputArchive out(64);
    bad.Write(out);
    session.musicLevel = 0.5f;
    InputArchive in(test::BytesOf(out));
    EXPECT_EQ(test::CorruptText([&] { session.ReadState(in); }), "Invalid GameState");
    EXPECT_EQ(session.musicLevel, 0.5f);
    EXPECT_EQ(session.GetGameState(), GameState::None);
}

} // namespace
} // namespace qrn
