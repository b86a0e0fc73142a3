#pragma once
// The confirmation of a purchase for game currency: a shop's item or a crew member to recruit,
// shown in the information area with the texts the battle prepared, a yes and a no button. The
// answer goes to the callback once, and the menu closes itself. Only the "buy_item" action (or a
// click) buys: the general accept on the focused yes button does nothing, so a purchase is never
// made by the key that went on through the dialogue before it.
#include <functional>
#include <memory>
#include <string>

#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class CompoundButton;
class IndicatorBar;
class InfoScreen;
class StatusBar;
class World;

// What the confirmation shows: every text ready to show; an empty status allows the purchase.
struct BuyOffer
{
    // The item's name, or the persona name of a crew member.
    std::string name;
    std::string genericTitle;
    std::string title;
    std::string body;
    std::string status;
};

class BuyMenu : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/game_menus";
    static constexpr const char* kRoot = "menu_buy";
    static constexpr const char* kBuyAction = "buy_item";
    static constexpr const char* kYesButton = "compoundbutton_yes";
    static constexpr const char* kNoButton = "compoundbutton_no";
    static constexpr const char* kBar = "indicatorbar_bot";
    static constexpr const char* kStatusBar = "statusbar_top";
    // The bar's entries.
    static constexpr size_t kBackEntry = 0;
    static constexpr size_t kInfoEntry = 1;

    // The World may be null (no campaign: nothing is a crew member).
    BuyMenu(World* world, MenuComponents* components, const BuyOffer& offer, std::function<void(bool)> answer);
    ~BuyMenu() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    void OnYes();
    void OnNo();
    // The abilities of the crew member on offer.
    void OnInfo();

    std::function<void(bool)> answerCallback;
    World* world = nullptr;
    std::shared_ptr<InfoScreen> infoScreen;
    CompoundButton* yesButton = nullptr; // children; null when the layout has none
    CompoundButton* noButton = nullptr;
    IndicatorBar* bar = nullptr;
    StatusBar* statusBar = nullptr;

private:
    // Once only: a second answer while the menu closes is dropped.
    void Answer(bool yes);
    // The focused child is the yes or the no button.
    bool AnswerButtonFocused() const;

    bool answered_ = false;
};

} // namespace qrn
