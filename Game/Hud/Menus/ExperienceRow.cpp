/*
 * Shows one crew member's line in the experience list: portrait, level, points and a bar. The
 * constructor looks up the parts in the row's sprite and picks the living or dead look once. From
 * then on the owning list drives it through SetValues or SetMaxLevel for the contents and SetAlpha
 * for the fade. The portrait is not a child item, so Draw paints it by hand and has to apply the
 * fade and the layering itself.
 */
#include "Game/Hud/Menus/ExperienceRow.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/UI/Bar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/Menus/MenuLooks.h"
#include "Game/Rules/LocalizedText.h"

namespace qrn {

namespace {

SpriteRef RowSprite(SpriteManager* set, const fpVector2& position)
{
    // Without a sprite set the row gets an empty sprite reference, which is why SetAlpha checks
    // for one.
    return SpriteRef(set != nullptr ? set->CreateSpriteAt(ExperienceRow::kLayout, position)
                                    : boost::intrusive_ptr<Sprite>());
}

} // namespace

ExperienceRow::ExperienceRow(const fpVector2& position, MenuComponents* components_, MenuItem* parent_,
                             SpriteManager* set, Texture portrait_, bool alive_)
    : MenuItem(components_, parent_, MenuItemDescription(), RowSprite(set, position)), portrait(std::move(portrait_)),
      alive(alive_)
{
    frameCrew = FindChild("panel_frame_crew");
    frameCrewDead = FindChild("panel_frame_crew_dead");
    overlayDead = FindChild("panel_overlay_dead");
    expLabel = dynamic_cast<Label*>(FindChild("label_exp"));
    levelLabel = dynamic_cast<Label*>(FindChild("label_level"));
    bar = dynamic_cast<Bar*>(FindChild("bar_exp"));
    // Both looks depend on a portrait: without one the living frame, the dead frame and the
    // overlay all stay hidden.
    const bool hasPortrait = portrait.physical != nullptr;
    if (frameCrew != nullptr)
        frameCrew->hidden = !alive || !hasPortrait;
    for (MenuItem* dead : {frameCrewDead, overlayDead})
        if (dead != nullptr)
            dead->hidden = alive || !hasPortrait;
    if (!alive)
        rowColour = Color4(1.0f, 1.0f, 1.0f, kDeadAlpha);
    if (bar != nullptr)
        bar->endcapMode = true;
}

ExperienceRow::~ExperienceRow() = default;

void ExperienceRow::SetValues(float shown, int32_t levelThreshold, int32_t nextThreshold, int32_t level)
{
    if (expLabel != nullptr) {
        // The count is cut to whole points and capped: 149.7 toward 200 reads "149 / 200", and
        // 205.3 reads "200 / 200".
        const int32_t whole = std::min(static_cast<int32_t>(shown), nextThreshold);
        expLabel->SetText(std::to_string(whole) + " / " + std::to_string(nextThreshold));
    }
    if (levelLabel != nullptr)
        levelLabel->SetArgument(0, std::to_string(level));
    if (bar != nullptr) {
        // The bar covers the current level alone: with thresholds 100 and 200, a count of 150
        // gives 0.5.
        const float span = static_cast<float>(nextThreshold - levelThreshold);
        // Equal thresholds leave nothing to fill toward: the bar shows full.
        bar->SetValue(span > 0.0f ? (shown - static_cast<float>(levelThreshold)) / span : 1.0f);
    }
}

void ExperienceRow::SetMaxLevel(int32_t level)
{
    if (expLabel != nullptr)
        expLabel->SetText(Localize(kMaxLevelKey));
    if (levelLabel != nullptr)
        levelLabel->SetArgument(0, std::to_string(level));
    if (bar != nullptr) {
        // SetValues does not clear this flag, so a row once shown at its maximum keeps a disabled
        // bar.
        bar->disabled = true;
        bar->SetValue(1.0f);
    }
}

void ExperienceRow::SetAlpha(float value)
{
    // Kept as well as passed on, because Draw needs it for the portrait's tint.
    alpha = std::clamp(value, 0.0f, 1.0f);
    if (sprite.sprite != nullptr)
        sprite.sprite->SetAlpha(alpha);
    for (MenuItem* item : {static_cast<MenuItem*>(expLabel), static_cast<MenuItem*>(levelLabel),
                           static_cast<MenuItem*>(bar), overlayDead})
        SetItemAlpha(item, alpha);
}

void ExperienceRow::Update(const FrameParams& params)
{
    MenuItem::Update(params);
}

void ExperienceRow::Draw(RenderContext& context)
{
    const bool deadPortrait = !alive && portrait.physical != nullptr && overlayDead != nullptr;
    const bool overlayWasHidden = deadPortrait && overlayDead->hidden;
    // The overlay must lie over the portrait, but the portrait is drawn after the children. It is
    // therefore hidden during the normal pass and drawn on its own at the end.
    if (deadPortrait)
        overlayDead->hidden = true;
    MenuItem::Draw(context);
    if (portrait.physical != nullptr && frameCrew != nullptr && context.quadBatch != nullptr && !hidden) {
        const float scale = MenuDefinition::FindDefault().UITextureScale[0];
        const fpRect& frame = frameCrew->screenRect;
        Color4 tint = rowColour;
        // The fade multiplies the row colour's own alpha, so a dead member's portrait stays
        // fainter than a living one throughout the fade.
        tint.a *= alpha;
        // Centre and origin are rounded to whole units: a frame at x 10 with width 45 has its
        // centre at 32.5, which becomes 33.
        context.quadBatch->AddScaled(
            portrait, {scale, scale},
            {std::round(frame.x + frame.width * 0.5f), std::round(frame.y + frame.height * 0.5f)},
            tint.ToPremultipliedRGBA8(),
            {std::round(portrait.rect.width * 0.5f), std::round(portrait.rect.height * 0.5f)});
    }
    if (deadPortrait) {
        // The earlier state is put back before drawing, so an overlay that was hidden stays hidden
        // and the next frame starts from the same flags.
        overlayDead->hidden = overlayWasHidden;
        if (!overlayDead->hidden)
            overlayDead->Draw(context);
    }
}

} // namespace qrn
