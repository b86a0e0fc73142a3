/*
 * Carries out the melee action's requests by passing them on to the battle's simulators and to the
 * world. It keeps no state of its own between calls, only plain pointers to the world, simulator
 * and tactics controller, which therefore have to outlive it. Questions about the attacker's
 * character have a defined answer even when there is no character simulator.
 */
#include "Game/Battle/MeleeActionBattle.h"

#include "Framework/Code/Common/Effects/BoneTransform.h"
#include "Game/Battle/BarkSimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/WorldTextSimulator.h"
#include "Game/Definitions/Base/DamageInfo.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Searches the character's own bones, not its attachments.
constexpr std::int32_t kOwnBonesMask = -1;

} // namespace

MeleeActionBattle::MeleeActionBattle(World& world, Simulator& simulator, TacticsController& tactics)
    : world_(&world), simulator_(&simulator), tactics_(&tactics)
{}

bool MeleeActionBattle::ApplyDamage(const MeleeHit& hit, Entity::ID target, const DamageInfo& damage)
{
    HitInfo info;
    info.sourceId = hit.sourceId;
    info.bodyPart = hit.bodyPart;
    info.position = hit.position;
    info.force = hit.force;
    // The source may be unset or already gone from the registry. The hit is still applied then,
    // with 0 in place of the source's seed.
    const Entity* source = hit.sourceId.IsValid() ? world_->registry.Find(hit.sourceId) : nullptr;
    return simulator_->GetCombatSimulator().ApplyDamage(info, target, damage, source != nullptr ? source->seed : 0);
}

std::optional<fpVector2> MeleeActionBattle::GetBoneWorldPosition(const Actor& unit, const std::string& bone)
{
    BoneTransform transform;
    // Without a character simulator, or when the bone lookup fails, the caller gets no position
    // and has to cope with that; the transform is read only after a successful lookup.
    if (world_->rigidCharacters == nullptr ||
        !world_->rigidCharacters->GetBoneTransform(unit.id, bone, transform, kOwnBonesMask))
        return std::nullopt;
    return transform.GetTranslation();
}

void MeleeActionBattle::SetAnimationInput(Actor& unit, const std::string& input)
{
    unit.PlayAnimation(input);
}

bool MeleeActionBattle::IsPunchFinished(const Actor& unit) const
{
    // Without an animated character there is no punch to wait for.
    if (world_->rigidCharacters == nullptr || unit.animationMachine == nullptr ||
        world_->rigidCharacters->FindCharacter(unit.id) == nullptr)
        return true;
    // Any animation other than the punch counts as finished, including one that plays before the
    // punch has begun. The answer is therefore meaningful only once the punch input has taken
    // effect.
    return world_->rigidCharacters->GetCurrentAnimation(unit) != kPunchAnimation;
}

void MeleeActionBattle::PlaySoundAt(const fpVector2& position, const std::string& cue)
{
    // The world takes the cue as a pooled string, so the text is interned on the way.
    world_->PlaySoundAt(position, 1.0f, mapped_const_string_ref::Intern(cue.c_str()), 1.0f);
}

void MeleeActionBattle::SpawnEffect(const std::string& name, const fpVector2& position, float angle)
{
    simulator_->GetEntitySimulator().SpawnEffect(position, angle, name, 0.0f, true);
}

void MeleeActionBattle::BarkDodged(Actor& unit)
{
    tactics_->GetBarks().BarkDodged(unit);
}

void MeleeActionBattle::ShowWorldText(GameObject& object, const std::string& style, const std::string& text)
{
    simulator_->GetWorldTextSimulator().ShowActorWorldText(object, style, text);
}

void MeleeActionBattle::ShowModifierTutorials(Actor& unit)
{
    simulator_->GetTutorialSimulator().ShowModifierTutorials(unit);
}

} // namespace qrn
