#pragma once
// The base of the AI's order calculators: each makes scored candidate orders for a unit in small
// budgeted steps, so that one decision spreads over several frames. A calculator hands over when
// it finishes: having skipped its work it queues its skip follow-up, having produced orders its
// completion follow-up, both right behind the planner's front.
#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/Vocabulary.h"

namespace qrn {

class Actor;
class OrderPlanner;
struct AIOrder;

#define QRN_CALCULATOR_HAND_OVER_WORDS(X)                                                                              \
    X(Skipped, 0, "skipped")                                                                                           \
    X(Completed, 1, "completed")
QRN_VOCABULARY(CalculatorHandOver, int32_t, QRN_CALCULATOR_HAND_OVER_WORDS)

// Shared between a calculator and those it guards: set once the calculator has completed.
struct OrderCalculatorGuard
{
    bool set = false;
};

class OrderCalculator
{
public:
    OrderCalculator();
    virtual ~OrderCalculator();

    // One call's work: lowers the budget by the work done; true when the calculator is finished.
    virtual bool Evaluate(Actor& unit, std::vector<AIOrder>& orders, std::int32_t& budget) = 0;

    OrderPlanner* GetPlanner() const { return planner_; }
    void SetPlanner(OrderPlanner* planner) { planner_ = planner; }

    // Queued behind the front when the calculator skips its work.
    void SetSkipFollowUp(std::shared_ptr<OrderCalculator> next) { skipFollowUp_ = std::move(next); }
    // Queued behind the front when the calculator has produced its orders.
    void SetCompleteFollowUp(std::shared_ptr<OrderCalculator> next) { completeFollowUp_ = std::move(next); }
    const std::shared_ptr<OrderCalculator>& GetSkipFollowUp() const { return skipFollowUp_; }
    const std::shared_ptr<OrderCalculator>& GetCompleteFollowUp() const { return completeFollowUp_; }

    // This calculator is dropped unrun once `other` has completed.
    void GuardWith(const OrderCalculator& other) { guard_ = other.completion_; }
    // The planner drops a guarded calculator without running it.
    bool IsGuarded() const { return guard_ != nullptr && guard_->set; }

    // How it handed over; Skipped until it has.
    CalculatorHandOver GetHandOver() const { return handOver_; }
    bool HasHandedOver() const { return handedOver_; }

protected:
    // A copy keeps the planner, follow-ups and guard but has a completion of its own, so a copy
    // completing does not drop what the original guards.
    OrderCalculator(const OrderCalculator& other);
    OrderCalculator& operator=(const OrderCalculator&) = delete;

    // Hand over: queue the skip (or completion) follow-up behind the front; both answer true
    // (finished), so an Evaluate can `return Skip();`.
    bool Skip();
    bool Complete();

    // The calculator's own position in its work.
    std::int32_t step = 0;

private:
    bool HandOver(CalculatorHandOver how, const std::shared_ptr<OrderCalculator>& next);

    OrderPlanner* planner_ = nullptr;
    CalculatorHandOver handOver_ = CalculatorHandOver::Skipped;
    bool handedOver_ = false;
    std::shared_ptr<OrderCalculatorGuard> completion_;
    std::shared_ptr<const OrderCalculatorGuard> guard_;
    std::shared_ptr<OrderCalculator> skipFollowUp_;
    std::shared_ptr<OrderCalculator> completeFollowUp_;
};

} // namespace qrn
