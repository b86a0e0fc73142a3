#pragma once
// The action kinds the registry makes by class name. Each keeps the base behaviour until its own
// rules are built; the shooting kinds add the damage of a shot.
#include "Game/Actions/Action.h"
#include "Game/Definitions/Base/DamageInfo.h"

namespace qrn {

class ActionFreeFire : public Action
{
public:
    using Action::Action;
    // The damage one shot deals: the definition's "Damage".
    virtual DamageInfo GetDamage(ActionStep& step);
};

class ActionChargeBeam : public ActionFreeFire
{
public:
    using ActionFreeFire::ActionFreeFire;
};

class ActionActivate : public Action
{
public:
    using Action::Action;
};

class ActionAddObject : public Action
{
public:
    using Action::Action;
};

class ActionChargeHeal : public Action
{
public:
    using Action::Action;
};

class ActionHeal : public Action
{
public:
    using Action::Action;
};

class ActionTaunt : public Action
{
public:
    using Action::Action;
};

class ActionSetModifier : public Action
{
public:
    using Action::Action;
};

class ActionRoam : public Action
{
public:
    using Action::Action;
};

class ActionWalk : public Action
{
public:
    using Action::Action;
};

class ActionMelee : public Action
{
public:
    using Action::Action;
};

class ActionSpawnReinforcements : public Action
{
public:
    using Action::Action;
};

class ActionSpawnGroup : public Action
{
public:
    using Action::Action;
};

class ActionSpawnChildObjects : public Action
{
public:
    using Action::Action;
};

class ActionActivateTurret : public Action
{
public:
    using Action::Action;
};

class ActionTeleport : public Action
{
public:
    using Action::Action;
};

class ActionSpawnActor : public Action
{
public:
    using Action::Action;
};

class ActionSelfDestruct : public Action
{
public:
    using Action::Action;
};

} // namespace qrn
