/*
 * Loads projectile definitions from XML and checks the finished result. Read runs four field
 * tables in turn, with the nested damage, camera shake and visuals read between them. The checks
 * on speed and life span come last because they compare members filled by different tables.
 */
#include "Game/Definitions/Battle/ProjectileDefinition.h"

#include <string>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(ProjectileDefinition)

namespace {

using P = ProjectileDefinition;

// True by its first character: '1', 't', 'T', 'y' or 'Y'.
GrateCollision ParseGrateCollision(const char* text)
{
    // Only the first character counts: "yes" and "true" collide, while "0", "on" and the empty
    // text, whose first character is the terminating zero, pass. The text must not be null.
    switch (*text) {
    case '1':
    case 't':
    case 'T':
    case 'y':
    case 'Y':
        return GrateCollision::Collides;
    default:
        return GrateCollision::Passes;
    }
}

// RotationalVelocity, HitForce and ExplodeOnHit each feed several members, so renaming one of
// these elements means changing all of its rows.
const FieldRow<P> kFlightFields[] = {
    Field<&P::LocalizedDescriptionId>("LocalizedDescriptionId"),
    Field<&P::Static>("Static"),
    Field<&P::FaceDirection>("FaceDirection"),
    Field<&P::MuzzleSpeed>("MuzzleSpeed"),
    Field<&P::MaxSpeed>("MaxSpeed"),
    Field<&P::GravityFactor>("GravityFactor"),
    Field<&P::AirResistance>("AirResistance"),
    Field<&P::Bounciness>("Bounciness"),
    Field<&P::RotationalVelocity>("RotationalVelocity"),
    Field<&P::ImpulseFactor>("RotationalVelocity", "ImpulseFactor"),
    Field<&P::HitForceConstant>("HitForce", "Constant"),
    Field<&P::HitForceVelocityFactor>("HitForce", "VelocityFactor"),
    Field<&P::HitForceDamageFactor>("HitForce", "DamageFactor"),
    Field<&P::ExplodeOnHitEffect>("ExplodeOnHit", "Effect"),
    Field<&P::BulletDamage>("ExplodeOnHit", "BulletDamage"),
};

const FieldRow<P> kEndFields[] = {
    IntegerList<&P::PlayerDamageOverride>("PlayerDamageOverride"),
    Field<&P::CreateOnEndRange>("CreateOnEnd", "Range"),
    Field<&P::CreateOnEndType>("CreateOnEnd", "Type"),
    Field<&P::IgniteRange>("IgniteRange"),
};

const FieldRow<P> kLifeFields[] = {
    Field<&P::CameraFollow>("CameraFollow"),
    Field<&P::FriendlyFire>("FriendlyFire"),
    Field<&P::Life>("Life"),
    Field<&P::Distance>("Distance"),
    Field<&P::CutOffSpeed>("CutOffSpeed"),
    Field<&P::MaxBounces>("MaxBounces"),
    Field<&P::MaxTraceTime>("MaxTraceTime"),
    Field<&P::MaxTraceDistance>("MaxTraceDistance"),
    Field<&P::SightLineLength>("SightLine", "Length"),
    Field<&P::SightLineColor>("SightLine", "Color"),
    Field<&P::ShowExplosionRadius>("ShowExplosionRadius"),
    Field<&P::CreatesRicochetEffect>("CreatesRicochetEffect"),
    Field<&P::IgnoreBodypart>("IgnoreBodypart"),
};

const FieldRow<P> kTailFields[] = {
    List<&P::Trails>("Trails", "Trail"),
    List<&P::Effects>("Effects", "Effect"),
    Field<&P::EffectOnEnd>("EffectOnEnd"),
    Field<&P::KillAttachedEffectsOnEnemyHit>("KillAttachedEffectsOnEnemyHit"),
    Field<&P::ObjectDamageMask>("ObjectDamageMask"),
    Field<&P::ObjectBounceMask>("ObjectBounceMask"),
    Field<&P::ObjectStopMask>("ObjectStopMask"),
    Field<&P::CollideWithGrates, ParseGrateCollision>("CollideWithGrates"),
};

} // namespace

// The clamp needs the final MuzzleSpeed and MaxSpeed: with 900 and 600, a concrete projectile ends
// at 600. An abstract template keeps its 900, so a projectile that takes it over and raises
// MaxSpeed to 1000 still starts at 900. The life check refuses zero as well as negative values,
// but only for concrete static projectiles.
void ProjectileDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFlightFields);
    // Without a Damage element, Damage keeps the value it had; CameraShake below works the same
    // way.
    if (pugi::xml_node damage = element.child("Damage"))
        DamageInfo::Read(damage, Damage);
    ReadFields(element, *this, kEndFields);
    if (pugi::xml_node shake = element.child("CameraShake"))
        ReadCameraShakeInfo(shake, CameraShake);
    ReadFields(element, *this, kLifeFields);
    // Passed on without a check, so VisualInfo::Read also receives the empty node when there is no
    // Visuals element.
    VisualInfo::Read(element.child("Visuals"), Visuals);
    ReadFields(element, *this, kTailFields);

    // Abstract templates may keep a higher muzzle speed; every concrete projectile is clamped.
    if (!Abstract && MuzzleSpeed > MaxSpeed)
        MuzzleSpeed = MaxSpeed;
    // A shot that never moves would fly forever without a life span.
    if (!Abstract && Static && Life <= 0.0f)
        ThrowAssertReleaseError("Projectile '" + std::string(Name.c_str()) + "' is Static without a Life");
}

} // namespace qrn
