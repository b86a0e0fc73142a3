#include "Game/Hud/Menus/PopupMenu.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/FontFormat.h"
#include "Framework/Code/Common/Graphics/FontInternal.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/Menus/PopupMenuMessage.h"
#include "Game/Hud/Menus/PopupMenuMessageSub.h"

#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Game/Hud/PopupLayouts.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/PromptContent.h"
#include "tests/Support/RecordingSoundPlayer.h"

namespace qrn {
namespace popup_menu_test {

// Every printable character 8 units wide on lines 20 high: the medium text label (760 x 40) holds
// two lines of 95 characters.
std::string PopupMenuTestFontBytes()
{
    FontFileData data;
    data.lineHeight = 20;
    data.defaultCode = '?';
    for (uint32_t code = 32; code < 127; ++code) {
        const float side = code == ' ' ? 0.0f : 6.0f;
        data.glyphs.push_back({code, static_cast<float>((code - 32) * 8), 0.0f, side, side, 1.0f, 2.0f, 8});
    }
    const std::vector<uint8_t> bytes = WriteFontData(data, "Fonts/popup_body");
    return std::string(bytes.begin(), bytes.end());
}

// A popup menu over a queue of its own, with the animated popup layouts, the font "body_medium",
// an English table with the button names and a sound player that records the cues.
class PopupMenuTest : public ::testing::Test
{
protected:
    static constexpr float kStep = 1.0f / 64.0f;

    PopupMenuTest()
    {
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        AssetHandler::RegisterAssetType<FontInternal>("Font");
        fonts_ = std::make_unique<FontSet>(content_.assets.get());
        fonts_->LoadFont("Fonts/popup_body", mapped_const_string_ref::InternString("body_medium"));
        content_.components.fonts = fonts_.get();
        content_.components.sound = &sound_;
        menu_ = std::make_shared<PopupMenu>(&content_.components, &queue_);
    }
    ~PopupMenuTest() override
    {
        menu_.reset();
        content_.components.fonts = nullptr;
        fonts_.reset();
    }

    void Frame(float dt = kStep)
    {
        clock_ += dt;
        menu_->Update(FrameParams{dt, clock_, false});
    }
    bool Press(const char* action)
    {
        UserInput input;
        input.GetAction(action).Press();
        return menu_->HandleInput(input);
    }
    PopupMenuMessageSub& Buttons() { return *menu_->message->sub; }
    static std::string TextOf(const std::shared_ptr<CompoundButton>& button)
    {
        return button->innerLabel.lock()->BuildText();
    }
    std::vector<std::string> CuesPlayed() const
    {
        std::vector<std::string> cues;
        for (const test::RecordingSoundPlayer::Call& call : sound_.calls)
            if (call.kind == test::RecordingSoundPlayer::Kind::Play)
                cues.push_back(call.cue);
        return cues;
    }

    test::DesignViewScope view_;
    test::PromptContent content_{[](const std::string& dir) {
        test::WritePopupLayouts(dir, true);
        test::WriteContentFile(dir, "en.csv", "yes\tYes\nno\tNo\nok\tOK\n");
        test::WriteContentFile(dir, "Fonts/popup_body.fnt", PopupMenuTestFontBytes());
    }};
    std::unique_ptr<FontSet> fonts_;
    test::RecordingSoundPlayer sound_;
    PopupQueue queue_;
    std::shared_ptr<PopupMenu> menu_;
    double clock_ = 0.0;
};

// The second popup waits until the first is answered and its card has played its outro; the first
// leaves the queue as soon as it is answered.
TEST_F(PopupMenuTest, PopupsShowOneAtATimeOldestFirst)
{
    const std::shared_ptr<BasicPopup> first = queue_.ShowPopupMessage("first text", "first", -1.0f);
    const std::shared_ptr<BasicPopup> second = queue_.ShowPopupQuestion("second", "second text", -1.0f);
    EXPECT_FALSE(menu_->IsShowing());
    Frame();
    ASSERT_EQ(menu_->shown, first);
    EXPECT_EQ(menu_->message->FindCardLabel(MenuMessage::kHeader)->BuildText(), "first");
    Frame();
    EXPECT_EQ(menu_->shown, first);

    ASSERT_TRUE(Press("menu_accept"));
    EXPECT_EQ(first->chosen, 0);
    Frame();
    EXPECT_EQ(menu_->shown, nullptr);
    EXPECT_EQ(queue_.GetPopups(), (std::vector<std::shared_ptr<AbstractPopup>>{second}));
    // The card plays its outro: still on screen, and it takes every input without answering.
    int frames = 0;
    while (menu_->IsShowing() && frames < 100) {
        EXPECT_TRUE(menu_->message->IsClosing());
        EXPECT_TRUE(Press("menu_accept"));
        Frame();
        ++frames;
    }
    EXPECT_GT(frames, 1);
    EXPECT_FALSE(menu_->IsShowing());
    EXPECT_EQ(second->chosen, -1);
    Frame();
    ASSERT_EQ(menu_->shown, second);
    EXPECT_EQ(menu_->message->FindCardLabel(MenuMessage::kHeader)->BuildText(), "second");
}

// Which button each popup shows and what accept, cancel and the focus moves answer.
TEST_F(PopupMenuTest, ButtonsAnswerWithTheirIndexAndCancelAnswersZero)
{
    enum class Kind
    {
        Message,
        Question
    };
    const struct
    {
        const char* name;
        Kind kind;
        int defaultFocus;
        std::vector<const char*> actions;
        int answer;
        const char* cue;
    } cases[] = {
        {"info accept", Kind::Message, 0, {"menu_accept"}, 0, "menu_ok"},
        {"info cancel", Kind::Message, 0, {"menu_cancel"}, 0, "menu_cancel"},
        {"question accept on yes", Kind::Question, 0, {"menu_accept"}, 1, "menu_ok"},
        {"question accept on no", Kind::Question, 1, {"menu_accept"}, 0, "menu_cancel"},
        {"question cancel", Kind::Question, 0, {"menu_cancel"}, 0, "menu_cancel"},
        {"question left to no", Kind::Question, 0, {"menu_left", "menu_accept"}, 0, "menu_cancel"},
        {"question right to yes", Kind::Question, 1, {"menu_right", "menu_accept"}, 1, "menu_ok"},
        // No wrap-around between the two buttons of a row.
        {"question up stays", Kind::Question, 0, {"menu_up", "menu_accept"}, 1, "menu_ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sound_.calls.clear();
        const std::shared_ptr<BasicPopup> popup = c.kind == Kind::Message
                                                      ? queue_.ShowPopupMessage("text", "title", -1.0f)
                                                      : queue_.ShowPopupQuestion("title", "text", -1.0f);
        popup->defaultFocus = c.defaultFocus;
        popup->closeAtOnce = true;
        std::vector<int> answers;
        const EventConnection connection = popup->answer.Connect([&answers](int index) { answers.push_back(index); });
        Frame();
        ASSERT_EQ(menu_->shown, popup);
        PopupMenuMessageSub& buttons = Buttons();
        // Up and down never wrap round the row.
        EXPECT_EQ(buttons.GetNavigator().GetFlags() & FocusNavigator::kWrapVertical, 0);
        if (c.kind == Kind::Message) {
            EXPECT_FALSE(buttons.okButton->hidden);
            EXPECT_EQ(TextOf(buttons.okButton), "OK");
            EXPECT_TRUE(buttons.yesButton->hidden);
            EXPECT_TRUE(buttons.noButton->hidden);
        } else {
            EXPECT_TRUE(buttons.okButton->hidden);
            EXPECT_EQ(TextOf(buttons.yesButton), "Yes");
            EXPECT_EQ(TextOf(buttons.noButton), "No");
        }
        for (const char* action : c.actions) {
            EXPECT_TRUE(Press(action));
            Frame();
        }
        EXPECT_EQ(answers, std::vector<int>{c.answer});
        // A button plays its own cue, "no" the cancel cue; accept or cancel that no button takes
        // plays the cancel cue.
        EXPECT_EQ(CuesPlayed(), std::vector<std::string>{c.cue});
        // Vanishing at once: no outro to wait for.
        EXPECT_FALSE(menu_->IsShowing());
        EXPECT_TRUE(queue_.IsEmpty());
    }
}

// A popup locked for 2.5 s counts the whole seconds left down on its "yes" button, which stays
// disabled and ignores accept until they have run out.
TEST_F(PopupMenuTest, ALockedButtonCountsDownAndStaysDisabled)
{
    const std::shared_ptr<BasicPopup> popup = queue_.CreateTimed("title", "text", "yes", "no", 2.5f);
    Frame();
    ASSERT_EQ(menu_->shown, popup);
    const std::shared_ptr<CompoundButton> yes = Buttons().yesButton;
    ASSERT_EQ(Buttons().GetCountdownButton(), yes.get());
    EXPECT_TRUE(yes->disabled);
    EXPECT_EQ(Buttons().GetNavigator().GetFocused(), yes);

    std::vector<std::string> shown;
    bool unlockedEarly = false;
    float elapsed = 0.0f;
    while (elapsed < 3.0f) {
        EXPECT_TRUE(Press("menu_accept"));
        EXPECT_EQ(popup->chosen, -1);
        Frame(0.125f);
        elapsed += 0.125f;
        const std::string text = TextOf(yes);
        if (shown.empty() || shown.back() != text)
            shown.push_back(text);
        if (text != "Yes")
            unlockedEarly = unlockedEarly || !yes->disabled;
        else
            break;
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Yes (3)", "Yes (2)", "Yes (1)", "Yes"}));
    EXPECT_FALSE(unlockedEarly);
    EXPECT_FLOAT_EQ(elapsed, 2.5f);
    EXPECT_FALSE(yes->disabled);
    Press("menu_accept");
    EXPECT_EQ(popup->chosen, 1);
}

// The frame that makes the card draws it with the lock already counted on its button.
TEST_F(PopupMenuTest, TheFrameThatShowsALockedPopupAlreadyShowsItsCountdown)
{
    struct Case
    {
        bool question;
        float seconds;
        const char* text;
    };
    for (const Case& c : {Case{true, 2.5f, "Yes (3)"}, Case{true, 1.0f, "Yes (1)"}, Case{false, 0.5f, "OK (1)"}}) {
        SCOPED_TRACE(c.text);
        const std::shared_ptr<BasicPopup> popup = c.question
                                                      ? queue_.CreateTimed("title", "text", "yes", "no", c.seconds)
                                                      : queue_.ShowPopupMessage("text", "ok", c.seconds);
        popup->closeAtOnce = true;
        Frame();
        ASSERT_EQ(menu_->shown, popup);
        const std::shared_ptr<CompoundButton> button = c.question ? Buttons().yesButton : Buttons().okButton;
        ASSERT_EQ(Buttons().GetCountdownButton(), button.get());
        EXPECT_EQ(TextOf(button), c.text);
        EXPECT_TRUE(button->disabled);
        menu_->message->ChooseButton(0);
        Frame();
        ASSERT_FALSE(menu_->IsShowing());
    }
}

// Title and text show as given; the text goes to the small label when the medium one cannot hold it.
TEST_F(PopupMenuTest, ALongTextGoesIntoTheSmallLabel)
{
    const std::string shortText = "Your crew has docked.";
    // Three lines' worth: the medium label holds two.
    const std::string longText = [] {
        std::string text;
        while (text.size() < 3 * 95)
            text += "Clear the ship one room at a time. ";
        return text;
    }();
    for (const std::string& text : {shortText, longText}) {
        SCOPED_TRACE(text.size());
        // The title is no key: "ok" shows as it is, not as the button name.
        const std::shared_ptr<BasicPopup> popup = queue_.ShowPopupMessage(text, "ok", -1.0f);
        popup->closeAtOnce = true;
        Frame();
        ASSERT_EQ(menu_->shown, popup);
        const PopupMenuMessage& message = *menu_->message;
        Label* medium = message.FindCardLabel(MenuMessage::kMediumText);
        Label* small = message.FindCardLabel(MenuMessage::kSmallText);
        EXPECT_EQ(message.FindCardLabel(MenuMessage::kHeader)->BuildText(), "ok");
        const bool fits = text.size() <= 2 * 95;
        EXPECT_EQ(medium->hidden, !fits);
        EXPECT_EQ(small->BuildText(), fits ? "" : text);
        if (fits)
            EXPECT_EQ(medium->BuildText(), text);
        for (const char* name : {"label_slidenumber", "slidearrow_previous", "slidearrow_next"})
            EXPECT_TRUE(message.FindChild(MenuMessage::kCard)->FindChild(name)->hidden) << name;
        Press("menu_accept");
        Frame();
        EXPECT_FALSE(menu_->IsShowing());
    }
}

// An answered popup stays until its minimum display time has run out; a second answer and an index
// beyond the buttons change nothing.
TEST_F(PopupMenuTest, AnAnsweredPopupStaysForItsMinimumTimeAndAnswersOnce)
{
    const qrn::testing::LogCapture log;
    const std::shared_ptr<BasicPopup> popup = queue_.ShowPopupQuestion("title", "text", -1.0f);
    popup->delay = 4 * kStep;
    popup->closeAtOnce = true;
    int raised = 0;
    const EventConnection connection = popup->answer.Connect([&raised](int) { ++raised; });
    Frame();
    // The log tells when the popup came up and when it went, by its title.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"General: Popup shown: title"});
    menu_->message->ChooseButton(2);
    EXPECT_EQ(popup->chosen, -1);
    EXPECT_FALSE(popup->closed);
    menu_->message->ChooseButton(1);
    menu_->message->ChooseButton(0);
    EXPECT_EQ(popup->chosen, 1);
    EXPECT_EQ(raised, 1);
    for (int i = 1; i < 4; ++i) {
        Frame();
        EXPECT_EQ(menu_->shown, popup) << i;
        EXPECT_FALSE(queue_.IsEmpty());
    }
    EXPECT_EQ(log.Lines().size(), 1u) << "answered, not yet taken down";
    Frame();
    EXPECT_FALSE(menu_->IsShowing());
    EXPECT_TRUE(queue_.IsEmpty());
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"General: Popup shown: title", "General: Popup taken down: title"}));
}

// Without a queue of its own the menu shows the program's popups.
TEST_F(PopupMenuTest, WithoutAQueueTheProgramsQueueIsShown)
{
    PopupQueue global;
    PopupQueue::SetGlobal(&global);
    const auto menu = std::make_shared<PopupMenu>(&content_.components);
    const std::shared_ptr<BasicPopup> popup = ShowPopupMessage("text", "title", -1.0f);
    menu->Update(FrameParams{kStep, kStep, false});
    PopupQueue::SetGlobal(nullptr);
    EXPECT_EQ(menu->shown, popup);
    const std::vector<std::string> dump = menu->Dump();
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(dump.front(), "popup");
    const auto has = [&dump](const std::string& part) {
        return std::any_of(dump.begin(), dump.end(),
                           [&part](const std::string& line) { return line.find(part) != std::string::npos; });
    };
    // The one button with its localized name; the hidden ones are left out.
    EXPECT_TRUE(has("compoundbutton_ok/label_inner Label 870 770 180 40 text=\"OK\""));
    EXPECT_FALSE(has("compoundbutton_yes"));
}

} // namespace popup_menu_test
} // namespace qrn
