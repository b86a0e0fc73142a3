#pragma once
// Heals its own unit, the units its leader perk lists or the whole team by a fixed amount or to
// full, with a floating "+ amount" over each healed unit.
#include <vector>

#include "Game/Actions/Action.h"
#include "Game/World/Entity.h"

namespace qrn {

class SupportActionPort;

class ActionHeal : public Action
{
public:
    using Action::Action;

    bool CanPerform(const ActionContext& context) override;
    void UpdatePerform(float dt, ActionStep& step) override;

    struct Targets
    {
        std::vector<Entity::ID> ids;
        // The leader perk gave at least one id.
        bool leaderListUsed = false;
    };
    // The units healed, in order: the leader's listed units, then the team or the healer itself.
    Targets CollectHealTargets(const Actor& healer, const World& world, const SupportActionPort* support) const;
};

} // namespace qrn
