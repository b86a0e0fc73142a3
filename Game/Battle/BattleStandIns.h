#pragma once
// Small stand-ins for the battle members and HUD pieces that later work builds: the tactics camera, the HUD's action
// events, interaction, conversations, event actions, abilities and tutorials, beside the real combat, world-text,
// targeting and AI order-planning members. Each records what it was asked (calls made once a frame only count, so
// a steady frame allocates nothing) and answers from values a test may set. The turn member is the real one
// (TurnSimulator.h).
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Battle/AI/OrderPlanner.h"
#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/StandInLog.h"
#include "Game/Battle/Targeting.h"
#include "Game/Battle/TurnSimulator.h"
#include "Game/Battle/WorldTextSimulator.h"
#include "Game/World/AIOrder.h"
#include "Game/World/Entity.h"

namespace qrn {

class Action;
class Actor;
class GameObject;
class SequenceSimulator;
class Simulator;
class TacticsController;
class World;
struct EventAction;
struct FrameTime;
struct UserInput;

// The tactics camera as the battle's units see it.
class TacticsCamera
{
public:
    explicit TacticsCamera(World& world);

    void ReleaseActorFocus(const Actor& unit);
    // Recorded as "focus" with the kind.
    void RequestActorFocus(const GameObject& object, std::int32_t kind);
    // The centre of the unit's bounds raised by its "HeightOffset".
    fpVector2 GetActorFocusPoint(const Actor& unit) const;
    // Once a frame: the session's time scale back to 1; the step timer runs.
    void Update(float dt);
    // A pointer drag pans the camera (and holds it for the cursor) while mouse control is on.
    void HandleInput(const UserInput& input);
    // The cursor's step: its world point and flags; a hold let go rests the zoom and ends the override.
    void UpdateCursor(const UserInput& input);
    // Seconds since the first "actorEffect" or "teleport" step started; 0 when none is first.
    float GetStepTimer() const { return stepTimer_; }
    // The step's runner starts the timer over (a new camera target, a new stage of the step).
    void ResetStepTimer() { stepTimer_ = 0.0f; }

    bool mouseControl = true;
    bool mouseDragging = false;
    StandInLog log;

private:
    World* world_;
    const void* timedStep_ = nullptr;
    float stepTimer_ = 0.0f;
};

// The HUD's action bar and tactics panel: their events and the action bar's refresh flags.
class BattleHud
{
public:
    // The action bar selects an action of the active unit by name; false when it has none.
    bool SelectAction(World& world, const std::string& name);
    // The action bar's guard prompt, read without consuming: "end_turn" pressed puts the active
    // player unit on guard; let go while the guard still waits for confirmation, it takes it back.
    // True when the press or release was taken.
    bool HandleInput(World& world, const UserInput& input);

    Event<Entity::ID, Action*> actionChosen;
    Event<Entity::ID, Action*> tacticsActionChosen;
    Event<Entity::ID, Action*> actionTriggered;
    std::function<void(Entity::ID)> cancelHandler;
    bool hasTacticsUi = true;
    bool refreshActions = false;
    bool refreshLayout = false;
    StandInLog log;
};

class InteractionSimulator
{
public:
    void Update() {}
    // Records the test; the answer is `canInteract`.
    bool CanInteract(Actor& unit, GameObject& object, bool test, bool forced, bool activate);

    std::function<bool(Actor&, GameObject&)> canInteract;
    StandInLog log;
};

class ConversationSimulator
{
public:
    void Update() {}
    void StartConversation(const std::string& name);
    StandInLog log;
};

class EventActionSimulator
{
public:
    void Update(const FrameTime&) {}
    void RunActions(const std::vector<std::string>& actions);
    // A unit's trigger list (its alert triggers): each action is recorded by its kind's word.
    void RunActions(const std::vector<EventAction>& actions, Actor& unit);
    StandInLog log;
};

class AbilitySimulator
{
public:
    void Update() {}
    void OnActionPerformed(Actor& unit, Action& action);
    // Once per adjacency refresh: only counted.
    void RefreshLeaderRanges();
    std::int32_t leaderRangeRefreshes = 0;
    StandInLog log;
};

class TutorialSimulator
{
public:
    void Update() {}
    void UpdateEndTurnIndicator() { ++endTurnIndicatorUpdates; }
    void ResetTutorials() { log.Record("reset tutorials"); }
    void ShowModifierHint(const Actor& unit, const std::string& modifier);
    std::int32_t endTurnIndicatorUpdates = 0;
    StandInLog log;
};

// What the tactics controller and its parts reach of the members above; owned by the battle.
struct BattleStandIns
{
    // Combat and world texts reach the other members through the simulator when there is one.
    explicit BattleStandIns(World& world, SequenceSimulator* sequence = nullptr, Simulator* simulator = nullptr)
        : turn(world, sequence), camera(world), combat(world, simulator), worldTexts(world, simulator),
          planner(simulator, world)
    {}

    TurnSimulator turn;
    TacticsCamera camera;
    BattleHud hud;
    InteractionSimulator interaction;
    CombatSimulator combat;
    ConversationSimulator conversations;
    EventActionSimulator eventActions;
    AbilitySimulator abilities;
    TutorialSimulator tutorials;
    WorldTextSimulator worldTexts;
    Targeting targeting;
    OrderPlanner planner;
};

} // namespace qrn
