/*
 * Fills a physical object record from one XML element. Three field tables map child elements and
 * attributes to members, and Read runs them around hand-written steps for names, ropes and
 * visuals. CollisionSound is used twice: its text is the sound, and its attributes are the
 * thresholds and cooldown.
 */
#include "Game/Definitions/PhysicalObjectDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"
#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(PhysicalObjectDefinition)

namespace {

using P = PhysicalObjectDefinition;

const DefinitionField<P> kBodyFields[] = {
    {"Density", nullptr, &P::Density},
    {"Friction", nullptr, &P::Friction},
    {"LinearDamping", nullptr, &P::LinearDamping},
    {"AngularDamping", nullptr, &P::AngularDamping},
    {"Restitution", nullptr, &P::Restitution},
    {"GravityFactor", nullptr, &P::GravityFactor},
    {"CollisionBox", nullptr, &P::CollisionBox},
};

const DefinitionField<P> kSoundFields[] = {
    {"CollisionSound", "ImpulseThreshold", &P::ImpulseThreshold},
    {"CollisionSound", "SpeedThreshold", &P::SpeedThreshold},
    {"CollisionSound", "Cooldown", &P::Cooldown},
    {"CollisionType", nullptr, &P::CollisionType, &ParseCollisionType},
    {"CollideAgainst", nullptr, &P::CollideAgainst, &ParseCollisionType},
};

const DefinitionField<P> kFadeFields[] = {
    {"Fade", "Time", &P::FadeTime},
    {"Fade", "Delay", &P::FadeDelay},
    {"HitForce", "Factor", &P::HitForceFactor},
    {"HitForce", "UpConstant", &P::HitForceUpConstant},
};

}  // namespace

void PhysicalObjectDefinition::Read(pugi::xml_node element) {
  ReadFields<PhysicalObjectDefinition>(element, *this, kBodyFields);
  // Empty or missing text leaves the current sound name in place.
  ReadChildString(element, "CollisionSound", CollisionSound);
  ReadFields<PhysicalObjectDefinition>(element, *this, kSoundFields);
  ReadChildString(element, "ReplacementWhenStill", ReplacementWhenStill);
  ReadField(element, "ContinuousCollisionDetection", nullptr, ContinuousCollisionDetection);
  // A missing Ropes element yields a null node with no children, so the loop runs zero times. New
  // ropes go after those already in the list.
  for (pugi::xml_node ropeElement : element.child("Ropes").children("Rope")) {
    PhysicalObjectRope& rope = Ropes.emplace_back();
    rope.Texture = ropeElement.attribute("Texture").value();
    ReadField(ropeElement, nullptr, "Attach", rope.Attach);
  }
  // No presence check is needed, since VisualInfo::Read returns at once on a null node.
  VisualInfo::Read(element.child("Visuals"), Visuals);
  ReadFields<PhysicalObjectDefinition>(element, *this, kFadeFields);
}

}  // namespace qrn
