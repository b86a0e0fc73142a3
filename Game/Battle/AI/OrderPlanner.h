#pragma once
// Plans an AI unit's next order: builds a queue of order calculators for the unit, runs them a
// small budget a call until the queue is empty, then sorts the candidate orders best first. One
// planner serves the AI turn driver; the queue and the orders never outlive one decision.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/World/AIOrder.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class OrderCalculator;
class Simulator;
class World;
struct ActionContext;

class OrderPlanner
{
public:
    // The work one planning call may do.
    static constexpr std::int32_t kBudgetPerCall = 2;

    // Without a simulator (tools, tests) units act on contexts of their own and do not bark.
    OrderPlanner(Simulator* simulator, World& world);
    ~OrderPlanner();
    OrderPlanner(const OrderPlanner&) = delete;
    OrderPlanner& operator=(const OrderPlanner&) = delete;

    // Drops the orders, the queue and the choice; forgets the unit.
    void Reset();
    // One budgeted planning call; true once the queue is empty and the orders are sorted best first.
    bool Plan(Actor& unit);
    // The calculators for the unit, in the order they run.
    void BuildQueue(Actor& unit);
    // A charging unit that can still attack gets the one Fire order on its own tile; false otherwise.
    bool TryChargedAttack(Actor& unit);
    // Copies the chosen order into the unit, lets it bark the order and resets; false without one.
    bool ApplyChosenOrder(Actor& unit);
    // No graph node at the tile, or one of the marked kinds on a free tile: calculators pass it over.
    bool IsTileBlocked(const iVector2& tile) const;

    // Puts the calculator right behind the front (first when the queue is empty) and makes it ours.
    void QueueBehindFront(std::shared_ptr<OrderCalculator> calculator);
    // The unit's own action context, as its action driver would make it.
    ActionContext MakeContext(Actor& unit) const;

    Simulator* GetSimulator() const { return simulator_; }
    World& GetWorld() const { return *world_; }
    Entity::ID GetUnit() const { return unit_; }
    void SetUnit(Entity::ID unit) { unit_ = unit; }
    const std::vector<AIOrder>& GetOrders() const { return orders_; }
    std::vector<AIOrder>& GetOrders() { return orders_; }
    const std::deque<std::shared_ptr<OrderCalculator>>& GetQueue() const { return queue_; }
    // Index into the orders; -1 while none is chosen.
    std::int32_t GetChosen() const { return chosen_; }
    void SetChosen(std::int32_t index) { chosen_ = index; }
    bool HasChosenOrder() const { return chosen_ >= 0; }
    bool IsBuilt() const { return built_; }
    // Planning calls since the reset.
    std::int32_t GetCalls() const { return calls_; }

    // Raised as an order is applied: the unit (carrying the order) and the planning calls it took.
    Event<const Actor&, std::int32_t> orderApplied;
    // Replaces the queue a unit gets (tests and tools script the orders a unit plans this way).
    std::function<void(Actor&, OrderPlanner&)> queueBuilder;

private:
    // Queues the calculator last and makes it ours.
    void Append(std::shared_ptr<OrderCalculator> calculator);

    Simulator* simulator_;
    World* world_;
    Entity::ID unit_;
    std::vector<AIOrder> orders_;
    std::int32_t chosen_ = -1;
    std::deque<std::shared_ptr<OrderCalculator>> queue_;
    bool built_ = false;
    std::int32_t calls_ = 0;
};

} // namespace qrn
