/*
 * Finds the two buttons in the layout and forwards their activation to callbacks held here. The
 * buttons' own handlers capture this object, so they must not be activated after it is destroyed.
 */
#include "Game/Hud/Menus/InfoCardMenuSub.h"

#include "Framework/Code/Common/UI/Button.h"

namespace qrn {

InfoCardMenuSub::InfoCardMenuSub(MenuComponents* components_) : Menu(components_, kLayout, kRoot)
{
    // A child that is missing or is no CompoundButton gives null, which the checks below allow
    // for.
    nextButton = std::dynamic_pointer_cast<CompoundButton>(FindChildShared(kNextButton));
    previousButton = std::dynamic_pointer_cast<CompoundButton>(FindChildShared(kPreviousButton));
    // The owner sets the callbacks after construction: they are read at activation.
    if (nextButton != nullptr)
        nextButton->onActivate = [this] {
            if (onNext)
                onNext();
        };
    if (previousButton != nullptr) {
        previousButton->ShowTextKey(kPreviousText);
        previousButton->onActivate = [this] {
            if (onPrevious)
                onPrevious();
        };
    }
}

InfoCardMenuSub::~InfoCardMenuSub() = default;

} // namespace qrn
