#pragma once
// The upper screen's half of the contact menu: a plain layout drawn in whatever view it is given.
#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class ContactMenuTop : public Menu
{
public:
    explicit ContactMenuTop(MenuComponents* components);
    ~ContactMenuTop() override;

    void Draw(RenderContext& context) override;

    static constexpr const char* kLayoutSet = "Menus/main_menus";
    static constexpr const char* kLayout = "menu_contact_top";
};

} // namespace qrn
