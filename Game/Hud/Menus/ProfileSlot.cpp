/*
 * Builds a list button from a named layout sprite and paints an optional icon over it. The sprite
 * is made before the Button base, so a missing layout throws and leaves no half-built slot.
 * SetIcon only stores a texture; Draw places it from the icon panel's rectangle of that moment.
 */
#include "Game/Hud/Menus/ProfileSlot.h"

#include <string>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Definitions/Mission/MenuDefinition.h"

namespace qrn {

namespace {

SpriteRef ProfileSlotSprite(SpriteManager* set, std::string_view layoutName)
{
    // A null set ends in the same throw as a set that lacks the sprite.
    SpritePtr tree = set != nullptr ? set->CreateSprite(layoutName) : SpritePtr();
    if (!tree)
        ThrowAssertReleaseError("Profile slot: the menu's sprite set has no sprite '" + std::string(layoutName) + "'");
    return SpriteRef(std::move(tree));
}

} // namespace

ProfileSlot::ProfileSlot(MenuComponents* components_, MenuItem* parent_, SpriteManager* set,
                         std::string_view layoutName)
    : Button(components_, parent_, MenuItemDescription(), ProfileSlotSprite(set, layoutName))
{
    iconPanel = FindChild(kIconPanel);
}

ProfileSlot::~ProfileSlot() = default;

void ProfileSlot::SetIcon(std::string_view textureName)
{
    // The old icon goes first, so without an asset handler the slot shows none instead of the
    // previous one.
    icon = Texture();
    if (components != nullptr && components->assets != nullptr)
        icon = GetTextureHandler(*components->assets).GetTexture(textureName);
}

void ProfileSlot::Draw(RenderContext& context)
{
    Button::Draw(context);
    if (hidden || culled || !icon.physical || iconPanel == nullptr || context.quadBatch == nullptr)
        return;
    const MenuDefinition* menus = TableOf<MenuDefinition>().Find("default");
    // Without a "default" row, the value of a freshly built definition stands in.
    const float scale = menus != nullptr ? menus->UITextureScale[0] : MenuDefinition().UITextureScale[0];
    const fpRect& panel = iconPanel->screenRect;
    // The panel's centre meets the texture's own centre: a panel at x 100 of width 40 puts the
    // icon's middle at 120.
    context.quadBatch->AddScaled(icon, {scale, scale}, {panel.x + panel.width * 0.5f, panel.y + panel.height * 0.5f},
                                 iconPanel->GetColor().ToPremultipliedRGBA8(),
                                 {icon.rect.width * 0.5f, icon.rect.height * 0.5f});
}

} // namespace qrn
