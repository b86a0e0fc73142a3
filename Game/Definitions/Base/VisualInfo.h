#pragma once
// Visual records: how a world object looks, and a 2D placement.
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"

namespace pugi {
class xml_node;
}

namespace qrn {

class OutputArchive;
class InputArchive;

// Shows Texture on the rigid character's part Part.
struct TextureReplacement
{
    mapped_const_string_ref Part;
    mapped_const_string_ref Texture;
};
using TextureReplacementSet = std::vector<TextureReplacement>;
using TextureDeck = std::vector<TextureReplacementSet>;

struct VisualInfo
{
    mapped_const_string_ref RigidCharacter;
    fpVector2 Offset{0.0f, 0.0f};
    fpVector2 Scale{1.0f, 1.0f};
    float Depth = 0.0f;
    float Rotation = 0.0f;
    int32_t RenderPriority = 0;
    mapped_const_string_ref Animation;
    mapped_const_string_ref SimpleAnimation;
    bool PlayOnce = false;
    bool HoverEffect = false;
    std::vector<TextureDeck> TextureDecks;

    // Reads the children of element onto the record; an absent element reads nothing.
    static void Read(const pugi::xml_node& element, VisualInfo& record);

    // The saved form of a per-object copy.
    void Write(OutputArchive& archive) const;
    void Read(InputArchive& archive);
};

struct TransformInfo
{
    fpVector2 Pos{0.0f, 0.0f};
    fpVector2 Scale{1.0f, 1.0f};
    float Rotation = 0.0f; // radians; the file gives degrees
    float Depth = 0.0f;

    // Reads the attributes Pos, Scale, Rot and Depth; absent ones keep their values.
    static void Read(const pugi::xml_node& element, TransformInfo& record);
};

} // namespace qrn
