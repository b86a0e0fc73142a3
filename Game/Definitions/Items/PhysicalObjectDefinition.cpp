/*
 * Loads a free rigid body from its XML element in four steps: body fields, ropes, visuals, then
 * fade and hit force. The row tables tie members to element names or to an element and one of its
 * attributes, and Read applies them in turn to the same object.
 */
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(PhysicalObjectDefinition)

namespace {

using P = PhysicalObjectDefinition;

// The CollisionSound element feeds four members: its own value gives the sound, and its attributes
// give the two thresholds and the cooldown.
const FieldRow<P> kBodyFields[] = {
    Field<&P::Density>("Density"),
    Field<&P::Friction>("Friction"),
    Field<&P::LinearDamping>("LinearDamping"),
    Field<&P::AngularDamping>("AngularDamping"),
    Field<&P::Restitution>("Restitution"),
    Field<&P::GravityFactor>("GravityFactor"),
    Field<&P::CollisionBox>("CollisionBox"),
    Field<&P::CollisionSound>("CollisionSound").NonEmpty(),
    Field<&P::ImpulseThreshold>("CollisionSound", "ImpulseThreshold"),
    Field<&P::SpeedThreshold>("CollisionSound", "SpeedThreshold"),
    Field<&P::Cooldown>("CollisionSound", "Cooldown"),
    Field<&P::CollisionType>("CollisionType"),
    Field<&P::CollideAgainst>("CollideAgainst"),
    Field<&P::ReplacementWhenStill>("ReplacementWhenStill").NonEmpty(),
    Field<&P::ContinuousCollisionDetection>("ContinuousCollisionDetection"),
};

const FieldRow<PhysicalObjectRope> kRopeFields[] = {
    Field<&PhysicalObjectRope::Texture>(nullptr, "Texture"),
    Field<&PhysicalObjectRope::Attach>(nullptr, "Attach"),
};

const FieldRow<P> kFadeFields[] = {
    Field<&P::FadeTime>("Fade", "Time"),
    Field<&P::FadeDelay>("Fade", "Delay"),
    Field<&P::HitForceFactor>("HitForce", "Factor"),
    Field<&P::HitForceUpConstant>("HitForce", "UpConstant"),
};

} // namespace

void PhysicalObjectDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kBodyFields);
    // In pugixml a missing child is a null node with no children, so without a Ropes element the
    // loop makes no pass and Ropes keeps what it held.
    for (pugi::xml_node ropeElement : element.child("Ropes").children("Rope"))
        ReadFields(ropeElement, Ropes.emplace_back(), kRopeFields);
    VisualInfo::Read(element.child("Visuals"), Visuals);
    ReadFields(element, *this, kFadeFields);
}

} // namespace qrn
