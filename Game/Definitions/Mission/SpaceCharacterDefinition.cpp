/*
 * Reads a look for the space map: single values through a field table, then the effect list and
 * the hover structure by hand. Effects need their own loop because their angles are given in
 * degrees but stored in radians.
 */
#include "Game/Definitions/Mission/SpaceCharacterDefinition.h"

#include <numbers>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(SpaceCharacterDefinition)

namespace {

using S = SpaceCharacterDefinition;

// RigidCharacter gives the name as its text and the offset, scale and depth as its attributes.
const FieldRow<S> kFields[] = {
    Field<&S::RigidCharacter>("RigidCharacter"),
    Field<&S::Offset>("RigidCharacter", "Offset"),
    Field<&S::Scale>("RigidCharacter", "Scale"),
    Field<&S::Depth>("RigidCharacter", "Depth"),
    Field<&S::Sprite>("Sprite"),
    Field<&S::MissionInfoPosition>("MissionInfoPosition"),
    Field<&S::ReputationIconPosition>("ReputationIconPosition"),
    Field<&S::ReputationGatePosition>("ReputationGatePosition"),
    Field<&S::PointerOffset>("PointerOffset"),
};

const FieldRow<SpaceCharacterHover> kHoverFields[] = {
    Field<&SpaceCharacterHover::Max>(nullptr, "Max"),
    Field<&SpaceCharacterHover::Speed>(nullptr, "Speed"),
};

// About 0.01745, so an effect rotation of 90 degrees is stored as roughly 1.5708.
constexpr float kRadiansPerDegree = 2.0f * std::numbers::pi_v<float> / 360.0f;

} // namespace

void SpaceCharacterDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
    if (const pugi::xml_node effects = element.child("Effects")) {
        // Clearing comes before the loop and also applies when no Effect follows, so an empty list
        // that does not inherit removes a template's effects.
        if (!InheritsList(effects))
            Effects.clear();
        for (const pugi::xml_node effect : effects.children("Effect")) {
            SpaceCharacterEffect& entry = Effects.emplace_back();
            // The name is the element's text. An effect without text is still appended, with an
            // empty name.
            entry.Name = mapped_const_string_ref::Intern(effect.child_value());
            // Reset for each effect, so an angle never carries over from the one before. The value
            // is converted once, here, and users of Rotation must not convert it again.
            float degrees = 0.0f;
            ReadField(effect, nullptr, "Rotation", degrees);
            entry.Rotation = degrees * kRadiansPerDegree;
        }
    }
    if (const pugi::xml_node hover = element.child("Hover"))
        ReadFields(hover, Hover, kHoverFields);
}

} // namespace qrn
