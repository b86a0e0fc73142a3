#pragma once
// The battle members the tactics controller holds, each built at its place in the battle's creation order, with the
// HUD's action events and guard prompt, targeting and the AI's order planner.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Battle/AI/OrderPlanner.h"
#include "Game/Battle/AbilitySimulator.h"
#include "Game/Battle/BattleMenus.h"
#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/ConversationSimulator.h"
#include "Game/Battle/EventActionSimulator.h"
#include "Game/Battle/InteractionSimulator.h"
#include "Game/Battle/Targeting.h"
#include "Game/Battle/TurnSimulator.h"
#include "Game/Battle/TutorialSimulator.h"
#include "Game/Battle/WorldTextSimulator.h"
#include "Game/Presentation/Camera/TacticsCamera.h"
#include "Game/World/AIOrder.h"
#include "Game/World/Entity.h"

namespace qrn {

class Action;
class Actor;

// Stops a battle member slot reached while empty.
[[noreturn]] void ThrowMissingMember();
class GameObject;
class SequenceSimulator;
class Simulator;
class TacticsController;
class World;
struct FrameTime;
struct UserInput;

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
};

// A battle member that is built at its own place in the battle's creation order. Reaching it
// before it is built, or after it is gone, stops with a release assertion.
template <class Member>
class MemberSlot
{
public:
    template <class... Args>
    Member& Create(Args&&... args)
    {
        value_.emplace(std::forward<Args>(args)...);
        return *value_;
    }
    void Reset() { value_.reset(); }
    bool Exists() const { return value_.has_value(); }

    Member* operator->() { return &Get(); }
    const Member* operator->() const { return &Get(); }
    Member& operator*() { return Get(); }
    const Member& operator*() const { return Get(); }
    operator Member&() { return Get(); }
    operator const Member&() const { return Get(); }

private:
    Member& Get() const
    {
        if (!value_)
            ThrowMissingMember();
        return const_cast<Member&>(*value_);
    }

    std::optional<Member> value_;
};

// The members above are built one by one in the battle's creation order; the HUD, targeting and the
// order planner are not battle members and exist from the start. Owned by the battle; they outlive
// the controller that holds them.
struct BattleStandIns
{
    explicit BattleStandIns(World& world, Simulator* simulator = nullptr) : planner(simulator, world) {}

    MemberSlot<TurnSimulator> turn;
    MemberSlot<TacticsCamera> camera;
    BattleHud hud;
    BattleMenus menus;
    MemberSlot<InteractionSimulator> interaction;
    MemberSlot<CombatSimulator> combat;
    MemberSlot<ConversationSimulator> conversations;
    MemberSlot<EventActionSimulator> eventActions;
    MemberSlot<AbilitySimulator> abilities;
    MemberSlot<TutorialSimulator> tutorials;
    MemberSlot<WorldTextSimulator> worldTexts;
    Targeting targeting;
    OrderPlanner planner;
};

} // namespace qrn
