#pragma once
// The base of the game's script nodes: a node whose work is a callback that the battle's script
// member binds by type key, and the two shared rules for when that callback runs.
#include "Framework/Code/Common/Engine/Script/ScriptNode.h"
#include "Game/Script/GameScriptCallbacks.h"

namespace qrn {

class ScriptNode_WithCallback : public ScriptNode
{
public:
    void DebugDraw(qrn::DebugDraw& draw) override;

    // Neither is saved; both are bound again after a load. Declared in this order so the
    // debug drawer is released before the action.
    ScriptNodeAction action;
    ScriptNodeDebugDrawer debugDrawer;

protected:
    // Every key has an action, bound before the first evaluation; an unbound node answers false.
    bool RunAction();
};

// Calls the action only when some input is true in this pass; otherwise outputs false.
class ScriptNode_CallbackOnAnyTrueInput : public ScriptNode_WithCallback
{
public:
    void Evaluate(ScriptUpdateContext& context) override;
};

// Calls the action on every evaluation, whatever the inputs hold.
class ScriptNode_CallbackAlways : public ScriptNode_WithCallback
{
public:
    void Evaluate(ScriptUpdateContext& context) override;
};

// Appends the node to its graph's source nodes, so every update polls it.
void MakeSourceNode(ScriptNode& node);

} // namespace qrn
