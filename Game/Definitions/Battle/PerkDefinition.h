#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/PropertyMap.h"
#include "Game/Definitions/Battle/ActionChange.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// A learned ability of a crew member: names, presentation and the action changes it brings.
class PerkDefinition : public DefinitionBase_AutoDecl<PerkDefinition>, public DefinitionLookup<PerkDefinition>
{
public:
    mapped_const_string_ref LocalizedNameId;
    mapped_const_string_ref LocalizedDescId;
    mapped_const_string_ref Icon;
    mapped_const_string_ref Class;
    mapped_const_string_ref Obsolete;
    mapped_const_string_ref WorldTextDefinition;
    mapped_const_string_ref TickTutorial;
    mapped_const_string_ref Sound;
    mapped_const_string_ref ApplyEffect;
    mapped_const_string_ref ApplyEffectBone;
    mapped_const_string_ref AchievementCounter;
    bool DisableForTemporaryWeapons = false;
    bool Manual = false;
    mapped_const_string_ref UseModifier;
    ActionChangeSet ActionChanges;
    PropertyMap Properties;
    // The properties "ChargeStepDamage" and "ChargeStepHeal": whole numbers separated by ";",
    // checked when read so a perk rebuild in battle never meets a bad list.
    std::vector<std::int32_t> ChargeStepDamage;
    std::vector<std::int32_t> ChargeStepHeal;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(PerkDefinition);

} // namespace qrn
