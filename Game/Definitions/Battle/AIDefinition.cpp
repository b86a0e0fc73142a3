/*
 * Reads the enemy AI tuning from XML. Plain numbers and flags go through kFields, the named
 * scoring weights through two tables of member pointers, and the abilities through a loop that
 * builds one weight map per ability. An absent weight leaves its member as it was, whereas an
 * ability without its base weight stops the load. Default supplies a record on which Read has
 * never run.
 */
#include "Game/Definitions/Battle/AIDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(AIDefinition)

namespace {

using D = AIDefinition;

const FieldRow<D> kFields[] = {
    Field<&D::MaxTargetRange>("MaxTargetRange"),
    Field<&D::OrderVariance>("OrderVariance"),
    Field<&D::AimRandomness>("AimRandomness"),
    Field<&D::AimMinBounce>("AimMinBounce"),
    Field<&D::AimMaxBounce>("AimMaxBounce"),
    Field<&D::AimMaxTries>("AimMaxTries"),
    Field<&D::MaxLastPositions>("MaxLastPositions"),
    Field<&D::AimIgnoreCoversNearTarget>("AimIgnoreCoversNearTarget"),
    Field<&D::AimIgnoreCoversIfNoHit>("AimIgnoreCoversIfNoHit"),
    Field<&D::AlwaysConsiderApproach>("AlwaysConsiderApproach"),
    Field<&D::OnlyApproachEnd>("OnlyApproachEnd"),
    Field<&D::OnlyConsiderClosestTiles>("OnlyConsiderClosestTiles"),
    Field<&D::CheckProximityAtCurrent>("CheckProximityAtCurrent"),
};

// The null child name makes these attributes of the weight element itself, so the same table
// serves the fixed weights and those inside an ability.
const FieldRow<AIWeight> kWeightFields[] = {
    Field<&AIWeight::Name>(nullptr, "Name"),
    Field<&AIWeight::Constant>(nullptr, "Constant"),
    Field<&AIWeight::Linear>(nullptr, "Linear"),
};

// Pairs a child element name with the member it fills, so one loop can read many weights. A new
// weight needs a member and a row in one of the tables below.
struct WeightField
{
    const char* Child;
    AIWeight D::*Member;
};

const WeightField kOrderWeights[] = {
    {"IdleOrderBaseWeight", &D::IdleOrderBaseWeight},
    {"IdlePreferAttackWeight", &D::IdlePreferAttackWeight},
    {"AttackOrderBaseWeight", &D::AttackOrderBaseWeight},
    {"MeleeOrderBaseWeight", &D::MeleeOrderBaseWeight},
    {"ApproachOrderBaseWeight", &D::ApproachOrderBaseWeight},
    {"ApproachExposedWeight", &D::ApproachExposedWeight},
    {"AdvancedApproachOrderBaseWeight", &D::AdvancedApproachOrderBaseWeight},
    {"FleeOrderBaseWeight", &D::FleeOrderBaseWeight},
    {"GoodCoverWeight", &D::GoodCoverWeight},
    {"BadCoverWeight", &D::BadCoverWeight},
    {"ExposedWeight", &D::ExposedWeight},
    {"ContinueMeleeWeight", &D::ContinueMeleeWeight},
    {"DestroyCoverOrderBaseWeight", &D::DestroyCoverOrderBaseWeight},
    {"CamperPenaltyWeight", &D::CamperPenaltyWeight},
    {"SameTargetPenaltyWeight", &D::SameTargetPenaltyWeight},
    {"CoverBlockingWeight", &D::CoverBlockingWeight},
};

// Kept apart from kOrderWeights because Read takes OptimalEnemyDistance between the two groups.
const WeightField kDistanceWeights[] = {
    {"OptimalEnemyDistanceTooCloseWeight", &D::OptimalEnemyDistanceTooCloseWeight},
    {"OptimalEnemyDistanceTooFarWeight", &D::OptimalEnemyDistanceTooFarWeight},
};

void ReadWeights(const pugi::xml_node& element, AIDefinition& definition, std::span<const WeightField> weights)
{
    // A missing child is skipped, so that weight keeps its earlier value. If nothing has set it,
    // both factors are 0 and IsSet reports false.
    for (const WeightField& weight : weights)
        if (pugi::xml_node child = element.child(weight.Child))
            (definition.*weight.Member).Read(child);
}

} // namespace

void AIWeight::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kWeightFields);
}

const AIDefinition& AIDefinition::Default()
{
    // Built on the first call, and the language makes that thread-safe. The reference stays good
    // for the rest of the program, and as the object is const each caller shares the same values.
    static const AIDefinition definition;
    return definition;
}

void AIDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
    ReadWeights(element, *this, kOrderWeights);
    ReadField(element, "OptimalEnemyDistance", nullptr, OptimalEnemyDistance);
    ReadWeights(element, *this, kDistanceWeights);

    if (pugi::xml_node abilities = element.child("Abilities")) {
        // Unless the list inherits, the earlier abilities are dropped. When it does, new entries
        // are appended after them, even if an action name is already present.
        if (!InheritsList(abilities))
            Abilities.clear();
        for (pugi::xml_node abilityElement : abilities.children("Ability")) {
            AIAbility& ability = Abilities.emplace_back();
            ability.Action = RequiredField<std::string>(abilityElement, nullptr, "Action");
            // The element name becomes the map key, so a BaseWeight child with Constant 5 gives
            // Weights["BaseWeight"] a Constant of 5 and a Linear of 0. A repeated name is read
            // onto the same entry instead of adding a second one. The type test keeps text between
            // the elements from creating nameless weights.
            for (pugi::xml_node weight : abilityElement.children()) {
                if (weight.type() == pugi::node_element)
                    ability.Weights[weight.name()].Read(weight);
            }
            // Scoring an ability order reads it in the middle of an enemy turn; a slip must surface here.
            if (!ability.Weights.contains(kAbilityBaseWeight))
                ThrowAssertReleaseError("AI " + std::string(Name.c_str()) + ": ability " + ability.Action + " has no " +
                                        kAbilityBaseWeight);
        }
    }

    if (pugi::xml_node melee = element.child("MeleeRangeWeight"))
        MeleeRangeWeight.Read(melee);
}

} // namespace qrn
