// The popup queue's order, the answer a popup gives once, and the program's own queue.
#include "Framework/Code/Common/UI/Popup.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

TEST(Popup, CreationFormsGiveTheirButtonsInShownOrder)
{
    PopupQueue queue;
    // Braced initialisers are evaluated left to right, row by row, so the popups are raised in the
    // order of the table; the queue checks at the end depend on that.
    const struct
    {
        std::shared_ptr<BasicPopup> popup;
        // The two-button forms take the accepting label first but store it last, so index 0
        // declines and index 1 accepts. ShowPopupMessage takes the text before the title, the
        // other forms the title first.
        std::vector<std::string> buttons;
        float value;
    } cases[] = {
        {queue.CreateNoButton("t", "x", 0.5f), {}, 0.5f},
        {queue.Create("t", "x", "retry", 0.0f), {"retry"}, 0.0f},
        {queue.CreateTwoButtons("t", "x", "accept", "decline", 3.0f), {"decline", "accept"}, 3.0f},
        {queue.CreateTimed("t", "x", "confirm", "cancel", 2.0f), {"cancel", "confirm"}, 2.0f},
        {queue.ShowPopupMessage("x", "t", -1.0f), {"ok"}, -1.0f},
        {queue.ShowPopupQuestion("t", "x", -1.0f), {"no", "yes"}, -1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.popup->buttons, c.buttons);
        EXPECT_EQ(c.popup->title, "t");
        EXPECT_EQ(c.popup->text, "x");
        EXPECT_EQ(c.popup->value, c.value);
        // -1 stands for no choice made yet.
        EXPECT_EQ(c.popup->chosen, -1);
        EXPECT_EQ(c.popup->kind, 0);
        EXPECT_FALSE(c.popup->closed);
    }
    // Newest first, so the oldest is shown first.
    ASSERT_EQ(queue.GetPopups().size(), std::size(cases));
    EXPECT_EQ(queue.GetPopups().front(), cases[std::size(cases) - 1].popup);
    EXPECT_EQ(queue.GetOldest(), cases[0].popup);
}

TEST(Popup, CloseAnswersOnceWithTheChoice)
{
    PopupQueue queue;
    const std::shared_ptr<BasicPopup> popup = queue.ShowPopupQuestion("t", "x", -1.0f);
    std::vector<int> answers;
    const EventConnection connection = popup->answer.Connect([&answers](int chosen) { answers.push_back(chosen); });
    popup->chosen = 1;
    popup->Close();
    // Changing chosen on a closed popup reaches nobody: the first Close sent 1 and the second
    // sends nothing, so answers stays {1}.
    popup->chosen = 0;
    popup->Close();
    EXPECT_EQ(answers, std::vector<int>{1});
    EXPECT_TRUE(popup->closed);
}

// What the menu showing the queue does: take the oldest, answer it, drop it, take the next.
TEST(Popup, TwoQuestionsOfOneFrameAreAnsweredInTheOrderRaised)
{
    PopupQueue queue;
    const auto first = queue.ShowPopupQuestion("t", "first", -1.0f);
    const auto second = queue.ShowPopupQuestion("t", "second", -1.0f);
    std::vector<std::string> answers;
    const EventConnection a = first->answer.Connect([&](int i) { answers.push_back("first " + std::to_string(i)); });
    const EventConnection b = second->answer.Connect([&](int i) { answers.push_back("second " + std::to_string(i)); });

    // The queue holds AbstractPopup pointers, so the cast is needed to reach buttons and Choose. A
    // failed cast would give null, and the ASSERT below stops the test before it is used.
    auto shown = std::dynamic_pointer_cast<BasicPopup>(queue.GetOldest());
    ASSERT_EQ(shown, first);
    // The second on-screen button is "yes".
    EXPECT_EQ(shown->buttons[1], "yes");
    EXPECT_TRUE(shown->Choose(1));
    // Removing the answered popup lets the next one through: GetOldest gives the oldest one still
    // queued.
    queue.RemovePopup(shown);

    shown = std::dynamic_pointer_cast<BasicPopup>(queue.GetOldest());
    ASSERT_EQ(shown, second);
    EXPECT_TRUE(shown->Choose(0));
    queue.RemovePopup(shown);
    EXPECT_TRUE(queue.IsEmpty());

    // Answered popups ignore later picks and closes.
    EXPECT_FALSE(first->Choose(0));
    first->Close();
    // Still 1: the late Choose(0) returned false without overwriting the answer already given.
    EXPECT_EQ(first->chosen, 1);
    EXPECT_EQ(answers, (std::vector<std::string>{"first 1", "second 0"}));
}

TEST(Popup, AChoiceBeyondTheButtonsIsIgnored)
{
    PopupQueue queue;
    const struct
    {
        std::shared_ptr<BasicPopup> popup;
        int index;
        // Valid indices run from 0 to the number of buttons minus one: 2 is one past a question's
        // two buttons, 1 is one past a message's single one, and a popup without buttons has no
        // valid index at all.
        bool taken;
    } cases[] = {
        {queue.ShowPopupQuestion("t", "x", -1.0f), 2, false},
        {queue.ShowPopupMessage("x", "t", -1.0f), 1, false},
        {queue.ShowPopupMessage("x", "t", -1.0f), 0, true},
        {queue.CreateNoButton("t", "x", -1.0f), 0, false},
    };
    for (const auto& c : cases) {
        int answers = 0;
        const EventConnection connection = c.popup->answer.Connect([&answers](int) { ++answers; });
        EXPECT_EQ(c.popup->Choose(c.index), c.taken) << c.popup->buttons.size() << " buttons, index " << c.index;
        EXPECT_EQ(c.popup->closed, c.taken);
        EXPECT_EQ(answers, c.taken ? 1 : 0);
        // A refused index leaves the popup as it was: open, no answer sent, chosen still -1.
        EXPECT_EQ(c.popup->chosen, c.taken ? c.index : -1);
    }
}

TEST(Popup, AWaitingNoticeAnswersMinusOneWhenItsCreatorClosesIt)
{
    PopupQueue queue;
    const auto notice = queue.CreateNoButton("t", "menu_options_pleasewait", -1.0f);
    std::vector<int> answers;
    const EventConnection connection = notice->answer.Connect([&answers](int i) { answers.push_back(i); });
    // Nothing was chosen, so Close sends the -1 that chosen began with; a listener has to expect
    // that value beside the button indices.
    notice->Close();
    EXPECT_EQ(answers, std::vector<int>{-1});
}

TEST(Popup, RemoveTakesOnlyThatPopup)
{
    PopupQueue queue;
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.GetOldest(), nullptr);
    const auto first = queue.ShowPopupMessage("a", "t", -1.0f);
    const auto second = queue.ShowPopupMessage("b", "t", -1.0f);
    // Made directly and not through the queue, so it is not in it; removing it must leave the
    // other two in place.
    const auto stranger = std::make_shared<BasicPopup>("t", "c", std::vector<std::string>{}, 0.0f);
    queue.RemovePopup(stranger);
    EXPECT_EQ(queue.GetPopups().size(), 2u);
    queue.RemovePopup(first);
    ASSERT_EQ(queue.GetPopups().size(), 1u);
    EXPECT_EQ(queue.GetOldest(), second);
    queue.RemovePopup(second);
    EXPECT_TRUE(queue.IsEmpty());
}

// The free forms and BasicPopup's own reach the queue the program registered.
TEST(Popup, TheProgramsQueueTakesTheFreeForms)
{
    PopupQueue* const saved = PopupQueue::GetGlobal();
    PopupQueue queue;
    // The free forms have no queue argument and add to the registered one, so it must be set
    // before them. This queue is local, so the saved pointer has to go back before the function
    // ends.
    PopupQueue::SetGlobal(&queue);
    const auto message = ShowPopupMessage("text", "title", -1.0f);
    const auto question = ShowPopupQuestion("title", "text", -1.0f);
    const auto timed = BasicPopup::CreateTimed("title", "text", "loadout_confirm", "loadout_cancel", 2.0f);
    const auto single = BasicPopup::Create("title", "text", "retry", -1.0f);
    const auto pair = BasicPopup::CreateTwoButtons("title", "text", "a", "b", -1.0f);
    const auto none = BasicPopup::CreateNoButton("title", "text", -1.0f);
    PopupQueue::SetGlobal(saved);

    EXPECT_EQ(message->title, "title");
    EXPECT_EQ(message->text, "text");
    EXPECT_EQ(message->buttons, std::vector<std::string>{"ok"});
    EXPECT_EQ(question->buttons, (std::vector<std::string>{"no", "yes"}));
    EXPECT_EQ(timed->buttons, (std::vector<std::string>{"loadout_cancel", "loadout_confirm"}));
    EXPECT_EQ(timed->value, 2.0f);
    EXPECT_EQ(pair->buttons, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(queue.GetPopups(),
              (std::vector<std::shared_ptr<AbstractPopup>>{none, pair, single, timed, question, message}));
    // Registered once more because the free RemovePopup also works on the program's queue. The two
    // taken out come from the middle and the end of the list, and the rest keep their order.
    PopupQueue::SetGlobal(&queue);
    RemovePopup(timed);
    RemovePopup(message);
    PopupQueue::SetGlobal(saved);
    EXPECT_EQ(queue.GetPopups(), (std::vector<std::shared_ptr<AbstractPopup>>{none, pair, single, question}));
}

} // namespace
} // namespace qrn
