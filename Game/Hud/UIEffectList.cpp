/*
 * Keeps the running particle effects of one widget in a list and hands the widget's position,
 * scale, time and drawing on to each. Effects join through Spawn and leave in Update once they
 * report themselves finished, so a name refused as a duplicate becomes free again only after such
 * an Update.
 */
#include "Game/Hud/UIEffectList.h"

#include <algorithm>

#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"

namespace qrn {

bool UIEffectList::Contains(std::string_view name) const
{
    return std::any_of(effects.begin(), effects.end(), [name](const std::shared_ptr<ParticleEffect>& effect) {
        return std::string_view(effect->GetDefinition().name.c_str()) == name;
    });
}

bool UIEffectList::Spawn(std::string_view name, bool allowDuplicate)
{
    if (!allowDuplicate && Contains(name))
        return false;
    if (manager != nullptr)
        if (std::shared_ptr<ParticleEffect> effect = manager->CreateEffect(name))
            effects.push_back(std::move(effect));
    // A name the set lacks still counts as played: the widget's cue must not retry every step.
    return true;
}

void UIEffectList::SetPosition(const fpVector2& point)
{
    for (const std::shared_ptr<ParticleEffect>& effect : effects)
        effect->SetPosition(point);
}

void UIEffectList::SetScale(float scale)
{
    for (const std::shared_ptr<ParticleEffect>& effect : effects)
        effect->SetScale(scale);
}

void UIEffectList::Update(float seconds)
{
    for (const std::shared_ptr<ParticleEffect>& effect : effects)
        effect->Update(seconds);
    // Erased after the advance, so an effect that ends in this step is gone before the next draw.
    std::erase_if(effects, [](const std::shared_ptr<ParticleEffect>& effect) { return effect->IsFinished(); });
}

void UIEffectList::Draw(RenderContext& context)
{
    // Leaving early also keeps the caller's batch state as it was, instead of switching it to
    // alpha blending.
    if (effects.empty() || context.quadBatch == nullptr)
        return;
    QuadBatch& batch = *context.quadBatch;
    const Matrix4 identity = Matrix4::Identity();
    // Quads already queued belong to the caller's blend mode and must go out before the switch.
    // The second flush does the same for the effects before alpha blending begins.
    batch.Flush();
    batch.Begin(identity, ToNumber(BlendMode::Premultiplied));
    for (const std::shared_ptr<ParticleEffect>& effect : effects)
        effect->Draw(batch, identity);
    batch.Flush();
    batch.Begin(identity, ToNumber(BlendMode::Alpha));
}

} // namespace qrn
