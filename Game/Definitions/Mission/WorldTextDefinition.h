#pragma once
// The look, motion and stacking of a floating text in the battle world.
#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

class WorldTextDefinition : public DefinitionBase_AutoDecl<WorldTextDefinition>
{
public:
    WorldTextDefinition();

    mapped_const_string_ref Font;
    mapped_const_string_ref TextStringId;
    mapped_const_string_ref Icon;
    bool IconCenter = false;
    bool AttachToEntity = false; // the text follows its unit
    fpVector2 Velocity{0.0f, -60.0f};
    Color4 Color{1.0f, 1.0f, 1.0f, 1.0f};
    float Scale = 1.0f;
    float ScaleStart = 1.0f;
    float ScaleTime = 0.0f;
    float Fade = 0.8f;
    float FadeDelay = 1.0f;
    float PopTime = 0.0f;
    // Texts shown at once above one unit start this far apart; one whose wait
    // would exceed IgnoreWhenOver is dropped.
    float SpawnDelay = 0.5f;
    float IgnoreWhenOver = 0.5f;
    fpVector2 Offset{0.0f, 0.0f};
    float PushApartDistance = 0.0f;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(WorldTextDefinition);

} // namespace qrn
