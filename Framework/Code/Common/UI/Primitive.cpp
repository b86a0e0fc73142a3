/*
 * Draws a menu item and then a rectangle over it, switching from the quad batch to the primitive
 * batch and back.
 */
#include "Framework/Code/Common/UI/Primitive.h"

#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

namespace qrn {

Primitive::Primitive(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
                     const SpriteRef& sprite_)
    : MenuItem(components_, parent_, description, sprite_, kMenuItemNeverFocus)
{
    if (description.GetAttribute("mode") == "outline")
        mode = kOutline;
}

void Primitive::Draw(RenderContext& context)
{
    if (hidden || culled)
        return;
    MenuItem::Draw(context);
    QuadBatch* quads = context.quadBatch;
    PrimitiveBatch* primitives = context.primitiveBatch;
    if (quads == nullptr || primitives == nullptr)
        return;
    // Quads are collected until a flush, so without this one those queued by MenuItem::Draw could
    // land over the rectangle.
    quads->Flush();
    primitives->Begin(1, Matrix4::Identity());
    const PackedColor color = colour.ToRGBA8();
    if (mode == kOutline)
        primitives->AddRectOutline(screenRect, color);
    else
        primitives->AddFilledRect(screenRect, color);
    primitives->Flush();
    // Reopens the quad batch with the blend mode it had, so that whoever draws next can go on
    // adding quads.
    quads->Begin(Matrix4::Identity(), quads->blendMode);
}

} // namespace qrn
