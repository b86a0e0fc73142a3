#pragma once
// One slot button of the profile and difficulty lists: a button from a layout sprite of the menu's
// set that may also draw an icon centred on its child "panel_icon".
#include <string_view>

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/UI/Button.h"

namespace qrn {

class SpriteManager;

class ProfileSlot : public Button
{
public:
    static constexpr const char* kIconPanel = "panel_icon";

    // Throws, naming the set and the sprite, when the set has no such layout sprite.
    ProfileSlot(MenuComponents* components, MenuItem* parent, SpriteManager* set, std::string_view layoutName);
    ~ProfileSlot() override;

    void Draw(RenderContext& context) override;
    // The texture of that name; an unknown one leaves no icon.
    void SetIcon(std::string_view textureName);

    Texture icon;
    MenuItem* iconPanel = nullptr;
};

} // namespace qrn
