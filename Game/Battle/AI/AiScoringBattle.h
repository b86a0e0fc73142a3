#pragma once
// The battle's score terms for the ability orders the actions build.
#include "Game/Actions/AiScoringPort.h"

namespace qrn {

class AiScoringBattle final : public AiScoringPort
{
public:
    void AddEnemyDistanceTerms(const ActionContext& context, AIOrder& order) override;
    void AddCoverTerms(const ActionContext& context, AIOrder& order) override;
    void AddMeleeRangeTerm(const ActionContext& context, AIOrder& order) override;
};

} // namespace qrn
