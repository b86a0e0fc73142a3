/*
 * Plays a whole sprite tree as one menu item. Construction picks how the timeline starts, then
 * each Update advances the tree and Draw hands it to the context's quad batch. Both do nothing
 * while the item is hidden or has no sprite, so Update does not advance a hidden animation.
 */
#include "Framework/Code/Common/UI/Animation.h"

#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

namespace qrn {

Animation::Animation(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
                     const SpriteRef& sprite_)
    : MenuItem(components_, parent_, description, sprite_, kMenuItemNoChildren)
{
    if (!sprite)
        return;
    const std::string mode = description.GetAttribute("mode");
    if (mode == "once")
        sprite.sprite->GotoAndPlay(0, true);
    else if (mode == "play_all")
        sprite.sprite->Restart();
    else
        sprite.sprite->GotoAndPlay(0, false);
}

void Animation::Update(const FrameParams& params)
{
    if (hidden || !sprite)
        return;
    SyncSprite();
    Sprite& node = *sprite.sprite;
    node.Update(params.step, false, true);
    // Read after the node's update, so the item carries the colour the sprite has at the end of
    // this step.
    colour = node.finalColor;
}

void Animation::Draw(RenderContext& context)
{
    if (hidden || !sprite)
        return;
    SyncSprite();
    Sprite& node = *sprite.sprite;
    if (node.IsVisibleInTree() && context.quadBatch != nullptr)
        node.Draw(*context.quadBatch);
}

} // namespace qrn
