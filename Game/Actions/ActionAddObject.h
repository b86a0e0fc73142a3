#pragma once
// Places a new game object or unit on the node its unit stands on.
#include "Game/Actions/Action.h"

namespace qrn {

class ActionAddObject : public Action
{
public:
    using Action::Action;

    void UpdatePerform(float dt, ActionStep& step) override;
};

} // namespace qrn
