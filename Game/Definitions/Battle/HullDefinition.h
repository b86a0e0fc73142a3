/*
 * Describes what a hull exterior is built from: the decals, with their placement limits, and the
 * hull that picks textures and a set of decals. Both are definitions filled by their Read from
 * XML, and the initial values here apply wherever nothing else sets a member. A hull doesn't own
 * its decals; it keeps pointers to entries of the decal table, so those entries must not move or
 * go away while a hull exists.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// Directions on a hull outline.
#define QRN_HULL_DIRECTION_WORDS(X)                                                                                    \
    X(None, 0, nullptr)                                                                                                \
    X(W, 1, "w")                                                                                                       \
    X(N, 2, "n")                                                                                                       \
    X(E, 4, "e")                                                                                                       \
    X(S, 8, "s")                                                                                                       \
    X(NW, 0x10, "nw")                                                                                                  \
    X(NE, 0x20, "ne")                                                                                                  \
    X(SE, 0x40, "se")                                                                                                  \
    X(SW, 0x80, "sw")
// A corner has its own bit and is not the sum of its sides: NW is 0x10, while N | W is 3. The text
// "n;w" therefore sets two sides without the corner, and a test for N does not match NW.
QRN_FLAGS(HullDirection, int32_t, QRN_HULL_DIRECTION_WORDS)

// Pieces split at ';', ':' and ','; each piece that is exactly a direction word adds its flag.
HullDirection ParseHullDirections(const char* text, size_t length);

// A decoration the hull generator places on a ship's hull exterior.
class HullDecalDefinition : public DefinitionBase_AutoDecl<HullDecalDefinition>
{
public:
    mapped_const_string_ref Texture;
    HullDirection AllowedDirections = HullDirection::None;
    // Read sets this back to None before parsing, so a value assigned earlier does not survive it.
    HullDirection HugDirection = HullDirection::None;
    mapped_const_string_ref Environment;
    // Minimum and maximum start out equal, so the range is the single value 0 until the data
    // widens it.
    float RotationMin = 0.0f;
    float RotationMax = 0.0f;
    // The range starts as exactly 1, so setting just one end moves only that end: a ScaleMax of 2
    // gives 1 to 2.
    float ScaleMin = 1.0f;
    float ScaleMax = 1.0f;
    fpVector2 Origin{0.5f, 0.5f};
    PackedColor Color{0xFFFFFFFFu};
    float Depth = 0.0f;
    int32_t Priority = 0;
    int32_t MaxAllowed = 0;
    float HorizontalRangeMin = 0.0f;
    float HorizontalRangeMax = 1.0f;
    float VerticalRangeMin = 0.0f;
    float VerticalRangeMax = 1.0f;
    fpVector2 CollisionBoundsMin{0.0f, 0.0f};
    fpVector2 CollisionBoundsMax{1.0f, 1.0f};
    bool SortBack = false;
    bool FlipX = false;
    bool FlipY = false;
    bool IgnoreCollision = false;
    bool FillEdge = false;
    bool DebugDrawExtra = false;

    void Read(pugi::xml_node element) override;
};

// The textures of a hull exterior and the decals it may use.
class HullDefinition : public DefinitionBase_AutoDecl<HullDefinition>
{
public:
    float LineSplitLength = 1000.0f;
    mapped_const_string_ref BorderTexture;
    mapped_const_string_ref BorderEndTexture;
    mapped_const_string_ref CornerInTexture;
    mapped_const_string_ref CornerOutTexture;
    mapped_const_string_ref Diagonal_SW_NE_Texture;
    mapped_const_string_ref Diagonal_SE_NW_Texture;
    // Hull decals load in an earlier group and live for the whole run.
    std::vector<const HullDecalDefinition*> Decals;

    void Read(pugi::xml_node element) override;
};

// Each declaration pairs with a QRN_DEFINE_DEFINITION_TABLE line in the .cpp; HullDefinition::Read
// looks its decals up in the first table.
QRN_DECLARE_DEFINITION_TABLE(HullDecalDefinition);
QRN_DECLARE_DEFINITION_TABLE(HullDefinition);

} // namespace qrn
