/*
 * Loads a weapon from its XML element, starting with the base item's fields and the weapon's own
 * firing values. The projectile count is checked before anything further is read, so a bad value
 * ends the load early. Damage, sounds and effects, and the two camera shakes follow, each taken
 * from the same element.
 */
#include "Game/Definitions/Items/WeaponDefinition.h"

#include <pugixml.hpp>

#include <string>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(WeaponDefinition)

namespace {

using W = WeaponDefinition;

// Before Damage, in reading order.
const FieldRow<W> kFields[] = {
    Field<&W::SortTier>("SortTier"),
    Field<&W::WeaponClass>("WeaponClass"),
    Field<&W::Projectile>("Projectile"),
    Field<&W::ProjectileCount>("ProjectileCount"),
    Field<&W::Ammo>("Ammo"),
    Field<&W::RapidFireShots>("RapidFire", "Shots"),
    Field<&W::RapidFireTime>("RapidFire", "Time"),
    Field<&W::AngleOffsetMin>("RapidFire", "AngleOffsetMin"),
    Field<&W::AngleOffsetMax>("RapidFire", "AngleOffsetMax"),
    Field<&W::AngleReset>("RapidFire", "AngleReset"),
    Field<&W::Spread>("Spread"),
    Field<&W::ExtraCooldown>("ExtraCooldown"),
    Field<&W::EvenSpread>("EvenSpread"),
    Field<&W::MoveAndShoot>("MoveAndShoot"),
    Field<&W::DisableBulletTime>("DisableBulletTime"),
    Field<&W::Charge>("Charge"),
};

const FieldRow<W> kEffectFields[] = {
    Field<&W::ShootSound>("ShootSound"),
    Field<&W::AimSound>("AimSound"),
    Field<&W::MuzzleFlash>("MuzzleFlash"),
    Field<&W::ChargeEffect>("ChargeEffect"),
};

} // namespace

void WeaponDefinition::Read(pugi::xml_node element)
{
    ItemDefinition::Read(element);
    ReadFields(element, *this, kFields);
    // The shot loops run once per projectile; a count from data must stay small.
    if (ProjectileCount < 0 || ProjectileCount > kMaxProjectileCount)
        ThrowAssertReleaseError("Weapon '" + std::string(Name.c_str()) + "': ProjectileCount " +
                                std::to_string(ProjectileCount) + " is outside 0.." +
                                std::to_string(kMaxProjectileCount));
    // Reached only with a ProjectileCount from 0 to 32; 33 has already thrown, with the fields
    // read so far left set. Without a Damage element the current Damage stays.
    if (pugi::xml_node damage = element.child("Damage"))
        DamageInfo::Read(damage, Damage);
    ReadFields(element, *this, kEffectFields);
    // Shake and recoil share one reader but are tested separately, so a weapon may give either
    // alone and the other keeps its current values.
    if (pugi::xml_node shake = element.child("CameraShake"))
        ReadCameraShakeInfo(shake, CameraShake);
    if (pugi::xml_node recoil = element.child("CameraRecoil"))
        ReadCameraShakeInfo(recoil, CameraRecoil);
}

} // namespace qrn
