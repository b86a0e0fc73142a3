/*
 * Ties each engine node type's name to a function that makes a fresh node of its class.
 * ScriptSystem::Save writes the same names before each node and Load hands them back to the
 * factory, so changing one here leaves graphs saved under the old name without a creator. The
 * calls do not depend on each other, and running them again changes nothing because the factory
 * keeps the first creator.
 */
#include "Framework/Code/Common/Engine/Script/EngineScriptNodes.h"

#include "Framework/Code/Common/Engine/Script/ScriptNodeAlternate.h"
#include "Framework/Code/Common/Engine/Script/ScriptNodeAlways.h"
#include "Framework/Code/Common/Engine/Script/ScriptNodeFactory.h"
#include "Framework/Code/Common/Engine/Script/ScriptNodeGates.h"
#include "Framework/Code/Common/Engine/Script/ScriptNodeLatches.h"
#include "Framework/Code/Common/Engine/Script/ScriptNodeSettings.h"
#include "Framework/Code/Common/Engine/Script/ScriptNodeTimers.h"

namespace qrn {

void RegisterEngineScriptNodes()
{
    RegisterScriptNodeType("Always", &CreateScriptNode<ScriptNodeAlways>);
    RegisterScriptNodeType("Toggle", &CreateScriptNode<ScriptNodeToggle>);
    RegisterScriptNodeType("Comment", &CreateScriptNode<ScriptNodeComment>);
    RegisterScriptNodeType("Delay", &CreateScriptNode<ScriptNodeDelay>);
    RegisterScriptNodeType("Cooldown", &CreateScriptNode<ScriptNodeCooldown>);
    RegisterScriptNodeType("SettingSet", &CreateScriptNode<ScriptNodeSettingSet>);
    RegisterScriptNodeType("SettingIncrease", &CreateScriptNode<ScriptNodeSettingIncrease>);
    RegisterScriptNodeType("SettingEquals", &CreateScriptNode<ScriptNodeSettingEquals>);
    RegisterScriptNodeType("Once", &CreateScriptNode<ScriptNodeOnce>);
    // The name comes from the class because ScriptSystem compares against kTypeName before it
    // casts a node to ScriptNodeAlternate.
    RegisterScriptNodeType(ScriptNodeAlternate::kTypeName, &CreateScriptNode<ScriptNodeAlternate>);
    RegisterScriptNodeType("And", &CreateScriptNode<ScriptNodeAnd>);
    RegisterScriptNodeType("Or", &CreateScriptNode<ScriptNodeOr>);
    RegisterScriptNodeType("Not", &CreateScriptNode<ScriptNodeNot>);
    RegisterScriptNodeType("Xor", &CreateScriptNode<ScriptNodeXor>);
}

} // namespace qrn
