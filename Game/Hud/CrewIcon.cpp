/*
 * Shows one crew member's state and plays it forward in time. The setters only store targets:
 * SetHealth keeps the fraction the bar should reach, SetModifierIcons the icons to cycle through,
 * and the owner writes shade and selected directly. Update then eases the bar, applies a changed
 * shade, turns the icon cycle and moves the effects along. Drawing takes two calls in order: Draw
 * paints the layout without the modifier panel and dead overlay, and DrawExtras adds the picture
 * with those two on top.
 */
#include "Game/Hud/CrewIcon.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Graphics/PixelGrid.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Bar.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/World/Actor.h"

namespace qrn {

namespace {

fpVector2 CentreOf(const fpRect& rect)
{
    return {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
}

PackedColor ScaledByAlpha(PackedColor colour, float alpha)
{
    // The clamp comes before the cast because converting a float outside 0 to 255 to a byte is
    // undefined. A byte of 200 at alpha 0.5 becomes 100, and the alpha byte is scaled like the
    // others.
    const auto scale = [alpha](uint8_t byte) {
        return static_cast<uint8_t>(std::clamp(static_cast<float>(byte) * alpha, 0.0f, 255.0f));
    };
    return PackedColor(scale(colour.r()), scale(colour.g()), scale(colour.b()), scale(colour.a()));
}

void TintSprite(MenuItem* item, PackedColor colour)
{
    if (item == nullptr || !item->sprite)
        return;
    item->sprite.sprite->SetColor(colour.r() / 255.0f, colour.g() / 255.0f, colour.b() / 255.0f, colour.a() / 255.0f);
}

} // namespace

CrewIcon::CrewIcon(MenuComponents* components_, const MenuItemDescription& description, const SpriteRef& sprite_,
                   ParticleManager* particles)
    : MenuItem(components_, nullptr, description, sprite_, 0)
{
    effects.manager = particles;
    // Without this child the constructor stops early, so every pointer below stays null and the
    // later methods skip what depends on them.
    iconItem = FindChildShared("crew_icon");
    if (!iconItem)
        return;
    // Taken before any scaling. SetScale works from this rectangle and buttonRect each time, so
    // repeated calls do not compound.
    iconRect = iconItem->screenRect;
    healthBar = dynamic_cast<Bar*>(iconItem->FindChild("bar_health_bar"));
    if (healthBar != nullptr)
        healthBar->endcapMode = false;
    button = dynamic_cast<Button*>(iconItem->FindChild("button_crewui"));
    if (button != nullptr) {
        button->onActivate = [this] { OnButton(); };
        button->stateAsSegment = true;
        buttonRect = button->screenRect;
    }
    modifierPanel = iconItem->FindChild("panel_modifiers");
    framePanel = iconItem->FindChild("panel_frame");
    deadFramePanel = iconItem->FindChild("panel_frame_dead");
    deadOverlay = iconItem->FindChild("panel_overlay_dead");
    ShowHealthPanels();
}

CrewIcon::~CrewIcon() = default;

void CrewIcon::OnButton()
{
    // The look follows the active unit, not the click.
    if (button != nullptr)
        button->focused = selected;
    if (clickCallback)
        clickCallback();
}

void CrewIcon::SetPortrait(std::string_view textureName)
{
    if (components == nullptr || components->assets == nullptr || textureName.empty())
        return;
    portrait = GetTextureHandler(*components->assets).FindTexture(textureName);
}

void CrewIcon::ShowHealthPanels()
{
    // IsDead reads the target and not the bar's value, so the dead look appears at once while the
    // bar may still be easing down.
    const bool dead = IsDead();
    if (framePanel != nullptr)
        framePanel->hidden = dead;
    if (deadFramePanel != nullptr)
        deadFramePanel->hidden = !dead;
    if (deadOverlay != nullptr)
        deadOverlay->hidden = !dead;
}

void CrewIcon::SetHealth(int32_t hitPoints, int32_t maxHitPoints, bool immediate)
{
    // hp / 0 would be NaN or infinite, which the bar keeps and which shows a dead unit alive.
    healthTarget = maxHitPoints > 0 ? static_cast<float>(hitPoints) / static_cast<float>(maxHitPoints) : 0.0f;
    if (immediate && healthBar != nullptr)
        healthBar->SetValue(healthTarget);
    ShowHealthPanels();
}

void CrewIcon::SetModifierIcons(const Actor& unit)
{
    modifierIcons.clear();
    TextureHandler* textures =
        components != nullptr && components->assets != nullptr ? &GetTextureHandler(*components->assets) : nullptr;
    if (textures != nullptr) {
        for (const auto& [name, instances] : unit.modifiers) {
            for (const ModifierInstance& instance : instances) {
                if (!instance.active || instance.definition == nullptr || instance.definition->Icon.empty())
                    continue;
                Texture icon = textures->FindTexture(instance.definition->Icon.c_str());
                if (icon.physical)
                    modifierIcons.push_back(std::move(icon));
            }
        }
    }
    // The index survives a refresh while it still fits, so refilling the list each frame does not
    // restart the cycle. With index 2 and only two icons left, it goes back to 0.
    if (modifierIndex >= static_cast<int32_t>(modifierIcons.size())) {
        modifierIndex = 0;
        modifierTimer = 0.0f;
    }
}

void CrewIcon::SetScale(float scale)
{
    if (!iconItem)
        return;
    if (iconItem->sprite)
        iconItem->sprite.sprite->SetScaleXY(scale, scale);
    if (button != nullptr)
        button->SetRectUnanchored(
            {buttonRect.x * scale, buttonRect.y * scale, buttonRect.width * scale, buttonRect.height * scale});
    const fpRect scaled{iconRect.x, iconRect.y, iconRect.width * scale, iconRect.height * scale};
    // Only the size says whether the scale moved: the row places the portrait afterwards.
    if (!NearlyEqualRects({layoutRect.x, layoutRect.y, scaled.width, scaled.height}, layoutRect))
        SetRectUnanchored(scaled);
    iconScale = scale;
}

void CrewIcon::Update(const FrameParams& params)
{
    MenuItem::Update(params);
    if (healthBar != nullptr) {
        const float value = healthBar->GetValue();
        // The rate is a fraction of the full bar, so with a step of 0.1 s the bar moves 0.05, and
        // going from 1.0 to 0.5 takes a second. The last move lands exactly on the target instead
        // of swinging around it.
        const float step = kHealthEaseRate * params.step;
        const float gap = healthTarget - value;
        healthBar->SetValue(std::abs(gap) <= step ? healthTarget : value + std::copysign(step, gap));
    }
    // Sprites are retinted only when the shade changes. The same value goes into all four
    // channels, alpha included, and DrawExtras reuses shadeColor for the picture and modifier
    // icon.
    if (shade != appliedShade) {
        appliedShade = shade;
        shadeColor = PackedColor(shade, shade, shade, shade);
        TintSprite(framePanel, shadeColor);
        TintSprite(healthBar, shadeColor);
    }
    if (modifierIcons.size() >= 2) {
        modifierTimer += params.step;
        if (modifierTimer >= kModifierSeconds) {
            // Subtracting keeps the time left over: a timer at 1.45 with a step of 0.1 reaches
            // 1.55 and goes on from 0.05, so the icons keep their pace.
            modifierTimer -= kModifierSeconds;
            modifierIndex = (modifierIndex + 1) % static_cast<int32_t>(modifierIcons.size());
        }
    } else {
        modifierTimer = 0.0f;
    }
    effects.SetPosition(CentreOf(screenRect));
    effects.SetScale(iconScale);
    effects.Update(params.step);
}

void CrewIcon::Draw(RenderContext& context)
{
    // Both panels are hidden only for the base draw and then restored, so that the picture drawn
    // later does not cover them. A panel that was already hidden is left alone.
    const bool holdModifiers = modifierPanel != nullptr && !modifierPanel->hidden;
    const bool holdOverlay = deadOverlay != nullptr && !deadOverlay->hidden && IsDead();
    if (holdModifiers)
        modifierPanel->hidden = true;
    if (holdOverlay)
        deadOverlay->hidden = true;
    MenuItem::Draw(context);
    if (holdModifiers)
        modifierPanel->hidden = false;
    if (holdOverlay)
        deadOverlay->hidden = false;
}

void CrewIcon::DrawExtras(RenderContext& context, float textureScale)
{
    if (context.quadBatch == nullptr || hidden)
        return;
    // The shade is multiplied by this item's own alpha, so the picture and modifier icon fade
    // together with the portrait.
    const PackedColor colour = ScaledByAlpha(shadeColor, GetColor().a);
    if (portrait.physical && framePanel != nullptr && framePanel->sprite) {
        fpVector2 scale{1.0f, 1.0f};
        if (iconItem && iconItem->sprite)
            scale = iconItem->sprite.sprite->scale;
        const fpRect& frame = framePanel->screenRect;
        // The quad is centred on the scaled frame: a frame at x 100, 80 wide, at scale 0.5 gives
        // 100 + 0.5 * 80 * 0.5 = 120. The origin passed below is the middle of the texture, to
        // match.
        const fpVector2 centre =
            SnapToPixel({frame.x + scale.x * frame.width * 0.5f, frame.y + scale.y * frame.height * 0.5f});
        portraitQuad_.AddScaled(*context.quadBatch, portrait, {scale.x * textureScale, scale.y * textureScale}, centre,
                                colour, {portrait.rect.width * 0.5f, portrait.rect.height * 0.5f});
    }
    // The panel is drawn only together with an icon, so a unit without modifiers shows no empty
    // panel.
    if (modifierPanel != nullptr && modifierIndex >= 0 && modifierIndex < static_cast<int32_t>(modifierIcons.size())) {
        modifierPanel->hidden = false;
        modifierPanel->Draw(context);
        const Texture& icon = modifierIcons[static_cast<size_t>(modifierIndex)];
        const fpRect& panel = modifierPanel->screenRect;
        // The icon is fitted to the panel's height: a 48 high icon in a 24 high panel is drawn at
        // 0.5. An icon of no height gets scale 0 instead of a division by zero.
        const float scale = icon.rect.height > 0.0f ? panel.height / icon.rect.height : 0.0f;
        modifierQuad_.AddScaled(*context.quadBatch, icon, {scale, scale}, {panel.x, panel.y}, colour, {0.0f, 0.0f});
    }
    if (deadOverlay != nullptr && IsDead()) {
        deadOverlay->hidden = false;
        deadOverlay->Draw(context);
    }
}

} // namespace qrn
