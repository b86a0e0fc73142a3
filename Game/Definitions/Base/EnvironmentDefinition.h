#pragma once
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// One stop of an environment's light curve.
struct EnvironmentLight
{
    float Depth = 0.0f;
    Color3 Ambient{1.0f, 1.0f, 1.0f};
    float LightMapFactor = 0.0f;
};

// The lighting of a ship's surroundings as a curve over depth.
class EnvironmentDefinition : public DefinitionBase_AutoDecl<EnvironmentDefinition>
{
public:
    // Sorted by Depth, largest first; at most one stop per depth.
    std::vector<EnvironmentLight> Lights{EnvironmentLight{}};

    void Read(pugi::xml_node element) override;

    // The light at a depth, interpolated linearly between the stops around it.
    EnvironmentLight GetLightAtDepth(float depth) const;
};

QRN_DECLARE_DEFINITION_TABLE(EnvironmentDefinition);

} // namespace qrn
