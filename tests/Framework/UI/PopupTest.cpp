// The popup queue's order and the answer a popup gives once.
#include "Framework/Code/Common/UI/Popup.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

TEST(Popup, CreationFormsGiveTheirButtonsInShownOrder)
{
    PopupQueue queue;
    const struct
    {
        std::shared_ptr<BasicPopup> popup;
        std::vector<std::string> buttons;
    } cases[] = {
        {queue.CreateNoButton("t", "x", 0.0f), {}},
        {queue.Create("t", "x", "retry", 0.0f), {"retry"}},
        {queue.CreateTwoButtons("t", "x", "accept", "decline", 0.0f), {"decline", "accept"}},
        {queue.ShowPopupMessage("x", "t", -1.0f), {"ok"}},
        {queue.ShowPopupQuestion("t", "x", -1.0f), {"no", "yes"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.popup->buttons, c.buttons);
        EXPECT_EQ(c.popup->title, "t");
        EXPECT_EQ(c.popup->text, "x");
        EXPECT_EQ(c.popup->chosen, -1);
        EXPECT_FALSE(c.popup->closed);
    }
    // Newest first, so the oldest is shown first.
    ASSERT_EQ(queue.GetPopups().size(), 5u);
    EXPECT_EQ(queue.GetPopups().front(), cases[4].popup);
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
    popup->chosen = 0;
    popup->Close();
    EXPECT_EQ(answers, std::vector<int>{1});
    EXPECT_TRUE(popup->closed);
}

TEST(Popup, RemoveTakesOnlyThatPopup)
{
    PopupQueue queue;
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.GetOldest(), nullptr);
    const auto first = queue.ShowPopupMessage("a", "t", -1.0f);
    const auto second = queue.ShowPopupMessage("b", "t", -1.0f);
    const auto stranger = std::make_shared<BasicPopup>("t", "c", std::vector<std::string>{}, 0.0f);
    queue.RemovePopup(stranger);
    EXPECT_EQ(queue.GetPopups().size(), 2u);
    queue.RemovePopup(first);
    ASSERT_EQ(queue.GetPopups().size(), 1u);
    EXPECT_EQ(queue.GetOldest(), second);
    queue.RemovePopup(second);
    EXPECT_TRUE(queue.IsEmpty());
}

} // namespace
} // namespace qrn
