#pragma once
// Heals its own unit by the charge step its charges reach, then spends every charge.
#include "Game/Actions/Action.h"

namespace qrn {

class ActionChargeHeal : public Action
{
public:
    using Action::Action;

    bool CanPerform(const ActionContext& context) override;
    void UpdatePerform(float dt, ActionStep& step) override;
};

} // namespace qrn
