#pragma once
// Draws the fire of the enemies around: each taunted unit takes only the taunter as its target.
#include "Game/Actions/Action.h"

namespace qrn {

class ActionTaunt : public Action
{
public:
    using Action::Action;

    // The modifier the taunted units carry, with the taunter as its source.
    static constexpr const char* kTauntModifier = "taunt";

    void UpdatePerform(float dt, ActionStep& step) override;
};

} // namespace qrn
