#include "Game/Definitions/Base/DamageInfo.h"

#include "Framework/Code/Common/Core/FieldTable.h"
#include "Framework/Code/Common/Core/Parse.h"

namespace qrn {
namespace {

// The file gives the chance of a critical hit; the record keeps the chance of a
// normal one. Every present value is converted, so a chance of 1 means always
// critical even though it equals the stored default.
float NormalHitChance(const char* criticalChance)
{
    return static_cast<float>(1.0 - static_cast<double>(ParseFloat(criticalChance)));
}

const FieldRow<DamageInfo> kFields[] = {
    Field<&DamageInfo::Amount>("Amount"),
    Field<&DamageInfo::AmountExtra>("AmountExtra"),
    Field<&DamageInfo::DamageMultiplier>("DamageMultiplier"),
    Field<&DamageInfo::DamageType>("DamageType"),
    Field<&DamageInfo::DamageMaterialType>("DamageMaterialType"),
    Field<&DamageInfo::DamageRadius>("DamageRadius"),
    Field<&DamageInfo::DamageRadiusFalloff>("DamageRadiusFalloff"),
    Field<&DamageInfo::CanDirectKill>("CanDirectKill"),
    Field<&DamageInfo::CanCrit>("CanCrit"),
    Field<&DamageInfo::CritFactor, NormalHitChance>("CritFactor"),
    Field<&DamageInfo::CritAmount>("CritAmount"),
    Field<&DamageInfo::ModifierFactor>("ModifierFactor"),
    Field<&DamageInfo::DisplaySeparately>("DisplaySeparately"),
};

const FieldRow<OnHitModifier> kOnHitFields[] = {
    Field<&OnHitModifier::ApplyModifier>(nullptr, "ApplyModifier"),
    Field<&OnHitModifier::ApplyModifierChance>(nullptr, "ApplyModifierChance"),
};

} // namespace

void DamageInfo::Read(const pugi::xml_node& element, DamageInfo& record)
{
    ReadFields(element, record, kFields);
    for (pugi::xml_node onHit = element.child("OnHit"); onHit; onHit = onHit.next_sibling("OnHit"))
        ReadFields(onHit, record.OnHit.emplace_back(), kOnHitFields);
}

} // namespace qrn
