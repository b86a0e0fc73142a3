#pragma once
// Puts a modifier on its unit and another around it, and may hurt the unit itself.
#include "Game/Actions/Action.h"

namespace qrn {

class ActionSetModifier : public Action
{
public:
    using Action::Action;

    bool CanPerform(const ActionContext& context) override;
    void UpdatePerform(float dt, ActionStep& step) override;
};

} // namespace qrn
