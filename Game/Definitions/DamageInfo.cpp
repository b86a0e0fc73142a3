#include "Game/Definitions/DamageInfo.h"

#include "Game/Definitions/XmlReaders.h"

namespace qrn {

void DamageInfo::Read(const pugi::xml_node& element, DamageInfo& record) {
  ReadChildInt(element, "Amount", record.Amount);
  ReadChildInt(element, "AmountExtra", record.AmountExtra);
  ReadChildFloat(element, "DamageMultiplier", record.DamageMultiplier);
  ReadChildName(element, "DamageType", record.DamageType);
  ReadChildName(element, "DamageMaterialType", record.DamageMaterialType);
  ReadChildFloat(element, "DamageRadius", record.DamageRadius);
  ReadChildBool(element, "DamageRadiusFalloff", record.DamageRadiusFalloff);
  ReadChildBool(element, "CanDirectKill", record.CanDirectKill);
  ReadChildBool(element, "CanCrit", record.CanCrit);
  // The file gives the chance of a critical hit; the record keeps the chance
  // of a normal one. Every present value is converted, so a chance of 1 means
  // always critical even though it equals the stored default.
  if (element.child("CritFactor")) {
    float chance = 0.0f;
    ReadChildFloat(element, "CritFactor", chance);
    record.CritFactor = static_cast<float>(1.0 - static_cast<double>(chance));
  }
  ReadChildInt(element, "CritAmount", record.CritAmount);
  ReadChildFloat(element, "ModifierFactor", record.ModifierFactor);
  ReadChildBool(element, "DisplaySeparately", record.DisplaySeparately);
  for (pugi::xml_node onHit = element.child("OnHit"); onHit; onHit = onHit.next_sibling("OnHit")) {
    OnHitModifier modifier;
    ReadAttributeName(onHit, "ApplyModifier", modifier.ApplyModifier);
    ReadAttributeFloat(onHit, "ApplyModifierChance", modifier.ApplyModifierChance);
    record.OnHit.push_back(modifier);
  }
}

}  // namespace qrn
