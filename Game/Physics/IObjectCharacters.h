#pragma once
// What other battle code asks of the objects' rigid characters: bone transforms and ray casts
// against their hit shapes.
#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Effects/BoneTransform.h"
#include "Framework/Code/Common/Effects/RigidCharacter.h"
#include "Game/World/Entity.h"

namespace qrn {

// Where a segment met a character's hit shapes.
struct CharacterRayHit
{
    fpVector2 point;
    // Unit length, or zero for a zero edge.
    fpVector2 normal;
    // The hit shape's index in its character's shapes, passed on to the projectile code.
    std::int32_t shape = 0;
    // 1 - t clamped at 0; 0 when the segment started inside a shape.
    float remaining = 0.0f;
    // Null when the character itself was hit.
    const RigidCharacter::Attachment* attachment = nullptr;
    // The hit shape's name.
    mapped_const_string_ref name;
};

class IObjectCharacters
{
public:
    // False when the entity has no character. A negative mask searches the character's own bones;
    // other bits search attachments whose mask shares one.
    virtual bool GetBoneTransform(Entity::ID id, const std::string& bone, BoneTransform& out,
                                  std::int32_t mask) const = 0;
    // The segment from start to start + delta against the hit shapes of the entity's character
    // (mask < 0) and of its visible attachments whose mask shares a bit.
    virtual bool RayCastShapes(Entity::ID id, const fpVector2& start, const fpVector2& delta, CharacterRayHit& out,
                               std::int32_t mask) = 0;
    // True when the entity has a character with hit shapes or attachments to cast against.
    virtual bool HasHitShapes(Entity::ID id) const = 0;
    virtual ~IObjectCharacters();
};

} // namespace qrn
