// The bundle's pause and buy menus with its fonts and strings: the pause column reads as the
// player sees it, the mission button of the two drill encounters skips the tutorial or restarts,
// the exit question counts the time since the save, the menu fades out once on a close; the buy
// confirmation has its texts, buttons, status strip and prompts, and its own action is bound.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Hud/Menus/BuyMenu.h"
#include "Game/Hud/Menus/PauseMenu.h"
#include "Game/Hud/StatusBar.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Rules/LocalizedText.h"
#include "tests/Content/HudContentFixture.h"
#include "tests/Support/RecordingSoundPlayer.h"

namespace qrn::test {
namespace {

// Gives null for a missing child as well as for one that is not a label.
const Label* LabelOf(const MenuItem* item)
{
    return dynamic_cast<const Label*>(item);
}

// Locks the weakly held inner label for the read; without one the result is empty and the
// comparison fails with a readable message.
std::string ButtonText(const CompoundButton& button)
{
    const std::shared_ptr<Label> inner = button.innerLabel.lock();
    return inner != nullptr ? inner->BuildText() : std::string();
}

// Sets up what both menus need before they are built: a persistent state with a difficulty name, a
// recorder for the sound cues, and a global popup queue from which the tests pick up the
// questions.
class PauseBuyContentTest : public HudContentFixture
{
protected:
    PauseBuyContentTest()
    {
        session_.persistent = std::make_shared<Persistent>();
        session_.persistent->Summary.DifficultyName = "Regular";
        components_.sound = &sound_;
        PopupQueue::SetGlobal(&popups_);
    }
    // Clears the global pointer while the queue member still exists, since members are destroyed
    // after this body.
    ~PauseBuyContentTest() override { PopupQueue::SetGlobal(nullptr); }

    // The update of zero seconds comes first because it fills in the captions; no animation moves
    // on. The texts are in the order of the menu's button list.
    std::vector<std::string> Column(PauseMenu& pause)
    {
        pause.Update(FrameParams{0.0f, 0.0, false});
        std::vector<std::string> texts;
        for (const std::shared_ptr<CompoundButton>& button : pause.buttons)
            texts.push_back(ButtonText(*button));
        return texts;
    }

    RecordingSoundPlayer sound_;
    PopupQueue popups_;
    BundleTexts texts_{components_, assets_};
};

TEST_F(PauseBuyContentTest, ThePauseColumnReadsAsThePlayerSeesIt)
{
    auto pause = std::make_shared<PauseMenu>(&components_, PauseMenuPanel::MissionName);
    EXPECT_EQ(Column(*pause), (std::vector<std::string>{"Items", "Options", "Abort mission", "Exit"}));
    for (const std::shared_ptr<CompoundButton>& button : pause->buttons)
        EXPECT_NE(LabelOf(button->innerLabel.lock().get())->font, nullptr);
    // The column stands left of the panel beside it, inside the menu.
    ASSERT_NE(pause->sub, nullptr);
    // The panel kind given to the constructor decides which part exists: MissionName fills sub,
    // while the drill test asks for Objectives and checks that member instead.
    ASSERT_NE(pause->sub->missionName, nullptr);
    for (const std::shared_ptr<CompoundButton>& button : pause->buttons) {
        EXPECT_LT(button->screenRect.Right(), pause->sub->missionName->screenRect.x);
        EXPECT_GE(button->screenRect.y, 0.0f);
        // The whole column has to lie between 0 and 1000 in the menu's vertical units.
        EXPECT_LE(button->screenRect.Bottom(), 1000.0f);
    }
    const auto* bar = dynamic_cast<const IndicatorBar*>(pause->FindChild(PauseMenu::kBar));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(pause->HasAnimation("intro"));
    EXPECT_TRUE(pause->sub->HasAnimation("intro"));

    // A close fades the menu out and plays the cancel cue once, however often it is asked for.
    pause->RequestClose();
    // The second request arrives while the first is still fading out. No update runs in between,
    // so the menu is closing but not yet closed.
    pause->RequestClose();
    EXPECT_TRUE(pause->IsClosing());
    EXPECT_FALSE(pause->closed);
    // Counts only played cues with this name, so other sounds of the menu do not matter.
    const auto cues = std::count_if(sound_.calls.begin(), sound_.calls.end(), [](const auto& call) {
        return call.kind == RecordingSoundPlayer::Kind::Play && call.cue == "menu_cancel";
    });
    EXPECT_EQ(cues, 1);
}

TEST_F(PauseBuyContentTest, TheDrillEncountersSkipTheTutorialOrRestart)
{
    // Each case holds an encounter, the caption expected on the mission button and the string key
    // of the question's title.
    struct Case
    {
        const char* encounter;
        const char* button;
        const char* title;
    };
    for (const Case& c : {Case{"cowbot_tutorial_drill", "Skip tutorial", "popup_skip_tutorial_title"},
                          Case{"cowbot_practice_drill", "Restart mission", "popup_confirm_restart_mission_title"}}) {
        SCOPED_TRACE(c.encounter);
        world_.encounter = TableOf<EncounterDefinition>().GetShared(c.encounter);
        ASSERT_NE(world_.encounter, nullptr);
        // The encounter and its phase are set before the menu is built, so the mission button is
        // checked as it stands during a battle.
        world_.encounterPhase = EncounterState::Battle;
        auto pause = std::make_shared<PauseMenu>(&components_, PauseMenuPanel::Objectives);
        ASSERT_NE(pause->objectives, nullptr);
        // Index 2 is the mission button, the place where the column without an encounter reads
        // "Abort mission".
        EXPECT_EQ(Column(*pause)[2], c.button);
        ASSERT_FALSE(pause->missionButton->disabled);
        pause->missionButton->Activate();
        const auto question = std::dynamic_pointer_cast<BasicPopup>(popups_.GetOldest());
        ASSERT_NE(question, nullptr);
        // Compared through the string table, so the test does not repeat the wording. The check
        // for a non-empty title after it rules out that both sides are merely empty.
        EXPECT_EQ(question->title, Localize(c.title));
        EXPECT_FALSE(question->title.empty());
        EXPECT_FALSE(question->text.empty());
        // Without this the next case would get this question again from GetOldest.
        popups_.RemovePopup(question);
    }
}

TEST_F(PauseBuyContentTest, TheExitQuestionCountsTheTimeSinceTheSave)
{
    // The time since the save is 425.7 - 300.0 = 125.7 seconds. That is 2 minutes and 5.7 seconds,
    // and the fraction is dropped, not rounded up to 6.
    session_.playTimeAtSave = 300.0;
    session_.persistent->Summary.SaveClock = 425.7;
    auto pause = std::make_shared<PauseMenu>(&components_, PauseMenuPanel::MissionName);
    CompoundButton* exit = pause->FindButton(PauseMenu::kExitKey);
    ASSERT_NE(exit, nullptr);
    exit->Activate();
    const auto question = std::dynamic_pointer_cast<BasicPopup>(popups_.GetOldest());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title, "Exit to the main menu?");
    EXPECT_NE(question->text.find("2 minutes and 5 seconds"), std::string::npos) << question->text;
}

TEST_F(PauseBuyContentTest, TheBuyConfirmationHasItsTextsButtonsStatusAndPrompts)
{
    // The last text is the reason the purchase is refused. With it set, the yes button is expected
    // to be disabled and the status strip to show the reason.
    const BuyOffer offer{"shop_cannon", "Buy", "Buy Cannon?", "Price: 40", "You cannot afford this"};
    auto buy = std::make_shared<BuyMenu>(&world_, &components_, offer, [](bool) {});
    // The captions and labels are read after this first update, which takes no time.
    buy->Update(FrameParams{0.0f, 0.0, false});
    for (const auto& [child, text] : {std::pair<const char*, const char*>{"label_generic_header", "Buy"},
                                      {"label_header", "Buy Cannon?"},
                                      {"label_description", "Price: 40"}}) {
        const Label* label = LabelOf(buy->FindChild(child));
        ASSERT_NE(label, nullptr) << child;
        EXPECT_EQ(label->BuildText(), text) << child;
        EXPECT_NE(label->font, nullptr) << child;
    }
    ASSERT_NE(buy->yesButton, nullptr);
    ASSERT_NE(buy->noButton, nullptr);
    EXPECT_EQ(ButtonText(*buy->yesButton), "Yes");
    EXPECT_EQ(ButtonText(*buy->noButton), "No");
    EXPECT_TRUE(buy->yesButton->disabled);
    ASSERT_NE(buy->statusBar, nullptr);
    ASSERT_NE(buy->statusBar->labelInfo, nullptr);
    EXPECT_EQ(buy->statusBar->labelInfo->BuildText(), "You cannot afford this");
    ASSERT_NE(buy->bar, nullptr);
    EXPECT_TRUE(buy->HasAnimation("outro"));
    // The entry is addressed by the menu's own constant, so the check follows the prompt if the
    // order of the strip changes.
    EXPECT_EQ(Localize(buy->bar->entries[BuyMenu::kInfoEntry].textKey), "Abilities");

    // The buying action has keys of its own.
    std::vector<std::string> controls;
    // Stops if no line was read, so a missing file is not mistaken for a missing binding.
    ASSERT_GT(FileHandler::ReadLines("Config/default_controls.cfg", controls, FileHandler::ContentRoot, true), 0u);
    EXPECT_TRUE(std::any_of(controls.begin(), controls.end(), [](const std::string& line) {
        // rfind with position 0 matches only at the start of the line. The " =" after the name
        // keeps a longer action name with the same beginning from matching.
        return line.rfind(std::string(BuyMenu::kBuyAction) + " =", 0) == 0;
    }));
}

} // namespace
} // namespace qrn::test
