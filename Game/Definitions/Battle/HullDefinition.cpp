/*
 * Reads hull decals and the hulls that use them from XML. Plain members go through the two field
 * tables, and direction texts become flag sets on the way. A hull names its decals, and its Read
 * turns those names into pointers into the decal table, so the decals have to be loaded before any
 * hull that refers to them.
 */
#include "Game/Definitions/Battle/HullDefinition.h"

#include <cstring>
#include <string_view>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(HullDecalDefinition)
QRN_DEFINE_DEFINITION_TABLE(HullDefinition)

namespace {

// Adapts ParseHullDirections to the one-argument parser a field row takes. The text must be
// non-null and zero-terminated, because strlen measures it.
HullDirection ParseDirectionText(const char* text)
{
    return ParseHullDirections(text, std::strlen(text));
}

using H = HullDecalDefinition;

// Min and Max rows share one element name, so Rotation fills both RotationMin and RotationMax.
// AllowedDirections is the one row marked Required.
const FieldRow<H> kDecalFields[] = {
    Field<&H::Texture>("Texture"),
    Field<&H::AllowedDirections, ParseDirectionText>("AllowedDirections").Required(),
    Field<&H::HugDirection, ParseDirectionText>("HugDirection"),
    Field<&H::Environment>("Environment"),
    Field<&H::RotationMax>("Rotation", "Max"),
    Field<&H::RotationMin>("Rotation", "Min"),
    Field<&H::ScaleMax>("Scale", "Max"),
    Field<&H::ScaleMin>("Scale", "Min"),
    Field<&H::Origin>("Origin"),
    Field<&H::Depth>("Depth"),
    Field<&H::SortBack>("SortBack"),
    Field<&H::FlipX>("FlipX"),
    Field<&H::FlipY>("FlipY"),
    Field<&H::Priority>("Priority"),
    Field<&H::MaxAllowed>("MaxAllowed"),
    Field<&H::HorizontalRangeMax>("HorizontalRange", "Max"),
    Field<&H::HorizontalRangeMin>("HorizontalRange", "Min"),
    Field<&H::VerticalRangeMax>("VerticalRange", "Max"),
    Field<&H::VerticalRangeMin>("VerticalRange", "Min"),
    Field<&H::IgnoreCollision>("IgnoreCollision"),
    Field<&H::CollisionBoundsMax>("CollisionBounds", "Max"),
    Field<&H::CollisionBoundsMin>("CollisionBounds", "Min"),
    Field<&H::FillEdge>("FillEdge"),
    Field<&H::DebugDrawExtra>("DebugDrawExtra"),
    Field<&H::Color>("Color"),
};

const FieldRow<HullDefinition> kHullFields[] = {
    Field<&HullDefinition::LineSplitLength>("LineSplitLength"),
    Field<&HullDefinition::BorderTexture>("BorderTexture"),
    Field<&HullDefinition::BorderEndTexture>("BorderEndTexture"),
    Field<&HullDefinition::CornerInTexture>("CornerInTexture"),
    Field<&HullDefinition::CornerOutTexture>("CornerOutTexture"),
    Field<&HullDefinition::Diagonal_SW_NE_Texture>("Diagonal_SW_NE_Texture"),
    Field<&HullDefinition::Diagonal_SE_NW_Texture>("Diagonal_SE_NW_Texture"),
};

} // namespace

// The length bounds the text, so it needs no terminating zero. For example, "w:n,se" gives 1 | 2 |
// 0x40 = 0x43.
HullDirection ParseHullDirections(const char* text, size_t length)
{
    return ParseFlagWords<HullDirection>(std::string_view(text, length), ";:,", false);
}

void HullDecalDefinition::Read(pugi::xml_node element)
{
    // Not inherited: a decal without its own HugDirection hugs nothing.
    HugDirection = HullDirection::None;
    // Has to follow the reset: in the other order, a HugDirection given in the XML would be wiped
    // back to None.
    ReadFields(element, *this, kDecalFields);
}

void HullDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kHullFields);
    // Decals that are not in this table yet can't be found below and would be left out of the
    // hull.
    const DefinitionTable<HullDecalDefinition>& decals = TableOf<HullDecalDefinition>();
    // Without a Decals element, pugixml yields an empty node and the loop does nothing. Names are
    // added in document order after any entries already in the list, repeats included, and a name
    // the table doesn't know is skipped.
    for (pugi::xml_node decal : element.child("Decals").children("Decal")) {
        if (const HullDecalDefinition* found = decals.Find(FindFieldText(decal, nullptr, nullptr)))
            Decals.push_back(found);
    }
}

} // namespace qrn
