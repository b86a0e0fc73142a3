/*
 * Holds the scale factors and texts of one difficulty level. Most factors start at 1, which leaves
 * a product unchanged, while EnemyAimRandomness starts at 0.
 */
#pragma once
#include <string>
#include <vector>

#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// The multipliers of one difficulty level a campaign is played at.
class DifficultyDefinition : public DefinitionBase_AutoDecl<DifficultyDefinition>,
                             public DefinitionLookup<DifficultyDefinition>
{
public:
    std::string LocalizedNameId;
    mapped_const_string_ref LocalizedDescId;
    mapped_const_string_ref Icon;
    bool Hidden = false;
    float EnemyDamageMultiplier = 1.0f;
    float PlayerDamageMultiplier = 1.0f;
    float EnemyHealthMultiplier = 1.0f;
    float PlayerHealthMultiplier = 1.0f;
    float AlarmTimeMultiplier = 1.0f;
    float EnemySpawnMultiplier = 1.0f;
    float EnemyReinforcementMultiplier = 1.0f;
    // Starts at 0 where the multipliers start at 1, so an untouched definition contributes no
    // randomness.
    float EnemyAimRandomness = 0.0f;
    float ExperienceMultiplier = 1.0f;
    float MoneyMultiplier = 1.0f;
    float MissionFailMoneyFactor = 1.0f;
    // Starts empty, so a definition that names no achievements holds an empty list, not a null.
    std::vector<mapped_const_string_ref> AchievementUnlocks;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(DifficultyDefinition);

} // namespace qrn
