#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// One scoring term: adds Constant + Linear * x, x being what the order calculator measures.
struct AIWeight
{
    std::string Name;
    float Constant = 0.0f;
    float Linear = 0.0f;

    // Replaces the name and the two factors that the element's attributes give.
    void Read(pugi::xml_node element);
    // A weight with both factors 0 is left out of scoring.
    bool IsSet() const { return Constant != 0.0f || Linear != 0.0f; }
};

// The weight every ability entry must carry.
inline constexpr const char* kAbilityBaseWeight = "BaseWeight";

struct AIAbility
{
    std::string Action;
    std::unordered_map<std::string, AIWeight> Weights; // keyed by element name, e.g. "BaseWeight"
};

// Tuning of the enemy AI for one kind of unit.
class AIDefinition : public DefinitionBase_AutoDecl<AIDefinition>
{
public:
    float MaxTargetRange = 0.0f;
    float OrderVariance = 1.0f;
    float AimRandomness = 0.0f;
    int32_t AimMinBounce = 0;
    int32_t AimMaxBounce = 0;
    int32_t AimMaxTries = 3;
    int32_t MaxLastPositions = 0;
    bool AimIgnoreCoversNearTarget = true;
    bool AimIgnoreCoversIfNoHit = true;
    bool AlwaysConsiderApproach = false;
    bool OnlyApproachEnd = false;
    bool OnlyConsiderClosestTiles = false;
    bool CheckProximityAtCurrent = false;
    AIWeight IdleOrderBaseWeight;
    AIWeight IdlePreferAttackWeight;
    AIWeight AttackOrderBaseWeight;
    AIWeight MeleeOrderBaseWeight;
    AIWeight ApproachOrderBaseWeight;
    AIWeight ApproachExposedWeight;
    AIWeight AdvancedApproachOrderBaseWeight;
    AIWeight FleeOrderBaseWeight;
    AIWeight DestroyCoverOrderBaseWeight;
    AIWeight GoodCoverWeight;
    AIWeight BadCoverWeight;
    AIWeight ExposedWeight;
    AIWeight ContinueMeleeWeight;
    AIWeight CamperPenaltyWeight;
    AIWeight SameTargetPenaltyWeight;
    AIWeight CoverBlockingWeight;
    int32_t OptimalEnemyDistance = 0;
    AIWeight OptimalEnemyDistanceTooCloseWeight;
    AIWeight OptimalEnemyDistanceTooFarWeight;
    AIWeight MeleeRangeWeight;
    std::vector<AIAbility> Abilities;

    void Read(pugi::xml_node element) override;

    // What a unit whose AI name is empty or unknown uses: the constructor defaults.
    static const AIDefinition& Default();
};

QRN_DECLARE_DEFINITION_TABLE(AIDefinition);

} // namespace qrn
