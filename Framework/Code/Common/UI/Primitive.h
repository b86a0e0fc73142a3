#pragma once
// An item that draws a filled or outlined rectangle in its colour over its sprite and children.

#include <cstdint>

#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class Primitive : public MenuItem
{
public:
    static constexpr int32_t kFill = 0;
    static constexpr int32_t kOutline = 1;

    // Reads "mode": "outline" draws the four edges; "fill" or anything else fills.
    Primitive(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
              const SpriteRef& sprite);

    // Ends the texture batch's run so the rectangle lands over what came before; later quads
    // go to a fresh run of the batch.
    void Draw(RenderContext& context) override;

    int32_t mode = kFill;
};

} // namespace qrn
