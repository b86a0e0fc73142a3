/*
 * Keeps the hand-over shared by the calculators: it records how one finished, marks its completion
 * and queues the matching follow-up with the planner.
 */
#include "Game/Battle/AI/OrderCalculator.h"

#include "Game/Battle/AI/OrderPlanner.h"

namespace qrn {

OrderCalculator::OrderCalculator() : completion_(std::make_shared<OrderCalculatorGuard>()) {}

OrderCalculator::OrderCalculator(const OrderCalculator& other)
    : step(other.step), planner_(other.planner_), completion_(std::make_shared<OrderCalculatorGuard>()),
      guard_(other.guard_), skipFollowUp_(other.skipFollowUp_), completeFollowUp_(other.completeFollowUp_)
{}

OrderCalculator::~OrderCalculator() = default;

bool OrderCalculator::Skip()
{
    return HandOver(CalculatorHandOver::Skipped, skipFollowUp_);
}

bool OrderCalculator::Complete()
{
    // Only completing sets the flag, so calculators guarded by this one still run after a skip.
    completion_->set = true;
    return HandOver(CalculatorHandOver::Completed, completeFollowUp_);
}

bool OrderCalculator::HandOver(CalculatorHandOver how, const std::shared_ptr<OrderCalculator>& next)
{
    handOver_ = how;
    handedOver_ = true;
    // Without a planner or a follow-up the calculator still finishes, and nothing is queued.
    if (next != nullptr && planner_ != nullptr)
        planner_->QueueBehindFront(next);
    return true;
}

} // namespace qrn
