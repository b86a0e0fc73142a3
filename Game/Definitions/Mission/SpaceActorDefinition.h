#pragma once
// A kind of ship on the space map: the look that draws it and how it follows its route and turns.
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

struct SpaceActorRotation
{
    // Fraction of the remaining turn taken per second.
    float Speed = 0.0f;
    // Largest tilt away from level flight, in degrees; 180 or more means none.
    float Max = 0.0f;
};

class SpaceActorDefinition : public DefinitionBase_AutoDecl<SpaceActorDefinition>,
                             public DefinitionLookup<SpaceActorDefinition>
{
public:
    mapped_const_string_ref SpaceCharacter;
    // The rate at which the ship eases toward its route's anchor, per second.
    float MaxSpeed = 0.0f;
    float Acceleration = 0.0f;
    float Deceleration = 0.0f;
    SpaceActorRotation Rotation;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(SpaceActorDefinition);

} // namespace qrn
