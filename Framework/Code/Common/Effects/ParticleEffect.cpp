/*
 * Builds, restarts and queries a tree of emitter nodes that mirrors the definition tree. The
 * constructor runs Reset and then Init, and Init constructs the child nodes, so one construction
 * builds everything below it. All nodes hold the same common block, which neither Reset nor Init
 * changes: a stopped effect is still stopped after a restart.
 */
#include "Framework/Code/Common/Effects/ParticleEffect.h"

#include <algorithm>

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"
#include "Framework/Code/Common/Graphics/TextureSet.h"

namespace qrn {

ParticleEffect::ParticleEffect(const ParticleEffectDefinition& definition, AssetHandler* assets,
                               const TextureSet* textureSet, std::shared_ptr<ParticleCommon> common)
    : definition_(&definition), assets_(assets), textureSet_(textureSet), common_(std::move(common))
{
    QRN_ASSERT(common_ != nullptr, "a particle effect needs its common block");
    Reset();
    Init();
}

void ParticleEffect::Reset()
{
    bounds = fpBox::Empty();
    particles_.clear();
    motions_.clear();
    lifetimes_.clear();
    elapsedTime = 0.0;
    spawnDelay = 0.0f;
    emitterTime = 0.0f;
    spawnAccumulator = 0.0f;
    emittedCount = 0;
    particleBudget = 0;
    children_.clear();
    offset_ = fpVector2{};
}

void ParticleEffect::Init()
{
    Random* random = GetGlobalRandom();
    QRN_ASSERT(random != nullptr, "particle effects draw from the global generator");
    if (random != nullptr)
        RestartEmitter(*random);
    if (textureSet_ != nullptr)
        TextureSet::Find(*textureSet_, definition_->texture, texture_);
    // Init without a Reset before it finds the children in place and only starts them again; after
    // Reset the list is empty and is rebuilt. A leaf matches with 0 and 0 and returns here.
    if (children_.size() == definition_->children.size()) {
        for (const auto& child : children_)
            child->Init();
        return;
    }
    children_.clear();
    children_.reserve(definition_->children.size());
    for (const ParticleEffectDefinition& child : definition_->children)
        children_.push_back(std::make_shared<ParticleEffect>(child, assets_, textureSet_, common_));
}

bool ParticleEffect::IsEnabled() const
{
    // Read through the pointer at each call, so a changed level counts at once. A node of level 2
    // is off at level 1 and on at level 2.
    const std::int32_t level = common_->qualityLevel != nullptr ? *common_->qualityLevel : kDefaultParticleQualityLevel;
    return definition_->qualityLevel <= level;
}

bool ParticleEffect::IsFinished() const
{
    // A node the quality level switches off is frozen: it will never show anything.
    if (!IsEnabled())
        return true;
    if (!definition_->isGroup) {
        // Stopping ends emission but not the particles already alive: the node is finished once
        // they are gone.
        if (!common_->stopped && (CanEmit() || definition_->particleInfinite))
            return false;
        if (!particles_.empty())
            return false;
    }
    for (const auto& child : children_) {
        if (!child->IsFinished())
            return false;
    }
    return true;
}

} // namespace qrn
