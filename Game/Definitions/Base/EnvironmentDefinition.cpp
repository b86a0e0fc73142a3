/*
 * Builds a light curve from Light elements and samples it at a given depth. Read keeps the stops
 * sorted from largest to smallest depth, and GetLightAtDepth relies on that order for its binary
 * search.
 */
#include "Game/Definitions/Base/EnvironmentDefinition.h"

#include <algorithm>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(EnvironmentDefinition)

namespace {

// First stop whose depth is not greater than depth (the list is descending).
std::vector<EnvironmentLight>::const_iterator FirstAtOrBelow(const std::vector<EnvironmentLight>& lights, float depth)
{
    // Binary search, correct only while the list is descending. With stops 100, 50, 0 and depth 60
    // it returns the stop at 50.
    return std::partition_point(lights.begin(), lights.end(),
                                [depth](const EnvironmentLight& light) { return light.Depth > depth; });
}

const FieldRow<EnvironmentLight> kLightFields[] = {
    Field<&EnvironmentLight::Ambient>(nullptr, "Ambient"),
    Field<&EnvironmentLight::LightMapFactor>(nullptr, "LightMapFactor"),
};

} // namespace

void EnvironmentDefinition::Read(pugi::xml_node element)
{
    for (pugi::xml_node light = element.child("Light"); light; light = light.next_sibling("Light")) {
        float depth = 0.0f;
        ReadField(light, nullptr, "Depth", depth);
        // Turns the const iterator into a mutable one by its offset, so the stop can be edited.
        auto position = Lights.begin() + (FirstAtOrBelow(Lights, depth) - Lights.cbegin());
        // A repeated depth updates the existing stop, including the default one at depth 0.
        if (position == Lights.end() || position->Depth != depth) {
            EnvironmentLight stop;
            stop.Depth = depth;
            position = Lights.insert(position, stop);
        }
        // Three numbers and nothing after them; anything else is black.
        ReadFields(light, *position, kLightFields);
    }
}

EnvironmentLight EnvironmentDefinition::GetLightAtDepth(float depth) const
{
    const auto lower = FirstAtOrBelow(Lights, depth);
    // The depth is below the last stop, which is returned with its own Depth. Lights must not be
    // empty here.
    if (lower == Lights.end())
        return Lights.back();
    EnvironmentLight result = *lower;
    result.Depth = depth;
    if (lower == Lights.begin() || lower->Depth == depth)
        return result;
    const EnvironmentLight& upper = *(lower - 1);
    // Stops at 100 and 0 with depth 25 give t = 25 / 100 = 0.25, a quarter of the way to the upper
    // stop.
    const float t = (depth - lower->Depth) / (upper.Depth - lower->Depth);
    result.Ambient.r = lower->Ambient.r + (upper.Ambient.r - lower->Ambient.r) * t;
    result.Ambient.g = lower->Ambient.g + (upper.Ambient.g - lower->Ambient.g) * t;
    result.Ambient.b = lower->Ambient.b + (upper.Ambient.b - lower->Ambient.b) * t;
    result.LightMapFactor = lower->LightMapFactor + (upper.LightMapFactor - lower->LightMapFactor) * t;
    return result;
}

} // namespace qrn
