#include "Game/Actions/ActionActivate.h"

#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Game/Actions/ActionStep.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/World/Actor.h"

namespace qrn {

namespace {

constexpr const char* kRedText = "{color 1,0,0,1}";

// Without a loaded string table (headless runs) a text is its key, a format its key and argument.
std::string Localized(const std::string& key)
{
    const LocalizationHandler* strings = LocalizationHandler::GetInstance();
    return strings != nullptr ? strings->GetString(key) : key;
}

std::string FormatLocalized(const std::string& key, const std::string& argument)
{
    if (const LocalizationHandler* strings = LocalizationHandler::GetInstance()) {
        SafeFormat format = strings->GetFormat(key);
        format % argument;
        return format.str();
    }
    return key + " " + argument;
}

} // namespace

ActionActivate::~ActionActivate() = default;

std::string ActionActivate::ComposePriceText(bool showVerb, const std::string& verbKey, std::int32_t price,
                                             std::int32_t reputationNeeded, std::int32_t reputation, std::int32_t money)
{
    std::string text = showVerb ? Localized(verbKey) : std::string();
    const std::string separator = text.empty() ? std::string() : ": ";
    if (reputation < reputationNeeded) {
        text += separator + FormatLocalized("term_rep", kRedText + std::to_string(reputationNeeded));
    } else if (price > 0) {
        const std::string cost = std::to_string(price);
        text += separator + FormatLocalized("term_money", money < price ? kRedText + cost : cost);
    }
    return text;
}

bool ActionActivate::CanPerform(const ActionContext& context)
{
    if (!Action::CanPerform(context))
        return false;
    const Actor& unit = *context.unit;
    // No use while climbing, nor in the middle of a jump or fall unless the unit flies.
    if (unit.IsOnVerticalStep())
        return false;
    if (unit.IsOnAirborneStep() && !unit.GetActorDefinition().IsFlying)
        return false;
    // The object lookup and the prompt need the battle's interaction member, which this library
    // cannot reach yet: until the action has its port, nothing is offered.
    return false;
}

void ActionActivate::OnSelected(ActionStep& /*step*/)
{
    talkTarget = Entity::ID();
    approachPending = false;
}

void ActionActivate::UpdateSelected(float /*dt*/, ActionStep& step)
{
    step.done = true;
}

void ActionActivate::UpdatePerform(float dt, ActionStep& step)
{
    // Without a conversation to wait for the action is done at once; the facing goal still turns
    // the unit once it has rested for the delay.
    Actor* unit = step.unit;
    if (unit == nullptr || (facingGoal.x == 0.0f && facingGoal.y == 0.0f)) {
        step.done = true;
        return;
    }
    if (unit->locomotion.path.points.empty() && !(unit->direction == facingGoal)) {
        facingDelay -= dt;
        if (facingDelay <= 0.0f)
            unit->direction = facingGoal;
    }
    step.done = unit->direction == facingGoal;
}

} // namespace qrn
