/*
 * Runs a close attack as a loop around attackTimer. Selection builds the target list, and a
 * confirmed target makes the unit turn and punch. The perform updates then count the timer down:
 * the hit lands as it reaches zero, and below zero it measures how long the punch has overrun. A
 * finished punch leads to a repeat on the same target, a move to the next surround target, or the
 * end of the step. Each new punch raises the timer again.
 */
#include "Game/Actions/ActionMelee.h"

#include <cmath>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Actions/FireActionPort.h"
#include "Game/Actions/MeleeActionPort.h"
#include "Game/Definitions/Battle/MaterialDefinition.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Half away from zero.
std::int32_t RoundMeleeDamage(float value)
{
    // 2.5 becomes 3 and -2.5 becomes -3; floor(value + 0.5) alone would turn -2.5 into -2.
    return static_cast<std::int32_t>(value > 0.0f ? std::floor(value + 0.5f) : std::ceil(value - 0.5f));
}

} // namespace

MeleeActionPort::~MeleeActionPort() = default;

ActionMelee::ActionMelee(std::shared_ptr<const ActionDefinition> definition) : Action(std::move(definition)) {}

std::int32_t ActionMelee::GetExtraAttacks() const
{
    return GetDefinition().Properties.GetInt("ExtraAttacks", 0);
}

bool ActionMelee::CanPerform(const ActionContext& context)
{
    if (!Action::CanPerform(context))
        return false;
    // A positive timer means a punch whose hit has not landed yet.
    if (attackTimer > 0.0f)
        return false;
    // Without a fire port nobody can tell whether an enemy is adjacent, so an action that requires
    // one is refused.
    if (GetDefinition().Properties.GetBool("RequireMeleeTargets", false) &&
        (context.fire == nullptr || !context.fire->HasAdjacentEnemies(context.tile, *context.unit))) {
        reason = Localize("action_disabled_melee_only_feedback");
        return false;
    }
    return true;
}

void ActionMelee::OnSelected(ActionStep& step)
{
    Actor& unit = *step.unit;
    currentTarget = {};
    attackTimer = 0.0f;
    hitTargets.clear();
    extraAttacksLeft = GetExtraAttacks();
    Build(unit.meleeTargets, *step.world);
    if (targets.empty())
        return;
    if (step.melee != nullptr)
        step.melee->ShowModifierTutorials(unit);
    surround = unit.GetActorDefinition().Properties.GetBool("MeleeSurround", false);
}

bool ActionMelee::HandleInput(UserInput& input, ActionStep& step)
{
    return ActionTargetList::HandleInput(input, step);
}

void ActionMelee::Confirm(ActionStep& step)
{
    // The target comes from the unit's order, not from the cursor; UpdateSelected does the turning
    // and punching.
    current = step.unit->aiOrder.targetId;
    confirmed = true;
}

void ActionMelee::Trigger(ActionStep& step)
{
    // A trigger that changes the selection just selects. One that leaves it unchanged confirms the
    // current target, if there is one.
    const bool changed = SelectAt(step.world->tacticsCursor.candidateTile, step);
    if (!changed && current.value != 0)
        confirmed = true;
}

void ActionMelee::FaceTarget(Actor& unit, const GameObject& target)
{
    const bool targetRight = target.GetPosition().x > unit.GetPosition().x;
    // Flipping the sign keeps the size of x, which LandHit later uses for the force of the blow.
    if ((unit.direction.x > 0.0f) != targetRight)
        unit.direction.x = -unit.direction.x;
}

void ActionMelee::UpdateSelected(float /*dt*/, ActionStep& step)
{
    currentTarget = current;
    if (currentTarget.value == 0) {
        Update(step);
        return;
    }
    // A target that has vanished skips the turn, but a confirmed attack still starts.
    if (const GameObject* target = FindLive(*step.world, static_cast<std::int32_t>(currentTarget.value)))
        FaceTarget(*step.unit, *target);
    if (confirmed) {
        StartAttack(step);
        step.done = true;
    }
}

void ActionMelee::StartAttack(ActionStep& step)
{
    if (step.melee != nullptr)
        step.melee->SetAnimationInput(*step.unit, "punch");
    attackTimer = step.unit->GetActorDefinition().MeleeDelay;
}

void ActionMelee::UpdatePerform(float dt, ActionStep& step)
{
    Actor& unit = *step.unit;
    // The old value shows in which update the timer reaches zero. With a delay of 0.3 and a dt of
    // 0.2 it goes 0.3, 0.1, -0.1, and the hit lands in the second update.
    const float before = attackTimer;
    attackTimer -= dt;
    if (before >= 0.0f && attackTimer <= 0.0f)
        LandHit(step);
    if (attackTimer > 0.0f)
        return;
    const bool finished =
        step.melee == nullptr || step.melee->IsPunchFinished(unit) || attackTimer < -kPunchGiveUpSeconds;
    // A missing port counts as finished above, so step.melee can be used in this block.
    if (!finished) {
        if (attackTimer < -kPunchOverrunSeconds)
            step.melee->SetAnimationInput(unit, "done");
        return;
    }
    World& world = *step.world;
    const auto exists = [&](Entity::ID id) { return FindLive(world, static_cast<std::int32_t>(id.value)) != nullptr; };
    // Repeats come before any change of target. With "ExtraAttacks" at 2, a target that survives
    // takes three punches.
    if (extraAttacksLeft > 0 && exists(currentTarget)) {
        --extraAttacksLeft;
        StartAttack(step);
        return;
    }
    if (surround) {
        // Takes the first candidate that still exists and has not been hit. LandHit records each
        // target, so the candidates run out and the loop ends; every new target gets the full
        // number of extra attacks.
        for (const std::int32_t id : targets) {
            const GameObject* next = FindLive(world, id);
            if (next == nullptr || hitTargets.contains(id))
                continue;
            currentTarget = next->id;
            extraAttacksLeft = GetExtraAttacks();
            FaceTarget(unit, *next);
            StartAttack(step);
            return;
        }
    }
    unit.charging = false;
    step.done = true;
}

// Resolves one punch in a fixed order: record the target, roll the dodge, deal return damage, then
// impact, sound, effect and damage. A dodge stops it after the return damage, and without a port
// nothing beyond the record and the roll takes place.
void ActionMelee::LandHit(ActionStep& step)
{
    Actor& unit = *step.unit;
    World& world = *step.world;
    // Recorded before the dodge roll, so a target that dodges also counts as hit and the surround
    // loop does not come back to it.
    hitTargets.insert(static_cast<std::int32_t>(currentTarget.value));
    MeleeActionPort* port = step.melee;
    GameObject* target = FindLive(world, static_cast<std::int32_t>(currentTarget.value));
    Random* random = GetGlobalRandom();

    if (target != nullptr && target->IsActor()) {
        const ActorDefinition& defender = static_cast<const Actor&>(*target).GetActorDefinition();
        bool dodged = false;
        // With DodgeMelee at 0.25 a draw of 0.1 dodges and a draw of 0.6 does not. Without a
        // random generator nobody dodges.
        if (defender.DodgeMelee > 0.0f && random != nullptr)
            dodged = random->NextFloat() < defender.DodgeMelee;
        if (dodged && port != nullptr) {
            port->PlaySoundAt(target->GetCenter(), "evade_01");
            port->ShowWorldText(*target, "modifier_positive", Localize("melee_dodged"));
            port->BarkDodged(static_cast<Actor&>(*target));
        }
        // Return damage hurts the attacker whether or not the hit was dodged.
        if (defender.MeleeReturnDamage > 0 && port != nullptr) {
            DamageInfo returned;
            returned.Amount = defender.MeleeReturnDamage;
            port->ApplyDamage(MeleeHit{}, unit.id, returned);
        }
        if (dodged)
            return;
    }
    if (port == nullptr)
        return;

    const ActorDefinition& attacker = unit.GetActorDefinition();
    MeleeHit hit;
    hit.sourceId = unit.id;
    hit.force = {unit.direction.x * attacker.MeleeForce.x, unit.direction.y * attacker.MeleeForce.y};
    hit.bodyPart = "Head";
    // The unit's centre stands in when the port gives no position for the bone.
    hit.position = port->GetBoneWorldPosition(unit, attacker.MeleeBone.str()).value_or(unit.GetCenter());
    if (!attacker.MeleeSound.empty())
        port->PlaySoundAt(hit.position, attacker.MeleeSound.str());
    if (target != nullptr) {
        const MaterialDefinition* material = TableOf<MaterialDefinition>().Find(target->GetDefinition().Material);
        const mapped_const_string_ref effect =
            material != nullptr ? material->GetHitEffect("melee") : mapped_const_string_ref();
        if (!effect.empty())
            port->SpawnEffect(effect.str(), target->GetCenter(), std::atan2(unit.direction.y, unit.direction.x));
    }

    DamageInfo damage = unit.GetModifiedAttackDamage("Melee");
    // The multiplier scales the base amount alone: 10 at 1.25 gives 12.5, rounded to 13. The
    // random extra is added afterwards, unscaled.
    damage.Amount = RoundMeleeDamage(attacker.MeleeDamageMultiplier * static_cast<float>(damage.Amount));
    if (damage.AmountExtra > 0 && random != nullptr)
        damage.Amount += random->NextInt(damage.AmountExtra + 1);
    port->ApplyDamage(hit, currentTarget, damage);
}

void ActionMelee::OnDeselected(ActionStep& step)
{
    // A punch cut short would leave attackTimer above zero, and CanPerform would then refuse the
    // action.
    currentTarget = {};
    attackTimer = 0.0f;
    extraAttacksLeft = 0;
    hitTargets.clear();
    step.world->tacticsCursor.Reset();
}

} // namespace qrn
