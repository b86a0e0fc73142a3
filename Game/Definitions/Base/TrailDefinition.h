/*
 * Declares the settings record of a trail and the table that holds such records. The member
 * initialisers are the starting values that Read then works on, so changing one changes each trail
 * whose data leaves that setting out.
 */
#pragma once
#include <cstdint>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// The look of a trail drawn behind a moving object.
class TrailDefinition : public DefinitionBase_AutoDecl<TrailDefinition>
{
public:
    mapped_const_string_ref Texture;
    mapped_const_string_ref Environment;
    float SegmentSpacing = 10.0f;
    float LifeTime = 3.0f;
    Color4 Color{1.0f, 1.0f, 1.0f, 1.0f};
    float FadeInTime = 1.0f;
    float FadeOutTime = 1.0f;
    float Width = 15.0f;
    float WidthDeltaMin = 0.0f;
    float WidthDeltaMax = 0.0f;
    fpVector2 VelocityMin{0.0f, 0.0f};
    fpVector2 VelocityMax{0.0f, 0.0f};
    float UMin = 0.0f;
    float UMax = 0.0f;
    float UScale = 1.0f;
    float UDelta = 0.0f;
    bool UFromDistance = true;
    bool UDeltaFromSpeed = false;
    bool UClamp = false;
    bool IsLight = false;
    int32_t RenderPriority = 100000;
    // The type is written with qrn:: because the member has the same name and would otherwise hide
    // the enum inside the class.
    qrn::BlendMode BlendMode = qrn::BlendMode::Alpha;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(TrailDefinition);

} // namespace qrn
