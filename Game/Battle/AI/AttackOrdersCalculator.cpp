/*
 * Builds the attack orders for a given list of tiles, judging each one as if the unit already
 * stood there. Setup checks that attacking is possible at all, then each tile goes through the
 * abilities first and a shot or melee second, until NextTile finds no more and moves to End.
 * State, tile index and current tile are members, so a call that runs out of budget returns false
 * and the next one resumes. Orders are appended to the caller's list, and the result depends on
 * whether that list grew.
 */
#include "Game/Battle/AI/AttackOrdersCalculator.h"

#include <span>

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Actions/Action.h"
#include "Game/Actions/ActionStep.h"
#include "Game/Battle/AI/AIScoring.h"
#include "Game/Battle/AI/ApproachTiles.h"
#include "Game/Battle/AI/OrderChoice.h"
#include "Game/Battle/AI/OrderPlanner.h"
#include "Game/Battle/AimSimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/Targeting.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// A randomised aim blocked at the muzzle this many times keeps the exact angle.
constexpr int kAimRandomTries = 3;

// One weight or one listed ability is enough; each kind of order still checks its own weight
// later.
bool HasAttackWeights(const AIDefinition& ai)
{
    return ai.AttackOrderBaseWeight.IsSet() || ai.MeleeOrderBaseWeight.IsSet() ||
           ai.DestroyCoverOrderBaseWeight.IsSet() || !ai.Abilities.empty();
}

} // namespace

AttackOrdersCalculator::AttackOrdersCalculator(std::vector<iVector2> tiles) : tiles_(std::move(tiles)) {}

bool AttackOrdersCalculator::Evaluate(Actor& unit, std::vector<AIOrder>& orders, std::int32_t& budget)
{
    OrderPlanner& planner = *GetPlanner();
    const AIDefinition& ai = unit.GetAIDefinition();
    while (budget >= 1) {
        switch (state_) {
        case AttackCalculatorState::Setup:
            if (!HasAttackWeights(ai) || GetUnitNode(planner, unit) == nullptr)
                return Skip();
            // Decided once for the whole run. A unit that cannot walk may still attack, but only
            // from the tile it stands on.
            walk_ = CanPerformAction(unit, "walk", planner.MakeContext(unit));
            // The list may already hold orders from elsewhere, so End compares against this size
            // rather than against empty.
            startOrders_ = orders.size();
            state_ = AttackCalculatorState::NextTile;
            break;
        case AttackCalculatorState::NextTile: {
            const iVector2 own = planner.MakeContext(unit).tile;
            // End is the default and is overwritten only when a usable tile turns up. Tiles passed
            // over in the loop cost no budget.
            state_ = AttackCalculatorState::End;
            while (next_ < tiles_.size()) {
                const iVector2 tile = tiles_[next_++];
                if (planner.IsTileBlocked(tile) || (!walk_ && tile != own))
                    continue;
                tile_ = tile;
                ability_ = 0;
                state_ = AttackCalculatorState::Abilities;
                break;
            }
            break;
        }
        case AttackCalculatorState::Abilities: {
            const ActionContext context = ActionContext::AtTile(planner.MakeContext(unit), tile_);
            // All abilities of a tile are handled in one pass, so the budget can fall below zero
            // here; stopping halfway would need a saved index to avoid collecting the same targets
            // twice.
            for (std::size_t i = 0; i < ai.Abilities.size(); ++i) {
                const ActionPtr action = unit.FindAction(ai.Abilities[i].Action);
                if (action == nullptr || !action->CanPerform(context))
                    continue;
                // The index identifies the entry in ai.Abilities, which is why the loop counts
                // instead of iterating over the entries.
                action->CollectTargets(context, static_cast<std::int32_t>(i), orders);
                budget -= 1;
            }
            state_ = AttackCalculatorState::AttackAndMelee;
            break;
        }
        case AttackCalculatorState::AttackAndMelee: {
            budget -= 1;
            const ActionContext own = planner.MakeContext(unit);
            const ActionContext context = ActionContext::AtTile(own, tile_);
            const bool moved = tile_ != own.tile;
            // Melee is considered only when no shot was added, so a tile gives a fire order or
            // melee orders, not both. The result of AddMeleeOrders is not needed because End looks
            // at the list.
            if (!AddFireOrder(unit, context, moved, orders, budget))
                AddMeleeOrders(unit, context, moved, orders, budget);
            state_ = AttackCalculatorState::NextTile;
            break;
        }
        case AttackCalculatorState::End:
            return orders.size() > startOrders_ ? Complete() : Skip();
        }
    }
    return false;
}

bool AttackOrdersCalculator::AddFireOrder(Actor& unit, const ActionContext& context, bool moved,
                                          std::vector<AIOrder>& orders, std::int32_t& budget)
{
    const AIDefinition& ai = unit.GetAIDefinition();
    if (!ai.AttackOrderBaseWeight.IsSet() || !CanPerformAction(unit, "attack", context))
        return false;
    GameObject* target = nullptr;
    float angle = 0.0f;
    bool ignoredCover = false;
    // Target, angle and ignoredCover are filled in by this call and are used only after it
    // succeeds.
    if (!GetTargeting(*GetPlanner()).ChooseAttackTarget(context, ai.MaxTargetRange, target, angle, ignoredCover))
        return false;
    budget -= 1;
    // The aim is randomised once, when the order is built, so the order already carries the final
    // angle.
    AIOrder order = AIOrder::Fire(context.tile, RandomiseAim(unit, context, angle), target->id);
    order.ApplyWeight(ai.AttackOrderBaseWeight);
    if (ignoredCover)
        AIScoring::ApplyIfSet(order, ai.CoverBlockingWeight);
    // Enemy distance counts for tiles the unit would move to. On its present tile it counts only
    // when CheckProximityAtCurrent is set.
    if (moved || ai.CheckProximityAtCurrent)
        AIScoring::AddEnemyDistanceTerms(context, order);
    if (target->id == unit.lastTargetId)
        AIScoring::ApplyIfSet(order, ai.SameTargetPenaltyWeight);
    AIScoring::AddCoverTerms(nullptr, context, order);
    AIScoring::AddCamperPenaltyTerm(context, order);
    orders.push_back(std::move(order));
    return true;
}

bool AttackOrdersCalculator::AddMeleeOrders(Actor& unit, const ActionContext& context, bool moved,
                                            std::vector<AIOrder>& orders, std::int32_t& budget)
{
    // Being unable to melee also rules out striking cover, since both become melee orders.
    if (!CanPerformAction(unit, "melee", context))
        return false;
    const AIDefinition& ai = unit.GetAIDefinition();
    World& world = GetPlanner()->GetWorld();
    if (ai.MeleeOrderBaseWeight.IsSet()) {
        budget -= 1;
        // Both lists are members used as scratch space, so they must be emptied for each tile or
        // neighbours of an earlier tile would be attacked from this one.
        adjacent_.clear();
        actors_.clear();
        for (const auto& [id, actor] : world.registry.Actors())
            actors_.push_back(actor);
        TacticsController::CollectAdjacentEnemies(std::span<Actor* const>(actors_), unit, context.tile, adjacent_);
        Random* random = GetGlobalRandom();
        QRN_ASSERT(random != nullptr, "no global random generator");
        // Every valid neighbour gets an order; the shuffle changes only their sequence in the
        // list, so it does not follow the registry.
        Random::Shuffle(adjacent_, *random);
        for (const Entity::ID id : adjacent_) {
            const GameObject* enemy = world.registry.GetGameObject(id);
            // Being adjacent is not enough: the enemy must still exist, be in the unit's
            // knownTargets and be a valid target from this context.
            if (enemy == nullptr || !unit.knownTargets.Contains(static_cast<std::int32_t>(id.value)) ||
                !Targeting::IsValidTarget(context, *enemy))
                continue;
            AIOrder order = AIOrder::Melee(context.tile, id);
            order.ApplyWeight(ai.MeleeOrderBaseWeight);
            // ContinueMeleeWeight applies only when the unit stays on its tile and
            // CheckProximityAtCurrent is off; in the other cases the enemy distance terms are used
            // instead.
            if (moved || ai.CheckProximityAtCurrent)
                AIScoring::AddEnemyDistanceTerms(context, order);
            else
                AIScoring::ApplyIfSet(order, ai.ContinueMeleeWeight);
            AIScoring::AddCamperPenaltyTerm(context, order);
            orders.push_back(std::move(order));
        }
    }
    // Independent of the enemy orders above, so a tile can give both. At most one piece of cover
    // is chosen, and its order carries the base weight alone.
    if (ai.DestroyCoverOrderBaseWeight.IsSet()) {
        if (GameObject* cover = GetTargeting(*GetPlanner()).FindCoverToDestroy(context)) {
            AIOrder order = AIOrder::Melee(context.tile, cover->id);
            order.ApplyWeight(ai.DestroyCoverOrderBaseWeight);
            orders.push_back(std::move(order));
        }
    }
    return true;
}

float AttackOrdersCalculator::RandomiseAim(Actor& unit, const ActionContext& context, float angle) const
{
    const World& world = GetPlanner()->GetWorld();
    // The unit's own spread and the difficulty's are added together. Without a session, persistent
    // data or a matching difficulty entry, only the unit's share counts.
    float spread = unit.GetAIDefinition().AimRandomness;
    // No campaign (tools, tests) means no difficulty to add.
    const GameSession* session = world.gameSession;
    if (session != nullptr && session->persistent != nullptr) {
        const DifficultyDefinition* difficulty =
            TableOf<DifficultyDefinition>().Find(session->persistent->Summary.DifficultyName);
        if (difficulty != nullptr)
            spread += difficulty->EnemyAimRandomness;
    }
    // Without spread the exact angle is returned before the random generator is needed.
    if (spread <= 0.0f)
        return angle;
    Random* random = GetGlobalRandom();
    QRN_ASSERT(random != nullptr, "no global random generator");
    const AimSimulator& aim = GetPlanner()->GetSimulator()->GetTacticsController().GetAim();
    for (int i = 0; i < kAimRandomTries; ++i) {
        // Each try is drawn around the exact angle, not around the previous try: with angle 30 and
        // spread 5, every draw lies between 25 and 35.
        const float tried = angle + random->NextRange(-spread, spread);
        // The muzzle is tested at the context's position, which is the tile being judged, not
        // necessarily where the unit is now.
        if (aim.IsMuzzleClearAt(context.position, unit, tried))
            return tried;
    }
    return angle;
}

} // namespace qrn
