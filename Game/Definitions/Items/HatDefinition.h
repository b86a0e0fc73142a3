/*
 * Declares hats, which are items with counters attached, and groups of hats, which are not items,
 * each with its own definition table. Both fill themselves from an XML element through Read.
 */
#pragma once
#include <vector>

#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Items/ItemDefinition.h"

namespace qrn {

class HatDefinition : public ItemDefinition, public DefinitionLookup<HatDefinition>
{
public:
    mapped_const_string_ref CommonHat;
    std::vector<mapped_const_string_ref> AchievementWearCounters;
    std::vector<mapped_const_string_ref> AchievementGetCounters;

    void Read(pugi::xml_node element) override;
};

// A group of hats an actor may wear by chance; not an item.
class RareHatDefinition : public DefinitionBase_AutoDecl<RareHatDefinition>
{
public:
    // Stays 0 unless the element supplies a value.
    float Probability = 0.0f;
    std::vector<mapped_const_string_ref> Hats;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(HatDefinition);
QRN_DECLARE_DEFINITION_TABLE(RareHatDefinition);

} // namespace qrn
