#pragma once
// SpawnReinforcements: the unit calls a reinforcement wave at once. The unit counts the turns since
// it last did, in its own properties so the count is saved with it, and the AI values the call more
// the longer it has waited.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Actions/Action.h"

namespace qrn {

class ActionSpawnReinforcements : public Action
{
public:
    explicit ActionSpawnReinforcements(std::shared_ptr<const ActionDefinition> definition);
    ~ActionSpawnReinforcements() override;

    void UpdatePerform(float dt, ActionStep& step) override;
    void CollectTargets(const ActionContext& context, std::int32_t abilityIndex, std::vector<AIOrder>& orders) override;
    void OnTurnStart(ActionStep& step) override;

    // The turns counted on the unit; 0 when it has not counted any.
    std::int32_t GetTurnsSinceUse(const Actor& unit) const;

    float activationTimer = 0.0f;
    // "TurnsSinceUse_" and the definition's name.
    std::string counterKey;
};

} // namespace qrn
