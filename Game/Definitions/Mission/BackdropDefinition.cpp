/*
 * Reads backdrop bodies and whole backdrops from XML, mostly through field tables. The parts of a
 * backdrop treat values already in the record differently: background layers add to them, a named
 * static background replaces the old one, body transforms are kept by name, and effects start
 * afresh unless InheritsList holds for their element.
 */
#include "Game/Definitions/Mission/BackdropDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(BackdropBodyDefinition)
QRN_DEFINE_DEFINITION_TABLE(BackdropDefinition)

namespace {

// Reduces the scale word to a flag, because a layer stores only whether it tiles.
bool IsTiled(const char* scaleMode)
{
    return ParseWord<BackdropScaleMode>(scaleMode) == BackdropScaleMode::Tile;
}

// Unknown blend words blend by alpha.
const FieldRow<BackdropLayer> kLayerFields[] = {
    Field<&BackdropLayer::AssetName>(nullptr, "AssetName"),
    Field<&BackdropLayer::Tile, IsTiled>(nullptr, "ScaleMode"),
    Field<&BackdropLayer::BlendMode>(nullptr, "BlendMode").Otherwise(BackdropBlendMode::Alpha),
};

const FieldRow<BackdropBodyDefinition> kBodyFields[] = {
    Field<&BackdropBodyDefinition::AssetName>("RigidCharacter", "AssetName"),
    Field<&BackdropBodyDefinition::TimeScale>("RigidCharacter", "TimeScale"),
    Field<&BackdropBodyDefinition::Depthless>("Depthless"),
};

const FieldRow<BackdropEffect> kEffectFields[] = {
    Field<&BackdropEffect::Name>(nullptr),
    Field<&BackdropEffect::Offset>(nullptr, "Offset"),
};

// A layer from an element whose AssetName is not empty; without a BlendMode it blends by alpha.
BackdropLayer ReadLayer(const pugi::xml_node& element)
{
    BackdropLayer layer;
    // BackdropLayer itself starts as Opaque, so alpha has to be set before the table runs to cover
    // an element without a BlendMode.
    layer.BlendMode = BackdropBlendMode::Alpha;
    ReadFields(element, layer, kLayerFields);
    return layer;
}

bool HasAssetName(const pugi::xml_node& element)
{
    // Starts as an empty string so that there is a valid character to test when the attribute is
    // absent.
    const char* name = "";
    ReadField(element, nullptr, "AssetName", name);
    return *name != '\0';
}

} // namespace

void BackdropBodyDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kBodyFields);
    if (const pugi::xml_node transform = element.child("OutTransform"))
        TransformInfo::Read(transform, OutTransform);
}

void BackdropDefinition::Read(pugi::xml_node element)
{
    // Layers add to a template's.
    for (const pugi::xml_node layer : element.child("Backgrounds").children()) {
        // children() can also yield text nodes, so the node type is tested before the name.
        if (layer.type() == pugi::node_element && HasAssetName(layer))
            Backgrounds.push_back(ReadLayer(layer));
    }
    const pugi::xml_node staticBackground = element.child("StaticBackground");
    if (staticBackground && HasAssetName(staticBackground))
        StaticBackground = ReadLayer(staticBackground);

    for (const pugi::xml_node body : element.child("BodyTransforms").children()) {
        if (body.type() != pugi::node_element)
            continue;
        const char* name = "";
        ReadField(body, nullptr, "Name", name);
        // A body without a name is skipped, since it would otherwise be stored under the empty
        // key. For a name already in the map, the existing transform is the one passed to the
        // reader.
        if (*name != '\0')
            TransformInfo::Read(body, BodyTransforms[name]);
    }
    if (const pugi::xml_node effects = element.child("Effects")) {
        // Without an Effects element the old list stays. When the list is inherited, the new
        // effects come after the old ones.
        if (!InheritsList(effects))
            Effects.clear();
        for (const pugi::xml_node effect : effects.children("Effect"))
            ReadFields(effect, Effects.emplace_back(), kEffectFields);
    }
}

} // namespace qrn
