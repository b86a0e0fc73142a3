/*
 * Runs one action button of the HUD: its icon, cooldown, item count and particle effects. The
 * constructor finds the child items and keeps their starting rects, from which SetScale computes
 * every later size. Drawing is split into steps: Draw leaves the counters out, DrawIcon adds the
 * texture, and DrawCounters and DrawEffects draw the rest, so the caller can put them on top of
 * the icon. shownCooldown and shownCount hold what the labels show and decide which counters are
 * drawn.
 */
#include "Game/Hud/ActionIcon.h"

#include <string>

#include "Framework/Code/Common/Graphics/PixelGrid.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// How long the battle ignores the pointer after it acted on an icon.
constexpr float kHudPointerSeconds = 1.0f;
// Effects on an icon are drawn smaller than the icon's own scale.
constexpr float kEffectScaleFactor = 0.75f;

fpVector2 CentreOf(const fpRect& rect)
{
    return {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
}

// Left and top edges inside, right and bottom outside.
bool Contains(const fpRect& rect, float x, float y)
{
    return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

// The result is relative to origin. A 10 by 10 rect at (30, 20) with its origin at (10, 10) and a
// scale of 2 becomes a 20 by 20 rect at (40, 20).
fpRect Scaled(const fpRect& rect, const fpRect& origin, float scale)
{
    return {(rect.x - origin.x) * scale, (rect.y - origin.y) * scale, rect.width * scale, rect.height * scale};
}

} // namespace

ActionIcon::ActionIcon(MenuComponents* components_, const MenuItemDescription& description, const SpriteRef& sprite_,
                       ParticleManager* particles)
    : MenuItem(components_, nullptr, description, sprite_, 0)
{
    // Null when the components are of another type, which HandleInput tests for.
    gameComponents = dynamic_cast<GameUIComponents*>(components);
    effects.manager = particles;
    actionItem = FindChildShared("action");
    // Setup ends here without an "action" child, so the other methods test each item before they
    // use it.
    if (!actionItem)
        return;
    actionRect = actionItem->screenRect;
    button = dynamic_cast<Button*>(actionItem->FindChild("button_action"));
    if (button != nullptr) {
        // The callback captures this, so the icon must stay at the same address for as long as the
        // button can fire.
        button->onActivate = [this] { OnButton(); };
        button->activateSound.clear();
        // A disabled action can still be clicked: the click shows why it cannot be used.
        button->focusWhenDisabled = true;
        button->activateWhenDisabled = true;
        buttonRect = button->screenRect;
        iconPanel = button->FindChild("panel_action_icon");
    }
    // The panel may sit inside the button or directly under the action item.
    if (iconPanel == nullptr)
        iconPanel = actionItem->FindChild("panel_action_icon");
    cooldownLabel = dynamic_cast<Label*>(actionItem->FindChild("label_action_cooldown"));
    if (cooldownLabel != nullptr)
        cooldownRect = cooldownLabel->layoutRect;
    consumablePanel = actionItem->FindChild("panel_action_consumable");
    consumableLabel = dynamic_cast<Label*>(actionItem->FindChild("label_action_consumable"));
    // The label may also be nested in the panel, a case DrawCounters has to tell apart.
    if (consumableLabel == nullptr && consumablePanel != nullptr)
        consumableLabel = dynamic_cast<Label*>(consumablePanel->FindChild("label_action_consumable"));
    // The count parts stay hidden until SetCount is called.
    if (consumablePanel != nullptr)
        consumablePanel->hidden = true;
    if (consumableLabel != nullptr) {
        consumableRect = consumableLabel->layoutRect;
        consumableLabel->hidden = true;
    }
}

ActionIcon::~ActionIcon() = default;

void ActionIcon::OnButton()
{
    if (clickCallback)
        clickCallback();
}

void ActionIcon::SetIcon(const ActionDefinition& definition)
{
    // Without assets the icon keeps the texture it had.
    if (components == nullptr || components->assets == nullptr)
        return;
    iconTexture = GetTextureHandler(*components->assets).GetTexture(definition.Icon.c_str());
}

void ActionIcon::Unfocus()
{
    if (button != nullptr)
        button->focused = false;
    armed = false;
}

void ActionIcon::SetCooldown(int32_t turns)
{
    // An unchanged value returns early, so the icon loses its focus only when the cooldown moves
    // to a new positive number, such as from 3 to 2.
    if (cooldownLabel == nullptr || turns == shownCooldown)
        return;
    if (turns <= 0) {
        cooldownLabel->SetText("");
        cooldownLabel->hidden = true;
    } else {
        // An action on cooldown cannot stay chosen.
        Unfocus();
        cooldownLabel->SetText(std::to_string(turns));
        cooldownLabel->hidden = false;
    }
    shownCooldown = turns;
}

void ActionIcon::SetCount(int32_t count)
{
    if (consumableLabel == nullptr)
        return;
    // The bar sends the count every step; the text is only made when it changes.
    if (count != shownCount || !consumableLabel->literalText) {
        shownCount = count;
        consumableLabel->SetText("x" + std::to_string(count));
    }
    consumableLabel->hidden = false;
    if (consumablePanel != nullptr)
        consumablePanel->hidden = false;
    if (!consumableLabel->sprite)
        return;
    // At a count of zero the label takes the icon panel's colour, so both look alike; otherwise it
    // goes back to white.
    const Color4 tint = count == 0 && iconPanel != nullptr ? iconPanel->GetColor() : Color4(1.0f, 1.0f, 1.0f, 1.0f);
    consumableLabel->sprite.sprite->SetColor(tint.r, tint.g, tint.b, tint.a);
}

void ActionIcon::SetScale(float scale)
{
    // Set before the test below, so effects scale even without an action item; a scale of 2 gives
    // them 1.5.
    effectScale = kEffectScaleFactor * scale;
    if (!actionItem)
        return;
    // Scaling starts from the stored rects, so repeated calls do not add up: 2 followed by 1
    // restores the first size.
    if (consumableLabel != nullptr)
        consumableLabel->SetRectUnanchored(Scaled(consumableRect, actionRect, scale));
    if (cooldownLabel != nullptr)
        cooldownLabel->SetRectUnanchored(Scaled(cooldownRect, actionRect, scale));
    // The button keeps its stored position and only its size is scaled.
    if (button != nullptr)
        button->SetRectUnanchored({buttonRect.x, buttonRect.y, buttonRect.width * scale, buttonRect.height * scale});
    if (actionItem->sprite)
        actionItem->sprite.sprite->SetScaleXY(scale, scale);
    const fpRect scaled{actionRect.x, actionRect.y, actionRect.width * scale, actionRect.height * scale};
    actionItem->SetRectUnanchored(scaled);
    // The icon takes the same rect as its action item, which keeps its own screenRect in step with
    // what is drawn.
    SetRectUnanchored(scaled);
}

fpVector2 ActionIcon::GetIconCentre() const
{
    if (iconPanel == nullptr || !actionItem || !actionItem->sprite)
        return CentreOf(screenRect);
    const fpRect& panel = iconPanel->screenRect;
    const fpVector2 scale = actionItem->sprite.sprite->scale;
    // SetScale does not resize the panel, so the sprite's scale is applied here. A panel at x =
    // 100 that is 40 wide has its centre at 130 for a scale of 1.5, before snapping.
    return SnapToPixel({panel.x + scale.x * panel.width * 0.5f, panel.y + scale.y * panel.height * 0.5f});
}

bool ActionIcon::HandleInput(UserInput& input)
{
    // This runs before the base class handles the input, which may change pressed. A release
    // counts only if the button was pressed, a tap counts by itself, and both need the pointer
    // inside the button.
    if (button != nullptr && ((input.pointerReleased && button->pressed) || input.tapped) &&
        Contains(button->screenRect, input.pointerX, input.pointerY) && gameComponents != nullptr &&
        gameComponents->world != nullptr)
        gameComponents->world->hudPointerTimer = kHudPointerSeconds;
    return MenuItem::HandleInput(input);
}

void ActionIcon::Update(const FrameParams& params)
{
    MenuItem::Update(params);
    // Placed after the base update, so the effects follow the position the icon has in this step.
    effects.SetPosition(iconPanel != nullptr ? GetIconCentre() : CentreOf(screenRect));
    effects.SetScale(effectScale);
    effects.Update(params.step);
}

void ActionIcon::Draw(RenderContext& context)
{
    // Only counters visible at this point are noted, so the restore below cannot reveal one that
    // was hidden already.
    const bool holdCooldown = cooldownLabel != nullptr && shownCooldown > 0 && !cooldownLabel->hidden;
    const bool holdPanel = consumablePanel != nullptr && shownCount >= 0 && !consumablePanel->hidden;
    const bool holdLabel = consumableLabel != nullptr && shownCount >= 0 && !consumableLabel->hidden;
    if (holdCooldown)
        cooldownLabel->hidden = true;
    if (holdPanel)
        consumablePanel->hidden = true;
    if (holdLabel)
        consumableLabel->hidden = true;
    MenuItem::Draw(context);
    // The flags must be back before DrawCounters runs, because it skips hidden items.
    if (holdCooldown)
        cooldownLabel->hidden = false;
    if (holdPanel)
        consumablePanel->hidden = false;
    if (holdLabel)
        consumableLabel->hidden = false;
}

void ActionIcon::DrawIcon(RenderContext& context, float textureScale)
{
    if (!iconTexture.physical || iconPanel == nullptr || context.quadBatch == nullptr)
        return;
    fpVector2 scale{1.0f, 1.0f};
    if (actionItem && actionItem->sprite)
        scale = actionItem->sprite.sprite->scale;
    // Half the texture size as origin centres the quad on the icon, and the panel's colour tints
    // it. The two scales multiply: 1.5 on the sprite and 0.5 for the texture give 0.75.
    iconQuad_.AddScaled(*context.quadBatch, iconTexture, {scale.x * textureScale, scale.y * textureScale},
                        GetIconCentre(), iconPanel->GetPackedColor(),
                        {iconTexture.rect.width * 0.5f, iconTexture.rect.height * 0.5f});
}

void ActionIcon::DrawCounters(RenderContext& context)
{
    if (hidden)
        return;
    if (cooldownLabel != nullptr && shownCooldown > 0 && !cooldownLabel->hidden)
        cooldownLabel->Draw(context);
    // A negative count means there is no count to show; the cooldown above is drawn either way.
    if (shownCount < 0)
        return;
    if (consumablePanel != nullptr && !consumablePanel->hidden)
        consumablePanel->Draw(context);
    // A label inside the panel was drawn with it.
    if (consumableLabel != nullptr && !consumableLabel->hidden && consumableLabel->parent != consumablePanel)
        consumableLabel->Draw(context);
}

// Draw does not draw the effects, so they need this separate call.
void ActionIcon::DrawEffects(RenderContext& context)
{
    effects.Draw(context);
}

} // namespace qrn
