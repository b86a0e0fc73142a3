/*
 * Runs as a resumable state machine that offers approach orders for tiles with fewer steps to a
 * target than the unit has now. It fixes the targets and the current distance, gathers the
 * reachable tiles, sorts out those a flyer can use, then scores one tile per pass of the loop.
 * Progress lives in the members, so Evaluate returns false when the budget runs out and carries on
 * from the saved step at the next call. The budget is tested only between passes and can therefore
 * end below zero.
 */
#include "Game/Battle/AI/AdvancedApproachOrderCalculator.h"

#include <algorithm>

#include "Game/Actions/ActionStep.h"
#include "Game/Battle/AI/AIScoring.h"
#include "Game/Battle/AI/ApproachTiles.h"
#include "Game/Battle/AI/OrderChoice.h"
#include "Game/Battle/AI/OrderPlanner.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/Targeting.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// These numbers are stored in the calculator's `step` and cast back in the switch, and a fresh
// calculator must begin at Measure, since the later steps rely on the targets and distance it
// sets.
#define QRN_ADVANCED_APPROACH_STEP_WORDS(X)                                                                            \
    X(Measure, 0, "measure")                                                                                           \
    X(Reach, 1, "reach")                                                                                               \
    X(Flying, 2, "flying")                                                                                             \
    X(Tiles, 3, "tiles")
QRN_VOCABULARY(AdvancedApproachStep, int32_t, QRN_ADVANCED_APPROACH_STEP_WORDS)

} // namespace

// Has to use the same measure that produced current_, because the two results are subtracted from
// each other; stepsToEnemy_ records which one that was.
std::int32_t AdvancedApproachOrderCalculator::Measure(const ActionContext& context)
{
    OrderPlanner& planner = *GetPlanner();
    Targeting& targeting = GetTargeting(planner);
    return stepsToEnemy_ ? targeting.GetNearestHostileSteps(context)
                         : targeting.GetNearestHostileAttackSteps(planner, context);
}

bool AdvancedApproachOrderCalculator::Evaluate(Actor& unit, std::vector<AIOrder>& orders, std::int32_t& budget)
{
    OrderPlanner& planner = *GetPlanner();
    const AIDefinition& ai = unit.GetAIDefinition();
    const ActorDefinition& definition = unit.GetActorDefinition();
    while (budget >= 1) {
        switch (static_cast<AdvancedApproachStep>(step)) {
        case AdvancedApproachStep::Measure: {
            ActionContext own = planner.MakeContext(unit);
            // These checks come before any budget is spent: a unit that cannot walk or stands on
            // no graph node has no approach to offer.
            if (!CanPerformAction(unit, "walk", own) || GetUnitNode(planner, unit) == nullptr)
                return Skip();
            World& world = planner.GetWorld();
            // The targets: the taunter alone, else ours, else the unit's known ones; the gone dropped.
            std::vector<Entity::ID> ids;
            if (const Entity* taunter = Targeting::GetTauntSource(own)) {
                ids.push_back(taunter->id);
            } else {
                const auto add = [&](std::int32_t id) {
                    const Entity::ID entity(static_cast<std::uint32_t>(id));
                    if (world.registry.Find(entity) != nullptr)
                        ids.push_back(entity);
                };
                if (!targets_.empty()) {
                    for (const std::int32_t id : targets_)
                        add(id);
                } else {
                    for (const std::int32_t id : unit.knownTargets)
                        add(id);
                }
            }
            // Four targets or fewer are kept unsorted. With six, they are ordered by straight-line
            // distance from the unit's centre, the nearest four stay, and the sort costs one
            // budget point.
            if (ids.size() > kMaxTargets) {
                const fpVector2 centre = unit.GetCenter();
                std::sort(ids.begin(), ids.end(), [&](Entity::ID a, Entity::ID b) {
                    return AIDistanceSquared(world, centre, a) < AIDistanceSquared(world, centre, b);
                });
                ids.resize(kMaxTargets);
                budget -= 1;
            }
            // Clearing is possible only now, because the ids may have been read from targets_
            // itself. From here on the set holds the final choice, so a taunter also replaces
            // targets given through SetTargets.
            targets_.clear();
            for (const Entity::ID id : ids)
                targets_.insert(static_cast<std::int32_t>(id.value));
            // The context holds a pointer to the member, not a copy, so the set must stay in place
            // while the context is in use.
            own.targets = &targets_;
            current_ = Targeting::kNoneSteps;
            // Flyers go straight to the plain distance to the enemy. Walkers first try the
            // distance to a place to attack from and fall back to the plain one when that finds
            // nothing.
            if (!definition.IsFlying)
                current_ = GetTargeting(planner).GetNearestHostileAttackSteps(planner, own);
            if (current_ == Targeting::kNoneSteps) {
                current_ = GetTargeting(planner).GetNearestHostileSteps(own);
                stepsToEnemy_ = true;
            }
            budget -= 1;
            // Neither measure reaches a hostile, so no tile could be compared with the present
            // position.
            if (current_ == Targeting::kNoneSteps)
                return Skip();
            step = ToNumber(AdvancedApproachStep::Reach);
            break;
        }
        case AdvancedApproachStep::Reach: {
            tiles_.clear();
            // The search covers walking and running distance together; tiles within walking
            // distance alone are favoured later, by where they leave the unit.
            planner.GetSimulator()->GetLocomotionSimulator().GetReachableTiles(
                unit, planner.MakeContext(unit).tile, 0.0f, definition.WalkDistance + definition.RunDistance, tiles_);
            budget -= 1;
            step = ToNumber(AdvancedApproachStep::Flying);
            break;
        }
        case AdvancedApproachStep::Flying: {
            if (definition.IsFlying) {
                std::int32_t count = 0;
                SelectFlyingTiles(planner, unit, tiles_, count);
                budget -= 1;
                // With 12 tiles of which 5 suit a flyer, this calculator keeps the first 5 and the
                // copy gets the other 7. The copy also inherits the targets, the current distance
                // and the chosen measure, which is why it can start at Tiles. It takes over the
                // existing skip follow-up before becoming the new one, so the chain is not cut.
                // Plain new is used because make_shared cannot reach the private copy constructor.
                if (static_cast<std::size_t>(count) < tiles_.size()) {
                    // The tiles a flyer cannot hover on are tried only when the others give nothing.
                    std::shared_ptr<AdvancedApproachOrderCalculator> rest(new AdvancedApproachOrderCalculator(*this));
                    rest->tiles_.assign(tiles_.begin() + count, tiles_.end());
                    rest->index_ = 0;
                    rest->step = ToNumber(AdvancedApproachStep::Tiles);
                    rest->SetSkipFollowUp(GetSkipFollowUp());
                    SetSkipFollowUp(rest);
                    tiles_.resize(static_cast<std::size_t>(count));
                }
            }
            if (tiles_.empty())
                return Skip();
            index_ = 0;
            step = ToNumber(AdvancedApproachStep::Tiles);
            break;
        }
        case AdvancedApproachStep::Tiles: {
            if (index_ >= tiles_.size())
                return found_ ? Complete() : Skip();
            // The index moves on before the tile is judged, so each break below leads to the next
            // tile instead of repeating this one.
            const iVector2 tile = tiles_[index_++];
            const GameObject* occupant =
                planner.GetSimulator()->GetTacticsController().GetActorAtTile(tile, nullptr, false);
            if (planner.IsTileBlocked(tile) || (occupant != nullptr && occupant->IsActor()))
                break;
            ActionContext own = planner.MakeContext(unit);
            // MakeContext builds a new context on each pass, so the chosen targets must be
            // attached again before the tile's context is derived from it.
            own.targets = &targets_;
            ActionContext context = ActionContext::AtTile(own, tile);
            // Measured from the floor point of the tile.
            context.position = {static_cast<float>(tile.x) * kTileWidthUnits + kTileWidthUnits / 2.0f,
                                static_cast<float>(tile.y) * kTileHeightUnits + kTileHeightUnits};
            const std::int32_t c = Measure(context);
            // Measuring is charged per target: four targets cost 4 points, and at least one point
            // is always taken.
            budget -= std::max<std::int32_t>(1, static_cast<std::int32_t>(targets_.size()));
            // A negative result means no distance, and an equal one brings the unit no closer;
            // both are dropped.
            if (c < 0 || c >= current_)
                break;
            // Steps saved, plus one when the steps left from the tile fit within the walking
            // distance. With 9 steps now, 5 from the tile and a WalkDistance of 6, the value is 4
            // + 1 = 5; with 8 from the tile it is 1.
            std::int32_t value = current_ - c;
            if (static_cast<float>(c) <= definition.WalkDistance)
                value += 1;
            AIOrder order = AIOrder::Approach(tile);
            order.ApplyWeight(ai.AdvancedApproachOrderBaseWeight, static_cast<float>(value));
            AIScoring::AddCoverTerms(&ai.ApproachExposedWeight, context, order);
            orders.push_back(std::move(order));
            found_ = true;
            break;
        }
        }
    }
    return false;
}

} // namespace qrn
