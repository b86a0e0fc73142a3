/*
 * Makes short-lived messages from text or a texture, fades them in and out and draws them tinted
 * white. ShowText builds the text kind and hands it to the global list. Both constructors start
 * the life timer; Update raises alpha and, for the texture, advances the angle. Draw multiplies
 * alpha by the fade factor taken from the timer, so the two fades share one tint.
 */
#include "Framework/Code/Common/UI/Notification.h"

#include <algorithm>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/UI/Notifications.h"

namespace qrn {

namespace {
// A fresh notification reaches full strength in 1 / rate seconds.
constexpr float kFadeInRatePerSecond = 10.0f;

float FadeIn(float alpha, float step)
{
    return std::min(alpha + kFadeInRatePerSecond * step, 1.0f);
}

PackedColor WhiteAt(float alpha)
{
    return Color4(1.0f, 1.0f, 1.0f, alpha).ToPremultipliedRGBA8();
}
} // namespace

void Notification::Update(float) {}

bool Notification::IsDone() const
{
    return false;
}

void Notification::Start(float seconds)
{
    if (started)
        return;
    // The timer already holds the fade time, so the 1.7 s from a constructor make 2.5 s in all.
    // The flag makes later calls add nothing.
    started = true;
    timer += seconds;
}

float Notification::GetFadeFactor() const
{
    if (fadeTime <= 0.0f)
        return 1.0f;
    // Curves beyond the vocabulary draw nothing.
    if (ToNumber(fadeEasing) < 0 || ToNumber(fadeEasing) > ToNumber(EasingType::Zero))
        return 0.0f;
    // The curve is read from its end back to its start as the timer falls. With the default 0.8 s
    // fade, the clamp holds 1 while more is left, and at 0.4 s the linear curve gives 0.5.
    return EvaluateEasing(fadeEasing, std::min(std::max(timer / fadeTime, 0.0f), 1.0f));
}

void Notification::ShowText(const std::string& text, int32_t viewIndex)
{
    NotificationList* list = NotificationList::GetGlobal();
    if (list == nullptr || list->GetFont() == nullptr)
        return;
    boost::intrusive_ptr<TextLayout> layout(TextLayout::CreateLines(text, list->GetTextures(), list->GetFont(),
                                                                    kTextRect, kTextAlignment, kTextLayoutMode));
    auto notification = std::make_shared<FontLayoutNotification>(std::move(layout));
    // The view is set before Add, since from then on the list shares the object with the main
    // thread.
    notification->view = viewIndex;
    list->Add(std::move(notification));
}

FontLayoutNotification::FontLayoutNotification(boost::intrusive_ptr<TextLayout> layout_) : layout(std::move(layout_))
{
    Start(kShownSeconds);
}

void FontLayoutNotification::Update(float step)
{
    alpha = FadeIn(alpha, step);
}

fpVector2 FontLayoutNotification::GetSize() const
{
    return layout ? fpVector2(layout->bounds.width, layout->bounds.height) : fpVector2(0.0f, 0.0f);
}

void FontLayoutNotification::Draw(const fpVector2& position, RenderContext& context)
{
    if (!layout || context.quadBatch == nullptr)
        return;
    TextLayout::Draw(*layout, *context.quadBatch, WhiteAt(alpha * GetFadeFactor()),
                     Matrix4::Translation(position.x, position.y, 0.0f));
}

TextureNotification::TextureNotification(Texture texture_, float spinSpeed_, float scale_)
    : texture(std::move(texture_)), spinSpeed(spinSpeed_), scale(scale_)
{
    Start(kShownSeconds);
}

void TextureNotification::Update(float step)
{
    alpha = FadeIn(alpha, step);
    angle += spinSpeed * step;
}

fpVector2 TextureNotification::GetSize() const
{
    // The size of the upright icon; the turn is not counted, so it stays constant while the angle
    // changes.
    return fpVector2(texture.rect.width * scale, texture.rect.height * scale);
}

void TextureNotification::Draw(const fpVector2& position, RenderContext& context)
{
    if (context.quadBatch == nullptr)
        return;
    const fpVector2 size = GetSize();
    const PackedColor color = WhiteAt(alpha * GetFadeFactor());
    // The quad turns about its middle: the position lies half the scaled size from the corner,
    // while the origin is half the unscaled texture rectangle. For a texture 64 wide at scale 0.5
    // these are 16 and 32.
    context.quadBatch->AddRotated(texture, fpVector2(position.x + size.x * 0.5f, position.y + size.y * 0.5f), color,
                                  color, angle, fpVector2(texture.rect.width * 0.5f, texture.rect.height * 0.5f),
                                  fpVector2(scale, scale), 0, 0.0f);
}

} // namespace qrn
