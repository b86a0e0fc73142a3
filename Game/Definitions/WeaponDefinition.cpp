/*
 * Fills a weapon record from XML, starting with the part shared by items. Two field tables cover
 * plain values and effects, while damage, camera shake and recoil have nested readers that run
 * when their element exists.
 */
#include "Game/Definitions/WeaponDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(WeaponDefinition)

namespace {

using W = WeaponDefinition;

// Before Damage, in reading order.
const DefinitionField<W> kFields[] = {
    {"SortTier", nullptr, &W::SortTier},
    {"WeaponClass", nullptr, &W::WeaponClass},
    {"Projectile", nullptr, &W::Projectile},
    {"ProjectileCount", nullptr, &W::ProjectileCount},
    {"Ammo", nullptr, &W::Ammo},
    {"RapidFire", "Shots", &W::RapidFireShots},
    {"RapidFire", "Time", &W::RapidFireTime},
    {"RapidFire", "AngleOffsetMin", &W::AngleOffsetMin},
    {"RapidFire", "AngleOffsetMax", &W::AngleOffsetMax},
    {"RapidFire", "AngleReset", &W::AngleReset},
    {"Spread", nullptr, &W::Spread},
    {"ExtraCooldown", nullptr, &W::ExtraCooldown},
    {"EvenSpread", nullptr, &W::EvenSpread},
    {"MoveAndShoot", nullptr, &W::MoveAndShoot},
    {"DisableBulletTime", nullptr, &W::DisableBulletTime},
    {"Charge", nullptr, &W::Charge},
};

const DefinitionField<W> kEffectFields[] = {
    {"ShootSound", nullptr, &W::ShootSound},
    {"AimSound", nullptr, &W::AimSound},
    {"MuzzleFlash", nullptr, &W::MuzzleFlash},
    {"ChargeEffect", nullptr, &W::ChargeEffect},
};

}  // namespace

void WeaponDefinition::Read(pugi::xml_node element) {
  // The base class reads the same element first, so where both set a member the weapon's value
  // stands.
  ItemDefinition::Read(element);
  ReadFields<WeaponDefinition>(element, *this, kFields);
  // Without a Damage element the reader is not called and Damage keeps its value.
  if (pugi::xml_node damage = element.child("Damage")) DamageInfo::Read(damage, Damage);
  ReadFields<WeaponDefinition>(element, *this, kEffectFields);
  if (pugi::xml_node shake = element.child("CameraShake")) ReadCameraShakeInfo(shake, CameraShake);
  // Recoil has the same layout as shake and shares its reader, but is stored in a separate member.
  if (pugi::xml_node recoil = element.child("CameraRecoil")) ReadCameraShakeInfo(recoil, CameraRecoil);
}

}  // namespace qrn
