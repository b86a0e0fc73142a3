// Foot planting: the legs of a unit's character bend so that both feet rest on the floors and slopes
// of the tile graph, and the unit is lifted so that no foot sinks into them.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "Framework/Code/Common/Core/PlaneMath.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Size of a tile cell in world units. A slope crosses the whole cell, so it rises or falls 60 over
// 120, and the slope normals in GroundAtCell are worked out from that ratio.
constexpr float kCellWidth = 120.0f;
constexpr float kCellHeight = 60.0f;
// Seconds the foot-plant weight takes to fade fully in or out.
constexpr float kFootPlantFadeSeconds = 0.2f;
// Height above the foot of the point the ground is measured from, and the depth below it beyond
// which the leg is left alone.
constexpr float kFootReachAbove = 90.0f;
// Measured from the same raised point as kFootReachAbove, so ground up to 150 - 90 = 60 below the
// sole still affects the foot.
constexpr float kFootReachBelow = 150.0f;
// Fraction of a drop link's duration during which the feet hang free.
constexpr float kDropFreeFraction = 0.7f;
// Legs and reaches shorter than this give no usable knee.
constexpr float kMinLegLength = 0.001f;

// Stands for "no ground here" as a height. Since y grows downward it is infinitely deep, and the
// callers sort it out with finite or range checks.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The cell with tileX 3 covers x from 360 to 480.
float CellLeft(const GraphNode& node)
{
    return static_cast<float>(node.tileX) * kCellWidth;
}

// The bone's parent; -1 for the root or a bone that is not in the list.
std::int32_t ParentBone(const RigidCharacterDefinition& definition, std::int32_t bone)
{
    const auto& bones = definition.bones;
    if (bone <= 0 || static_cast<std::size_t>(bone) >= bones.size())
        return -1;
    return static_cast<std::int32_t>(bones[static_cast<std::size_t>(bone)].parent);
}

// Turns the index type's not-found value into -1, which ParentBone accepts and passes on, so a
// missing foot also gives a missing knee and hip.
std::int32_t FindBone(const RigidCharacterDefinition& definition, const char* name)
{
    const std::uint32_t index = RigidCharacterDefinition::Find(definition.boneIndex, name);
    return index == RigidCharacterDefinition::kNotFound ? -1 : static_cast<std::int32_t>(index);
}

// The nodes whose cells may hold the ground under a unit, in the order they are asked.
std::array<const GraphNode*, 4> GroundCandidates(const Actor& unit)
{
    const Locomotion& motion = unit.locomotion;
    // Slots that don't apply stay null, and GroundUnderFoot skips them. The order matters there:
    // the first cell that covers the foot wins.
    std::array<const GraphNode*, 4> candidates{};
    candidates[0] = motion.node;
    if (const Link* link = motion.GetLink())
        candidates[1] = link->to;
    // Not the ledge a unit dropped, jumped or flew from: its floor is no longer under the feet.
    if (motion.previousNode != nullptr) {
        // The first link from the previous node to the current one decides. If there is no such
        // link the previous node is kept as a candidate.
        bool airborne = false;
        for (const Link& link : motion.previousNode->links) {
            if (link.to == motion.node) {
                airborne = link.type == TypeNumber(LinkType::Drop) || link.type == TypeNumber(LinkType::JumpUp) ||
                           link.type == TypeNumber(LinkType::Air);
                break;
            }
        }
        if (!airborne)
            candidates[2] = motion.previousNode;
    }
    if (!motion.path.links.empty())
        candidates[3] = motion.path.links.back().node;
    return candidates;
}

} // namespace

// Bone transforms of an animation's first frame, one per bone in bone order and each relative to
// its parent. The result is empty for an index past the end or an animation without frames, and
// callers test for that.
std::vector<fpMatrix43> GetFirstFrame(const RigidCharacterDefinition& definition, std::uint32_t animation)
{
    std::vector<fpMatrix43> frame;
    if (animation >= definition.animations.size() || definition.animations[animation].frameCount == 0)
        return frame;
    const RigidCharacterDefinition::Frame& first = definition.frames[definition.animations[animation].firstFrame];
    frame.reserve(definition.bones.size());
    for (std::size_t b = 0; b < definition.bones.size(); ++b)
        frame.push_back(definition.GetKeyTransform(definition.boneKeys[first.firstBoneKey + b]));
    return frame;
}

// Composes the bone's transform with those of its parents up to the root, which gives its position
// in the character's own space. A bone outside the frame gives zero.
fpVector2 GetBoneRestPosition(const RigidCharacterDefinition& definition, const std::vector<fpMatrix43>& frame,
                              std::int32_t bone)
{
    if (bone < 0 || static_cast<std::size_t>(bone) >= frame.size())
        return fpVector2::Zero();
    fpMatrix43 result = frame[static_cast<std::size_t>(bone)];
    // At most one step per bone, so a parent loop cannot hold the walk.
    std::int32_t parent = ParentBone(definition, bone);
    for (std::size_t steps = 0; parent >= 0 && static_cast<std::size_t>(parent) < frame.size() && steps < frame.size();
         ++steps) {
        result = ComposeTransform(result, frame[static_cast<std::size_t>(parent)]);
        parent = ParentBone(definition, parent);
    }
    return result.GetTranslation();
}

// Stores where the feet stand in the "Idle" pose, for GetFootLift and UpdateFootPlanting to use
// later. Entries without unit state are skipped, and without a usable "Idle" frame the stored
// values stay as they were.
void RigidCharacterSimulator::InitFootPlanting(CharacterEntry& entry)
{
    if (!entry.unit)
        return;
    const RigidCharacterDefinition& definition = entry.character->GetDefinition();
    const std::vector<fpMatrix43> frame =
        GetFirstFrame(definition, RigidCharacterDefinition::Find(definition.animationIndex, "Idle"));
    if (frame.empty())
        return;
    UnitCharacterState& state = *entry.unit;
    const std::int32_t right = FindBone(definition, FootBoneNames[0]);
    if (right >= 0) {
        const fpVector2 foot = GetBoneRestPosition(definition, frame, right);
        // Distance from the foot bone down to the character's origin line. As y grows downward, a
        // foot bone at y = -8 gives a lift of 8. The right foot's value serves both legs.
        state.restFootLift = -foot.y;
        state.restRightFootX = foot.x;
    }
    const std::int32_t left = FindBone(definition, FootBoneNames[1]);
    if (left >= 0)
        state.restLeftFootX = GetBoneRestPosition(definition, frame, left).x;
}

// Height and upward normal of the ground in one cell at x. A floor lies on the cell's bottom edge,
// and a slope runs between top and bottom edge. If several flags are set, floor goes before
// falling slope and that before rising slope.
GroundSample RigidCharacterSimulator::GroundAtCell(const GraphNode& cell, std::int32_t flags, float x)
{
    const float left = CellLeft(cell);
    const float top = static_cast<float>(cell.tileY) * kCellHeight;
    // Clamped so that an x outside the cell gets the height of the nearer edge, which
    // GroundUnderFoot relies on for its nearest cell. At a quarter of the width a falling slope is
    // at top + 15 and a rising one at top + 45.
    const float t = std::clamp((x - left) / kCellWidth, 0.0f, 1.0f);
    if ((flags & GraphNode::kFloor) != 0)
        return {top + kCellHeight, {0.0f, -1.0f}};
    if ((flags & GraphNode::kFallingSlope) != 0)
        return {top + kCellHeight * t, {0.4472136f, -0.8944272f}};
    if ((flags & GraphNode::kRisingSlope) != 0)
        return {top + kCellHeight - kCellHeight * t, {-0.4472136f, -0.8944272f}};
    return {kInfinity, fpVector2::Zero()};
}

// Finds the ground below x among the unit's candidate cells. A cell that covers x is final, even
// if it has no ground and the answer is infinity. Only if none covers x is the nearest cell used.
GroundSample RigidCharacterSimulator::GroundUnderFoot(const Actor& unit, float x) const
{
    const std::array<const GraphNode*, 4> candidates = GroundCandidates(unit);
    const GraphNode* nearest = nullptr;
    float nearestDistance = kInfinity;
    for (const GraphNode* node : candidates) {
        if (node == nullptr)
            continue;
        const float left = CellLeft(*node);
        const float right = left + kCellWidth;
        if (left <= x && x <= right)
            return GroundAtCell(*node, node->flags, x);
        const float distance = std::min(std::fabs(x - left), std::fabs(x - right));
        // Strictly less, so of two cells equally far away the earlier candidate is kept.
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = node;
        }
    }
    if (nearest == nullptr)
        return {kInfinity, fpVector2::Zero()};
    return GroundAtCell(*nearest, nearest->flags, x);
}

// Vertical offset that raises the unit out of the ground: zero or negative, as up is negative y.
// It uses either the stored rest positions of the feet or the bones' present positions. The
// smaller of the two feet's depths counts, so depths of 10 and 4 give -4.
float RigidCharacterSimulator::GetFootLift(Actor& unit, const fpVector2& position, bool useRestFeet)
{
    const CharacterEntry* entry = FindEntry(unit.id);
    if (entry == nullptr)
        return 0.0f;
    const RigidCharacter& character = *entry->character;
    float lowest = kInfinity;
    if (useRestFeet) {
        if (!entry->unit)
            return 0.0f;
        for (const float footX : {entry->unit->restLeftFootX, entry->unit->restRightFootX}) {
            const float x = position.x + character.scale.x * footX;
            // A foot with no ground gives minus infinity here, which turns the whole result into
            // 0. The branch for the live bones skips such a foot instead.
            lowest = std::min(lowest, position.y - GroundUnderFoot(unit, x).y);
        }
    } else {
        const auto sign = [](float v) { return (v > 0.0f) - (v < 0.0f); };
        // When the unit's direction and the character's scale disagree in sign, the feet are
        // mirrored about the unit's position: with the unit at x = 100, a foot at 112 is sampled
        // at 88.
        const float side = sign(unit.direction.x) == sign(character.scale.x) ? 1.0f : -1.0f;
        const RigidCharacterDefinition& definition = character.GetDefinition();
        const std::vector<fpMatrix43>& bones = character.boneTransforms;
        for (const char* name : FootBoneNames) {
            const std::int32_t bone = FindBone(definition, name);
            if (bone < 0 || static_cast<std::size_t>(bone) >= bones.size())
                continue;
            const float x = (bones[static_cast<std::size_t>(bone)].t[0] - position.x) * side + position.x;
            const float depth = position.y - GroundUnderFoot(unit, x).y;
            if (std::isfinite(depth))
                lowest = std::min(lowest, depth);
        }
        // Neither foot gave a usable depth, so the ground right below the unit's position is used.
        if (!std::isfinite(lowest))
            lowest = position.y - GroundUnderFoot(unit, position.x).y;
    }
    if (!std::isfinite(lowest))
        return 0.0f;
    // A negative depth means the unit is above the ground. It is cut to 0, so this never pulls a
    // unit down.
    return -std::max(lowest, 0.0f);
}

// Bends each leg with two-bone inverse kinematics so the foot meets the ground, and tilts the foot
// to the slope. It changes the bone transforms in place, so it has to run after the animation has
// written them for the frame.
void RigidCharacterSimulator::UpdateFootPlanting(CharacterEntry& entry, Actor& unit, float dt)
{
    if (!entry.unit)
        return;
    UnitCharacterState& state = *entry.unit;
    // Share of the fade covered by this call: a dt of 0.05 gives 0.05 / 0.2 = 0.25, so four such
    // calls fade fully.
    const float step = dt / kFootPlantFadeSeconds;
    const Locomotion& motion = unit.locomotion;
    const Link* link = motion.GetLink();
    // During the first 70 percent of a drop the legs follow the animation; planting then fades
    // back in before the landing.
    const bool falling = link != nullptr && link->type == TypeNumber(LinkType::Drop) &&
                         motion.linkTime < kDropFreeFraction * motion.linkDuration;
    if ((state.flags & UnitCharacterState::kFootPlantingEnabled) != 0 && !falling) {
        state.footPlantWeight = std::min(state.footPlantWeight + step, 1.0f);
    } else {
        state.footPlantWeight = std::max(state.footPlantWeight - step, 0.0f);
        // Fully faded out, so the animated pose is left as it is. Until then the legs are still
        // adjusted, with less weight each time.
        if (state.footPlantWeight == 0.0f)
            return;
    }
    const float weight = state.footPlantWeight;

    RigidCharacter& character = *entry.character;
    const RigidCharacterDefinition& definition = character.GetDefinition();
    std::vector<fpMatrix43>& bones = character.boneTransforms;
    const fpVector2 mapOffset = world_->GetTileMapOffset(unit);
    const float lift = state.restFootLift * character.scale.y;
    // Flips the side the knee bends to when the character is mirrored.
    const float bend = character.scale.x < 0.0f ? -1.0f : 1.0f;
    bool changed = false;
    for (const char* name : FootBoneNames) {
        const std::int32_t foot = FindBone(definition, name);
        const std::int32_t knee = ParentBone(definition, foot);
        const std::int32_t hip = ParentBone(definition, knee);
        // A foot without a thigh and shin above it stays as the animation left it.
        if (foot < 0 || knee < 0 || hip < 0 || static_cast<std::size_t>(foot) >= bones.size() || hip == foot)
            continue;
        fpMatrix43& footPose = bones[static_cast<std::size_t>(foot)];
        fpMatrix43& kneePose = bones[static_cast<std::size_t>(knee)];
        fpMatrix43& hipPose = bones[static_cast<std::size_t>(hip)];
        const fpVector2 f = footPose.GetTranslation();
        const fpVector2 k = kneePose.GetTranslation();
        const fpVector2 h = hipPose.GetTranslation();
        const float thigh = (h - k).Length();
        const float shin = (k - f).Length();

        // A point 90 above the sole. Measured from here, a distance of exactly 90 means the sole
        // touches the ground, less means it has sunk in, and more means it hovers.
        const float reference = f.y - kFootReachAbove + lift;
        const GroundSample ground = GroundUnderFoot(unit, f.x - mapOffset.x);
        const float groundY = ground.y + mapOffset.y;
        const float below = groundY - reference;
        // Written as a negated range so that an infinite or NaN distance is also turned away, not
        // just ground too high or too low.
        if (!(below >= 0.0f && below < kFootReachBelow))
            continue;
        // Full tilt while the sole is on or in the ground, then fading to none at 150. At 120 the
        // factor is 1 - 30 / 60 = 0.5.
        const float rotationWeight =
            weight * std::clamp(1.0f - (below - kFootReachAbove) / (kFootReachBelow - kFootReachAbove), 0.0f, 1.0f);
        // Only a sunken foot is moved. At a distance of 90 the needed shift is zero anyway, so
        // switching the weight off there causes no jump.
        const float positionWeight = below < kFootReachAbove ? weight : 0.0f;
        const fpVector2 planted{f.x, f.y + ((groundY - lift) - f.y) * positionWeight};

        // Worked on as copies, so the checks below can still give up and leave the leg as the
        // animation set it.
        fpMatrix43 newHip = hipPose;
        fpMatrix43 newKnee = kneePose;
        if (below < kFootReachAbove) {
            const float reach = (planted - h).Length();
            if (thigh < kMinLegLength || shin < kMinLegLength || reach < kMinLegLength || !std::isfinite(reach))
                continue;
            // Law of cosines for the angle at the hip between thigh and the line to the foot. With
            // both bones and the reach at 40 it is 1600 / 3200 = 0.5, or 60 degrees. If the target
            // is out of reach the value goes above 1, and the clamp gives a straight leg where
            // acos would give NaN.
            const float cosine =
                std::clamp((thigh * thigh + reach * reach - shin * shin) / (2.0f * reach * thigh), -1.0f, 1.0f);
            const float alpha = (planted - h).GetAngle() - bend * std::acos(cosine);
            const fpVector2 newK = h + fpVector2::FromAngle(alpha) * thigh;
            newHip = ComposeTransform(hipPose, RotationTransform((newK - h).GetAngle() - (k - h).GetAngle()));
            // The rotation turns about the origin and so moves the joint as well. Setting the
            // translation afterwards puts the hip back where it was; the knee and foot need the
            // same below.
            newHip.SetTranslation(h);
            newKnee = ComposeTransform(kneePose, RotationTransform((planted - newK).GetAngle() - (f - k).GetAngle()));
            newKnee.SetTranslation(newK);
        }
        // Turns the foot by the slope's angle times the weight. A flat floor's normal points to
        // -90 degrees, so adding 90 gives no turn, while a falling slope gives about 26.6 degrees.
        footPose = ComposeTransform(
            footPose, RotationTransform(WrapAngleSigned(ground.normal.GetAngle() + kPi / 2.0f) * rotationWeight));
        footPose.SetTranslation(planted);
        hipPose = newHip;
        kneePose = newKnee;
        changed = true;
    }
    // Once for both legs, and only if a leg was changed, so that the quads follow the new bone
    // transforms.
    if (changed)
        character.UpdateQuadTransforms();
}

} // namespace qrn
