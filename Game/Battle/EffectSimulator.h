#pragma once
// Keeps attached effects on their anchor (an entity, a bone of its rigid character or an actor's
// weapon muzzle), retires effects that have run out, and switches effects by world event names.
#include "Framework/Code/Common/Core/StringPool.h"

namespace qrn {

class Effect;
class Simulator;
class World;

class EffectSimulator
{
public:
    EffectSimulator(Simulator& simulator, World& world);

    void Update();
    // Each effect whose on, off or toggle event (tested in that order) is the name switches.
    void SendEvent(const char* name);

private:
    void UpdateAttachment(Effect& effect);
    // True when the bone placed the effect; it may have been destroyed or detached from the bone.
    bool FollowBone(Effect& effect);
    // True when the muzzle placed or held the effect.
    bool FollowMuzzle(Effect& effect);
    void FollowEntity(Effect& effect);

    Simulator* simulator_; // not owned
    World* world_;         // not owned
};

} // namespace qrn
