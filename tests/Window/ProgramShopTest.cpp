// A shop stall of a battle in the real program's window: the crew member boards onto a stall, E uses
// it and the buy menu asks. With too little money its yes is disabled and its status strip says so;
// neither the buy key nor back buys. With enough money the general accept does not buy, the buy key
// does: the money goes down by the price and the item joins the inventory.
#include "tests/Window/BattleWindow.h"

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace program_shop_test {

using namespace qrn::test;
using namespace std::chrono_literals;

// The fixture's encounter: its only seat stands on the stall of the first item of its loot list.
constexpr const char* kEncounter = "shop_window_stall";
// The battle starts once the deck is built and the crew has boarded; a loaded machine runs it at a
// fraction of its speed.
constexpr auto kTurnWait = 120s;

// The buy menu's line of the item at that path below its root, empty when it is not shown.
std::string BuyLine(const std::vector<std::string>& dump, const std::string& path)
{
    const std::string start = "ui buy/" + path + " ";
    for (const std::string& line : dump)
        if (line.starts_with(start))
            return line;
    return {};
}

// The text the line shows, empty when it shows none.
std::string TextOf(const std::string& line)
{
    static const std::regex text(R"re( text="(.*)"$)re");
    std::smatch m;
    return std::regex_search(line, m, text) ? std::string(m[1]) : std::string();
}

// The campaign's money and inventory as the dump's campaign line gives them.
struct Campaign
{
    int money = -1;
    std::string items;
};

Campaign CampaignOf(const std::vector<std::string>& dump)
{
    static const std::regex fields(R"(^campaign money=(\d+) .*items=(\S+) )");
    for (const std::string& line : dump) {
        std::smatch m;
        if (std::regex_search(line, m, fields))
            return {std::stoi(m[1]), m[2]};
    }
    return {};
}

bool Holds(const Campaign& campaign, const std::string& item)
{
    std::istringstream names(campaign.items);
    for (std::string name; std::getline(names, name, ',');)
        if (name == item)
            return true;
    return false;
}

class ProgramShopTest : public BattleWindowFixture
{
protected:
    // The fixture's deck and encounter in the bundle copy; `first` is the item on the seat's stall.
    void AddTheStall(const std::string& first)
    {
        const fs::path fixtures = fs::path(QRN_SOURCE_DIR) / "tests" / "Window" / "Fixtures";
        fs::copy_file(fixtures / "shop_window.le", work_ / "Bundle" / "Patchsets" / "shop_window.le");
        fs::copy_file(fixtures / "encounters_shop_window.xml",
                      work_ / "Bundle" / "Definitions" / "encounters_shop_window.xml");
        if (first != "shop_cannon")
            ReplaceInBundle("Definitions/encounters_shop_window.xml", "<Loot>shop_cannon</Loot>",
                            "<Loot>" + first + "</Loot>");
    }

    // The battle on the player's turn with the buy menu of the seat's stall open; the window's id.
    std::string OpenTheStall(std::string& seen)
    {
        auto game = Start({"-set", "Debug.SetEncounter", kEncounter, "-set", "World.DisableSaves", "1"});
        const std::string window = FindWindow("Brevantine Tolva");
        game_ = std::move(game);
        if (window.empty()) {
            ADD_FAILURE() << Log();
            return window;
        }
        if (!AcceptTheBriefing(window, seen)) {
            ADD_FAILURE() << seen << Log();
            return {};
        }
        if (!WaitForDump(PlayersTurn, kTurnWait, seen)) {
            ADD_FAILURE() << "no player's turn:\n" << seen << Log();
            return {};
        }
        // E uses what the unit stands on.
        if (!PressUntil(
                window, "e", [](const auto& lines) { return HasLine(lines, "menu buy"); }, seen)) {
            ADD_FAILURE() << "E did not open the stall's buy menu:\n" << seen << Log();
            return {};
        }
        return window;
    }

    // The bundle's English text of that format key with its argument.
    std::string Formatted(const std::string& key, const std::string& argument) const
    {
        std::string text = English(key);
        const size_t at = text.find("%1%");
        if (at != std::string::npos)
            text.replace(at, 3, argument);
        return text;
    }

    // The menu's header, price and money, and the state of its buttons.
    void ExpectTheOffer(const std::vector<std::string>& dump, const std::string& itemKey, int price, bool yesDisabled,
                        const std::string& seen) const
    {
        EXPECT_EQ(TextOf(BuyLine(dump, "label_generic_header")), English("popup_confirm_buy_generic_title")) << seen;
        EXPECT_EQ(TextOf(BuyLine(dump, "label_header")), Formatted("popup_confirm_buy_title", English(itemKey)))
            << seen;
        const std::string body = TextOf(BuyLine(dump, "label_description"));
        EXPECT_TRUE(body.starts_with(English("popup_confirm_buy_text"))) << body;
        EXPECT_NE(body.find(std::to_string(price)), std::string::npos) << body;
        // The strip shows the money the crew has.
        EXPECT_EQ(TextOf(BuyLine(dump, "statusbar_top/label_money")),
                  Formatted("term_money", std::to_string(CampaignOf(dump).money)))
            << seen;
        const std::string yes = BuyLine(dump, "compoundbutton_yes");
        ASSERT_FALSE(yes.empty()) << seen;
        EXPECT_NE(yes.find(" CompoundButton "), std::string::npos) << yes;
        EXPECT_EQ(yes.find(" disabled") != std::string::npos, yesDisabled) << yes;
        // An enabled yes has the focus.
        if (!yesDisabled) {
            EXPECT_NE(yes.find(" focused"), std::string::npos) << yes;
        }
        const std::string no = BuyLine(dump, "compoundbutton_no");
        ASSERT_FALSE(no.empty()) << seen;
        EXPECT_EQ(no.find(" disabled"), std::string::npos) << no;
        // An item has no abilities to show: the prompt bar holds the back button alone.
        EXPECT_TRUE(std::none_of(dump.begin(), dump.end(), [](const std::string& line) {
            return line.starts_with("ui buy/indicatorbar_bot/") &&
                   line.find("prompt=\"menu_info\"") != std::string::npos;
        })) << seen;
    }
};

// The seat's stall sells the brass cannon (900 coins) to a new crew of 150: yes is disabled and the
// status strip says the crew cannot afford it; the buy key buys nothing and back closes the menu,
// the money and the inventory as they were.
TEST_F(ProgramShopTest, TooLittleMoneyDisablesYesAndShowsTheStatusAndNothingIsBought)
{
    ASSERT_NO_FATAL_FAILURE(AddTheStall("shop_cannon"));
    std::string seen;
    const std::string window = OpenTheStall(seen);
    ASSERT_FALSE(window.empty());

    std::vector<std::string> dump = LastDump();
    const Campaign before = CampaignOf(dump);
    ASSERT_GE(before.money, 0) << seen;
    ASSERT_LT(before.money, 900) << "the crew can afford the cannon:\n" << seen;
    ASSERT_NO_FATAL_FAILURE(ExpectTheOffer(dump, "shop_item_cannon_name", 900, true, seen));
    const std::string status = English("statusbar_item_too_expensive");
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(TextOf(BuyLine(dump, "statusbar_top/label_info")), status) << seen;

    // The buy key answers nothing while yes is disabled.
    PressOn(window, "b");
    std::this_thread::sleep_for(2s);
    ASSERT_TRUE(WaitForDumpLine("^menu buy$", 10s, seen)) << "the buy key closed the menu:\n" << seen;
    dump = LastDump();
    EXPECT_EQ(CampaignOf(dump).money, before.money) << seen;
    EXPECT_FALSE(Holds(CampaignOf(dump), "shop_cannon")) << seen;
    EXPECT_EQ(TextOf(BuyLine(dump, "statusbar_top/label_info")), status) << seen;

    // Back declines: the menu closes and nothing was bought.
    ASSERT_TRUE(PressUntil(window, "Escape", Without("menu buy"), seen)) << seen;
    dump = LastDump();
    EXPECT_EQ(CampaignOf(dump).money, before.money) << seen;
    EXPECT_EQ(CampaignOf(dump).items, before.items) << seen;
    EXPECT_FALSE(HasLine(dump, "popup")) << seen;
    ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window));
}

// The seat's stall sells the spring boots (50 coins): yes is enabled and no status shows; the general
// accept on the focused yes does not buy, the buy key does: the money goes down by the price and the
// boots join the inventory.
TEST_F(ProgramShopTest, WithEnoughMoneyOnlyTheBuyKeyBuysAndPaysThePrice)
{
    ASSERT_NO_FATAL_FAILURE(AddTheStall("spring_boots"));
    std::string seen;
    const std::string window = OpenTheStall(seen);
    ASSERT_FALSE(window.empty());

    std::vector<std::string> dump = LastDump();
    const Campaign before = CampaignOf(dump);
    ASSERT_GE(before.money, 50) << "the crew cannot afford the boots:\n" << seen;
    ASSERT_FALSE(Holds(before, "spring_boots")) << seen;
    ASSERT_NO_FATAL_FAILURE(ExpectTheOffer(dump, "utility_spring_boots_name", 50, false, seen));
    EXPECT_EQ(TextOf(BuyLine(dump, "statusbar_top/label_info")), "") << seen;

    // Return is the general accept: the menu stays and nothing is paid.
    PressOn(window, "Return");
    std::this_thread::sleep_for(2s);
    ASSERT_TRUE(WaitForDumpLine("^menu buy$", 10s, seen)) << "Return answered the menu:\n" << seen;
    EXPECT_EQ(CampaignOf(LastDump()).money, before.money) << seen;

    ASSERT_TRUE(PressUntil(window, "b", Without("menu buy"), seen)) << seen;
    ASSERT_TRUE(WaitForDump(
        [&before](const auto& lines) {
            const Campaign after = CampaignOf(lines);
            return after.money == before.money - 50 && Holds(after, "spring_boots");
        },
        20s, seen))
        << "the boots were not bought for 50:\n"
        << seen;
    EXPECT_FALSE(HasLine(LastDump(), "popup")) << seen;
    ASSERT_NO_FATAL_FAILURE(QuitWithAltF4(window));
}

} // namespace program_shop_test
