/*
 * Reads a difficulty level's texts, its multipliers for damage, health, spawns and rewards, and
 * its achievement unlocks. A single field table does all the work, so a new setting needs a member
 * and a row here. Settings the element omits keep the value the record already had.
 */
#include "Game/Definitions/Base/DifficultyDefinition.h"

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(DifficultyDefinition)

namespace {

using D = DifficultyDefinition;

// The unlocks are the one List row: the first name is the wrapping element, the second the
// repeated item inside it.
const FieldRow<D> kFields[] = {
    Field<&D::LocalizedNameId>("LocalizedNameId").NonEmpty(),
    Field<&D::LocalizedDescId>("LocalizedDescId"),
    Field<&D::Icon>("Icon"),
    Field<&D::Hidden>("Hidden"),
    Field<&D::EnemyDamageMultiplier>("EnemyDamageMultiplier"),
    Field<&D::PlayerDamageMultiplier>("PlayerDamageMultiplier"),
    Field<&D::EnemyHealthMultiplier>("EnemyHealthMultiplier"),
    Field<&D::PlayerHealthMultiplier>("PlayerHealthMultiplier"),
    Field<&D::AlarmTimeMultiplier>("AlarmTimeMultiplier"),
    Field<&D::EnemySpawnMultiplier>("EnemySpawnMultiplier"),
    Field<&D::EnemyReinforcementMultiplier>("EnemyReinforcementMultiplier"),
    Field<&D::EnemyAimRandomness>("EnemyAimRandomness"),
    Field<&D::ExperienceMultiplier>("ExperienceMultiplier"),
    Field<&D::MoneyMultiplier>("MoneyMultiplier"),
    Field<&D::MissionFailMoneyFactor>("MissionFailMoneyFactor"),
    List<&D::AchievementUnlocks>("AchievementUnlocks", "AchievementUnlock").IgnoreInherit(),
};

} // namespace

void DifficultyDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
}

} // namespace qrn
