/*
 * Runs the tactical side of a battle frame and turns player input into unit orders. Update counts
 * down the click timers, keeps the roaming turn order, runs modifiers, AI and actions when the
 * sequence queue allows it, ends spent turns, then updates the units, cover and adjacency.
 * HandleInput feeds the active player unit, from turn keys down to clicks that aim an attack. The
 * parts it owns work on the shared World and reach one another through this controller. Units ask
 * for a new cover and adjacency check by setting refresh, which a later UpdateUnits answers.
 */
#include "Game/Battle/TacticsController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <box2d/box2d.h>

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/AiTurnSimulator.h"
#include "Game/Battle/AimSimulator.h"
#include "Game/Battle/AlertSimulator.h"
#include "Game/Battle/BarkSimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/ModifierSimulator.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/Projectile.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// An object at a tile counts as usable when any trigger but the automatic one reaches it.
constexpr std::int32_t kUseInteractionTriggers = 7;

// Units and both cover kinds stand in the way of a unit.
constexpr std::uint32_t kOccupantMask = static_cast<std::uint32_t>(
    ToNumber(CollisionType::Actor) | ToNumber(CollisionType::CoverSoft) | ToNumber(CollisionType::CoverHard));
// From this state on a pop-up cover is lowered (nobody near, or a unit on its tile).
constexpr std::int32_t kCoverLowered = 2;
// What an aim click may land on.
constexpr std::uint32_t kAimClickMask = 0x18e5;
// The square around an aim click, world units.
constexpr float kAimClickSizeUnits = 6.0f;
// Loaded when a click starts an attack. Update counts it down only while no sequence step is
// unfinished, so a playing step does not use it up.
constexpr float kAimClickHoldSeconds = 1.0f;
// Walk orders search this far; a flying unit avoids only locked doors, others air links too.
constexpr float kOrderWalkBudget = 100000.0f;
constexpr std::uint32_t kFlyingAvoidedKinds = 2;
// 130 is 128 + 2, so the walking mask contains the flying one and adds one more bit.
constexpr std::uint32_t kWalkingAvoidedKinds = 130;
// Aim angles closer than this count as reached.
constexpr float kAimAngleEpsilonRadians = 0.00001f;
// How far below the pointer a click looks for a floor.
constexpr std::int32_t kFloorSearchRows = 8;
// The steps during which units keep control.
constexpr const char* kPassingSteps[] = {"projectile", "conversation", "actorEffect", "teleport"};
// Animations that keep a unit's cover and adjacency from being re-evaluated yet.
constexpr const char* kHoldingAnimations[] = {"Fire", "LandLight", "Jump", "Aim", "ReAim"};
// The place in this list is the index handed to the turn member. The loop in HandleAimClick runs
// to a fixed 4, so both must change together.
constexpr const char* kSelectInputs[] = {"select_character_1", "select_character_2", "select_character_3",
                                         "select_character_4"};

fpRect TileRect(const iVector2& tile)
{
    return fpRect(static_cast<float>(tile.x) * kTileWidthUnits, static_cast<float>(tile.y) * kTileHeightUnits,
                  kTileWidthUnits, kTileHeightUnits);
}

// A destroyState other than zero marks an entity on its way out; it may still be in the registry
// or in a physics result.
bool IsLive(const Entity& entity)
{
    return entity.destroyState == 0;
}

// Without a session the mode is None, so the tests for Tactics and Roaming both fail.
GameState SessionMode(const World& world)
{
    return world.gameSession != nullptr ? world.gameSession->GetGameState() : GameState::None;
}

// Can be null when the table has no such entry; callers must test it.
const Constants* DefaultConstants()
{
    return TableOf<Constants>().Find("default");
}

// Floor is needed for points left of or above the origin: half a tile to the left is -0.5 and must
// give tile -1, where a plain cast would give 0.
iVector2 TileOfWorldPoint(const fpVector2& point)
{
    return {static_cast<std::int32_t>(std::floor(point.x / kTileWidthUnits)),
            static_cast<std::int32_t>(std::floor(point.y / kTileHeightUnits))};
}

template <class T>
T& RequirePart(const std::unique_ptr<T>& part, const char* name)
{
    // The test is repeated after the assertion so that a missing part is still reported by name
    // where the assertion lets execution go on.
    QRN_ASSERT(part != nullptr, name);
    if (part == nullptr)
        ThrowAssertReleaseError(std::string("TacticsController: no ") + name + " part");
    return *part;
}

} // namespace

// Sets only the world and physics, which is enough for queries such as GetActorAtTile. Whatever
// needs a part, the Simulator or the battle members fails with a release error.
TacticsController::TacticsController(World& world, PhysicsSimulator& physics) : world_(&world), physics_(&physics) {}

TacticsController::TacticsController(Simulator& simulator, World& world, PhysicsSimulator& physics,
                                     BattleStandIns& standIns, std::unique_ptr<LocomotionSimulator> locomotion)
    : world_(&world), physics_(&physics), simulator_(&simulator), standIns_(&standIns),
      locomotion_(std::move(locomotion))
{
    QRN_ASSERT(locomotion_ != nullptr, "the controller needs its locomotion part");
    // Most parts receive *this while it is still being built, so a part's constructor may reach
    // only parts made before it: actions could use modifiers, but not alert.
    aim_ = std::make_unique<AimSimulator>(world, simulator);
    barks_ = std::make_unique<BarkSimulator>(world, simulator, *this, standIns);
    aiTurn_ = std::make_unique<AiTurnSimulator>(world, simulator, *this, standIns);
    modifiers_ = std::make_unique<ModifierSimulator>(world, simulator, *this, standIns);
    actions_ = std::make_unique<ActorActionSimulator>(world, simulator, *this, standIns);
    alert_ = std::make_unique<AlertSimulator>(world, simulator, *this, standIns);
    // Without a settings handler both camera switches keep their initial values.
    if (const SettingsHandler* settings = SettingsHandler::GetInstance()) {
        rubberBand_ = settings->GetBool("TacticsCamera.RubberBand");
        mouseControl_ = settings->GetBool("TacticsCamera.MouseControl");
    }
    // The handlers capture this, so the connections are kept for the destructor to cut. They are
    // made last, when the parts that handlers may call exist.
    connections_.push_back(world.onEntityRegistered.Connect([this](Entity& entity) { OnEntityRegistered(entity); }));
    connections_.push_back(world.onEntityUnregistered.Connect([this](Entity& entity) { OnEntityRemoved(entity); }));
    // Mode changes are heard only from a session that is already present at construction.
    if (world.gameSession != nullptr)
        connections_.push_back(world.gameSession->modeChanged.Connect([this] { OnGameStateChanged(); }));
}

TacticsController::~TacticsController()
{
    // Cut first, so that no signal can call into the controller while its parts are being taken
    // down.
    connections_.clear();
    // The turn member is built after the controller and hears of it then (the battle's Init).
    if (standIns_ != nullptr && standIns_->turn.Exists())
        standIns_->turn->SetTactics(nullptr);
    // Parts go in the reverse of their building order, so a part can still reach the older ones
    // while it is destroyed. Locomotion, which existed before the rest, goes last.
    alert_.reset();
    actions_.reset();
    modifiers_.reset();
    aiTurn_.reset();
    barks_.reset();
    aim_.reset();
    locomotion_.reset();
}

// This and the following getters are const but return a changeable part: const covers the
// controller's pointer, not what it points to.
LocomotionSimulator& TacticsController::GetLocomotion() const
{
    return RequirePart(locomotion_, "locomotion");
}

AimSimulator& TacticsController::GetAim() const
{
    return RequirePart(aim_, "aim");
}

BarkSimulator& TacticsController::GetBarks() const
{
    return RequirePart(barks_, "barks");
}

AiTurnSimulator& TacticsController::GetAiTurn() const
{
    return RequirePart(aiTurn_, "AI turn");
}

ModifierSimulator& TacticsController::GetModifiers() const
{
    return RequirePart(modifiers_, "modifiers");
}

ActorActionSimulator& TacticsController::GetActions() const
{
    return RequirePart(actions_, "actions");
}

AlertSimulator& TacticsController::GetAlert() const
{
    return RequirePart(alert_, "alert");
}

BattleStandIns& TacticsController::GetStandIns() const
{
    QRN_ASSERT(standIns_ != nullptr, "the controller has no battle members");
    if (standIns_ == nullptr)
        ThrowAssertReleaseError("TacticsController: no battle members");
    return *standIns_;
}

Simulator& TacticsController::GetSimulator() const
{
    QRN_ASSERT(simulator_ != nullptr, "the controller has no Simulator");
    if (simulator_ == nullptr)
        ThrowAssertReleaseError("TacticsController: no Simulator");
    return *simulator_;
}

bool TacticsController::IsPlayerUnit(const Actor& unit) const
{
    return unit.faction == world_->playerFactionName.c_str();
}

// ---- The frame ----

bool TacticsController::UnitsMayAct() const
{
    // Only the first unfinished step decides. A projectile followed by a turn step lets units act;
    // a turn step followed by a projectile does not.
    const Sequence* first = FindFirstUnfinishedStep(world_->sequenceQueue);
    if (first == nullptr)
        return true;
    return std::any_of(std::begin(kPassingSteps), std::end(kPassingSteps),
                       [&](const char* key) { return first->key == key; });
}

void TacticsController::Update(float dt)
{
    // Sampled once, so the timers and the roaming check below see the same answer.
    const bool stepUnfinished = HasUnfinishedStep(world_->sequenceQueue);
    BattleControlState& control = world_->control;
    // This timer may end slightly below zero, which the test treats as finished; the pointer timer
    // after it is clamped to zero instead.
    if (control.aimClickHoldSeconds > 0.0f && !stepUnfinished)
        control.aimClickHoldSeconds -= dt;
    if (world_->hudPointerTimer > 0.0f && !stepUnfinished)
        world_->hudPointerTimer = std::max(0.0f, world_->hudPointerTimer - dt);

    // Roaming outside an encounter, or in a Bar mission, has one unit to steer. The order is
    // rebuilt when the player's unit is unknown, nobody is active or someone else is active.
    if (SessionMode(*world_) == GameState::Roaming && !stepUnfinished &&
        (world_->encounter == nullptr || world_->encounter->MissionType == MissionType::Bar)) {
        Actor* active = world_->GetActiveActor();
        if (!world_->playerActorId.IsValid() || active == nullptr || active->id != world_->playerActorId)
            ResetRoamingTurnOrder();
    }

    time_ += dt;
    // Read before the modifiers run, so the decision stands for the block below even if they post
    // a step.
    const bool mayAct = UnitsMayAct();
    GetModifiers().Update();
    if (mayAct) {
        // A freeze holds back the AI's decisions only; actions already under way still advance.
        if (world_->inputFreeze == 0)
            UpdateActiveUnit();
        GetActions().Update(dt);
        // UnitsMayAct looks at the first step alone, so a turn step may be waiting behind a
        // projectile. Without this search the turn end would be posted again on later frames while
        // that one is pending.
        if (FindUnfinishedStep(world_->sequenceQueue, "turn") == nullptr)
            CheckUnitTurnEnd();
    }

    // Fetched here, since the AI, the actions or the turn check may have changed who is active.
    Actor* active = world_->GetActiveActor();
    TacticsCamera& camera = GetStandIns().camera;
    if (active != nullptr && IsLive(*active)) {
        // No dragging of the view while a unit aims from its stance.
        camera.controller->mouseControl = mouseControl_ && !(active->aimFlag && active->stanceFlag);
    }

    // Collected over all units so that adjacency is rebuilt once, after they have all moved, and
    // not from a mix of old and new positions.
    bool adjacencyDirty = false;
    UpdateUnits(dt, adjacencyDirty);
    if (adjacencyDirty)
        RefreshAdjacency();

    // Read again because the unit update has run since the last look.
    active = world_->GetActiveActor();
    if (rubberBand_ && active != nullptr && SessionMode(*world_) == GameState::Tactics && active->aimFlag &&
        !active->locomotion.HasPath() && IsPlayerUnit(*active))
        camera.ReleaseActorFocus(*active);

    if (world_->crewEquipmentChanged)
        ApplyCrewEquipment();

    RunActorEffectStep();
    RunTeleportStep(dt);
    GetAim().Update(dt);
    GetAlert().UpdateEnemyIntro();
    GetBarks().Update(dt);
}

void TacticsController::UpdateUnits(float dt, bool& adjacencyDirty)
{
    for (const auto& [id, unit] : world_->registry.Actors()) {
        // A preview lives only as long as its unit aims. The id is cleared even when the entity is
        // already gone, so it is not looked up again each frame.
        if (!unit->aimFlag && unit->aimPreviewId.IsValid()) {
            if (Entity* preview = world_->registry.Find(unit->aimPreviewId))
                GetSimulator().GetEntitySimulator().DestroyEntityImmediate(*preview);
            unit->aimPreviewId = IDType<Entity>();
        }
        UpdateChargeEffect(*unit);
        // The tolerance keeps rounding differences from turning the aim forever.
        if (unit->alerted && unit->aimTurning &&
            std::abs(unit->aimAngle - unit->targetAimAngle) > kAimAngleEpsilonRadians)
            unit->TurnAimToward(dt);
        // A unit in cover that has a path is checked every frame, since its cover may change with
        // each step; others wait until something sets refresh.
        if (unit->refresh || (unit->inCover && unit->locomotion.HasPath())) {
            // Without the character member the name is empty and matches no holding animation, so
            // the check goes ahead.
            const std::string animation =
                world_->rigidCharacters ? world_->rigidCharacters->GetCurrentAnimation(*unit) : std::string();
            const bool holding = std::any_of(std::begin(kHoldingAnimations), std::end(kHoldingAnimations),
                                             [&](const char* name) { return animation == name; });
            // While a holding animation plays, refresh stays set, so the check is put off until
            // the animation ends and not lost.
            if (!holding) {
                unit->refresh = false;
                adjacencyDirty = true;
                UpdateCover(*unit);
            } else if (unit->aimFlag) {
                // An aiming unit keeps its cover during the hold, but its neighbours are still
                // brought up to date.
                adjacencyDirty = true;
            }
        } else if (unit->IsMeleeReady() && unit->locomotion.HasPath()) {
            // A melee-ready unit on the move changes who stands next to whom, even when its own
            // cover needs no check.
            adjacencyDirty = true;
        }
        GetLocomotion().UpdateUnit(dt, *unit);
        UpdateGrayedOut(dt, *unit);
    }
}

// The player's units are driven from HandleInput; only units of other factions are handed to the
// AI.
void TacticsController::UpdateActiveUnit()
{
    Actor* unit = world_->GetActiveActor();
    if (unit == nullptr || IsPlayerUnit(*unit))
        return;
    GetAiTurn().RunUnit(*unit);
}

void TacticsController::CheckUnitTurnEnd()
{
    if (SessionMode(*world_) != GameState::Tactics)
        return;
    Actor* unit = world_->GetActiveActor();
    TurnSimulator& turn = GetStandIns().turn;
    // With nobody active there is nothing to wait for, so the next unit is asked for at once.
    if (unit == nullptr) {
        turn.PostNextActorDelta(1);
        return;
    }
    // A turn ends only when everything is spent and at rest. A unit with 0 action points but 2
    // movement left keeps its turn, and so does one whose action is in any phase but idle,
    // including a selected move.
    if (!IsUnitIdle(*unit) || unit->actionPoints > 0 || unit->movementLeft > 0.0f ||
        unit->actionPhase != ActorActionSimulator::kIdle)
        return;
    // The wait is posted before the turn change so that it comes first in the queue, then cleared
    // so that it is not posted again.
    if (unit->endDelay > 0.0f) {
        GetSimulator().GetSequenceSimulator().PostWait(unit->endDelay, unit->id, std::string());
        unit->endDelay = 0.0f;
    }
    turn.PostNextActorDelta(1);
}

void TacticsController::UpdateGrayedOut(float dt, Actor& unit)
{
    float target = 0.0f;
    float speed = 0.0f;
    if (const Constants* constants = DefaultConstants()) {
        speed = constants->GrayedOutFadeSpeed;
        if (SessionMode(*world_) == GameState::Tactics && !unit.busy && world_->IsPlayerFactionActive() &&
            unit.actionPoints <= 0 && unit.movementLeft <= 0.0f && unit.actionPhase == ActorActionSimulator::kIdle)
            target = constants->GrayedOutAmountNoActions;
    }
    // Moves toward the target at a fixed rate and lands exactly on it. With speed 2, dt 0.1 and
    // target 0.5 the amount goes 0, 0.2, 0.4, 0.5. Without constants the speed is 0 and the amount
    // stays as it is.
    const float step = speed * dt;
    const float gap = target - unit.grayedOutAmount;
    unit.grayedOutAmount = std::abs(gap) <= step ? target : unit.grayedOutAmount + std::copysign(step, gap);
}

void TacticsController::ResetRoamingTurnOrder()
{
    const Actor& player = GetSimulator().GetOrSpawnDefaultActor();
    const auto id = static_cast<std::int32_t>(player.id.value);
    // The order shrinks to the player's unit alone, so the index has to go back to 0 to stay
    // inside it.
    world_->turnOrder.assign(1, id);
    world_->turnIndex = 0;
}

void TacticsController::OnGameStateChanged()
{
    // A controller built for queries has no parts to update.
    if (!HasParts())
        return;
    // What was worked out under the old mode is dropped: the movement range, the units' actions
    // and the planner's state. Marking the units makes the next update check cover and adjacency
    // afresh.
    GetLocomotion().MarkRangeDirty();
    GetActions().ResetAllUnits();
    GetStandIns().planner.Reset();
    for (const auto& [id, unit] : world_->registry.Actors())
        unit->refresh = true;
    const GameState mode = SessionMode(*world_);
    if (mode == GameState::Tactics) {
        // Posted after the resets above, so the first turn does not start on leftover state.
        GetStandIns().turn->PostTurnStart();
    } else if (mode == GameState::Roaming) {
        // Modifiers belong to the battle and do not follow units into roaming.
        for (const auto& [id, unit] : world_->registry.Actors())
            GetModifiers().RemoveAllModifiers(*unit);
    }
}

// ---- Input ----

bool TacticsController::HandleInput(UserInput& input)
{
    // The roam's steering is the user interface's, written before the battle sees the input.
    LocomotionSimulator& locomotion = GetLocomotion();
    // The press is noted before the unit sees the input and handled last, after the unit's
    // handlers have had their chance to consume it.
    locomotion.NoteSkipPress(input);
    Actor* unit = world_->GetActiveActor();
    if (unit != nullptr) {
        // Only looked at, not consumed, so the unit's actions can still react to the same cancel.
        if (input.IsPressed("cancel"))
            GetStandIns().camera->ReleaseActorFocus(*unit);
        // A freeze of 1 or more shuts out the unit's orders, while the skip handling below still
        // runs.
        if (world_->inputFreeze < 1 && IsPlayerUnit(*unit))
            HandleAimClick(*unit, input);
    }
    return locomotion.HandleSkipInput(input);
}

// Tries its uses of the input in order: turn keys, a click on another unit, the unit's own
// actions, and last a click that starts an attack. A later stage is reached only if the earlier
// ones did not return, so reordering them changes what a click means.
void TacticsController::HandleAimClick(Actor& unit, UserInput& input)
{
    const bool battle = SessionMode(*world_) == GameState::Tactics;
    TurnSimulator& turn = GetStandIns().turn;
    // Turn changes are refused while a step is unfinished, so they cannot pile up behind a playing
    // sequence.
    if (battle && !HasUnfinishedStep(world_->sequenceQueue)) {
        if (input.ConsumePressed("next_character")) {
            turn.PostNextActorDelta(1);
            world_->PlaySound(mapped_const_string_ref::InternLiteral("menu_ok"), 1.0f, 1.0f);
        } else if (input.ConsumePressed("prev_character")) {
            turn.PostNextActorDelta(-1);
            world_->PlaySound(mapped_const_string_ref::InternLiteral("menu_ok"), 1.0f, 1.0f);
        } else {
            for (std::int32_t index = 0; index < 4; ++index) {
                if (!input.ConsumePressed(kSelectInputs[index]))
                    continue;
                // The key is consumed even when that unit cannot be activated, and the loop then
                // stops, so one frame selects at most one unit.
                if (turn.CanActivateIndex(index)) {
                    turn.PostNextActorIndex(index);
                    world_->PlaySound(mapped_const_string_ref::InternLiteral("menu_ok"), 1.0f, 1.0f);
                }
                break;
            }
        }
    }
    const BattleControlState& control = world_->control;
    const fpVector2 pointerWorld = world_->ScreenToWorld({input.pointerX, input.pointerY});
    // A pointer action that a HUD button just took is not the battle's.
    const bool pointerActs = input.pointerActive && world_->hudPointerTimer <= 0.0f;
    if (battle && pointerActs) {
        // Starts from the floor under the pointer, so a click on the air above a standing unit can
        // still find it.
        if (GraphNode* floor = GetSimulator().GetTileMapSimulator().FindFloorNodeBelow(TileOfWorldPoint(pointerWorld),
                                                                                       kFloorSearchRows)) {
            GameObject* other = GetActorAtTile({floor->tileX, floor->tileY}, nullptr, false);
            // The occupant may also be a cover. TrySelectActor refuses it, and the click goes on
            // to the stages below.
            if (other != nullptr && other != &unit && TrySelectActor(*other))
                return;
        }
    }
    // An action that takes the input ends the handling, so the same click cannot also start an
    // attack.
    if (GetActions().HandleInput(unit, input))
        return;
    const MenuDefinition* menu = TableOf<MenuDefinition>().Find("default");
    if (menu == nullptr || !menu->AimOnEnemyClick)
        return;
    fpVector2 point;
    iVector2 tile;
    // Hover mode takes its point and tile from the control state and needs a valid hover.
    // Otherwise the pointer itself must act, and the unit must have no action under way.
    if (control.hoverMode) {
        if (!control.hoverValid)
            return;
        point = control.hoverPoint;
        tile = control.hoverTile;
    } else {
        if (!pointerActs || unit.actionPhase != ActorActionSimulator::kIdle)
            return;
        point = pointerWorld;
        tile = TileOfWorldPoint(point);
    }
    // The square is centred on the point: a click at x 100 covers 97 to 103.
    const float half = kAimClickSizeUnits * 0.5f;
    // found_ is a scratch list shared with GetActorAtTile and FindInteractableAtTile, so neither
    // may be called while it is being walked.
    found_.clear();
    physics_->GetObjectsInRect(kAimClickMask,
                               fpRect(point.x - half, point.y - half, kAimClickSizeUnits, kAimClickSizeUnits), found_);
    static const mapped_const_string_ref attack = mapped_const_string_ref::InternLiteral("attack");
    BattleHud& hud = GetStandIns().hud;
    for (Entity* entity : found_) {
        if (entity->type != EntityType::GameObject || !IsLive(*entity))
            continue;
        auto* object = static_cast<GameObject*>(entity);
        // Only the column has to match; the row is left out, so a click above or below the
        // object's own tile, but inside the square, still counts.
        if (object->GetTilePosition().x != tile.x)
            continue;
        if (object->IsActor()) {
            const auto* target = static_cast<const Actor*>(object);
            if (target->faction == "" || IsPlayerUnit(*target) || !target->alerted)
                continue;
            // An enemy already in melee reach is met with melee instead of a shot, and the
            // handling ends there. The list holds signed numbers, hence the cast of the id.
            const auto& adjacent = unit.meleeTargets;
            if (std::find(adjacent.begin(), adjacent.end(), static_cast<std::int32_t>(target->id.value)) !=
                adjacent.end()) {
                hud.SelectAction(*world_, "melee");
                return;
            }
        } else if (!object->GetDefinition().TapToActivateAttack || world_->IsEntityTileFree(*object)) {
            // Objects that are not units need a definition that allows the tap and must stand on a
            // tile that is not free.
            continue;
        }
        // The scripts can suppress the attack; the melee choice above does not ask about it.
        if (world_->IsActionSuppressed(attack))
            continue;
        // An attack that is already selected is not selected again; if the HUD refuses the
        // selection, the next object is tried.
        if (unit.GetCurrentActionName() != attack && !hud.SelectAction(*world_, "attack"))
            continue;
        GetActions().TriggerCurrentAction(unit);
        // The aim is set only if the action is present and usable after the trigger. The released
        // camera and the hold time belong to that same success.
        if (unit.currentAction != nullptr && unit.currentAction->IsUsable()) {
            unit.targetFlag = true;
            unit.aimValues = {point.x, point.y};
            GetAim().SetTarget(unit, point);
            world_->control.cameraReleased = true;
            world_->control.aimClickHoldSeconds = kAimClickHoldSeconds;
        }
    }
}

// ---- Queries ----

GameObject* TacticsController::GetActorAtTile(const iVector2& tile, const Actor* ignored, bool testBounds)
{
    // Searches twice. Standing units and covers come from physics, walkers from the registry by
    // their target tile. A unit walking from tile 3 to tile 6 therefore leaves 3 free and already
    // occupies 6.
    const fpRect rect = TileRect(tile);
    found_.clear();
    physics_->GetObjectsInRect(kOccupantMask, rect, found_);
    for (Entity* entity : found_) {
        if (entity->type != EntityType::GameObject || !IsLive(*entity))
            continue;
        auto* object = static_cast<GameObject*>(entity);
        // A lowered cover no longer blocks the tile.
        if (object->objectState >= kCoverLowered)
            continue;
        fpRect overlap = object->GetBounds();
        // A unit counts only on its own tile. A cover may also count by its bounds when testBounds
        // is set, which catches one that reaches into a neighbouring tile.
        const bool onTile =
            object->GetTilePosition() == tile || (testBounds && !object->IsActor() && overlap.Intersect(rect));
        if (!onTile)
            continue;
        if (object->IsActor()) {
            const auto* unit = static_cast<const Actor*>(object);
            if (unit->locomotion.HasPath() || unit == ignored)
                continue;
        }
        return object;
    }
    // Physics reports walkers where they are now, not where they are going, so their targets have
    // to be checked here.
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit != ignored && IsLive(*unit) && unit->locomotion.HasPath() && unit->GetTargetTile() == tile)
            return unit;
    }
    return nullptr;
}

bool TacticsController::IsAdjacentEnemy(const Actor& candidate, const Actor& unit, const iVector2& tile)
{
    if (!IsLive(candidate) || candidate.GetActorDefinition().IsFlying || candidate.faction == unit.faction)
        return false;
    const iVector2 at = candidate.GetTilePosition();
    // The neighbour must be exactly one column away and at most one row off. Around tile (5,5),
    // (6,4) counts, while (5,4) and (7,5) do not.
    return std::abs(at.x - tile.x) == 1 && std::abs(at.y - tile.y) <= 1;
}

// Appends to out without clearing it, so the caller decides whether to start empty; null entries
// in source are skipped.
void TacticsController::CollectAdjacentEnemies(std::span<Actor* const> source, const Actor& unit, const iVector2& tile,
                                               std::vector<Entity::ID>& out)
{
    for (const Actor* candidate : source) {
        if (candidate != nullptr && IsAdjacentEnemy(*candidate, unit, tile))
            out.push_back(candidate->id);
    }
}

bool TacticsController::HasAdjacentEnemies(const iVector2& tile, const Actor& unit) const
{
    for (const auto& [id, candidate] : world_->registry.Actors()) {
        if (IsAdjacentEnemy(*candidate, unit, tile))
            return true;
    }
    return false;
}

GameObject* TacticsController::FindInteractableAtTile(const iVector2& tile, Actor& unit)
{
    found_.clear();
    // The full mask asks for every collision kind; CanInteract then does the real sorting.
    physics_->GetObjectsInRect(~0u, TileRect(tile), found_);
    GameObject* best = nullptr;
    std::int32_t bestPriority = 0;
    InteractionSimulator& interaction = GetStandIns().interaction;
    for (Entity* entity : found_) {
        if (entity->type != EntityType::GameObject || entity == &unit || !IsLive(*entity))
            continue;
        auto* object = static_cast<GameObject*>(entity);
        if (!interaction.CanInteract(&unit, *object, kUseInteractionTriggers, true, true, false))
            continue;
        const std::int32_t priority = object->GetDefinition().Priority;
        // On equal priority the later one wins.
        if (best == nullptr || priority >= bestPriority) {
            best = object;
            bestPriority = priority;
        }
    }
    return best;
}

GameObject* TacticsController::FindInteractableAtObject(const GameObject& object, Actor& unit)
{
    const fpVector2 at = object.GetPosition();
    // Undoes the pivot in world units before dividing by the tile size. With a pivot of 0.5 the
    // two terms cancel and the position is used as it is.
    const iVector2 tile{static_cast<std::int32_t>(std::floor((at.x + 0.5f - object.pivot.x) / kTileWidthUnits)),
                        static_cast<std::int32_t>(std::floor((at.y + 0.5f - object.pivot.y) / kTileHeightUnits))};
    return FindInteractableAtTile(tile, unit);
}

// Returns the first match in registry order, so with several units of one definition the caller
// cannot choose among them.
Actor* TacticsController::FindActorByDefinition(const std::string& name) const
{
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->GetActorDefinition().Name == name.c_str())
            return unit;
    }
    return nullptr;
}

bool TacticsController::IsProjectileInFlight() const
{
    for (const auto& [id, entity] : world_->registry.View(EntityType::Projectile)) {
        // A projectile already marked for destruction no longer holds anything up.
        if (static_cast<const Projectile*>(entity)->mode == ProjectileMode::Live && entity->destroyState == 0)
            return true;
    }
    return false;
}

// Looks at the whole battle: one live projectile, one awake physical object or one walking unit
// makes it false. Through IsUnitIdle this also holds back the end of a turn.
bool TacticsController::AreUnitsSettled() const
{
    if (IsProjectileInFlight())
        return false;
    for (const auto& [id, entity] : world_->registry.View(EntityType::PhysicalObject)) {
        // At rest: no body, or one that has gone to sleep.
        if (entity->body != nullptr && entity->body->IsAwake())
            return false;
    }
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->locomotion.HasPath() || unit->locomotion.path.animationLock != 0)
            return false;
    }
    return true;
}

bool TacticsController::IsUnitIdle(const Actor& unit) const
{
    if (unit.locomotion.HasPath() || unit.locomotion.path.animationLock != 0)
        return false;
    if (unit.aiOrder.active || !AreUnitsSettled())
        return false;
    if (unit.actionPhase == ActorActionSimulator::kIdle)
        return true;
    // A selected default move is only the resting choice of a unit, so it counts as idle; a
    // different selected action does not.
    return unit.actionPhase == ActorActionSimulator::kSelected &&
           unit.GetCurrentActionName() == GetActions().GetDefaultMoveAction();
}

// True reports a conflict: the unit's own tile is not free, or the tile of its path's front point
// is not. Without a path only the first test applies.
bool TacticsController::CheckActorTiles(const Actor& unit) const
{
    if (!world_->IsEntityTileFree(unit))
        return true;
    const auto& points = unit.locomotion.path.points;
    if (!unit.locomotion.HasPath() || points.empty() || points.front().node == nullptr)
        return false;
    return !world_->IsTileFree({points.front().node->tileX, points.front().node->tileY}, false);
}

// ---- Orders ----

bool TacticsController::OrderWalkTo(Actor& unit, const iVector2& tile, bool force)
{
    // Only a unit blocks the order; a cover on the tile does not. With force the test is left out.
    if (!force) {
        GameObject* there = GetActorAtTile(tile, nullptr, false);
        if (there != nullptr && there->IsActor())
            return false;
    }
    if (unit.locomotion.node == nullptr)
        return false;
    LocomotionSimulator& locomotion = GetLocomotion();
    // The old path is dropped before the search, so an order that finds no way does not bring it
    // back.
    locomotion.ClearPath(unit);
    const GraphNode* start = unit.locomotion.node;
    // On a ladder or drop the search starts where that link ends, not at the unit's node, so the
    // new path continues from the far end.
    if (const Link* link = unit.locomotion.GetLink();
        link != nullptr && (link->type == TypeNumber(LinkType::Ladder) || link->type == TypeNumber(LinkType::Drop)) &&
        link->to != nullptr)
        start = link->to;
    PathRequest request;
    request.start = {start->tileX, start->tileY};
    request.goal = tile;
    request.costBudget = kOrderWalkBudget;
    request.blockedKinds = unit.GetActorDefinition().IsFlying ? kFlyingAvoidedKinds : kWalkingAvoidedKinds;
    request.jumpHeight = unit.GetActorDefinition().JumpHeight;
    MovePath path;
    locomotion.FindPath(unit, request, path);
    // An order to the start tile succeeds with no links, so true does not promise that the unit
    // will move.
    const bool standing = request.start == tile;
    const bool found = !path.links.empty();
    // Stored only when there is something to walk; refresh makes the next update check the unit's
    // cover again.
    if (found) {
        unit.locomotion.path = std::move(path);
        unit.refresh = true;
    }
    return found || standing;
}

bool TacticsController::TrySelectActor(GameObject& object)
{
    if (!object.IsActor())
        return false;
    // The turn member may still refuse, and its answer decides whether the click counts as used.
    return GetStandIns().turn->PostNextActorId(object.id);
}

void TacticsController::ActivateTurrets()
{
    // Only this one step forward is made; other states stay, but the turrets below are triggered
    // in any case.
    if (world_->turretState == TurretState::State1)
        world_->turretState = TurretState::State2;
    InteractionSimulator& interaction = GetStandIns().interaction;
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->GetDefinition().InteractionFunction != InteractionFunction::Turret)
            continue;
        // The turret takes both roles, the unit that interacts and the object acted on.
        interaction.CanInteract(unit, *unit, ToNumber(InteractionTriggers::Use), true, false, true);
        unit->PlayAnimation("activate");
    }
    // Runs after the loop, when every turret has been triggered.
    GetAlert().AlertVisibleEnemies();
}

// Ends guarding for the whole faction and marks its units, so the next update rechecks their cover
// and adjacency.
void TacticsController::ClearGuard(const std::string& faction)
{
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->faction != faction.c_str())
            continue;
        unit->guarding = false;
        unit->refresh = true;
    }
}

void TacticsController::BeginFactionTurn(const std::string& faction)
{
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->faction != faction.c_str())
            continue;
        // Cleared per faction turn, so the flag tells whether the unit has acted since its
        // faction's turn began.
        unit->hasPerformedAnyAction = false;
        unit->refresh = true;
    }
}

} // namespace qrn
