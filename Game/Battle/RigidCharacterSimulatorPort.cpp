/*
 * Passes character calls from the entity life cycle to the simulator held by the world. The
 * simulator is looked up on each call instead of being stored, since it may be set after this port
 * is built. FindBone does the one real conversion, from a bone matrix to a position, a unit
 * direction and an angle.
 */
#include "Game/Battle/RigidCharacterSimulatorPort.h"

#include <cmath>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Effects/BoneTransform.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// A negative mask searches the character's own bones, not its attachments.
constexpr std::int32_t kOwnBones = -1;

} // namespace

RigidCharacterSimulator& RigidCharacterSimulatorPort::Characters() const
{
    // The other methods go through this check, so a call made too early stops here instead of
    // dereferencing null.
    if (!world_->rigidCharacters)
        ThrowAssertReleaseError("Simulator: the rigid character member is missing");
    return *world_->rigidCharacters;
}

void RigidCharacterSimulatorPort::AddCharacter(Entity& entity)
{
    Characters().AddCharacter(entity);
}

void RigidCharacterSimulatorPort::RemoveCharacter(Entity::ID id)
{
    Characters().RemoveCharacter(id);
}

bool RigidCharacterSimulatorPort::HasCharacter(Entity::ID id) const
{
    return Characters().FindCharacter(id) != nullptr;
}

std::optional<BonePose> RigidCharacterSimulatorPort::FindBone(Entity::ID id, mapped_const_string_ref bone) const
{
    BoneTransform transform;
    if (!Characters().GetBoneTransform(id, bone.str(), transform, kOwnBones))
        return std::nullopt;
    // The bone's x axis gives its direction and rotation.
    BonePose pose;
    pose.position = transform.GetTranslation();
    // Dividing by the length removes the bone's scale. An axis of (0, 2) has length 2, giving
    // direction (0, 1) and a rotation of about 1.571 radians. For a zero axis the division is
    // skipped and the pose's default direction also determines the rotation.
    const float length = std::hypot(transform.m[0][0], transform.m[0][1]);
    if (length > 0.0f)
        pose.direction = {transform.m[0][0] / length, transform.m[0][1] / length};
    pose.rotation = std::atan2(pose.direction.y, pose.direction.x);
    return pose;
}

void RigidCharacterSimulatorPort::SetFlags(Entity::ID id, std::uint32_t bits)
{
    // Bits are added to those already set and none are cleared; an id without an entry is ignored.
    if (CharacterEntry* entry = Characters().FindEntry(id))
        entry->flags |= bits;
}

void RigidCharacterSimulatorPort::UpdateCharacters(const FrameTime& frame)
{
    Characters().Update(frame);
}

void RigidCharacterSimulatorPort::UpdateChildren(const FrameTime& frame)
{
    Characters().UpdateChildren(frame);
}

} // namespace qrn
