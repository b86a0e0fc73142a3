#pragma once
// Small stand-ins for the battle members and HUD pieces that later work builds: the turn member,
// the tactics camera, the HUD's action events, interaction, combat damage, conversations, event
// actions, abilities, tutorials, world texts, targeting and the AI's order planner. Each records
// what it was asked (calls made once a frame only count, so a steady frame allocates nothing)
// and answers from values a test may set. The turn member runs the real "turn" steps.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/World/AIOrder.h"
#include "Game/World/Entity.h"

namespace qrn {

class Action;
class Actor;
class GameObject;
class SequenceSimulator;
class TacticsController;
enum class TurnEvent : std::int32_t;
class World;
struct EventAction;
struct FrameTime;

// One recorded call: what was asked, of which unit, with which text and number.
struct StandInCall
{
    std::string what;
    Entity::ID unit;
    std::string text;
    float value = 0.0f;
};

class StandInLog
{
public:
    void Record(std::string what, Entity::ID unit = Entity::ID(), std::string text = {}, float value = 0.0f);
    std::int32_t Count(const std::string& what) const;
    // Texts of the calls of that kind, in order.
    std::vector<std::string> Texts(const std::string& what) const;

    std::vector<StandInCall> calls;
};

// The turn member: posts "turn" steps and runs them when they reach the front of the queue.
class TurnSimulator
{
public:
    TurnSimulator(World& world, SequenceSimulator* sequence);

    void SetTactics(TacticsController* tactics) { tactics_ = tactics; }
    void SetSequence(SequenceSimulator* sequence) { sequence_ = sequence; }
    void PostTurnStart();
    void PostNextActorDelta(std::int32_t delta);
    void PostNextActorIndex(std::int32_t index);
    bool PostNextActorId(Entity::ID unit);
    bool CanActivateIndex(std::int32_t index) const;
    // A new activation: action points, movement, AI state and the per-activation flags.
    void ResetUnit(Actor& unit) const;
    // Runs the front "turn" step when it is the first unfinished one.
    void Update();

    StandInLog log;

private:
    bool IsQueued(TurnEvent event) const;
    void Activate(std::int32_t index);

    World* world_;
    SequenceSimulator* sequence_;
    TacticsController* tactics_ = nullptr;
};

// The tactics camera as the battle's units see it.
class TacticsCamera
{
public:
    explicit TacticsCamera(World& world);

    void ReleaseActorFocus(const Actor& unit);
    // The centre of the unit's bounds raised by its "HeightOffset".
    fpVector2 GetActorFocusPoint(const Actor& unit) const;
    // Once a frame: the session's time scale back to 1; the step timer runs.
    void Update(float dt);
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

class CombatSimulator
{
public:
    explicit CombatSimulator(World& world) : world_(&world) {}

    void Update(const FrameTime&) {}

    void ApplyDamage(GameObject& target, std::int32_t amount, Entity::ID source);
    // Every unit the given one would take as a hostile target joins its known targets.
    void RevealActorsTo(Actor& unit);

    StandInLog log;

private:
    World* world_;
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

// World texts above units ("interact_failed", "action_performed", modifier and bark texts).
class WorldTextSimulator
{
public:
    void Update(const FrameTime&) {}
    // The text made, `nextTextId` (none unless a test sets it).
    Entity::ID ShowActorWorldText(const Actor& unit, const std::string& definition, const std::string& text);
    // With one format argument; recorded as the text, a space and the argument.
    void ShowActorWorldTextFormatted(const Actor& unit, const std::string& definition, const std::string& text,
                                     const std::string& argument);
    Entity::ID nextTextId;
    StandInLog log;
};

// Line of fire between two units; a test decides it, else it is clear.
class Targeting
{
public:
    bool EvaluateLineOfFire(const Actor& from, const Actor& to) const;
    // From one tile to another within the range: one of the line-of-fire answers below, decided by
    // `lineOfFireTiles`, else clear.
    std::int32_t EvaluateLineOfFire(const iVector2& from, const iVector2& to, float rangeUnits) const;
    std::function<bool(const Actor&, const Actor&)> lineOfFire;
    std::function<std::int32_t(const iVector2&, const iVector2&, float)> lineOfFireTiles;
};

// The answers of a line-of-fire test between tiles.
inline constexpr std::int32_t kLineOfFireOutOfRange = 0;
inline constexpr std::int32_t kLineOfFireBlocked = 1;
inline constexpr std::int32_t kLineOfFireCovered = 2;
inline constexpr std::int32_t kLineOfFireClear = 3;

// The AI's order planner, scripted: each unit draws the orders queued for it in turn; a unit
// without queued orders idles.
class OrderPlanner
{
public:
    void Reset();
    // One planning call for the unit (Actor::ChooseAIOrder): takes the unit's next scripted order
    // once `planningCalls` calls have been made since the reset.
    void ChooseAIOrder(Actor& unit);
    bool HasOrders() const { return hasOrders_; }
    bool HasChosenOrder() const { return chosen_; }
    // Copies the chosen order into the unit; false when none is chosen.
    bool ApplyChosenOrder(Actor& unit);

    // Orders queued per unit id.
    std::vector<std::pair<Entity::ID, AIOrder>> script;
    std::int32_t planningCalls = 1;
    StandInLog log;

private:
    bool hasOrders_ = false;
    bool chosen_ = false;
    std::int32_t calls_ = 0;
    AIOrder order_;
};

// What the tactics controller and its parts reach of the members above; owned by the battle.
struct BattleStandIns
{
    explicit BattleStandIns(World& world, SequenceSimulator* sequence = nullptr)
        : turn(world, sequence), camera(world), combat(world)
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
