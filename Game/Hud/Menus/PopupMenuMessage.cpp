/*
 * Joins a popup's card to its row of buttons and turns input into the popup's answer. Input goes
 * to the row first, whose chosen index comes back through a callback to ChooseButton; the card's
 * fallback for accept and cancel ends there too.
 */
#include "Game/Hud/Menus/PopupMenuMessage.h"

#include <utility>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Hud/Menus/MenuColumn.h"
#include "Game/Hud/Menus/PopupMenuMessageSub.h"

namespace qrn {

PopupMenuMessage::PopupMenuMessage(std::shared_ptr<BasicPopup> popup_, MenuComponents* components_)
    : MenuMessage(components_, popup_->title, popup_->text), popup(std::move(popup_))
{
    sub = std::make_shared<PopupMenuMessageSub>(components_, popup);
    sub->onButtonChosen = [this](int32_t index) { ChooseButton(index); };
    // Two buttons side by side: up and down must not wrap round to the other one.
    FocusNavigator& navigator = sub->GetNavigator();
    // The focus belongs to the navigator about to be replaced, so it is read first and set again
    // on the new one.
    const std::shared_ptr<MenuItem> focused = navigator.GetFocused();
    sub->navigator = std::make_unique<FocusNavigator>(sub.get(), navigator.GetFlags() & ~FocusNavigator::kWrapVertical);
    if (focused != nullptr)
        sub->SetFocus(focused);
}

PopupMenuMessage::~PopupMenuMessage() = default;

bool PopupMenuMessage::HandleInput(UserInput& input)
{
    // Input the row took skips the fallback below, so one press does not answer twice. For a
    // question, the fallback's 0 is the "no" button.
    if (sub->HandleInput(input))
        return Menu::HandleInput(input);
    if (input.IsPressed("menu_accept") || input.IsPressed("menu_cancel")) {
        PlayMenuCancelCue(components);
        ChooseButton(0);
        return true;
    }
    return Menu::HandleInput(input);
}

void PopupMenuMessage::ChooseButton(int32_t index)
{
    popup->Choose(index);
}

void PopupMenuMessage::Update(const FrameParams& params)
{
    sub->Update(params);
    Menu::Update(params);
}

void PopupMenuMessage::Draw(RenderContext& context)
{
    Menu::Draw(context);
    sub->Draw(context);
}

} // namespace qrn
