#pragma once
// The item of the layout type "pageindicators": it holds a page position and a list for the
// menus that show page dots, and otherwise updates and draws as a plain item.

#include <cstdint>
#include <vector>

#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class PageIndicators : public MenuItem
{
public:
    PageIndicators(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
                   const SpriteRef& sprite, int32_t constructionFlags = kMenuItemNeverFocus);
    ~PageIndicators() override;

    int32_t currentPage = -1;
    int32_t pageCount = -1;
    std::vector<int32_t> pages;
};

} // namespace qrn
