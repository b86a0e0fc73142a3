/*
 * Fills a projectile record from XML in table-driven groups, with separate readers for damage,
 * camera shake, visuals and name lists between them. The nested readers for Damage,
 * PlayerDamageOverride and CameraShake run only when their element exists. Once the fields are in,
 * Read lowers the muzzle speed of a concrete projectile to its maximum, so that step has to stay
 * after the speeds are read.
 */
#include "Game/Definitions/ProjectileDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(ProjectileDefinition)

namespace {

using P = ProjectileDefinition;

const DefinitionField<P> kFlightFields[] = {
    {"LocalizedDescriptionId", nullptr, &P::LocalizedDescriptionId},
    {"Static", nullptr, &P::Static},
    {"FaceDirection", nullptr, &P::FaceDirection},
    {"MuzzleSpeed", nullptr, &P::MuzzleSpeed},
    {"MaxSpeed", nullptr, &P::MaxSpeed},
    {"GravityFactor", nullptr, &P::GravityFactor},
    {"AirResistance", nullptr, &P::AirResistance},
    {"Bounciness", nullptr, &P::Bounciness},
    {"RotationalVelocity", nullptr, &P::RotationalVelocity},
    {"RotationalVelocity", "ImpulseFactor", &P::ImpulseFactor},
    {"HitForce", "Constant", &P::HitForceConstant},
    {"HitForce", "VelocityFactor", &P::HitForceVelocityFactor},
    {"HitForce", "DamageFactor", &P::HitForceDamageFactor},
    {"ExplodeOnHit", "Effect", &P::ExplodeOnHitEffect},
    {"ExplodeOnHit", "BulletDamage", &P::BulletDamage},
};

const DefinitionField<P> kEndFields[] = {
    {"CreateOnEnd", "Range", &P::CreateOnEndRange},
    {"CreateOnEnd", "Type", &P::CreateOnEndType},
    {"IgniteRange", nullptr, &P::IgniteRange},
};

const DefinitionField<P> kLifeFields[] = {
    {"CameraFollow", nullptr, &P::CameraFollow},
    {"FriendlyFire", nullptr, &P::FriendlyFire},
    {"Life", nullptr, &P::Life},
    {"Distance", nullptr, &P::Distance},
    {"CutOffSpeed", nullptr, &P::CutOffSpeed},
    {"MaxBounces", nullptr, &P::MaxBounces},
    {"MaxTraceTime", nullptr, &P::MaxTraceTime},
    {"MaxTraceDistance", nullptr, &P::MaxTraceDistance},
    {"SightLine", "Length", &P::SightLineLength},
    {"SightLine", "Color", &P::SightLineColor},
    {"ShowExplosionRadius", nullptr, &P::ShowExplosionRadius},
    {"CreatesRicochetEffect", nullptr, &P::CreatesRicochetEffect},
    {"IgnoreBodypart", nullptr, &P::IgnoreBodypart},
};

// The three masks take collision type text, which ParseCollisionType turns into the stored value.
const DefinitionField<P> kTailFields[] = {
    {"EffectOnEnd", nullptr, &P::EffectOnEnd},
    {"KillAttachedEffectsOnEnemyHit", nullptr, &P::KillAttachedEffectsOnEnemyHit},
    {"ObjectDamageMask", nullptr, &P::ObjectDamageMask, ParseCollisionType},
    {"ObjectBounceMask", nullptr, &P::ObjectBounceMask, ParseCollisionType},
    {"ObjectStopMask", nullptr, &P::ObjectStopMask, ParseCollisionType},
};

// Looks at the first character alone: 'true', 'Yes' and '1' collide, while 'no', 'on', empty text
// and text with a leading space pass through. The text must not be null, because it is
// dereferenced at once.
int32_t ParseGrateCollision(const char* text)
{
    switch (*text) {
    case '1':
    case 't':
    case 'T':
    case 'y':
    case 'Y':
        return ProjectileDefinition::kCollidesWithGrates;
    default:
        return ProjectileDefinition::kPassesGrates;
    }
}

} // namespace

// With MuzzleSpeed 50 and MaxSpeed 40 a concrete projectile ends at 40, while an abstract one
// keeps 50. Abstract is not read here, so it must be set before the call.
void ProjectileDefinition::Read(pugi::xml_node element)
{
    ReadFields<ProjectileDefinition>(element, *this, kFlightFields);
    if (pugi::xml_node damage = element.child("Damage"))
        DamageInfo::Read(damage, Damage);
    // The list is the text content of the element, not an attribute.
    if (pugi::xml_node overrides = element.child("PlayerDamageOverride"))
        ReadIntegerList(overrides.child_value(), PlayerDamageOverride);
    ReadFields<ProjectileDefinition>(element, *this, kEndFields);
    if (pugi::xml_node shake = element.child("CameraShake"))
        ReadCameraShakeInfo(shake, CameraShake);
    ReadFields<ProjectileDefinition>(element, *this, kLifeFields);
    // A missing Visuals element is passed on as a null node, which VisualInfo::Read ignores.
    VisualInfo::Read(element.child("Visuals"), Visuals);
    XmlReadNameList(element, "Trails", "Trail", Trails);
    XmlReadNameList(element, "Effects", "Effect", Effects);
    ReadFields<ProjectileDefinition>(element, *this, kTailFields);
    // Stored as one of two named codes rather than a bool, hence the separate parser.
    ReadField(element, "CollideWithGrates", nullptr, CollideWithGrates, ParseGrateCollision);

    // Abstract templates may keep a higher muzzle speed; every concrete projectile is clamped.
    if (!Abstract && MuzzleSpeed > MaxSpeed)
        MuzzleSpeed = MaxSpeed;
}

} // namespace qrn
