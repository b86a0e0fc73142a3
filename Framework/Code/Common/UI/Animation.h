#pragma once
// An item that plays its whole layout sprite tree (looping, once, or restarting every sprite
// below it) without turning the sub-sprites into items.

#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class Animation : public MenuItem
{
public:
    // Reads "mode": "once" plays from frame 0 and stops at the end, "play_all" restarts every
    // sprite of the tree looping, anything else loops from frame 0.
    Animation(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
              const SpriteRef& sprite);

    // Advances the whole sprite tree; no child items, no segments.
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;
};

} // namespace qrn
