/*
 * Turns a fraction into a picture, either by cropping a fill image or by jumping the sprite to a
 * frame. SetValue drives everything: it stores the clamped value, then takes the frame path, the
 * bottom-up crop or the endcap path, depending on the mode flags. The pictures change only inside
 * that call, so the flags must be set before it.
 */
#include "Framework/Code/Common/UI/Bar.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/UI/MenuItemDescription.h"

namespace qrn {

namespace {

void Crop(Sprite& image, float x, float y, float width, float height)
{
    image.cropOrigin = fpVector2(x, y);
    image.cropSize = fpVector2(width, height);
}

// NaN counts as empty: it would otherwise reach the frame index as an undefined conversion.
float ClampFraction(float v)
{
    if (!(v > 0.0f))
        return 0.0f;
    return std::min(v, 1.0f);
}

} // namespace

Bar::Bar(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
         const SpriteRef& sprite_)
    : MenuItem(components_, parent_, description, sprite_, kMenuItemNeverFocus), endcap(FindChild("bar_endcap"))
{}

void Bar::SetValue(float v)
{
    if (v == value)
        return;
    value = ClampFraction(v);
    if (!sprite)
        return;
    if (frameMode) {
        ShowFrame();
        return;
    }
    Sprite* fill = FindFillImage();
    if (fill == nullptr)
        return;
    if (!endcapMode) {
        // Keeps the lower part of the picture: 0.25 crops from 0.75 down over a height of 0.25.
        Crop(*fill, 0.0f, 1.0f - value, 1.0f, value);
        return;
    }
    Crop(*fill, 0.0f, 0.0f, endcap != nullptr ? PlaceEndcap() : value, 1.0f);
}

void Bar::ShowFrame()
{
    Sprite& node = *sprite.sprite;
    const uint32_t frameCount = node.definition != nullptr ? node.definition->frameCount : node.timelineEnd + 1;
    // With 10 frames a value of 0.25 gives trunc(7.5), frame 7.
    const double frame = std::trunc((1.0 - double(value)) * frameCount);
    node.GotoAndStop(static_cast<uint32_t>(frame));
    node.Update(0.0f, true, true);
}

Sprite* Bar::FindFillImage() const
{
    Sprite* holder = sprite.sprite->FindChild("bar");
    return holder != nullptr ? holder->GetVisibleChild() : nullptr;
}

// Reads both screen rectangles as they are at the call, so the sizes must already be laid out.
float Bar::PlaceEndcap()
{
    const float barWidth = screenRect.width;
    const float capWidth = endcap->screenRect.width;
    float capX = 0.0f;
    float inset = 0.0f;
    Sprite* capImage = endcap->sprite ? endcap->sprite.sprite->GetVisibleChild() : nullptr;
    if (capImage != nullptr && capImage->texture.physical) {
        const float capImageWidth = capImage->texture.rect.width * capImage->scale.x;
        capX = capImage->position.x;
        // A fill shorter than the cap shows only the cap's right-hand part.
        const float shown = capWidth > 0.0f ? std::min(1.0f, value * barWidth / capWidth) : 1.0f;
        Crop(*capImage, 1.0f - shown, 0.0f, shown, 1.0f);
        inset = std::max(capX, (capImageWidth - capX) * (1.0f - shown));
    }
    // The fill leaves room for the cap: bar 200, cap 20, capX 0 and value 0.5 give 0.5 * 0.9 =
    // 0.45, which puts a wholly shown cap at 90 - 0.5 = 89.5.
    const float fill = barWidth > 0.0f ? value * (1.0f - (capWidth - capX) / barWidth) : 0.0f;
    endcap->SetRectUnanchored(
        fpRect(barWidth * fill - inset - 0.5f, 0.0f, endcap->layoutRect.width, endcap->layoutRect.height));
    return fill;
}

} // namespace qrn
