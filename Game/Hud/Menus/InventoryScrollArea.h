#pragma once
// The inventory's grid area ("inventoryscrollarea"): it keeps the focused cell and the row below it
// in sight, scrolling only vertically.
#include "Framework/Code/Common/UI/ScrollArea.h"

namespace qrn {

class InventoryScrollArea : public ScrollArea
{
public:
    InventoryScrollArea(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
                        const SpriteRef& sprite);
    ~InventoryScrollArea() override;

    void ScrollToFocused() override;
};

} // namespace qrn
