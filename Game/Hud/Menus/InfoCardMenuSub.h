#pragma once
// The info card's row of buttons: next (or done on the last page) and previous. It lives on its own
// view (Menu's draw lays it out there first) and is drawn over the card; the card menu feeds it
// input and updates it.
#include <functional>
#include <memory>

#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class CompoundButton;

class InfoCardMenuSub : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/popups_platform";
    static constexpr const char* kRoot = "menu_buttons";
    static constexpr const char* kNextButton = "compoundbutton_next";
    static constexpr const char* kPreviousButton = "compoundbutton_prev";
    // The key the previous button shows; the card menu sets the next button's.
    static constexpr const char* kPreviousText = "previous";

    explicit InfoCardMenuSub(MenuComponents* components);
    ~InfoCardMenuSub() override;

    // Each runs only when set.
    std::function<void()> onNext;
    std::function<void()> onPrevious;
    // Each may be absent from the layout.
    std::shared_ptr<CompoundButton> nextButton;
    std::shared_ptr<CompoundButton> previousButton;
};

} // namespace qrn
