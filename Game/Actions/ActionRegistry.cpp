/*
 * Keeps one program-wide table from class names to functions that create actions. RegisterAll has
 * to run before Create can find the game's kinds; Create then looks up the name and passes the
 * definition on to the matching constructor. A separate list remembers the registration order,
 * which the hash map does not. Nothing here locks, so registration must be over before other
 * threads read.
 */
#include "Game/Actions/ActionRegistry.h"

#include <unordered_map>

#include "Game/Actions/ActionActivate.h"
#include "Game/Actions/ActionGuard.h"
#include "Game/Actions/ActionKinds.h"
#include "Game/Actions/ActionTeleport.h"
#include "Game/Definitions/Battle/ActionDefinition.h"

namespace qrn {

namespace {

struct Creators
{
    std::unordered_map<std::string, ActionRegistry::Creator> byName;
    std::vector<std::string> order;
};

Creators& GetCreators()
{
    // Built on the first call, so it does not depend on the order in which static objects are
    // initialised.
    static Creators creators;
    return creators;
}

// Each instantiation is a plain function that fits Creator. A kind needs a constructor taking the
// definition, which the spawn kinds inherit from Action.
template <class Kind>
Action* CreateKind(std::shared_ptr<const ActionDefinition> definition)
{
    return new Kind(std::move(definition));
}

} // namespace

bool ActionRegistry::Register(const std::string& className, Creator creator)
{
    Creators& creators = GetCreators();
    // emplace leaves an existing entry alone, and returning here keeps duplicates out of the order
    // list.
    if (!creators.byName.emplace(className, creator).second)
        return false;
    creators.order.push_back(className);
    return true;
}

void ActionRegistry::RegisterAll()
{
    Register("Activate", &CreateKind<ActionActivate>);
    Register("AddObject", &CreateKind<ActionAddObject>);
    Register("ChargeBeam", &CreateKind<ActionChargeBeam>);
    Register("ChargeHeal", &CreateKind<ActionChargeHeal>);
    Register("FreeFire", &CreateKind<ActionFreeFire>);
    Register("Guard", &CreateKind<ActionGuard>);
    Register("Heal", &CreateKind<ActionHeal>);
    Register("Taunt", &CreateKind<ActionTaunt>);
    Register("SetModifier", &CreateKind<ActionSetModifier>);
    Register("Roam", &CreateKind<ActionRoam>);
    Register("Walk", &CreateKind<ActionWalk>);
    Register("Melee", &CreateKind<ActionMelee>);
    Register("SpawnReinforcements", &CreateKind<ActionSpawnReinforcements>);
    Register("SpawnGroup", &CreateKind<ActionSpawnGroup>);
    Register("SpawnChildObjects", &CreateKind<ActionSpawnChildObjects>);
    Register("ActivateTurret", &CreateKind<ActionActivateTurret>);
    Register("Teleport", &CreateKind<ActionTeleport>);
    Register("SpawnActor", &CreateKind<ActionSpawnActor>);
    Register("SelfDestruct", &CreateKind<ActionSelfDestruct>);
}

Action* ActionRegistry::Create(std::shared_ptr<const ActionDefinition> definition, mapped_const_string_ref className)
{
    const Creators& creators = GetCreators();
    const auto found = creators.byName.find(std::string(className.c_str()));
    // Register accepts a null creator, so a name that is found may still have nothing to call.
    if (found == creators.byName.end() || found->second == nullptr)
        return nullptr;
    return found->second(std::move(definition));
}

const std::vector<std::string>& ActionRegistry::GetClassNames()
{
    return GetCreators().order;
}

} // namespace qrn
