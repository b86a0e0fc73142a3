#pragma once
// The battle member that runs the level scripts: builds each tile map's graph from its placed
// script entities, binds the game node types' work by type key, and runs the graphs every step.
#include <string>
#include <string_view>
#include <unordered_map>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Engine/DebugCommandKey.h"
#include "Game/World/Entity.h"

namespace qrn {

class DebugDraw;
class IScriptBattle;
class ScriptNode;
class ScriptSystem;
class TileMap;
class ScriptNodeActivate;
class ScriptNodeAwaitControl;
class ScriptNodeCameraReturn;
class ScriptNodeCameraShake;
class ScriptNodeCameraTarget;
class ScriptNodeConversation;
class ScriptNodeCrew;
class ScriptNodeForceMove;
class ScriptNodeFreezeInput;
class ScriptNodeHasRecruited;
class ScriptNodeIsFacing;
class ScriptNodeMoveTo;
class ScriptNodeMusic;
class ScriptNodeObjectiveDone;
class ScriptNodeOnActivate;
class ScriptNodeOnDamaged;
class ScriptNodeOnEnter;
class ScriptNodeOnNewRound;
class ScriptNodeOnScreen;
class ScriptNodeSetActivationBlock;
class ScriptNodeSetAnimation;
class ScriptNodeSetEnabled;
class ScriptNodeShowBanner;
class ScriptNodeShowCard;
class ScriptNodeShowIndicator;
class ScriptNodeSkipIntro;
class ScriptNodeSound;
class ScriptNodeSpawn;
class ScriptNodeSpeak;
class ScriptNodeSuppressAction;
class ScriptNodeTutorial;
class ScriptNodeTutorialLocator;

class ScriptSimulator
{
public:
    // Calls the member callback of the node's own class.
    using Action = bool (*)(ScriptSimulator&, ScriptNode&);
    using Drawer = void (ScriptSimulator::*)(DebugDraw&, ScriptNode&);

    static constexpr float kMissingTargetSeconds = 60.0f;
    // The "game debug"/"script" switch: while it is on, each graph draws its nodes and links.
    static const DebugCommandKey kDebugSwitch;

    explicit ScriptSimulator(IScriptBattle& battle);

    // Builds the graphs of the maps created since the last call and binds every pending graph.
    void InitPendingScripts();
    void BuildScriptSystem(TileMap& map);
    void BindCallbacks(ScriptSystem& graph);
    // Runs each map's graph one step (seconds), then clears the shapes' occupied flags.
    void Update(float stepTime);

    // ---- Actions ----
    bool NodeActivate(ScriptNodeActivate& node);
    bool NodeEnable(ScriptNodeSetEnabled& node);
    bool NodeDisable(ScriptNodeSetEnabled& node);
    bool NodeSetActivationBlock(ScriptNodeSetActivationBlock& node);
    bool NodeAlarm(ScriptNode& node);
    bool NodeConversation(ScriptNodeConversation& node);
    bool NodeCrew(ScriptNodeCrew& node);
    bool NodeEndTurn(ScriptNode& node);
    bool NodeSpawn(ScriptNodeSpawn& node);
    bool NodeSpeak(ScriptNodeSpeak& node);
    bool NodeMoveTo(ScriptNodeMoveTo& node);
    bool NodeTutorial(ScriptNodeTutorial& node);
    bool NodeTutorialButtons(ScriptNode& node);
    bool NodeTutorialLocator(ScriptNodeTutorialLocator& node);
    bool NodeSkipIntro(ScriptNodeSkipIntro& node);
    bool NodeShowIndicator(ScriptNodeShowIndicator& node);
    bool NodeShowCard(ScriptNodeShowCard& node);
    bool NodeShowBanner(ScriptNodeShowBanner& node);
    bool NodeCameraTarget(ScriptNodeCameraTarget& node);
    bool NodeCameraReturn(ScriptNodeCameraReturn& node);
    bool NodeCameraShake(ScriptNodeCameraShake& node);
    bool NodeSuppressAction(ScriptNodeSuppressAction& node);
    bool NodeForceMove(ScriptNodeForceMove& node);
    bool NodeSound(ScriptNodeSound& node);
    bool NodeMusic(ScriptNodeMusic& node);
    bool NodeFreezeInput(ScriptNodeFreezeInput& node);
    bool NodeUnfreezeInput(ScriptNode& node);
    bool NodeSetAnimation(ScriptNodeSetAnimation& node);
    bool NodeObjectiveDone(ScriptNodeObjectiveDone& node);

    // ---- Conditions ----
    bool NodeOnActivate(ScriptNodeOnActivate& node);
    bool NodeOnEnter(ScriptNodeOnEnter& node);
    bool NodeOnScreen(ScriptNodeOnScreen& node);
    bool NodeOnDamaged(ScriptNodeOnDamaged& node);
    bool NodeIsAiming(ScriptNode& node);
    bool NodeIsFacing(ScriptNodeIsFacing& node);
    bool NodeIsTouchOrMouse(ScriptNode& node);
    bool NodeHasRecruited(ScriptNodeHasRecruited& node);
    bool NodeIsInputFrozen(ScriptNode& node);
    bool NodeAwaitControl(ScriptNodeAwaitControl& node);
    bool NodeOnNewRound(ScriptNodeOnNewRound& node);

    // ---- Debug drawing ----
    void DrawNodeActivate(DebugDraw& draw, ScriptNode& node);
    void DrawNodeOnEnter(DebugDraw& draw, ScriptNode& node);
    void DrawNodeSpawn(DebugDraw& draw, ScriptNode& node);
    void DrawNodeTrigger(DebugDraw& draw, ScriptNode& node);
    // A yellow line and box to the target, or the text beside the node when there is none.
    void DrawTargetLink(DebugDraw& draw, const ScriptNode& node, const std::string& text, Entity::ID target);

    // The debug switch's value, written by the game from its debug keys each update.
    bool debugView = false;

private:
    void LiftScriptFreeze();
    void SetFreezeMode(std::int32_t mode);

    IScriptBattle& battle_;
    std::unordered_map<std::string_view, Action> actions_;
    std::unordered_map<std::string_view, Drawer> drawers_;
};

} // namespace qrn
