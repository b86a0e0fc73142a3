/*
 * Fits the layout's three buttons to the popup's list of names and runs the optional lock on the
 * confirming one. One name uses "ok", two use "no" and "yes", and any other number hides all
 * three. The constructor picks the button that carries the countdown, Update runs the time down,
 * and a press leaves through onButtonChosen as an index into the names.
 */
#include "Game/Hud/Menus/PopupMenuMessageSub.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/Popup.h"

namespace qrn {

namespace {

// Without a localization handler the key itself is shown.
std::string PopupMenuMessageSubLocalized(const std::string& key)
{
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    return localization != nullptr ? localization->GetString(key) : key;
}

} // namespace

PopupMenuMessageSub::PopupMenuMessageSub(MenuComponents* components_, std::shared_ptr<BasicPopup> popup_)
    : Menu(components_, kLayout, kRoot), popup(std::move(popup_))
{
    okButton = std::dynamic_pointer_cast<CompoundButton>(FindChildShared(kOkButton));
    yesButton = std::dynamic_pointer_cast<CompoundButton>(FindChildShared(kYesButton));
    noButton = std::dynamic_pointer_cast<CompoundButton>(FindChildShared(kNoButton));
    const std::vector<std::string>& names = popup->buttons;
    if (okButton != nullptr) {
        if (names.size() == 1) {
            okButton->ShowTextKey(names[0]);
            okButton->onActivate = [this] { Choose(0); };
            SetFocus(okButton);
        } else {
            okButton->hidden = true;
        }
    }
    if (yesButton != nullptr) {
        // Names are ordered by answer, "no" at 0 and "yes" at 1, but defaultFocus counts the other
        // way: 0 focuses "yes" and 1 focuses "no".
        if (names.size() == 2) {
            yesButton->ShowTextKey(names[1]);
            yesButton->onActivate = [this] { Choose(1); };
            if (popup->defaultFocus == 0)
                SetFocus(yesButton);
        } else {
            yesButton->hidden = true;
        }
    }
    if (noButton != nullptr) {
        if (names.size() == 2) {
            noButton->ShowTextKey(names[0]);
            noButton->onActivate = [this] { Choose(0); };
            // Pressing "no" sounds like cancelling, which answers the same.
            if (components != nullptr)
                noButton->activateSound = components->cancelSoundName;
            if (popup->defaultFocus == 1)
                SetFocus(noButton);
        } else {
            noButton->hidden = true;
        }
    }
    countdown = popup->value;
    // Must follow the setup above, since the hidden flags tell which button is in use.
    if (yesButton != nullptr && !yesButton->hidden) {
        countdownButton_ = yesButton;
        countdownName_ = names[1];
    } else if (okButton != nullptr && !okButton->hidden) {
        countdownButton_ = okButton;
        countdownName_ = names[0];
    }
    if (countdown > 0.0f && countdownButton_ != nullptr) {
        countdownButton_->disabled = true;
        // Lets the locked button hold the focus it may have been given above.
        countdownButton_->focusWhenDisabled = true;
        // The card is drawn in the frame that makes it, before its first update.
        ShowCountdown();
    }
}

PopupMenuMessageSub::~PopupMenuMessageSub() = default;

void PopupMenuMessageSub::Choose(int32_t index)
{
    if (onButtonChosen)
        onButtonChosen(index);
}

void PopupMenuMessageSub::Update(const FrameParams& params)
{
    Menu::Update(params);
    // Covers popups without a lock and locks that have run out, so the button is released once.
    if (countdown <= 0.0f)
        return;
    countdown -= params.step;
    if (countdownButton_ == nullptr)
        return;
    if (countdown > 0.0f) {
        ShowCountdown();
        return;
    }
    // Puts the plain name back in place of the one with the seconds.
    countdownButton_->ShowTextKey(countdownName_);
    countdownButton_->disabled = false;
}

void PopupMenuMessageSub::ShowCountdown()
{
    // Rounded up, so the number does not reach 0 while the lock holds: 2.5 seconds left shows
    // "(3)", 0.2 shows "(1)".
    const auto seconds = static_cast<int32_t>(std::ceil(countdown));
    countdownButton_->TextLabel().SetText(PopupMenuMessageSubLocalized(countdownName_) + " (" +
                                          std::to_string(seconds) + ")");
}

} // namespace qrn
