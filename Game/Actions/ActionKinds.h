#pragma once
// The action kinds the registry makes by class name. Each keeps the base behaviour until its own
// rules are built; the shooting, walking and melee kinds have their own files.
#include "Game/Actions/Action.h"
#include "Game/Actions/ActionActivateTurret.h"
#include "Game/Actions/ActionAddObject.h"
#include "Game/Actions/ActionChargeHeal.h"
#include "Game/Actions/ActionFreeFire.h"
#include "Game/Actions/ActionHeal.h"
#include "Game/Actions/ActionMelee.h"
#include "Game/Actions/ActionRoam.h"
#include "Game/Actions/ActionSelfDestruct.h"
#include "Game/Actions/ActionSetModifier.h"
#include "Game/Actions/ActionTaunt.h"
#include "Game/Actions/ActionWalk.h"

namespace qrn {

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

class ActionSpawnActor : public Action
{
public:
    using Action::Action;
};

} // namespace qrn
