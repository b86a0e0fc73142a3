#pragma once
// A popup's card: the title in the header, the text in the medium description label, or in the
// small one when it does not fit there. Title and text arrive localized and show as they are.
#include <string>

#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class Label;

class MenuMessage : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/popups";
    static constexpr const char* kRoot = "message_menu";
    static constexpr const char* kCard = "message_menu_card";
    static constexpr const char* kHeader = "label_header";
    static constexpr const char* kMediumText = "label_desc_medium";
    static constexpr const char* kSmallText = "label_desc_small";

    MenuMessage(MenuComponents* components, const std::string& title, const std::string& text);
    ~MenuMessage() override;

    // The card's label of that name, or null when the layout lacks the card or the label.
    Label* FindCardLabel(const char* name) const;
};

} // namespace qrn
