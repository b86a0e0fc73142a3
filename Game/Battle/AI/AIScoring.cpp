/*
 * Scores one tile for an AI order: the methods take facts about the tile from targeting, path
 * lengths and the unit's position history, and feed them to the order as weights from the unit's
 * AI definition. A term whose weight is unset is left out, and most methods test that before doing
 * the costly query. The context describes where the unit would stand, so context.tile may differ
 * from the tile it is on now. Simulator, world and unit are borrowed from the context and nothing
 * is kept between calls.
 */
#include "Game/Battle/AI/AIScoring.h"

#include <algorithm>
#include <limits>

#include "Framework/Code/Common/Core/Assert.h"
#include "Game/Actions/ActionStep.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/Targeting.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

Targeting& TargetingOf(const ActionContext& context)
{
    QRN_ASSERT(context.simulator != nullptr && context.unit != nullptr, "scoring without the battle");
    return context.simulator->GetTacticsController().GetStandIns().targeting;
}

} // namespace

bool AIScoring::ApplyIfSet(AIOrder& order, const AIWeight& weight, float x)
{
    if (!weight.IsSet())
        return false;
    order.ApplyWeight(weight, x);
    return true;
}

void AIScoring::AddCoverTerms(const AIWeight* exposureTerm, const ActionContext& context, AIOrder& order)
{
    const AIDefinition& ai = context.unit->GetAIDefinition();
    Targeting& targeting = TargetingOf(context);
    // A term that is passed in but unset falls back to ExposedWeight just as a null one does.
    const AIWeight& exposed = exposureTerm != nullptr && exposureTerm->IsSet() ? *exposureTerm : ai.ExposedWeight;
    if (exposed.IsSet() && targeting.GetBestEnemyLineOfFire(context, ai.MaxTargetRange) == LineOfFire::Clear)
        order.ApplyWeight(exposed, 0.0f);
    // With neither cover weight set, the cover evaluation would change nothing, so it is not run.
    if (!ai.GoodCoverWeight.IsSet() && !ai.BadCoverWeight.IsSet())
        return;
    const CoverQuality cover = targeting.EvaluateCover(context);
    if (cover == CoverQuality::Full && ai.GoodCoverWeight.IsSet())
        order.ApplyWeight(ai.GoodCoverWeight, 0.0f);
    else if (cover != CoverQuality::None && ai.BadCoverWeight.IsSet())
        order.ApplyWeight(ai.BadCoverWeight, 0.0f);
}

void AIScoring::AddEnemyDistanceTerms(const ActionContext& context, AIOrder& order)
{
    const AIDefinition& ai = context.unit->GetAIDefinition();
    const AIWeight& tooClose = ai.OptimalEnemyDistanceTooCloseWeight;
    const AIWeight& tooFar = ai.OptimalEnemyDistanceTooFarWeight;
    if (!tooClose.IsSet() && !tooFar.IsSet())
        return;
    QRN_ASSERT(context.simulator != nullptr && context.world != nullptr, "scoring without the battle");
    LocomotionSimulator& locomotion = context.simulator->GetLocomotionSimulator();
    Actor& unit = *context.unit;
    // Two distances in opposite directions: nearest is the shortest path an enemy has to the tile,
    // reach the shortest path the unit has from the tile to an enemy. They can differ because each
    // path is asked for with its own walker. A negative length means no path and is ignored.
    std::int32_t nearest = Targeting::kNoneSteps;
    std::int32_t reach = Targeting::kNoneSteps;
    for (const auto& [id, enemy] : context.world->registry.Actors()) {
        if (enemy->destroyState != 0 || enemy->GetDefinition().IsFlying || !enemy->IsHostileTarget(unit))
            continue;
        const iVector2 enemyTile = enemy->GetTilePosition();
        const std::int32_t toUs = locomotion.GetPathLength(enemyTile, *enemy, context.tile);
        if (toUs >= 0)
            nearest = std::min(nearest, toUs);
        const std::int32_t toThem = locomotion.GetPathLength(context.tile, unit, enemyTile);
        if (toThem >= 0)
            reach = std::min(reach, toThem);
    }
    const std::int32_t optimal = ai.OptimalEnemyDistance;
    // With an optimal distance of 4, nearest 2 gives the too-close weight x = 2, and reach 7 gives
    // the too-far weight x = 3. Both can apply to the same tile.
    if (nearest < optimal && tooClose.IsSet())
        order.ApplyWeight(tooClose, static_cast<float>(optimal - nearest));
    // If no enemy can be reached, reach still holds its start value; without the first test that
    // would be scored as an enormous distance.
    if (reach != Targeting::kNoneSteps && optimal < reach && tooFar.IsSet())
        order.ApplyWeight(tooFar, static_cast<float>(reach - optimal));
}

void AIScoring::AddMeleeRangeTerm(const ActionContext& context, AIOrder& order)
{
    const AIDefinition& ai = context.unit->GetAIDefinition();
    if (!ai.MeleeRangeWeight.IsSet())
        return;
    // The search for cover to destroy runs only when no enemy is adjacent, and either one is
    // enough for the single term.
    const bool adjacent = context.simulator->GetTacticsController().HasAdjacentEnemies(context.tile, *context.unit);
    if (adjacent || TargetingOf(context).FindCoverToDestroy(context) != nullptr)
        order.ApplyWeight(ai.MeleeRangeWeight, 0.0f);
}

void AIScoring::AddCamperPenaltyTerm(const ActionContext& context, AIOrder& order)
{
    const AIDefinition& ai = context.unit->GetAIDefinition();
    if (!ai.CamperPenaltyWeight.IsSet())
        return;
    const auto& positions = context.unit->lastPositions;
    // Each remembered stay on this tile raises x by one, so a tile found three times in
    // lastPositions gets x = 3.
    const auto count = std::count(positions.begin(), positions.end(), context.tile);
    if (count > 0)
        order.ApplyWeight(ai.CamperPenaltyWeight, static_cast<float>(count));
}

} // namespace qrn
