#pragma once
// Standing guard: the unit gives up what is left of its turn. A player who asks for confirmation
// has a short hold in which the action bar's cancel still takes the guard back.
#include "Game/Actions/Action.h"

namespace qrn {

class ActionGuard : public Action
{
public:
    using Action::Action;

    // How long the guard waits after its selection before it is taken.
    static constexpr float kHoldSeconds = 0.2f;
    // The player's "Game.ConfirmGuard" setting; off without a settings handler.
    static bool ConfirmsGuard();

    void OnSelected(ActionStep& step) override;
    bool HandleInput(UserInput& input, ActionStep& step) override;
    void Confirm(ActionStep& step) override;
    void UpdateSelected(float dt, ActionStep& step) override;
    void UpdatePerform(float dt, ActionStep& step) override;

    float guardTimer = 0.0f;
    bool cancelRequested = false;
};

} // namespace qrn
