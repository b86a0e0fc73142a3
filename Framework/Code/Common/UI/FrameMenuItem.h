#pragma once
// An item that draws a nine-piece frame filling its rectangle, behind its sprite and children.

#include <memory>

#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class Frame;

class FrameMenuItem : public MenuItem
{
public:
    // Reads "frame", the pieces' base name with "_" standing for "/", and "customcorners"
    // ("true" gives a frame with alternative corners). Without a texture handler among the
    // components there is no frame to draw.
    FrameMenuItem(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
                  const SpriteRef& sprite);
    ~FrameMenuItem() override;

    // Keeps the frame on the item's rectangle and as transparent as the sprite or the parent.
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    std::shared_ptr<Frame> frame;
};

} // namespace qrn
