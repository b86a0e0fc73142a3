/*
 * Fills a trail definition from XML with the optional readers, so absent elements and attributes
 * leave earlier values alone. Read fetches an element such as Width, Velocity or U once and takes
 * several attributes from it. BlendMode is handled apart, with its name turned into a number here.
 */
#include "Game/Definitions/TrailDefinition.h"

#include <cstring>
#include <iterator>

#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(TrailDefinition)

namespace {

// The particle layer's blend-mode names; any other name is alpha. Kept here
// until that layer offers the parser.
int32_t BlendModeCode(const char* name) {
  // The position in this list is the stored code, so 'additive' gives 2; reordering or inserting
  // names changes the codes.
  static const char* const kNames[] = {"opaque",  "alpha",       "additive",         "additive_premultiplied",
                                       "subtractive", "non_premultiplied", "premultiplied", "multiplicative",
                                       "multiplicativex2", "max", "max_alpha"};
  for (int32_t code = 0; code < static_cast<int32_t>(std::size(kNames)); ++code) {
    // The match is exact and case-sensitive, so 'Additive' falls through to 1.
    if (std::strcmp(name, kNames[code]) == 0) return code;
  }
  return 1;
}

}  // namespace

void TrailDefinition::Read(pugi::xml_node element) {
  ReadChildName(element, "Texture", Texture);
  ReadChildName(element, "Environment", Environment);
  ReadChildFloat(element, "SegmentSpacing", SegmentSpacing);
  ReadChildFloat(element, "LifeTime", LifeTime);
  ReadChildColor4(element, "Color", Color);
  ReadAttributeFloat(element.child("FadeIn"), "Time", FadeInTime);
  ReadAttributeFloat(element.child("FadeOut"), "Time", FadeOutTime);
  // The element's text is the width itself, and its attributes are the two deltas.
  ReadChildFloat(element, "Width", Width);
  const pugi::xml_node width = element.child("Width");
  ReadAttributeFloat(width, "DeltaMin", WidthDeltaMin);
  ReadAttributeFloat(width, "DeltaMax", WidthDeltaMax);
  const pugi::xml_node velocity = element.child("Velocity");
  ReadAttributeVector2(velocity, "Min", VelocityMin);
  ReadAttributeVector2(velocity, "Max", VelocityMax);
  const pugi::xml_node u = element.child("U");
  ReadAttributeFloat(u, "Min", UMin);
  ReadAttributeFloat(u, "Max", UMax);
  ReadAttributeFloat(u, "Scale", UScale);
  ReadAttributeFloat(u, "Delta", UDelta);
  ReadAttributeBool(u, "FromDistance", UFromDistance);
  ReadAttributeBool(u, "DeltaFromSpeed", UDeltaFromSpeed);
  ReadAttributeBool(u, "Clamp", UClamp);
  ReadChildBool(element, "IsLight", IsLight);
  ReadChildInt(element, "RenderPriority", RenderPriority);
  const pugi::xml_node blendMode = element.child("BlendMode");
  // The code changes whenever the element exists: an empty BlendMode element sets alpha and does
  // not keep the earlier mode.
  if (blendMode) BlendMode = BlendModeCode(blendMode.child_value());
}

}  // namespace qrn
