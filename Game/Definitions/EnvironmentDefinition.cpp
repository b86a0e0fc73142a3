/*
 * Keeps light stops sorted by descending depth and blends between them. Read inserts each Light at
 * its sorted place, and GetLightAtDepth relies on that order for its binary search. Both use
 * FirstAtOrBelow, so they agree on where a depth belongs.
 */
#include "Game/Definitions/EnvironmentDefinition.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(EnvironmentDefinition)

namespace {

// Three numbers, each followed by one separator character and optional spaces,
// and nothing but spaces after the last; false on anything else.
bool ParseAmbient(const char* text, Color3& out) {
  std::istringstream stream(text);
  float values[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      // Exactly one character is dropped as the separator, whatever it is. "0.5, 0.4,0.3" parses,
      // but "0.5 , 0.4,0.3" fails because the space is taken and the comma is left.
      stream.get();
      stream >> std::ws;
    }
    stream >> values[i];
    if (stream.fail()) return false;
  }
  char rest = 0;
  while (stream.get(rest)) {
    if (!std::isspace(static_cast<unsigned char>(rest))) return false;
  }
  out = Color3{values[0], values[1], values[2]};
  return true;
}

// First stop whose depth is not greater than depth (the list is descending).
std::vector<EnvironmentLight>::const_iterator FirstAtOrBelow(const std::vector<EnvironmentLight>& lights,
                                                             float depth) {
  return std::partition_point(lights.begin(), lights.end(),
                              [depth](const EnvironmentLight& light) { return light.Depth > depth; });
}

}  // namespace

void EnvironmentDefinition::Read(pugi::xml_node element) {
  for (pugi::xml_node light = element.child("Light"); light; light = light.next_sibling("Light")) {
    const float depth = XmlReadAttributeFloat(light, "Depth", 0.0f);
    auto position = Lights.begin() + (FirstAtOrBelow(Lights, depth) - Lights.cbegin());
    // A repeated depth updates the existing stop, so depths stay distinct and the interpolation
    // never divides by zero.
    if (position == Lights.end() || position->Depth != depth) {
      EnvironmentLight stop;
      stop.Depth = depth;
      position = Lights.insert(position, stop);
    }
    const pugi::xml_attribute ambient = light.attribute("Ambient");
    // Malformed text gives black; a missing attribute leaves the stop's colour alone.
    if (ambient && !ParseAmbient(ambient.value(), position->Ambient)) {
      position->Ambient = Color3{0.0f, 0.0f, 0.0f};
    }
    ReadAttributeFloat(light, "LightMapFactor", position->LightMapFactor);
  }
}

// Lights must hold at least one stop. Depths beyond either end take the values of the nearest
// stop.
EnvironmentLight EnvironmentDefinition::GetLightAtDepth(float depth) const {
  const auto lower = FirstAtOrBelow(Lights, depth);
  if (lower == Lights.end()) return Lights.back();
  EnvironmentLight result = *lower;
  result.Depth = depth;
  if (lower == Lights.begin() || lower->Depth == depth) return result;
  const EnvironmentLight& upper = *(lower - 1);
  // With stops at 0 and -100, depth -25 gives t = 75 / 100 = 0.75, three quarters of the way to
  // the upper stop.
  const float t = (depth - lower->Depth) / (upper.Depth - lower->Depth);
  result.Ambient.r = lower->Ambient.r + (upper.Ambient.r - lower->Ambient.r) * t;
  result.Ambient.g = lower->Ambient.g + (upper.Ambient.g - lower->Ambient.g) * t;
  result.Ambient.b = lower->Ambient.b + (upper.Ambient.b - lower->Ambient.b) * t;
  result.LightMapFactor = lower->LightMapFactor + (upper.LightMapFactor - lower->LightMapFactor) * t;
  return result;
}

}  // namespace qrn
