/*
 * Reads backdrops and their animated bodies from XML. Layers and effects are lists that can grow
 * on top of existing entries, while body transforms are keyed by name and refined in place. Layers
 * without an asset name and bodies without a name are dropped.
 */
#include "Game/Definitions/BackdropDefinition.h"

#include <cstring>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/Xml.h"
#include "Framework/Code/Common/Core/FieldTable.h"
#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(BackdropBodyDefinition)
QRN_DEFINE_DEFINITION_TABLE(BackdropDefinition)

namespace {

// Unknown words, the empty one included, blend by alpha.
const KeywordValue kBlendModes[] = {
    {"opaque", BackdropBlendMode_Opaque}, {"alpha", BackdropBlendMode_Alpha}, {"additive", BackdropBlendMode_Additive}};

// A layer from an element whose AssetName is not empty.
BackdropLayer ReadLayer(const pugi::xml_node& element) {
  BackdropLayer layer;
  layer.AssetName = element.attribute("AssetName").value();
  // Only the exact lower-case word tiles; a missing attribute reads as empty and does not.
  layer.Tile = std::strcmp(element.attribute("ScaleMode").value(), "tile") == 0;
  // A layer without the attribute gets alpha, although a BackdropLayer that was never read holds
  // opaque.
  layer.BlendMode = static_cast<BackdropBlendMode>(
      ParseKeyword(element.attribute("BlendMode").value(), kBlendModes, BackdropBlendMode_Alpha));
  return layer;
}

// A missing attribute has the value "", so missing and empty names are treated alike.
bool HasAssetName(const pugi::xml_node& element) { return *element.attribute("AssetName").value() != '\0'; }

}  // namespace

void BackdropBodyDefinition::Read(pugi::xml_node element) {
  if (const pugi::xml_node character = element.child("RigidCharacter")) {
    if (const pugi::xml_attribute asset = character.attribute("AssetName")) AssetName = asset.value();
    // TimeScale belongs to the RigidCharacter element, so without that element it keeps its value.
    ReadAttributeFloat(character, "TimeScale", TimeScale);
  }
  ReadChildBool(element, "Depthless", Depthless);
  if (const pugi::xml_node transform = element.child("OutTransform")) TransformInfo::Read(transform, OutTransform);
}

void BackdropDefinition::Read(pugi::xml_node element) {
  // Layers add to a template's.
  for (const pugi::xml_node layer : element.child("Backgrounds").children()) {
    // The element's own name does not matter, only that it has an asset.
    if (layer.type() == pugi::node_element && HasAssetName(layer)) Backgrounds.push_back(ReadLayer(layer));
  }
  const pugi::xml_node staticBackground = element.child("StaticBackground");
  // Replaces the whole layer, so tiling and blending are not carried over from the earlier one.
  if (staticBackground && HasAssetName(staticBackground)) StaticBackground = ReadLayer(staticBackground);

  for (const pugi::xml_node body : element.child("BodyTransforms").children()) {
    if (body.type() != pugi::node_element) continue;
    const char* name = body.attribute("Name").value();
    // operator[] reuses an existing entry, so a repeated name reads into the same transform.
    if (*name != '\0') TransformInfo::Read(body, BodyTransforms[name]);
  }
  if (const pugi::xml_node effects = element.child("Effects")) {
    // Unlike the layers above, effects are cleared first unless the list inherits.
    if (!InheritsList(effects)) Effects.clear();
    for (const pugi::xml_node effect : effects.children("Effect")) {
      BackdropEffect& entry = Effects.emplace_back();
      entry.Name = mapped_const_string_ref::Intern(effect.child_value());
      ReadAttributeVector2(effect, "Offset", entry.Offset);
    }
  }
}

}  // namespace qrn
