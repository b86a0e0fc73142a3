#pragma once
// The unit destroys itself; the AI uses it when a target stands in the blast around its floor.
#include <vector>

#include "Game/Actions/Action.h"
#include "Game/World/Entity.h"

namespace qrn {

class ActionSelfDestruct : public Action
{
public:
    using Action::Action;

    // The floor node is searched this many rows below the unit's tile at most.
    static constexpr std::int32_t kFloorSearchRows = 8;
    // The blast rectangle around the floor node, in world units.
    static constexpr float kBlastWidthUnits = 240.0f;
    static constexpr float kBlastHeightUnits = 180.0f;

    void UpdatePerform(float dt, ActionStep& step) override;
    void CollectTargets(const ActionContext& context, std::int32_t abilityIndex, std::vector<AIOrder>& orders) override;

    // The blast rectangle around a floor node.
    static fpRect GetBlastRect(const iVector2& node);

private:
    // Scratch space of the target search.
    std::vector<Entity::ID> found_;
};

} // namespace qrn
