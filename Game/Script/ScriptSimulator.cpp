/*
 * Builds the script graphs of tile maps and carries out their nodes' work on the battle.
 * InitPendingScripts creates a pending map's graph from its placed entities, then binds each
 * callback node to a handler found by type name; Update runs the graphs, whose nodes call back
 * into those handlers. A handler's bool is the answer its node's action gives. Work that spans
 * several passes keeps its progress in the node, so the simulator itself holds little beyond the
 * battle reference and the two lookup tables filled by the constructor.
 */
#include "Game/Script/ScriptSimulator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "Framework/Code/Common/Core/PropertyMap.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Engine/Script/ScriptConnection.h"
#include "Framework/Code/Common/Engine/Script/ScriptNodeFactory.h"
#include "Framework/Code/Common/Engine/Script/ScriptSystem.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Script/GameActionNodes.h"
#include "Game/Script/GameConditionNodes.h"
#include "Game/Script/GameScriptNodeKeys.h"
#include "Game/Script/GameStagedNodes.h"
#include "Game/Script/IScriptBattle.h"
#include "Game/Script/ScriptNodeWithCallback.h"
#include "Game/World/TileMap.h"

namespace qrn {
namespace {

// Connection target ids with a meaning of their own in BuildScriptSystem: -1 asks the battle for
// its default actor, and 0 skips the entity lookup altogether.
constexpr std::int32_t kDefaultActorTarget = -1;
constexpr std::int32_t kUnboundTarget = 0;
// The freeze modes are plain numbers because the battle stores and returns them as such;
// SetFreezeMode compares them for equality.
constexpr std::int32_t kFreezeNone = 0;
constexpr std::int32_t kFreezeInput = 1;
constexpr std::int32_t kFreezeInputAndCamera = 2;
constexpr PackedColor kMissingTargetColor{255, 0, 0, 255};
constexpr PackedColor kLinkColor{255, 255, 0, 255};
constexpr PackedColor kTextColor{255, 255, 255, 255};
constexpr std::int32_t kAlignTopLeft = 8;
// Update draws the links again in each pass while debugView is on, so they need no lifetime of
// their own.
constexpr float kOneFrame = 0.0f;

iVector2 TileOf(const fpVector2& p)
{
    // Rounds down rather than toward zero, so that points left of or above the origin get their
    // own tiles: half a tile to the left gives -0.5 and column -1, where a bare cast would give
    // column 0 and merge it with its neighbour.
    return {static_cast<std::int32_t>(std::floor(p.x / kTileWidthUnits)),
            static_cast<std::int32_t>(std::floor(p.y / kTileHeightUnits))};
}

// The member function taking the node's own class, called through the node's base.
template <class Node, bool (ScriptSimulator::*Callback)(Node&)>
bool Call(ScriptSimulator& simulator, ScriptNode& node)
{
    // The cast is unchecked. The Node named in a table row must be the class, or a base of the
    // class, that the factory creates for that key; a wrong pairing compiles and is undefined
    // behaviour when the node runs.
    return (simulator.*Callback)(static_cast<Node&>(node));
}

using Thunk = ScriptSimulator::Action;

// Types whose callbacks read nothing of their node take the base class.

struct ActionEntry
{
    GameScriptNodeKey key;
    Thunk thunk;
};

// A callback node type needs a row here: without one BindCallbacks leaves its action empty, and
// RunAction asserts and answers false. Enable and Disable share one node class, so the key alone
// decides which handler runs.
const ActionEntry kActionTable[] = {
    {GameScriptNodeKey::OnActivate, &Call<ScriptNodeOnActivate, &ScriptSimulator::NodeOnActivate>},
    {GameScriptNodeKey::OnEnter, &Call<ScriptNodeOnEnter, &ScriptSimulator::NodeOnEnter>},
    {GameScriptNodeKey::Activate, &Call<ScriptNodeActivate, &ScriptSimulator::NodeActivate>},
    {GameScriptNodeKey::Enable, &Call<ScriptNodeSetEnabled, &ScriptSimulator::NodeEnable>},
    {GameScriptNodeKey::Disable, &Call<ScriptNodeSetEnabled, &ScriptSimulator::NodeDisable>},
    {GameScriptNodeKey::SetActivationBlock,
     &Call<ScriptNodeSetActivationBlock, &ScriptSimulator::NodeSetActivationBlock>},
    {GameScriptNodeKey::Alarm, &Call<ScriptNode, &ScriptSimulator::NodeAlarm>},
    {GameScriptNodeKey::Conversation, &Call<ScriptNodeConversation, &ScriptSimulator::NodeConversation>},
    {GameScriptNodeKey::Crew, &Call<ScriptNodeCrew, &ScriptSimulator::NodeCrew>},
    {GameScriptNodeKey::EndTurn, &Call<ScriptNode, &ScriptSimulator::NodeEndTurn>},
    {GameScriptNodeKey::Spawn, &Call<ScriptNodeSpawn, &ScriptSimulator::NodeSpawn>},
    {GameScriptNodeKey::Speak, &Call<ScriptNodeSpeak, &ScriptSimulator::NodeSpeak>},
    {GameScriptNodeKey::MoveTo, &Call<ScriptNodeMoveTo, &ScriptSimulator::NodeMoveTo>},
    {GameScriptNodeKey::Tutorial, &Call<ScriptNodeTutorial, &ScriptSimulator::NodeTutorial>},
    {GameScriptNodeKey::TutorialButtons, &Call<ScriptNode, &ScriptSimulator::NodeTutorialButtons>},
    {GameScriptNodeKey::TutorialLocator, &Call<ScriptNodeTutorialLocator, &ScriptSimulator::NodeTutorialLocator>},
    {GameScriptNodeKey::SkipIntro, &Call<ScriptNodeSkipIntro, &ScriptSimulator::NodeSkipIntro>},
    {GameScriptNodeKey::ShowIndicator, &Call<ScriptNodeShowIndicator, &ScriptSimulator::NodeShowIndicator>},
    {GameScriptNodeKey::ShowCard, &Call<ScriptNodeShowCard, &ScriptSimulator::NodeShowCard>},
    {GameScriptNodeKey::ShowBanner, &Call<ScriptNodeShowBanner, &ScriptSimulator::NodeShowBanner>},
    {GameScriptNodeKey::CameraTarget, &Call<ScriptNodeCameraTarget, &ScriptSimulator::NodeCameraTarget>},
    {GameScriptNodeKey::CameraReturn, &Call<ScriptNodeCameraReturn, &ScriptSimulator::NodeCameraReturn>},
    {GameScriptNodeKey::CameraShake, &Call<ScriptNodeCameraShake, &ScriptSimulator::NodeCameraShake>},
    {GameScriptNodeKey::SuppressAction, &Call<ScriptNodeSuppressAction, &ScriptSimulator::NodeSuppressAction>},
    {GameScriptNodeKey::ForceMove, &Call<ScriptNodeForceMove, &ScriptSimulator::NodeForceMove>},
    {GameScriptNodeKey::Sound, &Call<ScriptNodeSound, &ScriptSimulator::NodeSound>},
    {GameScriptNodeKey::Music, &Call<ScriptNodeMusic, &ScriptSimulator::NodeMusic>},
    {GameScriptNodeKey::FreezeInput, &Call<ScriptNodeFreezeInput, &ScriptSimulator::NodeFreezeInput>},
    {GameScriptNodeKey::UnfreezeInput, &Call<ScriptNode, &ScriptSimulator::NodeUnfreezeInput>},
    {GameScriptNodeKey::OnScreen, &Call<ScriptNodeOnScreen, &ScriptSimulator::NodeOnScreen>},
    {GameScriptNodeKey::OnDamaged, &Call<ScriptNodeOnDamaged, &ScriptSimulator::NodeOnDamaged>},
    {GameScriptNodeKey::SetAnimation, &Call<ScriptNodeSetAnimation, &ScriptSimulator::NodeSetAnimation>},
    {GameScriptNodeKey::ObjectiveDone, &Call<ScriptNodeObjectiveDone, &ScriptSimulator::NodeObjectiveDone>},
    {GameScriptNodeKey::IsAiming, &Call<ScriptNode, &ScriptSimulator::NodeIsAiming>},
    {GameScriptNodeKey::IsFacing, &Call<ScriptNodeIsFacing, &ScriptSimulator::NodeIsFacing>},
    {GameScriptNodeKey::IsTouchOrMouse, &Call<ScriptNode, &ScriptSimulator::NodeIsTouchOrMouse>},
    {GameScriptNodeKey::HasRecruited, &Call<ScriptNodeHasRecruited, &ScriptSimulator::NodeHasRecruited>},
    {GameScriptNodeKey::IsInputFrozen, &Call<ScriptNode, &ScriptSimulator::NodeIsInputFrozen>},
    {GameScriptNodeKey::AwaitControl, &Call<ScriptNodeAwaitControl, &ScriptSimulator::NodeAwaitControl>},
    {GameScriptNodeKey::OnNewRound, &Call<ScriptNodeOnNewRound, &ScriptSimulator::NodeOnNewRound>},
};

struct DrawEntry
{
    GameScriptNodeKey key;
    ScriptSimulator::Drawer drawer;
};

// Rows are needed only for types that show something in the debug view;
// ScriptNode_WithCallback::DebugDraw skips a node without a drawer. The handlers find the target
// through TargetOf, so a new class listed here may need a branch there too.
const DrawEntry kDrawTable[] = {
    {GameScriptNodeKey::OnActivate, &ScriptSimulator::DrawNodeTrigger},
    {GameScriptNodeKey::OnEnter, &ScriptSimulator::DrawNodeOnEnter},
    {GameScriptNodeKey::Activate, &ScriptSimulator::DrawNodeActivate},
    {GameScriptNodeKey::Spawn, &ScriptSimulator::DrawNodeSpawn},
    {GameScriptNodeKey::OnScreen, &ScriptSimulator::DrawNodeTrigger},
    {GameScriptNodeKey::OnDamaged, &ScriptSimulator::DrawNodeTrigger},
};

PropertyMap ToPropertyMap(const PatchProperties& properties)
{
    PropertyMap map;
    for (const auto& [name, value] : properties)
        map.emplace(name, value);
    return map;
}

fpRect Moved(const fpRect& area, const fpVector2& offset, const fpVector2& base)
{
    // Shifts the area by the placement's offset and the map's position and leaves its size alone:
    // x 10 with offset 100 and base 1000 becomes 1110.
    return {area.x + offset.x + base.x, area.y + offset.y + base.y, area.width, area.height};
}

} // namespace

ScriptSimulator::ScriptSimulator(IScriptBattle& battle) : battle_(battle)
{
    actions_.max_load_factor(1.0f);
    drawers_.max_load_factor(1.0f);
    // The keys go through WordOf so that they can be compared with the type name BindCallbacks
    // gets from a node. If a key were listed twice, the later row would win.
    for (const ActionEntry& entry : kActionTable)
        actions_[WordOf(entry.key)] = entry.thunk;
    for (const DrawEntry& entry : kDrawTable)
        drawers_[WordOf(entry.key)] = entry.drawer;
}

// Handles each map once per pending mark. A map that already has a graph keeps it and only gets
// its callbacks bound, since those are not saved with the nodes; a map without script entities
// gets no graph.
void ScriptSimulator::InitPendingScripts()
{
    for (TileMap* map : battle_.GetTileMaps()) {
        if (map == nullptr || !map->ScriptsPending)
            continue;
        if (map->Scripts == nullptr && !map->ScriptEntities.empty())
            BuildScriptSystem(*map);
        if (map->Scripts != nullptr)
            BindCallbacks(*map->Scripts);
        // Cleared even when there was nothing to build, so that an empty map is not looked at
        // again.
        map->ScriptsPending = false;
    }
}

// Works in two passes: first every node is created, then the connections are made. A connection
// may point at an entity later in the list, whose node index would not be known yet in a single
// pass.
void ScriptSimulator::BuildScriptSystem(TileMap& map)
{
    map.Scripts = std::make_shared<ScriptSystem>();
    ScriptSystem& graph = *map.Scripts;
    const fpVector2 base = map.GetPosition();

    // Ids are looked up per room, so the key pairs the record id with the room number. Two rooms
    // that both contain id 5 keep separate nodes, and a connection finds the one in its own room.
    struct PlacementKey
    {
        std::int32_t placement;
        std::int32_t id;
        bool operator==(const PlacementKey&) const = default;
    };
    struct PlacementKeyHash
    {
        std::size_t operator()(const PlacementKey& k) const
        {
            // The room number fills the upper 32 bits and the id the lower ones: room 2 with id 5
            // hashes 0x0000000200000005. Going through an unsigned type keeps a negative id from
            // extending its sign into the upper half and flipping the room bits.
            return std::hash<std::int64_t>()((static_cast<std::int64_t>(k.placement) << 32) ^
                                             static_cast<std::uint32_t>(k.id));
        }
    };
    std::unordered_map<PlacementKey, std::int32_t, PlacementKeyHash> nodes;
    // Maps the position in ScriptEntities to the graph index. It stays -1 for an entity whose node
    // could not be created, and the second pass skips those.
    std::vector<std::int32_t> nodeOf(map.ScriptEntities.size(), -1);

    for (std::size_t i = 0; i < map.ScriptEntities.size(); ++i) {
        const TileMapScriptEntity& placed = map.ScriptEntities[i];
        const Patchset::ScriptEntity& record = *placed.Script;
        const std::string definition = record.Definition.c_str();
        std::unique_ptr<ScriptNode> node = CreateScriptNodeByType(definition);
        if (node == nullptr) {
            // The builder cannot use a missing node; the entity and its connections are left out.
            LogLine(LogCategory::Definitions, LogHandler::LevelError, "Unknown script node type: " + definition);
            battle_.GetDebugDraw().AddRect(Moved(record.Area, placed.Offset, base), kMissingTargetSeconds,
                                           kMissingTargetColor);
            continue;
        }
        const std::int32_t index = graph.AddNode(std::move(node), definition);
        nodeOf[i] = index;
        // If an id occurs twice in a room, both nodes are in the graph but connections to that id
        // reach the later one.
        nodes[{placed.RoomNumber, record.Id}] = index;
        ScriptNode& added = *graph.GetNode(index);
        added.SetName(record.Name);
        added.SetRect(Moved(record.Area, placed.Offset, base));
        // Has to follow AddNode: a node that polls calls MakeSourceNode while reading its
        // properties, which needs the graph and the node's index.
        added.ReadProperties(ToPropertyMap(record.Properties));
    }

    for (std::size_t i = 0; i < map.ScriptEntities.size(); ++i) {
        if (nodeOf[i] < 0)
            continue;
        const TileMapScriptEntity& placed = map.ScriptEntities[i];
        const Patchset::ScriptEntity& record = *placed.Script;
        ScriptNode& source = *graph.GetNode(nodeOf[i]);
        for (const Patchset::Connection& connection : record.Connections) {
            const ScriptConnectionDescription description{connection.SourceContact, connection.TargetContact,
                                                          connection.TargetId};
            // Nodes of the same room are tried first. Only an id that matches none of them is
            // treated as something in the world and handed to the node's Bind, together with the
            // contacts of the connection.
            const auto found = nodes.find({placed.RoomNumber, connection.TargetId});
            Entity* target = nullptr;
            if (found != nodes.end()) {
                graph.Connect(nodeOf[i], found->second, connection.SourceContact);
                continue;
            }
            // Asking for the default actor may spawn it, so building a graph can add a unit to the
            // battle.
            if (connection.TargetId == kDefaultActorTarget)
                target = battle_.GetOrSpawnDefaultActor();
            else if (connection.TargetId != kUnboundTarget)
                target = battle_.FindPlacedEntity(placed.RoomNumber, connection.TargetId, map.id);
            // A target of 0 ends in the red rectangle just like a lookup that found nothing. The
            // source node stays in the graph without this binding, which is why the handlers below
            // test their targets.
            if (target != nullptr)
                source.Bind(*target, description);
            else
                battle_.GetDebugDraw().AddRect(Moved(record.Area, placed.Offset, base), kMissingTargetSeconds,
                                               kMissingTargetColor);
        }
    }
}

// Can run again on the same graph, as it simply replaces the callbacks. Nodes that do not derive
// from ScriptNode_WithCallback have no callback slots and are passed over.
void ScriptSimulator::BindCallbacks(ScriptSystem& graph)
{
    for (const std::unique_ptr<ScriptNode>& node : graph.GetNodes()) {
        auto* game = dynamic_cast<ScriptNode_WithCallback*>(node.get());
        if (game == nullptr)
            continue;
        if (const auto action = actions_.find(node->GetTypeName()); action != actions_.end()) {
            const Thunk thunk = action->second;
            // The thunk is copied but the simulator is captured by pointer. Graphs are held by
            // shared pointers in the maps, so none of them may be updated or drawn after the
            // simulator is gone.
            game->action = [this, thunk](ScriptNode& n) { return thunk(*this, n); };
        }
        if (const auto drawer = drawers_.find(node->GetTypeName()); drawer != drawers_.end()) {
            const Drawer member = drawer->second;
            game->debugDrawer = [this, member](DebugDraw& draw, ScriptNode& n) { (this->*member)(draw, n); };
        }
    }
}

const DebugCommandKey ScriptSimulator::kDebugSwitch{DebugKeyKind::Switch, "game debug", "script"};

// Expects InitPendingScripts to have run for each graph it updates; a callback node still unbound
// would trip the assertion in RunAction.
void ScriptSimulator::Update(float stepTime)
{
    for (TileMap* map : battle_.GetTileMaps()) {
        if (map == nullptr || map->Scripts == nullptr)
            continue;
        map->Scripts->Update(stepTime);
        if (debugView)
            map->Scripts->DebugDraw(battle_.GetDebugDraw());
    }
    // Comes after the loop so that every map's NodeOnEnter sees the flags of this step. Clearing
    // them inside the loop would take them away from the maps that come later.
    battle_.ClearShapeOccupiedFlags();
}

// ---- Actions ----

bool ScriptSimulator::NodeActivate(ScriptNodeActivate& node)
{
    // Without a target nothing happens, yet the answer is true, so the nodes that follow are not
    // held up by a missing entity. The other one-shot actions on a target keep the same rule.
    if (node.target.IsValid())
        battle_.ForceActivate(node.target);
    return true;
}

bool ScriptSimulator::NodeEnable(ScriptNodeSetEnabled& node)
{
    if (node.target.IsValid())
        battle_.SetEnabled(node.target, true, node.silent);
    return true;
}

bool ScriptSimulator::NodeDisable(ScriptNodeSetEnabled& node)
{
    if (node.target.IsValid())
        battle_.SetEnabled(node.target, false, node.silent);
    return true;
}

bool ScriptSimulator::NodeSetActivationBlock(ScriptNodeSetActivationBlock& node)
{
    if (node.target.IsValid())
        battle_.SetActivationBlock(node.target, node.block);
    return true;
}

bool ScriptSimulator::NodeAlarm(ScriptNode&)
{
    battle_.TriggerAlarm();
    return true;
}

// Goes through waiting, started and ended over several passes. While a battle step is unfinished
// it only marks itself as waiting and tries again at the next call. Once started it answers false
// until the conversation is over.
bool ScriptSimulator::NodeConversation(ScriptNodeConversation& node)
{
    if (!node.started) {
        if (battle_.HasUnfinishedStep()) {
            node.waiting = true;
        } else {
            node.started = true;
            node.waiting = false;
            battle_.StartConversation(node.conversationName);
        }
        return false;
    }
    if (!battle_.IsConversationActive()) {
        // Going back to not started lets the same node play its conversation again; true is given
        // in this one pass.
        node.started = false;
        return true;
    }
    return false;
}

bool ScriptSimulator::NodeCrew(ScriptNodeCrew& node)
{
    const std::optional<bool> players = battle_.IsPlayerUnit(node.target);
    // No value means the target cannot be judged as a unit. A unit that already belongs to the
    // player is left alone too, so running the node again does not enter it in the turn order a
    // second time.
    if (!players.has_value() || *players)
        return true;
    battle_.Recruit(node.target);
    battle_.AddToTurnOrder(node.target);
    return true;
}

bool ScriptSimulator::NodeEndTurn(ScriptNode&)
{
    // Outside the idle mode the request is dropped, not kept for later, and the script goes on all
    // the same.
    if (battle_.IsSessionModeIdle())
        battle_.EndTurn();
    return true;
}

bool ScriptSimulator::NodeSpawn(ScriptNodeSpawn& node)
{
    const std::optional<fpVector2> shape = battle_.GetShapePosition(node.target);
    if (!shape.has_value())
        return true;
    // The tile is required for every kind, even an effect, which is then placed at the shape's own
    // position and not on the tile.
    const std::optional<iVector2> tile = battle_.FindSpawnTile(node.target, node.settle);
    if (!tile.has_value())
        return true;
    const auto column = static_cast<float>(tile->x);
    const auto row = static_cast<float>(tile->y);
    switch (battle_.GetSpawnKind(node.type)) {
    case ScriptSpawnKind::GameObject:
        // Game objects stand on the middle of the tile's lower edge: tile (3, 2) gives x = 3.5
        // tile widths and y = 3 tile heights. Actors below get the tile's upper left corner
        // instead, (3, 2) in the same units.
        battle_.SpawnGameObject(
            node.type, {column * kTileWidthUnits + kTileWidthUnits / 2.0f, row * kTileHeightUnits + kTileHeightUnits});
        break;
    case ScriptSpawnKind::Actor: {
        const fpVector2 corner{column * kTileWidthUnits, row * kTileHeightUnits};
        // The steps inside need the new unit's id, so they are skipped when no actor was made; the
        // node still answers true.
        if (const std::optional<Entity::ID> unit = battle_.SpawnActor(node.type, corner)) {
            battle_.PlaceOnNode(*unit, corner);
            battle_.SetAlert(*unit, node.alert);
            battle_.AddToTurnOrder(*unit);
        }
        break;
    }
    case ScriptSpawnKind::Effect:
        battle_.SpawnEffect(node.type, *shape);
        break;
    case ScriptSpawnKind::None:
        break;
    }
    return true;
}

bool ScriptSimulator::NodeSpeak(ScriptNodeSpeak& node)
{
    // A battle that cannot make its default unit has no speaker: as a missing target.
    const Entity* speaker = battle_.GetOrSpawnDefaultActor();
    if (speaker == nullptr)
        return true;
    const std::optional<fpVector2> position = battle_.GetEntityPosition(speaker->id);
    const std::optional<fpRect> box = battle_.GetCollisionBox(speaker->id);
    if (!position.has_value() || !box.has_value())
        return true;
    // An empty key is not looked up and gives an empty line.
    const std::string line = node.text.empty() ? std::string() : battle_.Localize(node.text);
    // The collision box is relative to the entity's position. The text goes above the middle of
    // its top edge: position x 100, box x -8 and width 16 give 100 - 8 + 8 = 100.
    battle_.SpawnWorldText("speak_important", {position->x + box->x + box->width / 2.0f, position->y + box->y}, line);
    return true;
}

bool ScriptSimulator::NodeMoveTo(ScriptNodeMoveTo& node)
{
    if (node.unit.IsValid() && node.destination.IsValid())
        battle_.MoveUnitTo(node.unit, node.destination);
    return true;
}

bool ScriptSimulator::NodeTutorial(ScriptNodeTutorial& node)
{
    battle_.ShowTutorial(node.text);
    battle_.ShowTutorialPopup(node.text);
    return true;
}

bool ScriptSimulator::NodeTutorialButtons(ScriptNode&)
{
    battle_.ShowButtonHint();
    return true;
}

bool ScriptSimulator::NodeTutorialLocator(ScriptNodeTutorialLocator& node)
{
    // Without a shape the tutorial is still shown, only without a place to point at.
    if (const std::optional<fpVector2> shape = battle_.GetShapePosition(node.target))
        battle_.ShowTutorialAt(node.tutorial, *shape);
    else
        battle_.ShowTutorial(node.tutorial);
    return true;
}

bool ScriptSimulator::NodeSkipIntro(ScriptNodeSkipIntro& node)
{
    if (node.target.IsValid())
        battle_.SetSkipIntroduction(node.target);
    return true;
}

bool ScriptSimulator::NodeShowIndicator(ScriptNodeShowIndicator& node)
{
    battle_.ShowButtonPrompt(node.action, node.text.empty() ? std::string() : battle_.Localize(node.text));
    return true;
}

// The first call opens the card and freezes input and camera; later calls answer false until the
// card is closed. The pass that finds it closed lifts the freeze, clears showing so the node can
// be used again, and answers true.
bool ScriptSimulator::NodeShowCard(ScriptNodeShowCard& node)
{
    if (!node.showing) {
        battle_.OpenCard(node.card);
        SetFreezeMode(kFreezeInputAndCamera);
        node.showing = true;
        return false;
    }
    if (battle_.IsCardOpen())
        return false;
    // Sets the mode to none rather than to what it was before the card, so a freeze set earlier by
    // NodeFreezeInput ends here as well.
    LiftScriptFreeze();
    node.showing = false;
    return true;
}

bool ScriptSimulator::NodeShowBanner(ScriptNodeShowBanner& node)
{
    const auto localize = [this](const std::string& key) { return key.empty() ? key : battle_.Localize(key); };
    battle_.ShowBanner(node.banner, localize(node.header), localize(node.text));
    return true;
}

// Posts a camera move, waits at the target, then either keeps the camera there or posts a second
// move back. The state moves from Idle through MovingToTarget to Finished, passing Returning when
// returnAfter is set. Progress is read from the front camera step, not timed here.
bool ScriptSimulator::NodeCameraTarget(ScriptNodeCameraTarget& node)
{
    const std::optional<fpVector2> shape = battle_.GetShapePosition(node.target);
    if (!shape.has_value())
        return true;
    if (node.state == CameraTargetState::Idle) {
        battle_.PostCamera(*shape, node.duration, node.movement, node.GetName());
        node.state = CameraTargetState::MovingToTarget;
        return false;
    }
    const std::optional<ScriptCameraStep> step = battle_.FindFrontCameraStep();
    if (!step.has_value())
        return false;
    // The comparison is strict and a negative wait counts as 0: with waitTime 2 a linger of 2.0
    // still waits and 2.1 goes on, while with waitTime -1 any linger above 0 is enough.
    if (node.state == CameraTargetState::MovingToTarget && step->linger > std::max(node.waitTime, 0.0f)) {
        node.state = CameraTargetState::Returning;
        // Read when the wait ends, not when the move began, so the camera goes to where the active
        // unit is now. With no such unit it goes back to the point the step started from.
        const fpVector2 back = battle_.GetActiveUnitFocusPoint().value_or(step->from);
        if (!node.returnAfter) {
            battle_.SetKeepCamera();
            battle_.MarkFrontStepDone();
            node.state = CameraTargetState::Finished;
            return true;
        }
        battle_.PostCamera(back, node.duration, node.movement, "return");
        battle_.MarkFrontStepDone();
    } else if (node.state == CameraTargetState::Returning && step->linger > 0.0f) {
        battle_.MarkFrontStepDone();
        node.state = CameraTargetState::Finished;
        return true;
    }
    // With triggerAtTarget the node already answers true on arrival, before its state is Finished:
    // for a duration of 2 that is from elapsed 2.0 on. Without it, only the two finishing branches
    // above answer true.
    return node.triggerAtTarget && step->elapsed >= step->duration;
}

bool ScriptSimulator::NodeCameraReturn(ScriptNodeCameraReturn& node)
{
    if (node.state == CameraReturnState::Idle) {
        const std::optional<fpVector2> focus = battle_.GetActiveUnitFocusPoint();
        // The state stays Idle, so the move is tried again at the next call, once there is a unit
        // to return to.
        if (!focus.has_value())
            return false;
        battle_.PostCamera(*focus, node.duration, node.movement, "cam ret");
        node.state = CameraReturnState::Returning;
    }
    // A separate if, not an else: the pass that posts the move runs on into this check and to the
    // answer at the end.
    if (node.state == CameraReturnState::Returning) {
        const std::optional<ScriptCameraStep> step = battle_.FindFrontCameraStep();
        if (step.has_value() && step->linger > 0.0f) {
            battle_.MarkFrontStepDone();
            node.state = CameraReturnState::Finished;
            return true;
        }
    }
    // Without triggerAfter the answer is true from the pass that posts the move. With it, true
    // comes only from the branch above, in the pass that marks the step as done.
    return !node.triggerAfter;
}

bool ScriptSimulator::NodeCameraShake(ScriptNodeCameraShake& node)
{
    // Once the shake has been started, this handler only reads the remaining time and answers true
    // when it has run out.
    if (node.remainingTime != ScriptNodeCameraShake::kIdle)
        return node.remainingTime <= 0.0f;
    ScriptCameraShake shake = battle_.GetCameraShake();
    // With 3 left on a running shake of strength 2, a node of duration 1 and strength 5 raises the
    // strength to 5 and leaves the 3. A node duration of 0 is kept out of this branch, so it
    // replaces the running shake with one that has no time left.
    if (node.duration != 0.0f && shake.timeLeft >= node.duration) {
        // A longer shake already runs: keep its time and easing.
        shake.strength = std::max(shake.strength, node.strength);
    } else {
        shake = {node.interpolation, node.duration, node.duration, node.strength};
    }
    battle_.SetCameraShake(shake);
    // The node waits for its own duration, even when a longer shake goes on after it.
    node.remainingTime = node.duration;
    return false;
}

bool ScriptSimulator::NodeSuppressAction(ScriptNodeSuppressAction& node)
{
    battle_.SetActionSuppressed(node.action, node.suppress);
    // No active unit and a unit that is not the player's both end here. The suppression set above
    // stays in force; only the refresh of the current unit is skipped.
    if (battle_.IsActiveUnitPlayers() != std::optional<bool>(true))
        return true;
    // The selection is dropped only when the suppressed action is the one selected; another
    // selected action stays.
    if (node.suppress && battle_.GetActiveUnitActionName() == node.action)
        battle_.DeselectActiveUnitAction();
    battle_.RefreshActiveUnitActionFlags();
    return true;
}

// Requests one forced move and waits for the battle to report that it is no longer pending. True
// is given once, on the change to Finished; in any state other than Requested and Moving the
// answer is false.
bool ScriptSimulator::NodeForceMove(ScriptNodeForceMove& node)
{
    if (node.state == ForceMoveState::Requested) {
        node.state = ForceMoveState::Moving;
        const std::optional<fpVector2> shape = battle_.GetShapePosition(node.target);
        // A missing shape gives tile (0, 0), so the node still has a move to wait for.
        battle_.SetForcedMoveTile(shape.has_value() ? TileOf(*shape) : iVector2{0, 0});
        return false;
    }
    if (node.state != ForceMoveState::Moving)
        return false;
    if (!battle_.IsForcedMovePending()) {
        node.state = ForceMoveState::Finished;
        return true;
    }
    const iVector2 tile = battle_.GetForcedMoveTile().value_or(iVector2{0, 0});
    // The middle of the tile: (4, 1) gives 4.5 tile widths and 1.5 tile heights. Pointer and hint
    // are sent again in each pass while the move is pending.
    const fpVector2 point{static_cast<float>(tile.x) * kTileWidthUnits + kTileWidthUnits / 2.0f,
                          static_cast<float>(tile.y) * kTileHeightUnits + kTileHeightUnits / 2.0f};
    battle_.ShowPointer("forceMove", point, "default");
    battle_.ShowForceMoveHint(node.tutorial, point);
    return false;
}

bool ScriptSimulator::NodeSound(ScriptNodeSound& node)
{
    const std::optional<fpVector2> shape = battle_.GetShapePosition(node.target);
    if (shape.has_value() && !node.sound.empty() && node.volume > 0.0f)
        battle_.PlaySound(node.sound, *shape, node.volume, node.pitch);
    return true;
}

bool ScriptSimulator::NodeMusic(ScriptNodeMusic& node)
{
    battle_.SetMusicOverride(node.text);
    return true;
}

bool ScriptSimulator::NodeFreezeInput(ScriptNodeFreezeInput& node)
{
    // An inactive node unfreezes whatever freezeCamera says; an active one gives 1, or 2 with
    // freezeCamera.
    SetFreezeMode(!node.active ? kFreezeNone : (node.freezeCamera ? kFreezeInputAndCamera : kFreezeInput));
    return true;
}

bool ScriptSimulator::NodeUnfreezeInput(ScriptNode&)
{
    LiftScriptFreeze();
    return true;
}

bool ScriptSimulator::NodeSetAnimation(ScriptNodeSetAnimation& node)
{
    if (!node.animation.empty() && node.target.IsValid())
        battle_.PlayAnimation(node.target, node.animation);
    return true;
}

bool ScriptSimulator::NodeObjectiveDone(ScriptNodeObjectiveDone& node)
{
    battle_.CompleteScriptObjective(node.text);
    return true;
}

void ScriptSimulator::SetFreezeMode(std::int32_t mode)
{
    // Passes only real changes on, so a node evaluated in many passes does not set the same mode
    // again and again.
    if (battle_.GetScriptFreezeMode() != mode)
        battle_.SetScriptFreezeMode(mode);
}

void ScriptSimulator::LiftScriptFreeze()
{
    SetFreezeMode(kFreezeNone);
}

// ---- Conditions ----

namespace {

// Counts a firing: 0 is without limit, n > 0 counts down and 1 becomes -1 (exhausted).
bool TakeTrigger(std::int32_t& triggerCount)
{
    if (triggerCount < 0)
        return false;
    // A count of 3 goes to 2, 1 and then -1, which makes three firings. It steps over 0 because 0
    // would mean no limit.
    if (triggerCount > 0)
        triggerCount = triggerCount == 1 ? -1 : triggerCount - 1;
    return true;
}

} // namespace

bool ScriptSimulator::NodeOnActivate(ScriptNodeOnActivate& node)
{
    const std::optional<std::int32_t> count = battle_.GetActivationCount(node.target);
    // Looks for a difference, not for each activation: a count that went from 2 to 5 between two
    // passes fires once.
    if (!count.has_value() || *count == node.lastActivationCount)
        return false;
    // Stored before the trigger count is asked, so the change is used up even when no firings are
    // left.
    node.lastActivationCount = *count;
    return TakeTrigger(node.triggerCount);
}

bool ScriptSimulator::NodeOnEnter(ScriptNodeOnEnter& node)
{
    if (battle_.IsShapeOccupied(node.target) != std::optional<bool>(true)) {
        // An empty shape ends the visit, which allows the next entry to fire.
        node.entered = false;
        return false;
    }
    // The visit is tested before TakeTrigger, so a unit standing in the shape does not use up the
    // limited firings.
    if (node.entered || !TakeTrigger(node.triggerCount))
        return false;
    // Without inArea the node fires once per visit. With inArea entered stays false and it fires
    // in each pass while the shape is occupied, until a limited trigger count is used up.
    node.entered = !node.inArea;
    return true;
}

bool ScriptSimulator::NodeOnScreen(ScriptNodeOnScreen& node)
{
    const std::optional<fpVector2> p = battle_.GetShapePosition(node.target);
    if (!p.has_value())
        return false;
    const fpRect visible = battle_.GetVisibleRect();
    // Half-open: a point on the right or bottom edge is outside.
    if (!(visible.x <= p->x && p->x < visible.x + visible.width && visible.y <= p->y &&
          p->y < visible.y + visible.height))
        return false;
    return node.ignoreFog || battle_.IsRevealedAt(*p);
}

bool ScriptSimulator::NodeOnDamaged(ScriptNodeOnDamaged& node)
{
    // Nothing here clears fired, so after the first firing the node answers false.
    if (!node.target.IsValid() || node.fired)
        return false;
    // x holds the current hit points and y the maximum: 30 of 100 is 0.3 and fires at a fraction
    // of 0.5. A valid target that reports no hit points skips the test and fires as well.
    if (const std::optional<fpVector2> hitPoints = battle_.GetHitPoints(node.target)) {
        // Without a maximum there is no ratio: the object counts as damaged at 0 hit points or below.
        const bool damaged =
            hitPoints->y > 0.0f ? hitPoints->x / hitPoints->y <= node.hitPointFraction : hitPoints->x <= 0.0f;
        if (!damaged)
            return false;
    }
    node.fired = true;
    return true;
}

bool ScriptSimulator::NodeIsAiming(ScriptNode&)
{
    return battle_.IsActiveUnitPlayers() == std::optional<bool>(true) && battle_.IsActiveUnitAiming();
}

bool ScriptSimulator::NodeIsFacing(ScriptNodeIsFacing& node)
{
    if (battle_.IsActiveUnitPlayers() != std::optional<bool>(true))
        return false;
    const std::optional<fpVector2> shape = battle_.GetShapePosition(node.target);
    const std::optional<fpVector2> unit = battle_.GetActiveUnitPosition();
    // Answers true when there is nothing to compare, so a script waiting for the player to turn
    // does not get stuck on a missing shape.
    if (!shape.has_value() || !unit.has_value())
        return true;
    // A negative facing looks toward smaller x. A shape at exactly the unit's x counts as being in
    // front only for the other direction.
    return battle_.GetActiveUnitFacing() < 0.0f ? shape->x < unit->x : shape->x >= unit->x;
}

bool ScriptSimulator::NodeIsTouchOrMouse(ScriptNode&)
{
    return battle_.IsTouchOrMouse();
}

bool ScriptSimulator::NodeHasRecruited(ScriptNodeHasRecruited& node)
{
    return battle_.HasRecruited(node.crew);
}

bool ScriptSimulator::NodeIsInputFrozen(ScriptNode&)
{
    return battle_.IsInputFrozen();
}

bool ScriptSimulator::NodeAwaitControl(ScriptNodeAwaitControl&)
{
    return battle_.IsActiveUnitPlayers().has_value() && !battle_.HasUnfinishedStep() &&
           !battle_.ActiveUnitHasPendingOrder() && battle_.IsBattleSettled() && battle_.ActiveUnitCanAct();
}

bool ScriptSimulator::NodeOnNewRound(ScriptNodeOnNewRound& node)
{
    const std::int32_t round = battle_.GetRound();
    // The first call only notes the current round and then finds it equal below. A node first
    // evaluated in round 3 therefore stays false until round 4, when it answers true once.
    if (node.lastRound == ScriptNodeOnNewRound::kNoRound)
        node.lastRound = round;
    if (round == node.lastRound)
        return false;
    node.lastRound = round;
    return true;
}

// ---- Debug drawing ----

namespace {

// The trigger classes each have a target of their own and no common base for it, so they are tried
// one by one. A class without a branch here gives a default id.
Entity::ID TargetOf(const ScriptNode& node)
{
    if (const auto* action = dynamic_cast<const ScriptNode_ActionOnTarget*>(&node))
        return action->target;
    if (const auto* activate = dynamic_cast<const ScriptNodeOnActivate*>(&node))
        return activate->target;
    if (const auto* enter = dynamic_cast<const ScriptNodeOnEnter*>(&node))
        return enter->target;
    if (const auto* screen = dynamic_cast<const ScriptNodeOnScreen*>(&node))
        return screen->target;
    if (const auto* damaged = dynamic_cast<const ScriptNodeOnDamaged*>(&node))
        return damaged->target;
    return {};
}

} // namespace

void ScriptSimulator::DrawNodeActivate(DebugDraw& draw, ScriptNode& node)
{
    DrawTargetLink(draw, node, {}, TargetOf(node));
}

void ScriptSimulator::DrawNodeOnEnter(DebugDraw& draw, ScriptNode& node)
{
    DrawTargetLink(draw, node, {}, TargetOf(node));
}

void ScriptSimulator::DrawNodeSpawn(DebugDraw& draw, ScriptNode& node)
{
    // The only drawer that passes a text, so a spawn without a usable shape is visible in the
    // debug view; the others draw nothing then.
    DrawTargetLink(draw, node, "No shape object", TargetOf(node));
}

void ScriptSimulator::DrawNodeTrigger(DebugDraw& draw, ScriptNode& node)
{
    DrawTargetLink(draw, node, {}, TargetOf(node));
}

void ScriptSimulator::DrawTargetLink(DebugDraw& draw, const ScriptNode& node, const std::string& text,
                                     Entity::ID target)
{
    const fpRect& r = node.GetRect();
    const std::optional<fpVector2> p = battle_.GetEntityPosition(target);
    const std::optional<fpRect> box = battle_.GetCollisionBox(target);
    // Both values are needed, as the box is relative to the position. The link runs from the
    // middle of the node's rectangle to the middle of the target's box.
    if (p.has_value() && box.has_value()) {
        draw.AddLine({r.x + r.width / 2.0f, r.y + r.height / 2.0f},
                     {p->x + box->x + box->width / 2.0f, p->y + box->y + box->height / 2.0f}, kOneFrame, kLinkColor);
        draw.AddRect({p->x + box->x, p->y + box->y, box->width, box->height}, kOneFrame, kLinkColor);
    } else if (!text.empty()) {
        // Starts at the lower right corner of the node's rectangle; the large size only leaves
        // room for the text.
        draw.AddText({r.x + r.width, r.y + r.height, 1000.0f, 1000.0f}, text, kAlignTopLeft, kOneFrame, kTextColor);
    }
}

} // namespace qrn
