#pragma once
// The close attack every unit carries: the unit picks one of the enemies beside it, turns to it,
// punches, and after the attack delay the hit lands (dodge, return damage, impact at the attacking
// bone, sound, material effect, damage). "ExtraAttacks" repeats the punch on the same target; a
// unit with "MeleeSurround" goes on to every candidate it has not hit yet.
#include <cstdint>
#include <unordered_set>

#include "Game/Actions/Action.h"
#include "Game/Actions/ActionTargetList.h"
#include "Game/World/Entity.h"

namespace qrn {

class MeleeActionPort;

class ActionMelee : public Action, public ActionTargetList
{
public:
    // A punch still running this long (seconds) past its hit gets "done" every frame.
    static constexpr float kPunchOverrunSeconds = 2.0f;
    // A punch still running this long past its hit counts as finished: a character that ignores
    // "done" must not hold the turn forever.
    static constexpr float kPunchGiveUpSeconds = 3.0f;

    explicit ActionMelee(std::shared_ptr<const ActionDefinition> definition);

    bool CanPerform(const ActionContext& context) override;
    void OnSelected(ActionStep& step) override;
    bool HandleInput(UserInput& input, ActionStep& step) override;
    void Confirm(ActionStep& step) override;
    void Trigger(ActionStep& step) override;
    void UpdateSelected(float dt, ActionStep& step) override;
    void UpdatePerform(float dt, ActionStep& step) override;
    void OnDeselected(ActionStep& step) override;

    Entity::ID currentTarget;
    float attackTimer = 0.0f;
    std::int32_t extraAttacksLeft = 0;
    std::unordered_set<std::int32_t> hitTargets;

private:
    std::int32_t GetExtraAttacks() const;
    void StartAttack(ActionStep& step);
    void LandHit(ActionStep& step);
    // Turns the unit toward the target; a target at the same x leaves it facing left.
    static void FaceTarget(Actor& unit, const GameObject& target);
};

} // namespace qrn
