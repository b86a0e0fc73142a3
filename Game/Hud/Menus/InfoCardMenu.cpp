/*
 * Shows a paged card and lets the player turn through it. ShowCard builds the card's panel from a
 * named sprite, and from then on the sprite's current frame is the only record of the page:
 * ShowPage moves it, and the page text, arrows and buttons are worked out again from it. Input and
 * the button callbacks both end in ShowPage or NextPage. Closing takes two stages: RequestClose
 * leaves the card in place, and Update drops it once the closed flag is set.
 */
#include "Game/Hud/Menus/InfoCardMenu.h"

#include <algorithm>
#include <utility>

#include "Framework/Code/Common/Audio/SoundPlayer.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Framework/Code/Common/UI/Panel.h"
#include "Game/Hud/Menus/InfoCardMenuSub.h"

namespace qrn {

namespace {

void PlayInfoCardCue(const MenuComponents* components, const char* cue)
{
    if (components != nullptr && components->sound != nullptr)
        components->sound->Play(cue, 0, fpVector3(0.0f, 0.0f, 0.0f), 1.0f, 1.0f);
}

std::string InfoCardLabelText(const MenuItem* item)
{
    const auto* label = dynamic_cast<const Label*>(item);
    return label != nullptr ? label->BuildText() : std::string();
}

std::string InfoCardButtonDump(const char* name, const CompoundButton* button)
{
    if (button == nullptr)
        return std::string();
    return std::string(" ") + name + "=\"" + button->TextLabel().BuildText() + "\"" +
           (button->disabled ? " disabled" : " enabled");
}

} // namespace

InfoCardMenu::InfoCardMenu(MenuComponents* components_) : Menu(components_, kLayout, kRoot)
{
    cardPosition = FindChild(kCardPosition);
    // The row is not added as a child, so HandleInput, Update and Draw each have to pass their
    // call on to it.
    buttons = std::make_shared<InfoCardMenuSub>(components_);
    buttons->onNext = [this] { NextPage(); };
    buttons->onPrevious = [this] { ShowPage(-1); };
}

InfoCardMenu::~InfoCardMenu() = default;

int32_t InfoCardMenu::Page() const
{
    return card != nullptr && card->sprite ? static_cast<int32_t>(card->sprite.sprite->frame) : 0;
}

int32_t InfoCardMenu::LastPage() const
{
    // timelineEnd is the last frame's index, not a count: a card of three pages gives 2.
    return card != nullptr && card->sprite ? static_cast<int32_t>(card->sprite.sprite->timelineEnd) : 0;
}

void InfoCardMenu::ShowCard(const std::string& name)
{
    if (cardPosition == nullptr || !sprite || sprite.sprite->manager == nullptr)
        return;
    // Made before the old card goes, so an unknown name leaves the card on show as it was.
    SpritePtr tree = sprite.sprite->manager->CreateSprite(name);
    if (!tree)
        return;
    HideCard();
    MenuItemDescription description;
    description.Parse(name);
    // Built without a parent, its rectangle is the sprite's bounds about the sprite's origin.
    card = std::make_shared<Panel>(components, nullptr, description, SpriteRef(std::move(tree)), kMenuItemNeverFocus);
    // Read before PlaceCard moves the rectangle, because each later placement subtracts this first
    // corner.
    cardOrigin_ = fpVector2(card->screenRect.x, card->screenRect.y);
    AddChild(card);
    PlaceCard();
    card->sprite.sprite->Update(0.0f, true, false);
    cardName = name;
    // Looked up before ShowPage(0), which writes the page text and sets the arrows through these
    // pointers.
    slideNumber = card->FindChild(kSlideNumber);
    previousArrow = card->FindChild(kPreviousArrow);
    nextArrow = card->FindChild(kNextArrow);
    ShowPage(0);
    if (buttons->nextButton != nullptr)
        buttons->SetFocus(buttons->nextButton);
    PlayInfoCardCue(components, kOpenCue);
    // A flag left set by the previous close would make the next Update hide the new card.
    closed = false;
    if (HasAnimation("intro"))
        PlaySegment(false, "intro");
    else
        GotoAnimation({}); // no label: a past outro no longer counts as closing
    shown = true;
}

void InfoCardMenu::HideCard()
{
    if (card != nullptr) {
        card->RemoveFromParent();
        card.reset();
    }
    cardName.clear();
    // These point into the card just released, so they must not outlive it.
    slideNumber = previousArrow = nextArrow = nullptr;
    shown = false;
}

void InfoCardMenu::PlaceCard()
{
    if (card == nullptr || cardPosition == nullptr)
        return;
    const fpRect& area = cardPosition->screenRect;
    const float width = card->screenRect.width;
    const float height = card->screenRect.height;
    // With an area at x 100 and 400 wide, a card 300 wide starts at 100 + (400 - 300) * 0.5 = 150.
    // If its corner lay at -150 about the sprite's origin, the sprite itself goes to 150 + 150 =
    // 300, the middle of the area.
    card->PlaceOnScreen(
        fpRect(area.x + (area.width - width) * 0.5f, area.y + (area.height - height) * 0.5f, width, height));
    // The layout moves only the card's children; its own root sprite is placed here.
    card->sprite.sprite->SetPosition(card->screenRect.x - cardOrigin_.x, card->screenRect.y - cardOrigin_.y);
}

void InfoCardMenu::ShowPage(int32_t step)
{
    if (card == nullptr || !card->sprite)
        return;
    const int32_t page = Page();
    const int32_t last = LastPage();
    // A step of 0 passes this test at either end, which is how ShowCard sets up the first page. On
    // page 2 of a card whose last page is 2, a step of 1 stops here, without a cue.
    if ((step > 0 && page >= last) || (step < 0 && page <= 0))
        return;
    const int32_t shownPage = std::clamp(page + step, 0, last);
    Sprite& node = *card->sprite.sprite;
    node.GotoAndStop(static_cast<uint32_t>(shownPage));
    node.RestartChildren();
    // Children whose sprite does not cover the new frame are hidden; those without a sprite stay
    // visible.
    for (const std::shared_ptr<MenuItem>& child : card->children)
        child->hidden = child->sprite && !child->sprite.sprite->InRange(static_cast<uint32_t>(shownPage));
    if (auto* label = dynamic_cast<Label*>(slideNumber))
        label->SetText(std::to_string(shownPage + 1) + "/" + std::to_string(last + 1));
    // The arrows come after the loop, which writes the hidden flag of each direct child and would
    // undo this.
    if (previousArrow != nullptr)
        previousArrow->hidden = shownPage == 0;
    if (nextArrow != nullptr)
        nextArrow->hidden = shownPage == last;
    if (step != 0)
        PlayInfoCardCue(components, kPageCue);
    // Has to follow GotoAndStop, since it reads the page back from the sprite's frame.
    UpdateButtons();
}

void InfoCardMenu::NextPage()
{
    if (card == nullptr)
        return;
    if (Page() < LastPage()) {
        ShowPage(1);
        return;
    }
    // The card stays up while the menu closes; Update releases it afterwards.
    PlayInfoCardCue(components, kCloseCue);
    RequestClose();
}

void InfoCardMenu::UpdateButtons()
{
    const bool firstPage = Page() == 0;
    if (buttons->nextButton != nullptr)
        buttons->nextButton->ShowTextKey(Page() >= LastPage() ? kDoneText : kNextText);
    if (buttons->previousButton != nullptr) {
        buttons->previousButton->disabled = firstPage;
        // A disabled button keeps no focus: it goes to next.
        if (firstPage && buttons->previousButton->focused && buttons->nextButton != nullptr)
            buttons->SetFocus(buttons->nextButton);
    }
}

bool InfoCardMenu::HandleInput(UserInput& input)
{
    // The outro takes no more turns: its close is under way.
    if (shown && !IsClosing()) {
        // Left and right turn the pages only: moving the row's focus too would leave accept on the
        // button that turns the other way.
        if (input.ConsumeRepeated("menu_right"))
            ShowPage(1);
        else if (Page() > 0 && input.ConsumePressed("menu_cancel"))
            ShowPage(-1);
        else if (input.IsRepeated("menu_left"))
            ShowPage(-1);
        // Left is consumed whichever branch ran, so neither the button row nor the base menu sees
        // it. Cancel on the first page is not consumed here and passes on to them.
        input.ConsumeRepeated("menu_left");
        if (!buttons->HandleInput(input) && input.IsPressed("menu_accept"))
            NextPage();
    }
    return Menu::HandleInput(input);
}

void InfoCardMenu::Update(const FrameParams& params)
{
    buttons->Update(params);
    Menu::Update(params);
    // Tested after the base update, so a close that completes in it releases the card in the same
    // call.
    if (closed)
        HideCard();
}

void InfoCardMenu::Draw(RenderContext& context)
{
    if (context.viewIndex != viewIndex)
        return;
    // The layout comes first because PlaceCard reads the rectangle of "card_pos"; the sprite is
    // then refreshed at its new place before it is drawn.
    LayoutToView();
    if (shown && card != nullptr) {
        PlaceCard();
        card->sprite.sprite->Update(0.0f, true, false);
    }
    MenuItem::Draw(context);
    buttons->Draw(context);
}

std::string InfoCardMenu::DumpLine() const
{
    if (!shown || card == nullptr)
        return std::string();
    return "menu card " + cardName + " title=\"" + InfoCardLabelText(card->FindChild(kTitle)) +
           "\" page=" + std::to_string(Page() + 1) + "/" + std::to_string(LastPage() + 1) +
           InfoCardButtonDump("next", buttons->nextButton.get()) +
           InfoCardButtonDump("prev", buttons->previousButton.get());
}

} // namespace qrn
