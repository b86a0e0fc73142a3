#pragma once
// The common base of the options menu's rows: a layout sprite of the in-game menu set, a header
// label, the key of the text the menu's description label shows for the row, and one inner
// control that takes the row's focus and activation.
#include <memory>
#include <string>

#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class Label;

class OptionsMenuItem : public MenuItem
{
public:
    static constexpr const char* kLayoutSet = "Menus/game_menus";
    static constexpr const char* kHeaderLabel = "label_header";
    static constexpr const char* kSelectedAnimation = "selected";
    static constexpr const char* kIdleAnimation = "idle";

    // A missing layout sprite gives an empty row; a missing "label_header" shows no header.
    OptionsMenuItem(MenuComponents* components, const std::string& layoutName, const std::string& textKey,
                    const std::string& descriptionKey);
    ~OptionsMenuItem() override;

    // The inner control's; false without one.
    bool IsFocused() const override;
    // Focus goes to the inner control, then the row plays "selected" when its sprite has it.
    void OnFocus() override;
    // The inner control loses the focus, then the row plays "idle" when its sprite has it.
    void OnUnfocus() override;
    void OnActivate() override;
    // Makes the row show the current value; never calls the row's setter.
    virtual void Refresh() = 0;

    std::string descriptionKey;
    // The row's one focusable child, set by the subclass; may be null.
    std::shared_ptr<MenuItem> innerControl;
    Label* headerLabel = nullptr; // owned by the child list
};

} // namespace qrn
