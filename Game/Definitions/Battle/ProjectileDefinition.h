/*
 * Holds the data of one projectile kind as plain public fields. The initialisers are the values a
 * new object starts with, and Read fills it from an XML element. Three CollisionType masks say
 * separately what the projectile damages, bounces off and stops at, and one object type may stand
 * in several of them.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Game/Definitions/Base/CameraShakeInfo.h"
#include "Game/Definitions/Base/DamageInfo.h"
#include "Game/Definitions/Base/VisualInfo.h"
#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// What weapons, traps and other shooters launch: flight constants, hit rules, damage and look.
// Collision bits of a projectile against grates, beside its CollisionType masks.
enum class GrateCollision : int32_t
{
    // Two different single bits, 24 and 25, so both can be told apart inside one integer.
    Collides = 0x1000000,
    Passes = 0x2000000,
};

// Both bases take the class itself as template argument, so a copy of this class under a new name
// must change all three places.
class ProjectileDefinition : public DefinitionBase_AutoDecl<ProjectileDefinition>,
                             public DefinitionLookup<ProjectileDefinition>
{
public:
    mapped_const_string_ref LocalizedDescriptionId;
    bool Static = false;
    bool FaceDirection = false;
    float MuzzleSpeed = 0.0f;
    float MaxSpeed = 1000.0f;
    float GravityFactor = 1.0f;
    float AirResistance = 0.0f;
    float Bounciness = 1.0f;
    float RotationalVelocity = 0.0f;
    float ImpulseFactor = 0.0f;
    // By default CoverSoft is in this mask and in the bounce mask, and Actor is here and in the
    // stop mask. Door and CoverHard are bounced off but not damaged.
    CollisionType ObjectDamageMask =
        CollisionType::Actor | CollisionType::CoverSoft | CollisionType::Interactable | CollisionType::Flammable;
    CollisionType ObjectBounceMask = CollisionType::Door | CollisionType::CoverSoft | CollisionType::CoverHard;
    CollisionType ObjectStopMask = CollisionType::Actor;
    GrateCollision CollideWithGrates = GrateCollision::Passes;
    float HitForceConstant = 0.0f;
    float HitForceVelocityFactor = 0.0f;
    float HitForceDamageFactor = 0.0f;
    mapped_const_string_ref ExplodeOnHitEffect;
    bool BulletDamage = true;
    DamageInfo Damage;
    std::vector<int32_t> PlayerDamageOverride;
    float IgniteRange = 0.0f;
    CameraShakeInfo CameraShake;
    bool CameraFollow = false;
    bool FriendlyFire = false;
    int32_t CreateOnEndRange = 0;
    mapped_const_string_ref CreateOnEndType;
    float Life = 0.0f;
    float Distance = 0.0f;
    float CutOffSpeed = 1.0f;
    int32_t MaxBounces = 5;
    float MaxTraceTime = 0.0f;
    float MaxTraceDistance = 0.0f;
    float SightLineLength = 0.0f;
    Color4 SightLineColor{1.0f, 0.635f, 0.0f, 1.0f};
    bool ShowExplosionRadius = false;
    bool CreatesRicochetEffect = true;
    bool IgnoreBodypart = false;
    VisualInfo Visuals;
    std::vector<mapped_const_string_ref> Trails;
    std::vector<mapped_const_string_ref> Effects;
    mapped_const_string_ref EffectOnEnd;
    bool KillAttachedEffectsOnEnemyHit = false;

    // The node is a light pugixml handle passed by value; its document must stay alive during the
    // call.
    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(ProjectileDefinition);

} // namespace qrn
