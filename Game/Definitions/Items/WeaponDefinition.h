#pragma once
#include <cstdint>

#include "Game/Definitions/Base/CameraShakeInfo.h"
#include "Game/Definitions/Base/DamageInfo.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Items/ItemDefinition.h"

namespace qrn {

// What a unit carries and fires: projectiles per shot, shots per burst,
// bursts per use, spread, damage, and the sounds and effects of firing.
class WeaponDefinition : public ItemDefinition, public DefinitionLookup<WeaponDefinition>
{
public:
    int32_t SortTier = 0;
    mapped_const_string_ref WeaponClass;
    mapped_const_string_ref Projectile;
    int32_t ProjectileCount = 1;
    // The most projectiles one shot may carry.
    static constexpr int32_t kMaxProjectileCount = 32;
    int32_t Ammo = 1;
    int32_t RapidFireShots = 1;
    float RapidFireTime = 0.2f;
    float AngleOffsetMin = -0.1f;
    float AngleOffsetMax = 0.1f;
    bool AngleReset = true;
    float Spread = 0.0f;
    int32_t ExtraCooldown = 0;
    bool EvenSpread = false;
    bool MoveAndShoot = true;
    bool DisableBulletTime = false;
    bool Charge = false;
    DamageInfo Damage;
    mapped_const_string_ref ShootSound;
    mapped_const_string_ref AimSound;
    mapped_const_string_ref MuzzleFlash;
    mapped_const_string_ref ChargeEffect;
    CameraShakeInfo CameraShake;
    CameraShakeInfo CameraRecoil;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(WeaponDefinition);

} // namespace qrn
