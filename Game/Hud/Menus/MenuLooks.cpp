/*
 * Sets a menu item's alpha, and loads and draws the menus' shared backdrop. LoadTopBackground
 * returns an empty Texture when it cannot look one up, and DrawCentred skips a picture without a
 * physical texture, so a caller can pass the result straight on.
 */
#include "Game/Hud/Menus/MenuLooks.h"

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Game/Definitions/Mission/MenuDefinition.h"

namespace qrn {

void SetItemAlpha(MenuItem* item, float alpha)
{
    if (item != nullptr && item->sprite.sprite != nullptr)
        item->sprite.sprite->SetAlpha(alpha);
}

Texture LoadTopBackground(const MenuComponents* components)
{
    const MenuDefinition& menus = MenuDefinition::FindDefault();
    if (menus.BackgroundTop.empty() || components == nullptr || components->assets == nullptr)
        return Texture();
    return GetTextureHandler(*components->assets).GetTexture(menus.BackgroundTop.c_str());
}

void DrawCentred(RenderContext& context, const Texture& picture, const fpRect& area)
{
    if (!picture.physical || context.quadBatch == nullptr)
        return;
    // The last argument is the picture's own middle, which lands on the area's middle. An area at
    // x 100 with width 400 has its middle at 300, so a picture 200 wide covers 200 to 400.
    context.quadBatch->AddScaled(picture, {1.0f, 1.0f}, {area.x + area.width * 0.5f, area.y + area.height * 0.5f},
                                 Color4{1.0f, 1.0f, 1.0f, 1.0f}.ToPremultipliedRGBA8(),
                                 {picture.rect.width * 0.5f, picture.rect.height * 0.5f});
}

} // namespace qrn
