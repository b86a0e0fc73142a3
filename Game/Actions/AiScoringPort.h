#pragma once
// The score terms of the AI that an ability order may add, answered by the battle's scoring. A
// context without one leaves these terms out (tools, tests of the availability alone).
namespace qrn {

struct ActionContext;
struct AIOrder;

class AiScoringPort
{
public:
    virtual ~AiScoringPort();

    virtual void AddEnemyDistanceTerms(const ActionContext& context, AIOrder& order) = 0;
    // The cover terms with the unit's own exposure weight.
    virtual void AddCoverTerms(const ActionContext& context, AIOrder& order) = 0;
    virtual void AddMeleeRangeTerm(const ActionContext& context, AIOrder& order) = 0;
};

} // namespace qrn
