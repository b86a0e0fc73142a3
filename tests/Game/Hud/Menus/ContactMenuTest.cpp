#include "Game/Hud/Menus/ContactMenu.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Button.h"

#include "tests/Game/Hud/Menus/FrontMenuContent.h"

namespace qrn {
namespace contact_menu_test {

// Each channel hands its own address from the definitions to the link opener and nothing else
// changes: the menu stays open, nothing goes back, the focus stays where it was.
TEST(ContactMenuTest, EachChannelOpensItsOwnAddressAndLeavesTheMenuAsItWas)
{
    test::FrontMenuContent content;
    auto menu = std::make_shared<ContactMenu>(&content.Components());
    ASSERT_NE(menu->top, nullptr);
    std::vector<std::string> opened;
    menu->openLink = [&opened](const std::string& address) { opened.push_back(address); };
    int backs = 0;
    menu->onBack = [&backs] { ++backs; };
    menu->Update(FrameParams{});
    const std::shared_ptr<MenuItem> focused = menu->GetNavigator().GetFocused();
    const char* names[] = {"button_twitter", "button_facebook", "button_youtube", "button_website", "button_email"};
    for (size_t i = 0; i < menu->buttons.size(); ++i) {
        ASSERT_NE(menu->buttons[i], nullptr);
        EXPECT_EQ(menu->buttons[i], menu->FindChild(names[i]));
        menu->buttons[i]->Activate();
        menu->Update(FrameParams{0.1f, 0.1, false});
        ASSERT_EQ(opened.size(), i + 1);
        EXPECT_EQ(opened[i], test::FrontMenuContent::kAddresses[i]) << names[i];
        EXPECT_FALSE(menu->closed);
        EXPECT_FALSE(menu->IsClosing());
        EXPECT_EQ(menu->GetNavigator().GetFocused(), focused);
    }
    EXPECT_EQ(backs, 0);
}

} // namespace contact_menu_test
} // namespace qrn
