#pragma once
// A popup's row of buttons: "ok" for a message, "no" and "yes" for a question. A popup that carries
// a positive value locks its confirming button for that many seconds and counts them down on it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class BasicPopup;
class CompoundButton;

class PopupMenuMessageSub : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/popups_platform";
    static constexpr const char* kRoot = "message_menu_sub";
    static constexpr const char* kOkButton = "compoundbutton_ok";
    static constexpr const char* kYesButton = "compoundbutton_yes";
    static constexpr const char* kNoButton = "compoundbutton_no";

    PopupMenuMessageSub(MenuComponents* components, std::shared_ptr<BasicPopup> popup);
    ~PopupMenuMessageSub() override;

    // Counts the lock down after the row's own update; the locked button shows the whole seconds
    // left and is enabled again once they ran out.
    void Update(const FrameParams& params) override;

    // The button that carries the countdown, or null when the layout lacks it.
    CompoundButton* GetCountdownButton() const { return countdownButton_.get(); }

    // Called with the chosen button's index into the popup's button names; only when set.
    std::function<void(int32_t)> onButtonChosen;
    std::shared_ptr<BasicPopup> popup;
    // Each may be absent from the layout.
    std::shared_ptr<CompoundButton> okButton;
    std::shared_ptr<CompoundButton> yesButton;
    std::shared_ptr<CompoundButton> noButton;
    // Seconds the confirming button stays locked; -1 when the popup has no lock.
    float countdown = -1.0f;

private:
    void Choose(int32_t index);
    // The countdown button's name and the whole seconds left.
    void ShowCountdown();

    std::shared_ptr<CompoundButton> countdownButton_;
    std::string countdownName_;
};

} // namespace qrn
