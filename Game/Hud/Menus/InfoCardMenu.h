#pragma once
// The paged picture card a mission script shows during a battle: a named sprite of the popup set
// whose frames are its pages, placed in the layout's "card_pos", with a page number, arrows and a
// row of next and previous buttons. Next on the last page closes it through the outro; once the
// outro has ended the card is released and the shown flag cleared, which is what the script's
// show-card node waits for.
#include <cstdint>
#include <memory>
#include <string>

#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class InfoCardMenuSub;

class InfoCardMenu : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/popups";
    static constexpr const char* kRoot = "info_card_menu";
    static constexpr const char* kCardPosition = "card_pos";
    static constexpr const char* kSlideNumber = "label_slidenumber";
    static constexpr const char* kPreviousArrow = "slidearrow_previous";
    static constexpr const char* kNextArrow = "slidearrow_next";
    // The card's own heading, read by the dump only.
    static constexpr const char* kTitle = "label_title";
    static constexpr const char* kOpenCue = "info_open";
    static constexpr const char* kPageCue = "info_next";
    static constexpr const char* kCloseCue = "info_close";
    // Keys of the next button's text before the last page and on it.
    static constexpr const char* kNextText = "next";
    static constexpr const char* kDoneText = "done";

    explicit InfoCardMenu(MenuComponents* components);
    ~InfoCardMenu() override;

    // While a card shows: right turns forward; left, or cancel past the first page, turns back;
    // accept that the button row leaves turns forward or closes on the last page.
    bool HandleInput(UserInput& input) override;
    // Releases the card once the outro has closed the menu.
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // Shows the sprite of that name from the menu's set at page 0, replacing a card shown before.
    // Nothing happens without "card_pos" or when the set has no such sprite.
    void ShowCard(const std::string& cardName);
    void HideCard();
    // Turns by the step (+1, -1, or 0 to refresh); a step past either end does nothing.
    void ShowPage(int32_t step);
    // Forward before the last page; on it, the close cue and the outro.
    void NextPage();
    void UpdateButtons();

    // The page shown (0-based) and the last page; 0 without a card.
    int32_t Page() const;
    int32_t LastPage() const;
    // "menu card <name> title="<text>" page=<n>/<m> next="<text>" enabled|disabled
    // prev="<text>" enabled|disabled" while a card shows; empty otherwise.
    std::string DumpLine() const;

    MenuItem* cardPosition = nullptr; // the layout's child; null when it lacks one
    std::shared_ptr<MenuItem> card;   // empty while no card shows
    std::string cardName;
    // The card's children of those names; null when absent or without a card.
    MenuItem* slideNumber = nullptr;
    MenuItem* previousArrow = nullptr;
    MenuItem* nextArrow = nullptr;
    std::shared_ptr<InfoCardMenuSub> buttons;
    bool shown = false;

private:
    // Centres the card in "card_pos" and moves its sprite there.
    void PlaceCard();

    // The card's rectangle corner about its sprite's origin.
    fpVector2 cardOrigin_{0.0f, 0.0f};
};

} // namespace qrn
