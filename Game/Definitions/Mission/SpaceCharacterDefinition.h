#pragma once
// A look on the space map, of a ship or a node: the rigid character and sprite that draw it, its
// effects, and where the marks around it sit.
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

struct SpaceCharacterEffect
{
    mapped_const_string_ref Name;
    float Rotation = 0.0f; // radians
};

struct SpaceCharacterHover
{
    float Max = 0.0f;
    float Speed = 0.0f;
};

class SpaceCharacterDefinition : public DefinitionBase_AutoDecl<SpaceCharacterDefinition>,
                                 public DefinitionLookup<SpaceCharacterDefinition>
{
public:
    mapped_const_string_ref RigidCharacter;
    fpVector2 Offset;
    fpVector2 Scale{1.0f, 1.0f};
    float Depth = 0.0f;
    mapped_const_string_ref Sprite;
    // Appended to the template's unless "Effects" has Inherit false.
    std::vector<SpaceCharacterEffect> Effects;
    fpVector2 MissionInfoPosition;
    fpVector2 ReputationIconPosition;
    fpVector2 ReputationGatePosition;
    fpVector2 PointerOffset;
    SpaceCharacterHover Hover;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(SpaceCharacterDefinition);

} // namespace qrn
