/*
 * Steps a sprite through its four labels. JumpTo is the one place that changes the label, while
 * Show, Hide and Update decide whether the current one may be left. Once in "outro" the icon stays
 * there: neither Show, Hide nor Update leads out of it.
 */
#include "Game/Hud/Menus/MissionInfoIcon.h"

#include <string_view>
#include <utility>

namespace qrn {

MissionInfoIcon::MissionInfoIcon(SpritePtr sprite) : sprite_(std::move(sprite))
{
    JumpTo(kFrozen);
}

void MissionInfoIcon::JumpTo(const char* label)
{
    label_ = label;
    if (!sprite_)
        return;
    sprite_->GotoLabel(label);
    // "intro" and "outro" play once: the first hands over to "idle", the second stays at its end.
    const bool once = label_ == kIntro || label_ == kOutro;
    if (Sprite* child = sprite_->GetVisibleChild()) {
        child->RestartChildren();
        child->GotoAndPlay(0, once);
        child->finished = false;
    }
}

void MissionInfoIcon::Show(bool animated)
{
    if (label_ == kFrozen)
        JumpTo(animated ? kIntro : kIdle);
}

void MissionInfoIcon::Hide(bool animated)
{
    // A Hide during "intro" is ignored, so the reveal runs on to "idle".
    if (label_ == kIdle || label_ == kFrozen)
        JumpTo(animated ? kOutro : kFrozen);
}

void MissionInfoIcon::Update(float dt)
{
    if (!sprite_)
        return;
    const Sprite* child = sprite_->GetVisibleChild();
    // A label without a visible child counts as stopped, so such an "intro" goes to "idle" at the
    // next Update.
    const bool stopped = child == nullptr || !child->playing;
    if (stopped && label_ == kIntro)
        JumpTo(kIdle);
    sprite_->Update(dt, false, true);
}

void MissionInfoIcon::Draw(ITextureBatch& batch)
{
    if (sprite_)
        sprite_->Draw(batch);
}

void MissionInfoIcon::SetPosition(const fpVector2& position)
{
    if (sprite_)
        sprite_->SetPosition(position.x, position.y);
}

void MissionInfoIcon::SetAlpha(float alpha)
{
    if (sprite_)
        sprite_->SetAlpha(alpha);
}

} // namespace qrn
