#pragma once
// The card popup with pages. The battle has no cards to show yet: it stays closed, and while a
// caller holds it open it takes every input.
#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class InfoCardMenu : public Menu
{
public:
    explicit InfoCardMenu(MenuComponents* components) : Menu(components, 0) {}

    bool HandleInput(UserInput& input) override
    {
        (void)input;
        return open;
    }

    bool open = false;
};

} // namespace qrn
