#pragma once
// The score terms the order calculators share: exposure and cover on the tile, the distance to the
// enemies against the unit's preferred one, melee range and staying on the same tile too long. Each
// reads the unit's AI definition and adds its terms only when their weight is set.
#include "Game/World/AIOrder.h"

namespace qrn {

struct ActionContext;
struct AIWeight;

class AIScoring
{
public:
    // Applies the weight with x when it is set; true when it was.
    static bool ApplyIfSet(AIOrder& order, const AIWeight& weight, float x = 0.0f);

    // The exposure term (the given one, else ExposedWeight) when some enemy has a clear shot at the
    // tile, then the good or bad cover term.
    static void AddCoverTerms(const AIWeight* exposureTerm, const ActionContext& context, AIOrder& order);
    static void AddEnemyDistanceTerms(const ActionContext& context, AIOrder& order);
    static void AddMeleeRangeTerm(const ActionContext& context, AIOrder& order);
    static void AddCamperPenaltyTerm(const ActionContext& context, AIOrder& order);
};

} // namespace qrn
