/*
 * Fills an AI definition from its XML element. Plain fields go through one table, while the
 * weights use tables that pair a child name with a member, and every weight ends in
 * AIWeight::Read. Abilities carry their own weights, keyed by element name instead of by member. A
 * weight whose element is absent keeps the value it had before the read.
 */
#include "Game/Definitions/AIDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/Xml.h"
#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(AIDefinition)

namespace {

using D = AIDefinition;

const DefinitionField<D> kFields[] = {
    {"MaxTargetRange", nullptr, &D::MaxTargetRange},
    {"OrderVariance", nullptr, &D::OrderVariance},
    {"AimRandomness", nullptr, &D::AimRandomness},
    {"AimMinBounce", nullptr, &D::AimMinBounce},
    {"AimMaxBounce", nullptr, &D::AimMaxBounce},
    {"AimMaxTries", nullptr, &D::AimMaxTries},
    {"MaxLastPositions", nullptr, &D::MaxLastPositions},
    {"AimIgnoreCoversNearTarget", nullptr, &D::AimIgnoreCoversNearTarget},
    {"AimIgnoreCoversIfNoHit", nullptr, &D::AimIgnoreCoversIfNoHit},
    {"AlwaysConsiderApproach", nullptr, &D::AlwaysConsiderApproach},
    {"OnlyApproachEnd", nullptr, &D::OnlyApproachEnd},
    {"OnlyConsiderClosestTiles", nullptr, &D::OnlyConsiderClosestTiles},
    {"CheckProximityAtCurrent", nullptr, &D::CheckProximityAtCurrent},
};

// The pointer to member lets one loop fill weights that are separate fields of the definition.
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

// Read in a second pass, after OptimalEnemyDistance. No member is in both weight tables, so the
// order of the passes does not change the result.
const WeightField kDistanceWeights[] = {
    {"OptimalEnemyDistanceTooCloseWeight", &D::OptimalEnemyDistanceTooCloseWeight},
    {"OptimalEnemyDistanceTooFarWeight", &D::OptimalEnemyDistanceTooFarWeight},
};

void ReadWeights(const pugi::xml_node& element, AIDefinition& definition, std::span<const WeightField> weights)
{
    // child() gives the first element of that name, so a repeated weight element is ignored.
    for (const WeightField& weight : weights)
        if (pugi::xml_node child = element.child(weight.Child))
            (definition.*weight.Member).Read(child);
}

} // namespace

// Name changes only when the attribute exists; an attribute that is present but empty does clear
// it.
void AIWeight::Read(pugi::xml_node element)
{
    if (pugi::xml_attribute name = element.attribute("Name"))
        Name = name.value();
    ReadField(element, nullptr, "Constant", Constant);
    ReadField(element, nullptr, "Linear", Linear);
}

// Built on the first call and never read from XML, so it holds the member defaults. The reference
// stays valid until the program exits.
const AIDefinition& AIDefinition::Default()
{
    static const AIDefinition definition;
    return definition;
}

void AIDefinition::Read(pugi::xml_node element)
{
    ReadFields<AIDefinition>(element, *this, kFields);
    ReadWeights(element, *this, kOrderWeights);
    ReadField(element, "OptimalEnemyDistance", nullptr, OptimalEnemyDistance);
    ReadWeights(element, *this, kDistanceWeights);

    if (pugi::xml_node abilities = element.child("Abilities")) {
        // Unless the list inherits, its entries replace those already held; otherwise they are
        // appended after them.
        if (!InheritsList(abilities))
            Abilities.clear();
        for (pugi::xml_node abilityElement : abilities.children("Ability")) {
            // Two abilities with the same Action stay separate entries. The reference holds
            // because nothing else is appended before the next pass of the loop.
            AIAbility& ability = Abilities.emplace_back();
            ability.Action = XmlReadAttributeString(abilityElement, "Action");
            for (pugi::xml_node weight : abilityElement.children()) {
                // Text nodes between the elements are passed over. A name repeated within one
                // ability reads into the same weight again.
                if (weight.type() == pugi::node_element)
                    ability.Weights[weight.name()].Read(weight);
            }
        }
    }

    if (pugi::xml_node melee = element.child("MeleeRangeWeight"))
        MeleeRangeWeight.Read(melee);
}

} // namespace qrn
