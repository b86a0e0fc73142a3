/*
 * Ties a nine-piece frame to a menu item. The constructor picks the kind of frame from the
 * description, Update copies the item's transparency and rectangle into it, and Draw adds it to
 * the quad batch before the item's own drawing. Without a texture handler the frame stays empty
 * and the item acts as a plain one.
 */
#include "Framework/Code/Common/UI/FrameMenuItem.h"

#include <algorithm>

#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/UI/Frame.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

namespace qrn {

namespace {

TextureHandler* TexturesOf(const MenuComponents* components)
{
    if (components == nullptr || components->assets == nullptr)
        return nullptr;
    return dynamic_cast<TextureHandler*>(components->assets->GetTextureCache());
}

} // namespace

FrameMenuItem::FrameMenuItem(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
                             const SpriteRef& sprite_)
    : MenuItem(components_, parent_, description, sprite_, kMenuItemNeverFocus)
{
    TextureHandler* textures = TexturesOf(components);
    if (textures == nullptr)
        return;
    // Layout names cannot hold "/", so the folder separators are written as "_".
    std::string baseName = description.GetAttribute("frame");
    // Every "_" is replaced, so "ui_box" loads "ui/box1" to "ui/box9", and a picture name that
    // itself holds "_" cannot be given.
    std::replace(baseName.begin(), baseName.end(), '_', '/');
    const PackedColor white(255, 255, 255, 255);
    if (description.GetAttribute("customcorners") == "true")
        frame = std::make_shared<FrameCustomCorners>(*textures, white, baseName, screenRect);
    else
        frame = std::make_shared<Frame>(*textures, white, baseName, screenRect);
}

FrameMenuItem::~FrameMenuItem()
{
    frame.reset();
}

void FrameMenuItem::Update(const FrameParams& params)
{
    MenuItem::Update(params);
    if (!frame)
        return;
    if (sprite || parent != nullptr) {
        float alpha = sprite ? std::min(1.0f, sprite.sprite->color.a) : 1.0f;
        // The lower alpha wins rather than the product: a sprite at 0.8 under a parent at 0.5
        // gives 0.5.
        if (parent != nullptr)
            alpha = std::min(alpha, parent->colour.a);
        // The second test writes the colour once more when alpha is back at 1, restoring opaque
        // white; after that the conversion is skipped.
        if (alpha < 1.0f || frame->color.a() != 255)
            frame->color = Color4(1.0f, 1.0f, 1.0f, alpha).ToPremultipliedRGBA8();
    }
    frame->rect = screenRect;
}

void FrameMenuItem::Draw(RenderContext& context)
{
    if (hidden || culled)
        return;
    if (frame && context.quadBatch != nullptr)
        frame->Draw(*context.quadBatch);
    MenuItem::Draw(context);
}

} // namespace qrn
