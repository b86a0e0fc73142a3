#pragma once
// A turret unit switching itself on: it raises its aim, activates its object and waits until the
// aim has turned to where the AI set it.
#include "Game/Actions/Action.h"

namespace qrn {

class ActionActivateTurret : public Action
{
public:
    using Action::Action;

    // The animation the turret plays once raised.
    static constexpr const char* kAimAnimation = "Aim";
    // The aim has arrived when it is this close to its goal (radians).
    static constexpr float kAimArrivedRadians = 1e-5f;

    void OnSelected(ActionStep& step) override;
    void UpdatePerform(float dt, ActionStep& step) override;
    void CollectTargets(const ActionContext& context, std::int32_t abilityIndex, std::vector<AIOrder>& orders) override;

    bool turning = false;
};

} // namespace qrn
