/*
 * Loads hulls and their decals from XML. Plain fields go through tables that pair an element or
 * attribute with a member, while directions, the decal color and the decal list have code of their
 * own. A hull stores pointers to decals looked up by name, so the decal table has to be filled
 * before hulls are read.
 */
#include "Game/Definitions/HullDefinition.h"

#include <cstring>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/Parse.h"
#include "Framework/Code/Common/Core/Xml.h"
#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(HullDecalDefinition)
QRN_DEFINE_DEFINITION_TABLE(HullDefinition)

namespace {

// Matched exactly and in lower case; a word absent from this table adds no flag.
const KeywordValue kDirections[] = {
    {"w", HullDirection::W},   {"n", HullDirection::N},   {"e", HullDirection::E},   {"s", HullDirection::S},
    {"nw", HullDirection::NW}, {"ne", HullDirection::NE}, {"se", HullDirection::SE}, {"sw", HullDirection::SW},
};

using H = HullDecalDefinition;

// Each row names a child element, an attribute of it or null for the element's own text, and the
// member to fill. Rotation thus supplies two members.
const DefinitionField<H> kDecalFields[] = {
    {"Environment", nullptr, &H::Environment},
    {"Rotation", "Max", &H::RotationMax},
    {"Rotation", "Min", &H::RotationMin},
    {"Scale", "Max", &H::ScaleMax},
    {"Scale", "Min", &H::ScaleMin},
    {"Origin", nullptr, &H::Origin},
    {"Depth", nullptr, &H::Depth},
    {"SortBack", nullptr, &H::SortBack},
    {"FlipX", nullptr, &H::FlipX},
    {"FlipY", nullptr, &H::FlipY},
    {"Priority", nullptr, &H::Priority},
    {"MaxAllowed", nullptr, &H::MaxAllowed},
    {"HorizontalRange", "Max", &H::HorizontalRangeMax},
    {"HorizontalRange", "Min", &H::HorizontalRangeMin},
    {"VerticalRange", "Max", &H::VerticalRangeMax},
    {"VerticalRange", "Min", &H::VerticalRangeMin},
    {"IgnoreCollision", nullptr, &H::IgnoreCollision},
    {"CollisionBounds", "Max", &H::CollisionBoundsMax},
    {"CollisionBounds", "Min", &H::CollisionBoundsMin},
    {"FillEdge", nullptr, &H::FillEdge},
    {"DebugDrawExtra", nullptr, &H::DebugDrawExtra},
};

const DefinitionField<HullDefinition> kHullFields[] = {
    {"LineSplitLength", nullptr, &HullDefinition::LineSplitLength},
    {"BorderTexture", nullptr, &HullDefinition::BorderTexture},
    {"BorderEndTexture", nullptr, &HullDefinition::BorderEndTexture},
    {"CornerInTexture", nullptr, &HullDefinition::CornerInTexture},
    {"CornerOutTexture", nullptr, &HullDefinition::CornerOutTexture},
    {"Diagonal_SW_NE_Texture", nullptr, &HullDefinition::Diagonal_SW_NE_Texture},
    {"Diagonal_SE_NW_Texture", nullptr, &HullDefinition::Diagonal_SE_NW_Texture},
};

int32_t ParseDirectionText(const char* text)
{
    return ParseHullDirections(text, std::strlen(text));
}

} // namespace

// Collects the flags of a list split at ';', ':' or ','. For "nw;s" the first word spans 0 to 2
// and gives NW, the next starts at 3 and gives S. Empty words match nothing, and spaces count as
// part of a word.
int32_t ParseHullDirections(const char* text, size_t length)
{
    int32_t flags = 0;
    size_t begin = 0;
    while (begin < length) {
        size_t end = begin;
        while (end < length && text[end] != ';' && text[end] != ':' && text[end] != ',')
            ++end;
        for (const KeywordValue& word : kDirections) {
            // Lengths are compared first, so "n" doesn't match the start of "nw" and memcmp stays
            // inside the text.
            if (std::strlen(word.Word) == end - begin && !std::memcmp(word.Word, text + begin, end - begin)) {
                flags |= word.Value;
                break;
            }
        }
        begin = end + 1;
    }
    return flags;
}

PackedColor XmlReadChildColor(pugi::xml_node element, const char* child, PackedColor defaultColor)
{
    pugi::xml_node node = element.child(child);
    return node ? ParseColorBytes(node.child_value()) : defaultColor;
}

void HullDecalDefinition::Read(pugi::xml_node element)
{
    ReadField(element, "Texture", nullptr, Texture);
    AllowedDirections = ParseDirectionText(XmlGetChildRequired(element, "AllowedDirections").child_value());
    // Not inherited: a decal without its own HugDirection hugs nothing.
    HugDirection = ParseDirectionText(element.child("HugDirection").child_value());
    ReadFields<HullDecalDefinition>(element, *this, kDecalFields);
    // Passing the current Color as the default keeps the value set earlier when the element has no
    // Color child.
    Color = XmlReadChildColor(element, "Color", Color);
}

void HullDefinition::Read(pugi::xml_node element)
{
    ReadFields<HullDefinition>(element, *this, kHullFields);
    const DefinitionTable<HullDecalDefinition>& decals = TableOf<HullDecalDefinition>();
    for (pugi::xml_node decal : element.child("Decals").children("Decal")) {
        // Names without a decal definition are left out. Found ones are appended to what the list
        // holds, as pointers into the decal table, whose entries must outlive this hull.
        if (const HullDecalDefinition* found = decals.Find(decal.child_value()))
            Decals.push_back(found);
    }
}

} // namespace qrn
