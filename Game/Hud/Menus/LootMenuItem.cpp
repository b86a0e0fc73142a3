/*
 * Shows one loot entry as an icon over a glow and keeps the timers that animate it. SetLoot picks
 * the icon, the glow and the closed or opened state from the entry, and the icon itself arrives
 * later through OnTextureLoaded. Update moves the press, focus, glow and pop timers by the frame's
 * step; Draw turns them into scales and an alpha without changing them. The entry is a plain
 * pointer the item does not own.
 */
#include "Game/Hud/Menus/LootMenuItem.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Audio/SoundPlayer.h"
#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Core/Matrix.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Battle/LootList.h"
#include "Game/Hud/Menus/LootRarity.h"

namespace qrn {

namespace {

SpriteRef MakeSprite(SpriteManager* set)
{
    return SpriteRef(set != nullptr ? set->CreateSprite(LootMenuItem::kSprite) : nullptr);
}

fpVector2 CentreOf(const fpRect& rect)
{
    return fpVector2(rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f);
}

// Eases in over the first half and back out over the second.
float InAndOut(float t, EasingType in, EasingType out)
{
    // Each half is stretched to a full run from 0 to 1: a t of 0.25 evaluates the first easing at
    // 0.5, and 0.75 evaluates the second at 0.5.
    return t < 0.5f ? EvaluateEasing(in, t / 0.5f) : EvaluateEasing(out, (t - 0.5f) * 2.0f);
}

} // namespace

LootMenuItem::LootMenuItem(SpriteManager* set, MenuComponents* components_, MenuItem* parent_,
                           const fpVector2& position, ParticleManager* particles_, IngameEffects* effects_)
    : Button(components_, parent_, MenuItemDescription(), MakeSprite(set)), particles(particles_), effects(effects_)
{
    activateSound = kSelectSound;
    // Saved before the next call replaces the rectangle. A 200 by 100 item at position (400, 50)
    // gets its corner at (300, 0).
    spriteBounds = layoutRect;
    SetRectUnanchored(fpRect(position.x - spriteBounds.width * 0.5f, position.y - spriteBounds.height * 0.5f,
                             spriteBounds.width, spriteBounds.height));
}

LootMenuItem::~LootMenuItem() = default;

void LootMenuItem::SetLoot(LootListEntry* entry_)
{
    entry = entry_;
    opened = entry == nullptr || entry->children.empty();
    const std::string wanted = entry != nullptr ? entry->portrait : std::string();
    // The same portrait again keeps the icon already loaded or on its way. A new one clears the
    // icon at once, so the old picture does not stand for the new entry.
    if (wanted != requestedTexture) {
        requestedTexture = wanted;
        icon = Texture();
        PumpedWorkQueue* mainQueue = GetMainThreadQueue();
        if (!wanted.empty() && components != nullptr && components->assets != nullptr && mainQueue != nullptr) {
            // The load can finish after the item is gone, so the callback holds only a weak
            // reference. The item must already be owned by a shared pointer here, or the reference
            // is empty and the texture is dropped.
            std::weak_ptr<MenuItem> alive = weak_from_this();
            GetTextureHandler(*components->assets)
                .LoadTextureAsync(
                    wanted,
                    [alive](const Texture& texture) {
                        if (const std::shared_ptr<MenuItem> item = alive.lock())
                            static_cast<LootMenuItem&>(*item).OnTextureLoaded(texture);
                    },
                    *mainQueue);
        }
    }
    rarity = entry != nullptr ? LootEntryMaxRarity(*entry) : kLootPlainRarity;
    glow.reset();
    const LootRarityLook* look = FindLootRarityLook(rarity);
    if (look != nullptr && particles != nullptr)
        glow = particles->CreateEffect(look->glowEffect);
}

void LootMenuItem::OnTextureLoaded(const Texture& texture)
{
    // Loads can finish out of order; one asked for before the portrait changed is dropped here.
    if (std::string_view(texture.name.c_str()) != requestedTexture)
        return;
    icon = texture;
}

void LootMenuItem::StartPop(float seconds)
{
    popTimer = seconds;
    popLength = seconds;
}

void LootMenuItem::AddOpeningEffect(const char* name)
{
    if (name == nullptr || particles == nullptr)
        return;
    if (std::shared_ptr<ParticleEffect> effect = particles->CreateEffect(name))
        openingEffects.push_back(std::move(effect));
}

void LootMenuItem::OnActivate()
{
    if (!opened) {
        Button::OnActivate();
        return;
    }
    if (components != nullptr && components->sound != nullptr)
        components->sound->Play(kSelectSound, 0, fpVector3(0.0f, 0.0f, 0.0f), 1.0f, 1.0f);
    pressPulse = kPressPulseSeconds;
}

bool LootMenuItem::HandleInput(UserInput& input)
{
    const std::shared_ptr<MenuItem> self = HoldDuringPass(*this);
    const fpRect& r = screenRect;
    const bool inside = input.pointerX >= r.x && input.pointerX < r.x + r.width && input.pointerY >= r.y &&
                        input.pointerY < r.y + r.height;
    // The button's own handling would open it a second time for the same tap.
    if (input.tapped && inside && focusedInRow && !opened && !disabled) {
        if (onActivate) {
            // A copy is called, because the callback may replace onActivate while it runs, which
            // would destroy the function being executed.
            const std::function<void()> callback = onActivate;
            callback();
        }
        return true;
    }
    return Button::HandleInput(input);
}

void LootMenuItem::Update(const FrameParams& params)
{
    const float dt = params.step;
    Button::Update(params);
    pressPulse = std::max(pressPulse - dt, 0.0f);
    // Rises from 0 to 0.25 in 0.125 seconds while focused and falls back in 0.25 seconds.
    focusGlow = std::clamp(focusGlow + (focusedInRow ? kFocusGlowRise * dt : -dt), 0.0f, kMaxFocusGlow);
    // The glow keeps its strength until the item is both open and looked at, then takes one second
    // to fade from full.
    if (examined && opened)
        glowFade = std::max(glowFade - dt, 0.0f);
    popTimer = std::max(popTimer - dt, 0.0f);
    if (glow != nullptr)
        glow->Update(dt);
    for (const std::shared_ptr<ParticleEffect>& effect : openingEffects)
        effect->Update(dt);
    openingEffects.remove_if([](const std::shared_ptr<ParticleEffect>& effect) { return effect->IsFinished(); });
}

float LootMenuItem::IconScale() const
{
    // The factor 4 maps the focus glow's range of 0 to 0.25 onto 0 to 1, so the icon goes from
    // half to full size.
    float scale = 0.5f + 0.5f * EvaluateEasing(EasingType::SmoothStep, focusGlow * 4.0f);
    if (pressPulse > 0.0f) {
        const float pressed =
            InAndOut(pressPulse / kPressPulseSeconds, EasingType::SmoothQuadratic, EasingType::InvQuadratic);
        scale *= 1.0f - 0.1f * pressed;
    }
    return scale;
}

float LootMenuItem::PopScale() const
{
    if (!(popTimer > 0.0f && popLength > 0.0f))
        return 0.0f;
    // Runs from 0 to 1 as the timer falls: with a length of 0.15 and 0.075 seconds left it is 0.5,
    // where growing turns into shrinking.
    const float u = 1.0f - popTimer / popLength;
    return kPopScale * InAndOut(u, EasingType::SmoothQuadratic, EasingType::InvSmoothQuadratic);
}

void LootMenuItem::DrawEffect(RenderContext& context, ParticleEffect& effect, float scale, uint8_t alpha) const
{
    QuadBatch& batch = *context.quadBatch;
    effect.SetPosition(CentreOf(screenRect));
    effect.SetScale(scale);
    effect.SetColor(PackedColor(255, 255, 255, alpha));
    // Quads already queued must go out under the old blend mode before additive starts. The effect
    // is then flushed in turn and alpha blending restored for whatever draws next.
    batch.Flush();
    batch.Begin(Matrix4::Identity(), ToNumber(BlendMode::Additive));
    effect.Draw(batch, Matrix4::Identity());
    batch.Flush();
    batch.Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
}

void LootMenuItem::Draw(RenderContext& context)
{
    if (hidden || culled)
        return;
    Button::Draw(context);
    if (context.quadBatch == nullptr)
        return;
    const float scale = IconScale();
    if (glow != nullptr)
        DrawEffect(context, *glow, scale, static_cast<uint8_t>(std::lround(std::clamp(glowFade, 0.0f, 1.0f) * 255.0f)));
    if (icon.physical) {
        // The pop is added rather than multiplied, so it grows the icon by the same amount whether
        // focused or not.
        const float shown = scale + PopScale();
        const fpVector2 centre = CentreOf(screenRect);
        context.quadBatch->AddScaled(icon, {shown, shown}, {std::round(centre.x), std::round(centre.y)},
                                     GetColor().ToPremultipliedRGBA8(),
                                     {std::round(icon.rect.width * 0.5f), std::round(icon.rect.height * 0.5f)});
    }
    // Drawn last so they lie over the icon, at full size and alpha whatever the focus or glow.
    for (const std::shared_ptr<ParticleEffect>& effect : openingEffects)
        DrawEffect(context, *effect, 1.0f, 255);
}

} // namespace qrn
