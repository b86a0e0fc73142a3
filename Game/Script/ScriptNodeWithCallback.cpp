/*
 * Runs the callbacks bound to a node and turns an action's answer into the node's output. Actions
 * must be bound before the first evaluation, while a debug drawer may stay empty.
 */
#include "Game/Script/ScriptNodeWithCallback.h"

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Engine/Script/ScriptSystem.h"
#include "Framework/Code/Common/Engine/Script/ScriptUpdateContext.h"

namespace qrn {

void ScriptNode_WithCallback::DebugDraw(qrn::DebugDraw& draw)
{
    if (debugDrawer)
        debugDrawer(draw, *this);
}

bool ScriptNode_WithCallback::RunAction()
{
    QRN_ASSERT(action, "game script node evaluated before its action was bound");
    return action ? action(*this) : false;
}

void ScriptNode_CallbackOnAnyTrueInput::Evaluate(ScriptUpdateContext& context)
{
    // The input test comes first: swapped, the action would run, side effects included, in passes
    // where no input is true.
    const bool output = AnyInputTrue(context) && RunAction();
    SetOutput(output, context);
}

void ScriptNode_CallbackAlways::Evaluate(ScriptUpdateContext& context)
{
    SetOutput(RunAction(), context);
}

void MakeSourceNode(ScriptNode& node)
{
    ScriptSystem* graph = node.GetGraph();
    QRN_ASSERT(graph != nullptr, "a node reads its properties after it joined its graph");
    if (graph != nullptr)
        graph->AddSourceNode(node.GetIndex());
}

} // namespace qrn
