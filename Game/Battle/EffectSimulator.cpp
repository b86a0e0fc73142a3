/*
 * Keeps effects in step with the world around them. Update walks the registry's effects, retires
 * or rearms the finished ones and sends the attached ones through UpdateAttachment, which tries
 * the bone or the muzzle first and falls back to the anchor entity itself. SendEvent switches
 * effects by event name between updates. Both work through flags on the effect, such as on,
 * finished, restart and anchorLost.
 */
#include "Game/Battle/EffectSimulator.h"

#include <box2d/box2d.h>

#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/World/Actor.h"
#include "Game/World/Effect.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr const char* kMuzzle = "Muzzle";

} // namespace

EffectSimulator::EffectSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}

void EffectSimulator::Update()
{
    // Destruction only queues, so the registry is not changed while it is walked.
    for (const auto& [id, entity] : world_->registry.View(EntityType::Effect)) {
        auto& effect = static_cast<Effect&>(*entity);
        // An effect with an on or toggle event is switched off and kept for reuse. An off event
        // alone does not save it, since SendEvent could not start it again. With keepWhenFinished
        // set, a finished effect goes on following its anchor.
        if (effect.finished && !effect.keepWhenFinished) {
            if (!effect.onEvent.empty() || !effect.toggleEvent.empty()) {
                // It waits for its next event.
                effect.finished = false;
                effect.on = false;
            } else {
                simulator_->GetEntitySimulator().DestroyEntity(effect, false);
            }
        } else if (effect.attachedId.IsValid()) {
            UpdateAttachment(effect);
        }
    }
}

void EffectSimulator::UpdateAttachment(Effect& effect)
{
    if (!effect.boneName.empty() && effect.boneName != kMuzzle) {
        if (FollowBone(effect))
            return;
    } else if (effect.boneName == kMuzzle) {
        if (FollowMuzzle(effect))
            return;
    }
    FollowEntity(effect);
}

bool EffectSimulator::FollowBone(Effect& effect)
{
    const RigidCharacterPort& characters = simulator_->GetRigidCharacters();
    if (!characters.HasCharacter(effect.attachedId))
        return false;
    if (const std::optional<BonePose> bone = characters.FindBone(effect.attachedId, effect.boneName)) {
        effect.SetPosition(bone->position);
        if (!effect.GetDefinition().IgnoreRotation)
            effect.rotation = bone->rotation;
        return true;
    }
    // Clearing the name makes later updates go straight to FollowEntity instead of searching
    // again. Destruction is only queued, so the caller can still run FollowEntity on the effect
    // after this.
    if (effect.GetDefinition().RequireBone)
        simulator_->GetEntitySimulator().DestroyEntity(effect, false);
    else
        effect.boneName = mapped_const_string_ref::Intern("");
    return false;
}

bool EffectSimulator::FollowMuzzle(Effect& effect)
{
    Actor* actor = world_->registry.GetActor(effect.attachedId);
    if (!actor)
        return false;
    // Returning true leaves the effect where it was; false would let FollowEntity move it to the
    // actor's own position.
    if (!actor->weaponRaised || actor->muzzleEffectsSuspended) {
        effect.anchorLost = true;
        return true;
    }
    // The muzzle is back after a pause, so the effect plays from its start again.
    if (effect.anchorLost) {
        effect.finished = false;
        effect.restart = true;
        effect.anchorLost = false;
    }
    const CombatPort& combat = simulator_->GetCombat();
    effect.SetPosition(combat.GetMuzzlePosition(*actor));
    if (!effect.GetDefinition().IgnoreRotation)
        effect.rotation = combat.GetMuzzleAngle(*actor);
    return true;
}

void EffectSimulator::FollowEntity(Effect& effect)
{
    const Entity* anchor = world_->registry.Find(effect.attachedId);
    if (!anchor) {
        // With the id cleared, Update no longer treats the effect as attached, and it stays at its
        // last position.
        effect.anchorLost = true;
        effect.attachedId = {};
        effect.boneName = mapped_const_string_ref::Intern("");
        return;
    }
    effect.SetPosition(effect.GetDefinition().Center ? anchor->GetCenter() : anchor->GetPosition());
    if (!effect.GetDefinition().IgnoreRotation)
        effect.rotation = anchor->body && !anchor->keepOwnPosition ? anchor->body->GetAngle() : anchor->angle;
}

void EffectSimulator::SendEvent(const char* name)
{
    for (const auto& [id, entity] : world_->registry.View(EntityType::Effect)) {
        auto& effect = static_cast<Effect&>(*entity);
        if (effect.onEvent == name) {
            effect.finished = false;
            effect.on = true;
            effect.restart = true;
        } else if (effect.offEvent == name) {
            // Switching off leaves finished and restart as they are.
            effect.on = false;
        } else if (effect.toggleEvent == name) {
            effect.finished = false;
            effect.on = !effect.on;
        }
    }
}

} // namespace qrn
