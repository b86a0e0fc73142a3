/*
 * Passes the score terms requested through AiScoringPort on to the static AIScoring helpers.
 */
#include "Game/Battle/AI/AiScoringBattle.h"

#include "Game/Battle/AI/AIScoring.h"

namespace qrn {

void AiScoringBattle::AddEnemyDistanceTerms(const ActionContext& context, AIOrder& order)
{
    AIScoring::AddEnemyDistanceTerms(context, order);
}

void AiScoringBattle::AddCoverTerms(const ActionContext& context, AIOrder& order)
{
    // Without an exposure term of its own, the order is scored with ExposedWeight.
    AIScoring::AddCoverTerms(nullptr, context, order);
}

void AiScoringBattle::AddMeleeRangeTerm(const ActionContext& context, AIOrder& order)
{
    AIScoring::AddMeleeRangeTerm(context, order);
}

} // namespace qrn
