#pragma once
// SpawnGroup: the unit calls in a whole spawn group through the best reinforcement spawn point near
// it, a second after it starts its activation animation.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Actions/Action.h"

namespace qrn {

// The animation the unit plays as it calls for help.
inline constexpr const char* kSpecialActivateAnimation = "specialActivate";
// Seconds between the animation and the spawn.
inline constexpr float kSpawnActivationSeconds = 1.0f;

// Where a call for help stands after one more update of its timer (0 while idle).
enum class ActivationStage
{
    // The first update: the timer is set; the caller starts its animation.
    Started,
    Running,
    // The time has run out; the timer is back at 0.
    Finished,
};
ActivationStage AdvanceActivation(float& timer, float dt);

class ActionSpawnGroup : public Action
{
public:
    using Action::Action;

    bool CanPerform(const ActionContext& context) override;
    void UpdatePerform(float dt, ActionStep& step) override;
    void CollectTargets(const ActionContext& context, std::int32_t abilityIndex, std::vector<AIOrder>& orders) override;

    // 0 while idle.
    float activationTimer = 0.0f;
};

} // namespace qrn
