#pragma once
// Small looks the game's menus share: an item's alpha through its sprite, and the picture the
// "default" menu definition names as the menus' backdrop, centred on a menu.
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"

namespace qrn {

class MenuComponents;
class MenuItem;
struct RenderContext;

// Nothing for a missing item or one without a sprite.
void SetItemAlpha(MenuItem* item, float alpha);
// The "BackgroundTop" picture; empty when none is named or there is no asset cache.
Texture LoadTopBackground(const MenuComponents* components);
// Drawn unscaled and untinted, centred on the rectangle; nothing for an empty picture.
void DrawCentred(RenderContext& context, const Texture& picture, const fpRect& area);

} // namespace qrn
