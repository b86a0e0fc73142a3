#pragma once
// The layout item ("indicator") that shows one button prompt centred on its rectangle, tinted
// like its layout sprite. Sprite names cannot hold "/" or "+", so its action spells them
// "_OR_" and "_AND_".

#include <memory>
#include <string>

#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class Indicator;

class IndicatorMenuItem : public MenuItem
{
public:
    // Reads "action", "text" (a key), "labelalign" (a compass word, n when absent) and "scale"
    // (percent).
    IndicatorMenuItem(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
                      const SpriteRef& sprite);
    ~IndicatorMenuItem() override;

    // Refreshes the prompt unless a child took the input; never reports the input as used.
    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // "_OR_" becomes " / ", then "_AND_" becomes " + ".
    static std::string SpellAction(std::string action);

    std::shared_ptr<Indicator> indicator;
};

} // namespace qrn
