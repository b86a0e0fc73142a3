/*
 * Copies one difficulty level from XML into its record: texts and icon, the scaling factors, and
 * the achievements listed under AchievementUnlocks. It only stores the numbers; nothing is scaled
 * or range-checked here.
 */
#include "Game/Definitions/DifficultyDefinition.h"

#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(DifficultyDefinition)

void DifficultyDefinition::Read(pugi::xml_node element) {
  ReadChildString(element, "LocalizedNameId", LocalizedNameId);
  ReadChildName(element, "LocalizedDescId", LocalizedDescId);
  ReadChildName(element, "Icon", Icon);
  ReadChildBool(element, "Hidden", Hidden);
  ReadChildFloat(element, "EnemyDamageMultiplier", EnemyDamageMultiplier);
  ReadChildFloat(element, "PlayerDamageMultiplier", PlayerDamageMultiplier);
  ReadChildFloat(element, "EnemyHealthMultiplier", EnemyHealthMultiplier);
  ReadChildFloat(element, "PlayerHealthMultiplier", PlayerHealthMultiplier);
  ReadChildFloat(element, "AlarmTimeMultiplier", AlarmTimeMultiplier);
  ReadChildFloat(element, "EnemySpawnMultiplier", EnemySpawnMultiplier);
  ReadChildFloat(element, "EnemyReinforcementMultiplier", EnemyReinforcementMultiplier);
  ReadChildFloat(element, "EnemyAimRandomness", EnemyAimRandomness);
  ReadChildFloat(element, "ExperienceMultiplier", ExperienceMultiplier);
  ReadChildFloat(element, "MoneyMultiplier", MoneyMultiplier);
  ReadChildFloat(element, "MissionFailMoneyFactor", MissionFailMoneyFactor);
  // When the element is absent this is a null node, and its child lookup gives another null node,
  // so the loop simply does not run.
  const pugi::xml_node unlocks = element.child("AchievementUnlocks");
  for (pugi::xml_node unlock = unlocks.child("AchievementUnlock"); unlock;
       unlock = unlock.next_sibling("AchievementUnlock")) {
    // Names are appended in document order without looking for duplicates, so reading into a
    // record that already holds unlocks extends its list.
    AchievementUnlocks.push_back(mapped_const_string_ref::Intern(unlock.child_value()));
  }
}

}  // namespace qrn
