/*
 * Holds the behaviour an action has unless its kind overrides it, and the snapshot of a unit that
 * it is tested against. Create finds the definition and lets the registry build the matching kind.
 * Once selected, an action waits for Confirm or Trigger to raise `ready`, which UpdateSelected
 * consumes to finish the step; base actions finish without it. Performing then ends in its first
 * update. For the AI, CollectTargets leads through CollectTargetsEx to AppendAbilityOrder, which
 * adds at most one order.
 */
#include "Game/Actions/Action.h"

#include "Framework/Code/Common/Core/Assert.h"
#include "Game/Actions/ActionRegistry.h"
#include "Game/Actions/AiScoringPort.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/AIOrder.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Without a world or session the mode is None, which still has to pass the definition's mode mask
// and does not lift the need for action points.
GameState SessionMode(const World* world)
{
    return world != nullptr && world->gameSession != nullptr ? world->gameSession->GetGameState() : GameState::None;
}

bool HasAllowedType(const Actor& unit, mapped_const_string_ref type)
{
    // An action without a type, or a unit without a filter, is unrestricted; otherwise one exact
    // match is enough.
    if (type == "" || unit.actionTypeFilter.empty())
        return true;
    for (const std::string& allowed : unit.actionTypeFilter) {
        if (type == allowed.c_str())
            return true;
    }
    return false;
}

} // namespace

// Copies the unit's values at this moment. Later changes to the unit do not show here, and the
// copy can be altered without touching the unit.
ActionContext::ActionContext(Simulator* simulator_, World* world_, Actor* unit_)
    : simulator(simulator_), world(world_), unit(unit_)
{
    QRN_ASSERT(unit != nullptr, "action context without a unit");
    position = unit->GetPosition();
    bounds = {position.x + unit->boundsOffset.x, position.y + unit->boundsOffset.y, unit->boundsSize.x,
              unit->boundsSize.y};
    tile = TileOfPoint(position, unit->pivot);
    moved = unit->moved;
    shotsFired = unit->shotCount;
    actionPoints = unit->actionPoints;
    movementLeft = unit->movementLeft;
}

// The context as if the unit stood on another tile. Position and bounds are worked out anew, while
// points, movement and shots stay as given, so the caller must account for the cost of getting
// there.
ActionContext ActionContext::AtTile(const ActionContext& context, const iVector2& tile)
{
    QRN_ASSERT(context.unit != nullptr, "action context without a unit");
    const Actor& unit = *context.unit;
    ActionContext moved = context;
    moved.moved = tile != context.tile;
    moved.tile = tile;
    // The pivot is a fraction of a tile: tile x 4 with pivot 0.5 lies at 4.5 tile widths.
    moved.position = {(static_cast<float>(tile.x) + unit.pivot.x) * kTileWidthUnits,
                      (static_cast<float>(tile.y) + unit.pivot.y) * kTileHeightUnits};
    moved.bounds = {moved.position.x + unit.boundsOffset.x, moved.position.y + unit.boundsOffset.y, unit.boundsSize.x,
                    unit.boundsSize.y};
    return moved;
}

ActionPtr Action::Create(mapped_const_string_ref definitionName)
{
    std::shared_ptr<const ActionDefinition> definition = ActionDefinition::GetShared(definitionName.c_str());
    if (definition == nullptr)
        return nullptr;
    // Read before the call below, because the arguments may be evaluated in any order and the move
    // can leave `definition` null.
    const mapped_const_string_ref className = definition->Class;
    // A new action starts with a count of 0 and this pointer raises it to 1; a null result stays
    // null.
    return ActionPtr(ActionRegistry::Create(std::move(definition), className));
}

Action::Action(std::shared_ptr<const ActionDefinition> definition) : m_definition(std::move(definition))
{
    QRN_ASSERT(m_definition != nullptr, "action without definition");
}

Action::~Action() = default;

void Action::Release()
{
    // When the last ActionPtr lets go the action is deleted, so nothing may touch a member after
    // this.
    if (--refCount <= 0)
        delete this;
}

const ActionDefinition& Action::GetDefinition() const
{
    QRN_ASSERT(m_definition != nullptr, "action without definition");
    return *m_definition;
}

void Action::SetDefinition(std::shared_ptr<const ActionDefinition> definition)
{
    QRN_ASSERT(definition != nullptr, "action without definition");
    // The old definition may be freed here, so references taken from GetDefinition before must not
    // be used afterwards.
    m_definition = std::move(definition);
}

mapped_const_string_ref Action::GetName() const
{
    return GetDefinition().Name;
}

// The first failing test decides the text, so a used-up action that is also on cooldown reports
// being used up.
bool Action::CanPerform(const ActionContext& context)
{
    QRN_ASSERT(context.unit != nullptr, "availability test without a unit");
    const Actor& unit = *context.unit;
    const ActionDefinition& definition = GetDefinition();
    if (IsUsedUp(unit)) {
        reason = Localize("action_disabled_used_up_feedback");
        return false;
    }
    if (IsOnCooldown(unit)) {
        reason = Localize("action_disabled_cooldown_feedback");
        return false;
    }
    const GameState mode = SessionMode(context.world);
    // At 0 points an action still passes if its definition is Free and the unit has performed
    // nothing yet, or if the session is roaming, where points do not count.
    const bool outOfPoints =
        context.actionPoints <= 0 && !(definition.Free && !unit.hasPerformedAnyAction) && mode != GameState::Roaming;
    const bool disabled = !IsAllowedNow(context) || unit.disabledActionNames.contains(definition.Name) ||
                          (definition.Stationary && context.moved) || outOfPoints;
    if (disabled) {
        reason = Localize("action_disabled_generic_feedback");
        return false;
    }
    // Removes the text of an earlier failure.
    reason.clear();
    return true;
}

bool Action::IsAllowedNow(const ActionContext& context) const
{
    const ActionDefinition& definition = GetDefinition();
    // The definition's GameState is a set of bits indexed by mode: a mode of value 2 tests bit
    // value 4.
    const auto modeBit = static_cast<std::int32_t>(1u << static_cast<std::uint32_t>(SessionMode(context.world)));
    return context.canAct && !suppressed && (static_cast<std::int32_t>(definition.GameState) & modeBit) != 0 &&
           HasAllowedType(*context.unit, definition.Type);
}

void Action::SetReason(const char* key)
{
    reason = Localize(key);
}

void Action::OnSelected(ActionStep& /*step*/) {}

bool Action::HandleInput(UserInput& /*input*/, ActionStep& /*step*/)
{
    return false;
}

void Action::Confirm(ActionStep& /*step*/)
{
    ready = true;
}

void Action::Trigger(ActionStep& /*step*/)
{
    // A base action ignores the trigger, since UpdateSelected finishes it without waiting for
    // `ready`.
    if (!GetDefinition().IsBaseAction)
        ready = true;
}

void Action::UpdateSelected(float /*dt*/, ActionStep& step)
{
    if (GetDefinition().IsBaseAction) {
        step.done = true;
    } else if (ready) {
        // Lowered on use, so one confirmation does not also finish the next selection.
        ready = false;
        step.done = true;
    }
}

void Action::UpdatePerform(float /*dt*/, ActionStep& step)
{
    step.done = true;
}

void Action::OnDeselected(ActionStep& /*step*/) {}

bool Action::IsOnCooldown(const Actor& unit) const
{
    const auto found = unit.cooldowns.find(id);
    // A missing entry means no cooldown, and so does one that has counted down to 0.
    return found != unit.cooldowns.end() && found->second > 0;
}

bool Action::IsUsedUp(const Actor& unit) const
{
    // A limit of 0 or less means unlimited. With a limit of 2 the action passes at one use and is
    // used up at two.
    const std::int32_t limit = GetDefinition().UsesPerMission;
    if (limit <= 0)
        return false;
    const auto found = unit.useCounts.find(id);
    return found != unit.useCounts.end() && found->second >= limit;
}

void Action::CollectTargets(const ActionContext& context, std::int32_t abilityIndex, std::vector<AIOrder>& orders)
{
    // Goes through the virtual method, so a kind that overrides CollectTargetsEx changes this call
    // too.
    CollectTargetsEx(context, abilityIndex, orders, false, false);
}

bool Action::IsIdle() const
{
    return true;
}

void Action::OnTurnStart(ActionStep& /*step*/) {}

void Action::CollectTargetsEx(const ActionContext& context, std::int32_t abilityIndex, std::vector<AIOrder>& orders,
                              bool distanceTerms, bool coverTerms)
{
    AppendAbilityOrder(context, abilityIndex, orders, 0.0f, distanceTerms, coverTerms);
}

void Action::AppendAbilityOrder(const ActionContext& context, std::int32_t abilityIndex, std::vector<AIOrder>& orders,
                                float x, bool distanceTerms, bool coverTerms)
{
    QRN_ASSERT(context.unit != nullptr, "target collection without a unit");
    const AIDefinition& ai = context.unit->GetAIDefinition();
    // Loading makes every entry carry its base weight; an index from elsewhere names no ability.
    if (abilityIndex < 0 || static_cast<std::size_t>(abilityIndex) >= ai.Abilities.size())
        return;
    const auto& weights = ai.Abilities[static_cast<std::size_t>(abilityIndex)].Weights;
    const auto base = weights.find(kAbilityBaseWeight);
    if (base == weights.end())
        return;
    AIOrder order;
    order.kind = AIOrderKind::Ability;
    order.active = true;
    // The context's tile, not the unit's, so a context from AtTile yields an order for that tile.
    order.targetTile = context.tile;
    order.abilityIndex = abilityIndex;
    // The base weight goes in first; without a scoring port it is the order's whole score.
    order.ApplyWeight(base->second, x);
    if (AiScoringPort* scoring = context.scoring) {
        if (distanceTerms)
            scoring->AddEnemyDistanceTerms(context, order);
        if (coverTerms)
            scoring->AddCoverTerms(context, order);
        scoring->AddMeleeRangeTerm(context, order);
    }
    orders.push_back(std::move(order));
}

} // namespace qrn
