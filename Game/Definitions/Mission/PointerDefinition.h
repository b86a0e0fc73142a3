#pragma once
// The look and motion of a pointer marking a target: arrow, crosshair,
// minimap icon, sound, scaling and bounce.
#include <cstdint>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

class PointerDefinition : public DefinitionBase_AutoDecl<PointerDefinition>, public DefinitionLookup<PointerDefinition>
{
public:
    mapped_const_string_ref Arrow;
    float BounceAmount = 25.0f;
    mapped_const_string_ref Crosshair;
    fpVector2 CrosshairOffset{0.0f, 0.0f};
    mapped_const_string_ref Minimap;
    mapped_const_string_ref Sound;
    float ScaleStart = 10.0f;
    float ScaleDownSpeed = 25.0f;
    float ScaleBounceSpeed = 0.4f;
    float ScaleMin = 0.8f;
    float ScaleHeight = 0.0f;
    float BounceHeight = 0.0f;
    float BounceScale = 0.0f;
    float BounceSpeed = 1.0f;
    float ViewportInflation = -20.0f;
    int32_t Priority = 0;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(PointerDefinition);

// The pointer of a name that the data guarantees.
inline constexpr auto GetPointerByName = &PointerDefinition::Get;

} // namespace qrn
