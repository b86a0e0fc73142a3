#pragma once
// SpawnActor: after a wait the unit brings one unit of a named kind into the battle, at its own
// position or at a bone of its character, plainly, walking in or flying in; the action stays busy
// until the new unit has arrived.
#include <cstdint>
#include <optional>
#include <string>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Actions/Action.h"
#include "Game/World/Entity.h"

namespace qrn {

class ActionSpawnActor : public Action
{
public:
    enum State : std::int32_t
    {
        kWaiting = 0,
        kSpawning = 1,
        kArriving = 2,
    };

    explicit ActionSpawnActor(std::shared_ptr<const ActionDefinition> definition);
    ~ActionSpawnActor() override;

    bool CanPerform(const ActionContext& context) override;
    void UpdatePerform(float dt, ActionStep& step) override;

    // The fly-in vector of "SpawnWithAirMovement" in tiles: none when the key is absent or empty;
    // a text that is not two numbers separated by "," counts as absent and is logged.
    static std::optional<fpVector2> ReadAirMovement(const ActionDefinition& definition);

    float waitTime = 0.0f;
    Entity::ID spawnedId;
    std::int32_t state = kWaiting;

private:
    // True when the step stays open.
    bool Spawn(ActionStep& step);
    bool WatchArrival(ActionStep& step);
    void Reset();
};

} // namespace qrn
