#pragma once
// The function objects the battle's script member binds into game script nodes, by type key.
#include <functional>

namespace qrn {

class DebugDraw;
class ScriptNode;

// The node's work; its result is the node's output where the node's rule calls it.
using ScriptNodeAction = std::function<bool(ScriptNode& node)>;
// Extra debug shapes of a node, drawn while script debug drawing is on.
using ScriptNodeDebugDrawer = std::function<void(DebugDraw& draw, ScriptNode& node)>;

} // namespace qrn
