/*
 * Carries out what level scripts ask of a running battle, and answers their questions about it. A
 * call reaches the World or a specialised simulator through simulator_, looks its entity up by id
 * on the spot, then reads or writes a field or forwards the request. Because ids are resolved anew
 * each time, a stale or wrong id mostly ends in an empty optional or in nothing being done.
 * Conversation, unfinished-step and camera-step queries all read the world's sequenceQueue, while
 * freeze mode, forced move, camera shake and suppressed actions live in World fields that other
 * code can see. The script systems themselves are built, bound and initialised through scripts_.
 */
#include "Game/Battle/SimulatorScriptBattle.h"

#include <algorithm>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/CrewSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/MissionSimulator.h"
#include "Game/Battle/PointerSimulator.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/GameObject.h"
#include "Game/World/Graph.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "Game/World/WorldText.h"

namespace qrn {

SimulatorScriptBattle::SimulatorScriptBattle(Simulator& simulator) : simulator_(simulator) {}

// Defaulted here, where DebugDraw is a complete type, because destroying the owned ownDraw_ needs
// its full definition.
SimulatorScriptBattle::~SimulatorScriptBattle() = default;

// Const covers only this object: the World handed out is mutable, which is why const queries can
// still get non-const maps and steps from it.
World& SimulatorScriptBattle::GetWorld() const
{
    return simulator_.GetWorld();
}

void SimulatorScriptBattle::BuildScriptSystem(TileMap& map)
{
    scripts_.BuildScriptSystem(map);
}

void SimulatorScriptBattle::BindCallbacks(TileMap& map)
{
    // A map whose Scripts is still null is passed over without an error, so binding has an effect
    // only once the map has its script system.
    if (map.Scripts != nullptr)
        scripts_.BindCallbacks(*map.Scripts);
}

void SimulatorScriptBattle::InitPendingScripts()
{
    scripts_.InitPendingScripts();
}

std::vector<TileMap*> SimulatorScriptBattle::GetTileMaps()
{
    std::vector<TileMap*> maps;
    // The view is restricted to tile maps, which is what makes the unchecked downcast valid. The
    // pointers are borrowed from the registry, so the list should not be kept across a step that
    // may remove maps.
    for (const auto& [id, entity] : GetWorld().registry.View(EntityType::TileMap))
        maps.push_back(static_cast<TileMap*>(entity));
    return maps;
}

Entity* SimulatorScriptBattle::FindPlacedEntity(std::int32_t placementId, std::int32_t levelId, Entity::ID mapId)
{
    for (const auto& [id, entity] : GetWorld().registry.All()) {
        // All three values must match: an entity with the same placement and level but another
        // originMapId is passed over. This walks the whole registry and stops at the first hit, so
        // with duplicates the registry's order decides.
        if (entity->sourceKey[0] == placementId && entity->sourceKey[1] == levelId && entity->originMapId == mapId)
            return entity;
    }
    return nullptr;
}

Entity* SimulatorScriptBattle::GetOrSpawnDefaultActor()
{
    // The address of a reference, so callers get a pointer that is not null, unlike the one from
    // FindPlacedEntity.
    return &simulator_.GetOrSpawnDefaultActor();
}

DebugDraw& SimulatorScriptBattle::GetDebugDraw()
{
    // The view's own instance is looked for on every call, so it takes over as soon as it exists,
    // even if the fallback was handed out before.
    if (DebugDraw* view = DebugDraw::GetViewInstance(0))
        return *view;
    // The fallback is made on first need and then reused, so callers can draw without testing for
    // a view. It belongs to this object and the returned reference dies with it.
    if (ownDraw_ == nullptr)
        ownDraw_ = std::make_unique<qrn::DebugDraw>(nullptr, nullptr);
    return *ownDraw_;
}

void SimulatorScriptBattle::ClearShapeOccupiedFlags()
{
    // Covers the shapes of every map at once. Until something marks shapes again, IsShapeOccupied
    // answers false for all of them, so marking has to come after this call.
    for (const auto& [id, entity] : GetWorld().registry.View(EntityType::ShapeObject))
        static_cast<ShapeObject*>(entity)->occupied = false;
}

namespace {

const ShapeObject* FindShape(const World& world, Entity::ID id)
{
    // The type is checked before the cast, so the id of an actor or a map gives null just as an
    // unknown id does.
    const Entity* entity = world.registry.Find(id);
    return entity != nullptr && entity->type == EntityType::ShapeObject ? static_cast<const ShapeObject*>(entity)
                                                                        : nullptr;
}

TileMap* FindMap(const World& world, Entity::ID id)
{
    Entity* entity = world.registry.Find(id);
    return entity != nullptr && entity->type == EntityType::TileMap ? static_cast<TileMap*>(entity) : nullptr;
}

// The grid tile holding a world point.
iVector2 TileOf(const fpVector2& point)
{
    // Width and height are divided separately, so tiles need not be square. A point 2.5 tile
    // widths and 1.25 tile heights from the origin lies in tile {2, 1}.
    return {FloorToCell(static_cast<double>(point.x) / kTileWidthUnits),
            FloorToCell(static_cast<double>(point.y) / kTileHeightUnits)};
}

} // namespace

// ---- Interaction ----

void SimulatorScriptBattle::ForceActivate(Entity::ID object)
{
    GameObject* found = GetWorld().registry.GetGameObject(object);
    if (found == nullptr)
        return;
    // A forced use always succeeds: it is counted, and a blocked object keeps its state.
    InteractionState& interaction = found->interaction;
    // Counting comes before the test of the flag: a blocked object at 2 uses goes to 3 while
    // Active stays as it was, and a script polling GetActivationCount still sees the use.
    ++interaction.useCount;
    if (!interaction.flag)
        interaction.Active = true;
}

void SimulatorScriptBattle::SetEnabled(Entity::ID object, bool enabled, bool silent)
{
    GameObject* found = GetWorld().registry.GetGameObject(object);
    if (found == nullptr)
        return;
    // Goes through the interaction simulator instead of writing the state here, unlike the
    // activation block, which is a plain field.
    simulator_.GetInteractionSimulator().SetEnabled(*found, enabled, silent);
}

void SimulatorScriptBattle::SetActivationBlock(Entity::ID object, bool block)
{
    // The interaction state's flag is the activation block.
    if (GameObject* found = GetWorld().registry.GetGameObject(object))
        found->interaction.flag = block;
}

std::optional<std::int32_t> SimulatorScriptBattle::GetActivationCount(Entity::ID object) const
{
    // Empty means that the id names no game object, which a script can tell apart from an object
    // used 0 times.
    if (const GameObject* found = GetWorld().registry.GetGameObject(object))
        return found->interaction.useCount;
    return std::nullopt;
}

// ---- Turns ----

void SimulatorScriptBattle::TriggerAlarm()
{
    simulator_.GetTurnSimulator().TriggerAlarm();
}

bool SimulatorScriptBattle::IsSessionModeIdle() const
{
    const GameSession* session = GetWorld().gameSession;
    // Idle means here that the session is in its Tactics state; without a session the answer is
    // false.
    return session != nullptr && session->GetGameState() == GameState::Tactics;
}

void SimulatorScriptBattle::EndTurn()
{
    simulator_.GetTurnSimulator().EndRound();
}

void SimulatorScriptBattle::AddToTurnOrder(Entity::ID unit)
{
    simulator_.GetTurnSimulator().AddActorToTurnOrder(unit);
}

std::int32_t SimulatorScriptBattle::GetRound() const
{
    return GetWorld().roundCounter;
}

// ---- Sequence queue and conversation ----

bool SimulatorScriptBattle::HasUnfinishedStep() const
{
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function, and an unqualified call would not compile.
    return qrn::HasUnfinishedStep(GetWorld().sequenceQueue);
}

void SimulatorScriptBattle::StartConversation(const std::string& name)
{
    simulator_.GetConversationSimulator().StartConversation(name);
}

bool SimulatorScriptBattle::IsConversationActive() const
{
    // Judged by the sequence queue and not by the conversation simulator, so a conversation counts
    // as active for as long as the queue holds it as such.
    return FindActiveConversation(GetWorld().sequenceQueue) != nullptr;
}

// ---- Crew ----

std::optional<bool> SimulatorScriptBattle::IsPlayerUnit(Entity::ID unit) const
{
    const World& world = GetWorld();
    // An unknown actor gives an empty result, so false is left to mean an existing actor outside
    // the crew.
    if (world.registry.FindActor(unit) == nullptr)
        return std::nullopt;
    // The crew list is searched with signed 32-bit ids, hence the conversion of the entity id
    // before the comparison.
    const auto id = static_cast<std::int32_t>(unit.value);
    return std::find(world.crewIds.begin(), world.crewIds.end(), id) != world.crewIds.end();
}

void SimulatorScriptBattle::Recruit(Entity::ID unit)
{
    // Recruiting works by the definition's name, not by the unit's id, so two units of the same
    // definition are the same recruit. HasRecruited takes a name as well.
    if (const Actor* found = GetWorld().registry.FindActor(unit))
        simulator_.GetCrewSimulator().Recruit(found->GetActorDefinition().Name.str());
}

bool SimulatorScriptBattle::HasRecruited(const std::string& name) const
{
    const GameSession* session = GetWorld().gameSession;
    // Looks in the persistent crew table and not in the world's crewIds, so this can differ from
    // IsPlayerUnit for the same character. A missing session or missing persistent data counts as
    // not recruited.
    return session != nullptr && session->persistent != nullptr &&
           session->persistent->Inventory.CrewTable.Contains(name);
}

void SimulatorScriptBattle::SetSkipIntroduction(Entity::ID unit)
{
    if (Actor* found = GetWorld().registry.FindActor(unit))
        found->skipIntro = true;
}

// ---- Entities and spawning ----

std::optional<fpVector2> SimulatorScriptBattle::GetShapePosition(Entity::ID shape) const
{
    if (const ShapeObject* found = FindShape(GetWorld(), shape))
        return found->GetPosition();
    return std::nullopt;
}

std::optional<bool> SimulatorScriptBattle::IsShapeOccupied(Entity::ID shape) const
{
    // Reports the flag that ClearShapeOccupiedFlags resets; an empty result means no such shape,
    // not a free one.
    if (const ShapeObject* found = FindShape(GetWorld(), shape))
        return found->occupied;
    return std::nullopt;
}

std::optional<fpVector2> SimulatorScriptBattle::GetEntityPosition(Entity::ID entity) const
{
    if (const Entity* found = GetWorld().registry.Find(entity))
        return found->GetPosition();
    return std::nullopt;
}

std::optional<fpRect> SimulatorScriptBattle::GetCollisionBox(Entity::ID entity) const
{
    // The offset and size are passed on as stored. The entity's position is not added, so the
    // rectangle does not change when the entity moves; GetEntityPosition supplies the position.
    if (const Entity* found = GetWorld().registry.Find(entity))
        return fpRect(found->boundsOffset.x, found->boundsOffset.y, found->boundsSize.x, found->boundsSize.y);
    return std::nullopt;
}

std::optional<fpVector2> SimulatorScriptBattle::GetHitPoints(Entity::ID object) const
{
    // Two numbers packed in a vector: x is the current value, y the one from the definition. An
    // object at 30 with 50 in its definition gives (30, 50).
    if (const GameObject* found = GetWorld().registry.GetGameObject(object))
        return fpVector2(static_cast<float>(found->hitPoints), static_cast<float>(found->GetDefinition().HitPoints));
    return std::nullopt;
}

std::optional<iVector2> SimulatorScriptBattle::FindSpawnTile(Entity::ID shape, bool settle) const
{
    const World& world = GetWorld();
    const ShapeObject* found = FindShape(world, shape);
    // The shape's own map must still be registered, even though the node below is searched by
    // position and may belong to another map.
    if (found == nullptr || FindMap(world, found->originMapId) == nullptr)
        return std::nullopt;
    const fpVector2 p = found->GetPosition();
    const GraphNode* node = nullptr;
    // With settle the floor node for the point is used, so a shape hanging in the air can still
    // give a tile. Without it the node must be at the point itself, and a point outside every map
    // leaves node null.
    if (settle) {
        node = simulator_.GetTileMapSimulator().GetFloorNodeAtPosition(p);
    } else if (TileMap* map = world.GetTileMapAt(TileOf(p))) {
        node = map->GetNodeAtPosition(p);
    }
    if (node == nullptr)
        return std::nullopt;
    // These are the node's tile coordinates, not the localX and localY with which IsRevealedAt
    // indexes a map's cells.
    return iVector2{node->tileX, node->tileY};
}

ScriptSpawnKind SimulatorScriptBattle::GetSpawnKind(const std::string& type) const
{
    // The order of the tables decides when a name occurs in more than one: a name that is both an
    // actor and an effect is reported as Actor. None means that no table knows it, so the caller
    // should test for it before picking a spawn call.
    if (TableOf<GameObjectDefinition>().Find(type) != nullptr)
        return ScriptSpawnKind::GameObject;
    if (TableOf<ActorDefinition>().Find(type) != nullptr)
        return ScriptSpawnKind::Actor;
    if (TableOf<EffectDefinition>().Find(type) != nullptr)
        return ScriptSpawnKind::Effect;
    return ScriptSpawnKind::None;
}

void SimulatorScriptBattle::SpawnGameObject(const std::string& type, const fpVector2& position)
{
    simulator_.GetEntitySimulator().SpawnGameObject(position, type, false);
}

std::optional<Entity::ID> SimulatorScriptBattle::SpawnActor(const std::string& type, const fpVector2& position)
{
    // Returns the id and not the pointer, so a script can hold on to it and have it looked up
    // again later. Empty when no actor was made.
    if (const Actor* unit = simulator_.GetEntitySimulator().SpawnActorAt(position, type, false))
        return unit->id;
    return std::nullopt;
}

void SimulatorScriptBattle::SpawnEffect(const std::string& type, const fpVector2& position)
{
    simulator_.GetEntitySimulator().SpawnEffect(position, 0.0f, type, 0.0f, true);
}

void SimulatorScriptBattle::SetAlert(Entity::ID unit, bool alert)
{
    if (Actor* found = GetWorld().registry.FindActor(unit))
        found->alerted = alert;
}

void SimulatorScriptBattle::PlayAnimation(Entity::ID object, const std::string& animation)
{
    if (GameObject* found = GetWorld().registry.GetGameObject(object))
        found->PlayAnimation(animation);
}

// ---- Locomotion ----

void SimulatorScriptBattle::PlaceOnNode(Entity::ID unit, const fpVector2& point)
{
    if (Actor* found = GetWorld().registry.FindActor(unit))
        simulator_.GetLocomotionSimulator().SnapToStandableNode(*found, point);
}

void SimulatorScriptBattle::MoveUnitTo(Entity::ID unit, Entity::ID destinationShape)
{
    World& world = GetWorld();
    Actor* found = world.registry.FindActor(unit);
    const ShapeObject* shape = FindShape(world, destinationShape);
    if (found == nullptr || shape == nullptr)
        return;
    // The target is the floor node found for the shape's position, so the shape need not sit
    // exactly on walkable ground. Without such a node no search is started and the unit's present
    // path is left alone.
    const GraphNode* node = simulator_.GetTileMapSimulator().GetFloorNodeAtPosition(shape->GetPosition());
    if (node != nullptr)
        simulator_.GetLocomotionSimulator().FindPathForActor(0, *found, {node->tileX, node->tileY},
                                                             found->locomotion.path);
}

// ---- Text, tutorial, HUD, sound ----

std::string SimulatorScriptBattle::Localize(const std::string& key) const
{
    const LocalizationHandler* strings = LocalizationHandler::GetInstance();
    // Without a handler the result is an empty string, so callers can use it as text without a
    // further check.
    return strings != nullptr ? strings->GetString(key) : std::string();
}

void SimulatorScriptBattle::SpawnWorldText(const std::string& definition, const fpVector2& position,
                                           const std::string& text)
{
    // The text is filled in after spawning because the spawn call takes only a position and a
    // definition; nothing is written when no text entity was made.
    if (WorldText* made = simulator_.GetEntitySimulator().SpawnWorldText(position, definition))
        made->text = text;
}

void SimulatorScriptBattle::ShowTutorial(const std::string& name)
{
    simulator_.GetTutorialSimulator().ShowTutorial(name);
}

void SimulatorScriptBattle::ShowTutorialPopup(const std::string& name)
{
    // The "Tutorial" node follows its indicator with the aiming prompts of the same tutorial.
    simulator_.GetTutorialSimulator().ShowAimTutorial(name);
}

void SimulatorScriptBattle::ShowTutorialAt(const std::string& name, const fpVector2& position)
{
    simulator_.GetTutorialSimulator().ShowTutorialAt(name, position);
}

void SimulatorScriptBattle::ShowPointer(const std::string& key, const fpVector2& point, const std::string& definition)
{
    simulator_.GetPointerSimulator().ShowPointerFor(mapped_const_string_ref::Intern(key.c_str()), point, definition);
}

void SimulatorScriptBattle::ShowButtonHint()
{
    simulator_.GetTutorialSimulator().ShowButtonHint();
}

void SimulatorScriptBattle::ShowForceMoveHint(const std::string& tutorial, const fpVector2& point)
{
    simulator_.GetTutorialSimulator().ShowForceMoveHint(tutorial, point);
}

void SimulatorScriptBattle::ShowButtonPrompt(const std::string& action, const std::string& text)
{
    // No time limit, at the strip's own place, with its introduction.
    if (IUserInterface* ui = simulator_.GetUserInterface())
        ui->ShowSinglePromptAt(action, text, 0.0f, fpVector2(), true);
}

void SimulatorScriptBattle::OpenCard(const std::string& card)
{
    if (IUserInterface* ui = simulator_.GetUserInterface())
        ui->OpenCard(card);
}

bool SimulatorScriptBattle::IsCardOpen() const
{
    const IUserInterface* ui = simulator_.GetUserInterface();
    // Without an interface no card counts as open, so a script that waits for the card to close is
    // not held up.
    return ui != nullptr && ui->IsCardOpen();
}

void SimulatorScriptBattle::ShowBanner(const std::string& banner, const std::string& header, const std::string& text)
{
    // Banners take another way than cards and prompts: the menus held by the tactics controller,
    // not GetUserInterface.
    simulator_.GetTacticsController().GetStandIns().menus.ShowBannerOnInterface(banner, header, text);
}

void SimulatorScriptBattle::PlaySound(const std::string& sound, const fpVector2& position, float volume, float pitch)
{
    // The argument order differs from this method's own: volume stands before the sound and pitch
    // last. Both are floats, so swapping them would compile without complaint.
    GetWorld().PlaySoundAt(position, volume, mapped_const_string_ref::InternString(sound), pitch);
}

void SimulatorScriptBattle::SetMusicOverride(const std::string& music)
{
    // The override is kept on the session, not in the world; without a session the request is
    // dropped.
    if (GameSession* session = GetWorld().gameSession)
        session->musicOverride = music;
}

// ---- Input freeze and forced move ----

std::int32_t SimulatorScriptBattle::GetScriptFreezeMode() const
{
    return GetWorld().inputFreezeMode;
}

void SimulatorScriptBattle::SetScriptFreezeMode(std::int32_t mode)
{
    World& world = GetWorld();
    // Scripts may set the same mode on every step. Restarting the countdown each time would keep
    // it from ever running down, so only a real change gets past this test.
    if (world.inputFreezeMode == mode)
        return;
    world.inputFreezeMode = mode;
    world.inputFreezeCountdown = kInputFreezeSettleSteps;
}

bool SimulatorScriptBattle::IsInputFrozen() const
{
    // Reads inputFreeze, not the inputFreezeMode that SetScriptFreezeMode writes, so the answer
    // need not change at once when a mode is set.
    return GetWorld().inputFreeze != 0;
}

void SimulatorScriptBattle::SetForcedMoveTile(const iVector2& tile)
{
    GetWorld().forcedMoveTile = tile;
}

bool SimulatorScriptBattle::IsForcedMovePending() const
{
    // A forced move is pending for as long as the optional holds a tile. The calls here set and
    // read it but do not empty it.
    return GetWorld().forcedMoveTile.has_value();
}

std::optional<iVector2> SimulatorScriptBattle::GetForcedMoveTile() const
{
    return GetWorld().forcedMoveTile;
}

// ---- Active unit ----

std::optional<bool> SimulatorScriptBattle::IsActiveUnitPlayers() const
{
    if (GetWorld().GetActiveActor() == nullptr)
        return std::nullopt;
    // Decided by the faction now active, not by membership of the crew as in IsPlayerUnit. The
    // check above keeps "no active unit" apart from "not the player's".
    return GetWorld().IsPlayerFactionActive();
}

bool SimulatorScriptBattle::IsActiveUnitAiming() const
{
    const Actor* unit = GetWorld().GetActiveActor();
    return unit != nullptr && unit->aimFlag;
}

std::optional<fpVector2> SimulatorScriptBattle::GetActiveUnitPosition() const
{
    if (const Actor* unit = GetWorld().GetActiveActor())
        return unit->GetPosition();
    return std::nullopt;
}

float SimulatorScriptBattle::GetActiveUnitFacing() const
{
    const Actor* unit = GetWorld().GetActiveActor();
    // With no active unit the default is 1.0, the positive x direction, so an offset multiplied by
    // the facing stays unmirrored.
    return unit != nullptr ? unit->direction.x : 1.0f;
}

std::optional<fpVector2> SimulatorScriptBattle::GetActiveUnitFocusPoint() const
{
    // The point comes from the tactics camera and can differ from the plain position that
    // GetActiveUnitPosition returns.
    if (const Actor* unit = GetWorld().GetActiveActor())
        return simulator_.GetTacticsCamera().GetActorFocusPoint(*unit);
    return std::nullopt;
}

bool SimulatorScriptBattle::ActiveUnitHasPendingOrder() const
{
    const Actor* unit = GetWorld().GetActiveActor();
    return unit != nullptr && unit->aiOrder.active;
}

bool SimulatorScriptBattle::IsBattleSettled() const
{
    // Asks about the units of the battle as a whole, not just the active one.
    return simulator_.GetTacticsController().AreUnitsSettled();
}

bool SimulatorScriptBattle::IsTouchOrMouse() const
{
    // The device is asked for on every call, so the answer follows a player who changes from
    // gamepad to mouse in mid-battle.
    const DeviceKind kind = System::GetCurrentDeviceKind();
    return kind == DeviceKind::MouseAndKeyboard || kind == DeviceKind::Touchscreen;
}

bool SimulatorScriptBattle::ActiveUnitCanAct() const
{
    const Actor* unit = GetWorld().GetActiveActor();
    // Having no active unit counts as being unable to act, so a script needs no separate test for
    // it.
    return unit != nullptr && simulator_.GetTacticsController().GetActions().CanAct(*unit);
}

std::string SimulatorScriptBattle::GetActiveUnitActionName() const
{
    const Actor* unit = GetWorld().GetActiveActor();
    return unit != nullptr ? unit->GetCurrentActionName().str() : std::string();
}

void SimulatorScriptBattle::DeselectActiveUnitAction()
{
    if (Actor* unit = GetWorld().GetActiveActor())
        simulator_.GetTacticsController().GetActions().DeselectAction(*unit);
}

void SimulatorScriptBattle::RefreshActiveUnitActionFlags()
{
    if (Actor* unit = GetWorld().GetActiveActor())
        simulator_.GetTacticsController().GetActions().RefreshAvailability(*unit);
}

void SimulatorScriptBattle::SetActionSuppressed(const std::string& action, bool suppressed)
{
    World& world = GetWorld();
    // Both branches use the same interned name as the key. Suppressions are not counted: after an
    // action has been suppressed twice, a single call with false lifts it.
    const mapped_const_string_ref name = mapped_const_string_ref::InternString(action);
    if (suppressed)
        world.suppressedActions.insert(name);
    else
        world.suppressedActions.erase(name);
}

// ---- Camera ----

fpRect SimulatorScriptBattle::GetVisibleRect() const
{
    return GetWorld().camera.visibleRect;
}

bool SimulatorScriptBattle::IsRevealedAt(const fpVector2& position) const
{
    TileMap* map = GetWorld().GetTileMapAt(TileOf(position));
    // A point outside every map, or one without a node below, counts as revealed, so a script
    // waiting for such a place to be uncovered does not wait for ever.
    if (map == nullptr)
        return true;
    const GraphNode* node = map->GetNodeAtPosition(position);
    if (node == nullptr)
        return true;
    // Cells are addressed within the map, hence localX and localY. Only the revealed bit is
    // tested, in the map's active layer; the other bits of the cell do not matter.
    return (map->GetActiveLayer().GetCell(node->localX, node->localY) & cell::kRevealed) != 0;
}

void SimulatorScriptBattle::PostCamera(const fpVector2& to, float duration, EasingType movement,
                                       const std::string& label)
{
    simulator_.GetSequenceSimulator().PostCamera(to, duration, movement, label);
}

std::optional<ScriptCameraStep> SimulatorScriptBattle::FindFrontCameraStep() const
{
    Sequence* step = FindFrontStep(GetWorld().sequenceQueue, "camera");
    // A step can be found and still carry no camera move, so both are checked before the values
    // are read.
    const CameraMove* move = step != nullptr ? step->GetCameraMove() : nullptr;
    if (move == nullptr)
        return std::nullopt;
    // A copy of the move at this moment: changing it does not affect the queued step.
    return ScriptCameraStep{move->linger, move->elapsed, move->duration, move->from};
}

void SimulatorScriptBattle::MarkFrontStepDone()
{
    // Takes the first unfinished step of whatever kind, which need not be the one
    // FindFrontCameraStep described, so the caller must know what is waiting there. The step is
    // only flagged, not taken out of the queue here.
    if (Sequence* step = FindFirstUnfinishedStep(GetWorld().sequenceQueue))
        step->done = true;
}

ScriptCameraShake SimulatorScriptBattle::GetCameraShake() const
{
    const BattleCameraState& shake = GetWorld().cameraState;
    // The values are matched to the struct by position. The total time and the time left are
    // neighbouring numbers, so a change in the order of the fields would mix them up silently.
    return {static_cast<EasingType>(shake.shakeEasing), shake.shakeDuration, shake.shakeRemaining, shake.shakeStrength};
}

void SimulatorScriptBattle::SetKeepCamera()
{
    // Only ever switched on here; a script has no call in this class to take it back.
    GetWorld().keepCamera = true;
}

void SimulatorScriptBattle::SetCameraShake(const ScriptCameraShake& shake)
{
    // All four values are overwritten. To change one, read GetCameraShake first and write the
    // whole back: raising only the strength of a shake with 0.5 of 1.0 seconds left then keeps its
    // progress.
    BattleCameraState& target = GetWorld().cameraState;
    target.shakeEasing = static_cast<std::int32_t>(shake.easing);
    target.shakeDuration = shake.totalTime;
    target.shakeRemaining = shake.timeLeft;
    target.shakeStrength = shake.strength;
}

void SimulatorScriptBattle::CompleteScriptObjective(const std::string& name)
{
    simulator_.GetMissionSimulator().CompleteScriptObjective(name);
}

} // namespace qrn
