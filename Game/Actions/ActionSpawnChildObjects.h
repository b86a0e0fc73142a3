#pragma once
// SpawnChildObjects: the unit makes the child objects its definition lists. While they live the
// action waits: with a cooldown it is held back from the first round on until they are gone.
#include <cstdint>
#include <vector>

#include "Game/Actions/Action.h"

namespace qrn {

class ActionSpawnChildObjects : public Action
{
public:
    using Action::Action;

    bool CanPerform(const ActionContext& context) override;
    void UpdatePerform(float dt, ActionStep& step) override;
    void CollectTargets(const ActionContext& context, std::int32_t abilityIndex, std::vector<AIOrder>& orders) override;
    void OnTurnStart(ActionStep& step) override;
};

} // namespace qrn
