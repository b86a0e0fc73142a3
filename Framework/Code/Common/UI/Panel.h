#pragma once

#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

// A layout node that is only a container: every child sprite whose name selects no registered
// type becomes one, and it never takes the focus.
class Panel : public MenuItem
{
public:
    using MenuItem::MenuItem;
    ~Panel() override;
};

} // namespace qrn
