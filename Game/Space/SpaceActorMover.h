#pragma once
// Moves the map's actors along their routes and turns them toward their direction of travel within
// their tilt. A new actor is attached to its nearest node as soon as it spawns.
#include "Framework/Code/Common/Core/Event.h"

namespace qrn {

class SpaceActor;
class SpaceWorld;

class SpaceActorMover
{
public:
    explicit SpaceActorMover(SpaceWorld& world);

    void Update(float dt);
    void UpdateActor(SpaceActor& actor, float dt);

private:
    SpaceWorld* world_;
    EventConnection spawned_;
};

} // namespace qrn
