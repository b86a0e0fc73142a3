// The hit shapes of rigid characters: segment tests for projectiles, the shape nearest a point, and
// the debris a killed object falls apart into, pushed away from the hit with a force that fades
// along the bone tree.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/PlaneMath.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Crossings up to this far past the segment's end still count; the hit point is clamped to the end.
constexpr float kRayReach = 1.001f;
// Bones this many hops or more from the hit bone get no share of the hit force.
constexpr float kForceHops = 5.0f;
// SpawnBodyParts looks up the prefix joined to the quad's name first, so a quad named arm asks for
// body_part_arm. The fallback name is used without a lookup.
constexpr const char* kDebrisPrefix = "body_part_";
constexpr const char* kDebrisFallback = "body_part";

using Shape = RigidCharacterDefinition::Shape;

// Both pointers are borrowed from the owner's entry and hold only for one RayCastShapes call. A
// null attachment stands for the owner itself.
struct RayCandidate
{
    const RigidCharacter* character;
    const RigidCharacter::Attachment* attachment;
};

// Null means the shape's bone lies beyond the posed ones, and callers skip such a shape. The
// pointer leads into boneTransforms, so it ends when that vector's storage changes.
const fpMatrix43* ShapeBone(const RigidCharacter& character, const Shape& shape)
{
    const std::vector<fpMatrix43>& bones = character.boneTransforms;
    if (shape.bone >= bones.size())
        return nullptr;
    return &bones[shape.bone];
}

// The visibility list may be shorter than the quad list: a quad past its end counts as visible.
bool IsQuadHidden(const RigidCharacter& character, std::size_t quad)
{
    const std::vector<bool>& hidden = character.player.visibility;
    return quad < hidden.size() && hidden[quad];
}

// The shapes a segment is tested against: those of the visible quads, each once, in quad order,
// then those that no quad links (always tested).
void CollectTestedShapes(const RigidCharacter& character, std::vector<std::int32_t>& out)
{
    out.clear();
    const RigidCharacterDefinition& definition = character.GetDefinition();
    const auto& quads = definition.quads;
    const auto count = static_cast<std::int32_t>(definition.shapes.size());
    // Drops indices out of range and shapes already listed: quads linking 2, 0 and 2, then a
    // standalone shape 1, give 2, 0, 1. Order matters, as RayCastShapes keeps the earlier of two
    // equally near shapes.
    const auto add = [&out, count](std::int32_t shape) {
        if (shape >= 0 && shape < count && std::find(out.begin(), out.end(), shape) == out.end())
            out.push_back(shape);
    };
    for (std::size_t i = 0; i < quads.size(); ++i) {
        if (!IsQuadHidden(character, i))
            add(quads[i].shape);
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (definition.shapes[static_cast<std::size_t>(i)].standalone != 0)
            add(i);
    }
}

float Sign(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// Copies a pose into the twelve floats a detached part keeps: the 3 x 3 part in rows, then the
// translation.
std::array<float, 12> ToFloats(const fpMatrix43& transform)
{
    std::array<float, 12> out{};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            out[static_cast<std::size_t>(row * 3 + col)] = transform.m[row][col];
    }
    for (int i = 0; i < 3; ++i)
        out[static_cast<std::size_t>(9 + i)] = transform.t[i];
    return out;
}

} // namespace

// Overwrites out, so callers can reuse one buffer across shapes. Point order is kept, so a bone
// that mirrors also reverses the winding; RayCastShapes corrects for that by the sign of the area.
void GetShapePolygon(const Shape& shape, const fpMatrix43& bone, std::vector<fpVector2>& out)
{
    out.clear();
    out.reserve(shape.points.size());
    for (const fpVector3& p : shape.points)
        out.push_back(bone.Apply(p.x, p.y, p.z));
}

// Runs one search over the tested shapes of the characters the mask selects. It looks for the
// first crossing along delta until an outline turns out to contain the start; from then on
// crossings no longer count and the nearest point on such an outline is sought. When it returns
// false, out is left untouched.
bool RigidCharacterSimulator::RayCastShapes(Entity::ID id, const fpVector2& start, const fpVector2& delta,
                                            CharacterRayHit& out, std::int32_t mask)
{
    const CharacterEntry* entry = FindEntry(id);
    if (entry == nullptr)
        return false;
    const RigidCharacter& owner = *entry->character;
    std::vector<RayCandidate> candidates;
    // A negative mask adds the character itself. Cast to unsigned below, -1 has all bits set and
    // matches each attachment with a non-zero mask, while a mask of 2 tests just attachments
    // carrying that bit.
    if (mask < 0)
        candidates.push_back({&owner, nullptr});
    for (const RigidCharacter::Attachment& attachment : owner.attachments) {
        if (!attachment.hidden && (attachment.mask & static_cast<std::uint32_t>(mask)) != 0 && attachment.character)
            candidates.push_back({attachment.character.get(), &attachment});
    }

    // Holds the fraction of delta covered until inside is set, and a squared distance from then
    // on. The two cannot be compared, hence the reset to infinity at the switch.
    float best = kRayReach;
    bool inside = false;
    fpVector2 nearestPoint;
    fpVector2 keptEdge;
    std::int32_t keptShape = -1;
    const RigidCharacter::Attachment* keptAttachment = nullptr;
    const RigidCharacter* keptCharacter = nullptr;
    std::vector<std::int32_t> shapes;
    std::vector<fpVector2> polygon;
    for (const RayCandidate& candidate : candidates) {
        CollectTestedShapes(*candidate.character, shapes);
        const auto& hitShapes = candidate.character->GetDefinition().shapes;
        for (const std::int32_t index : shapes) {
            const Shape& shape = hitShapes[static_cast<std::size_t>(index)];
            const fpMatrix43* bone = ShapeBone(*candidate.character, shape);
            if (bone == nullptr)
                continue;
            GetShapePolygon(shape, *bone, polygon);
            const std::size_t n = polygon.size();
            if (n == 0)
                continue;
            bool keptHere = false;
            if (IsPointInPolygon(polygon, start)) {
                if (!inside) {
                    best = std::numeric_limits<float>::infinity();
                    inside = true;
                }
                for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
                    const fpVector2 point = ClosestPointOnSegment(polygon[j], polygon[i], start);
                    const float distance = (point - start).LengthSquared();
                    if (distance < best) {
                        best = distance;
                        nearestPoint = point;
                        // Runs from i back to j, the same direction the crossing branch stores as
                        // -edge, so one formula gives the normal for both.
                        keptEdge = polygon[j] - polygon[i];
                        keptHere = true;
                    }
                }
            }
            if (!inside) {
                for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
                    const fpVector2 edge = polygon[i] - polygon[j];
                    // Solves start + t * delta = polygon[j] + u * edge. With start (0, 0), delta
                    // (10, 0), polygon[j] (5, -1) and edge (0, 2) the denominator is 20 and both t
                    // and u are 10 / 20 = 0.5. It is zero for an edge parallel to delta, and for
                    // each edge when delta is zero.
                    const float denominator = Cross(delta, edge);
                    if (denominator == 0.0f)
                        continue;
                    const fpVector2 toEdge = polygon[j] - start;
                    const float t = Cross(toEdge, edge) / denominator;
                    const float u = Cross(toEdge, delta) / denominator;
                    // A start lying on the edge is no crossing, as t must be above zero. Lowering
                    // best narrows the search for the shapes still to come, so the nearest
                    // crossing is left at the end.
                    if (u > 0.0f && u < 1.0f && t > 0.0f && t < best) {
                        best = t;
                        keptEdge = -edge;
                        keptHere = true;
                    }
                }
            }
            // Has to run while polygon still holds this outline, whose area gives the winding. The
            // flip puts the normal on the same side for either winding: with a positive area an
            // edge (1, 0) is kept as (-1, 0) and yields the normal (0, -1).
            if (keptHere) {
                keptShape = index;
                keptAttachment = candidate.attachment;
                keptCharacter = candidate.character;
                if (PolygonSignedArea(polygon) < 0.0f)
                    keptEdge = -keptEdge;
            }
        }
    }

    if (inside) {
        out.point = nearestPoint;
        out.remaining = 0.0f;
    } else if (best < kRayReach) {
        // A crossing at 0.25 leaves 0.75 of the segment; one at 1.0005 is within reach but is
        // placed at the end with 0 remaining.
        out.point = start + delta * std::min(best, 1.0f);
        out.remaining = std::max(1.0f - best, 0.0f);
    } else {
        return false;
    }
    out.normal = fpVector2(-keptEdge.y, keptEdge.x).Normalized();
    // The index belongs to the shapes of the character that was hit, so it must be read along with
    // attachment, where null means the entity's own character.
    out.shape = std::max(keptShape, 0);
    out.attachment = keptAttachment;
    out.name = {};
    if (keptCharacter != nullptr && keptShape >= 0)
        out.name = keptCharacter->GetDefinition().shapes[static_cast<std::size_t>(keptShape)].name;
    return true;
}

// One attachment is enough for true, even if it is hidden or its character has no shapes, so true
// does not promise that RayCastShapes can hit.
bool RigidCharacterSimulator::HasHitShapes(Entity::ID id) const
{
    const RigidCharacter* character = FindCharacter(id);
    return character != nullptr && (!character->GetDefinition().shapes.empty() || !character->attachments.empty());
}

// Searches all shapes with a posed bone, those of hidden quads included. Inside an outline the
// distance is negated, so the shape the point lies deepest in wins: -5 beats -3. Ties keep the
// lower index, and {false, -1} means no shape had a posed bone.
std::pair<bool, std::int32_t> FindNearestShape(const RigidCharacter& character, const fpVector2& point)
{
    const auto& shapes = character.GetDefinition().shapes;
    std::int32_t nearest = -1;
    float nearestDistance = std::numeric_limits<float>::infinity();
    std::vector<fpVector2> polygon;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const fpMatrix43* bone = ShapeBone(character, shapes[i]);
        if (bone == nullptr)
            continue;
        GetShapePolygon(shapes[i], *bone, polygon);
        float distance = PolygonDistance(polygon, point);
        if (IsPointInPolygon(polygon, point))
            distance = -distance;
        if (nearest < 0 || distance < nearestDistance) {
            nearest = static_cast<std::int32_t>(i);
            nearestDistance = distance;
        }
    }
    return {!shapes.empty() && nearest >= 0, nearest};
}

// Spawns a free physical object of the attachment's name at its bone and carries over its
// character, size, angle and draw order. Returns null when the attachment or the hook is missing
// or the hook makes nothing; the attachment request is removed even then.
PhysicalObject* RigidCharacterSimulator::DetachAttachment(GameObject& object, const std::string& name,
                                                          const fpVector2& point, const fpVector2& force, bool knockOff)
{
    PhysicalObject* made = nullptr;
    CharacterEntry* entry = FindEntry(object.id);
    const RigidCharacter::Attachment* attachment = entry != nullptr ? entry->character->FindAttachment(name) : nullptr;
    if (attachment != nullptr && hooks_.spawnPhysicalObject) {
        const RigidCharacter& owner = *entry->character;
        const std::vector<fpMatrix43>& bones = owner.boneTransforms;
        const fpMatrix43 transform = attachment->bone < bones.size()
                                         ? bones[attachment->bone]
                                         : PlacementTransform(owner.position, owner.angle, owner.scale);
        // What the code after the spawn needs from the entry and the attachment is copied into
        // locals first, because spawning may register new entries and so move what these pointers
        // lead to.
        const std::string characterName =
            attachment->character ? attachment->character->GetDefinition().GetName().str() : "";
        // Without a slot (drawn after every quad) the number reads as -1.
        const auto drawBehind = static_cast<std::int32_t>(attachment->slot);
        const auto partCount = static_cast<std::int32_t>(owner.GetDefinition().quads.size());
        made = hooks_.spawnPhysicalObject(name, transform.GetTranslation(), fpVector2::Zero());
        if (made != nullptr) {
            made->rigidCharacter = mapped_const_string_ref::InternString(characterName);
            // The determinant's sign is -1 when the pose flips the image. The flip goes into the x
            // scale alone, and size is the length of the first axis, so uneven scaling is not
            // carried over.
            const float mirror = Sign(transform.m[0][0] * transform.m[1][1] - transform.m[0][1] * transform.m[1][0]);
            const float size = fpVector2(transform.m[0][0], transform.m[0][1]).Length();
            made->scale = {size * mirror, size};
            // Without a flip the angle passes through; with one it becomes 180 degrees minus the
            // angle. 30 turns into 150, and that direction mirrored in x points along 30 again.
            made->angle =
                (WrapAngle(std::atan2(transform.m[0][1], transform.m[0][0])) - kPi / 2.0f) * mirror + kPi / 2.0f;
            // EntityAngle reads the body's angle in place of the stored one unless keepOwnPosition
            // is set, so both must agree.
            if (made->body != nullptr)
                made->body->SetTransform(made->body->GetPosition(), made->angle);
            // With ten quads, slot 3 gives 10, slot 12 gives 11 and no slot gives -2.
            const std::int32_t behind = drawBehind >= 0 && drawBehind < partCount ? partCount : drawBehind - 1;
            made->renderPriority = object.GetVisual().RenderPriority + behind;

            if (object.IsActor() && name == "Hat") {
                Actor& unit = static_cast<Actor&>(object);
                // Has to read the unit's hat before it is cleared further down.
                if (knockOff && !unit.hat.empty()) {
                    if (const HatDefinition* hat = HatDefinition::Find(unit.hat.c_str()))
                        made->lootName = hat->CommonHat;
                }
            }
            const PhysicalObjectDefinition& definition = made->GetDefinition();
            if (hooks_.physics != nullptr) {
                if (!force.IsZero())
                    hooks_.physics->QueueEntityForce({made->id, force * definition.HitForceFactor, point});
                // The lift acts at the attachment's origin and is queued even when the hit force
                // is zero. Negative y is up.
                if (knockOff && definition.HitForceUpConstant > 0.0f) {
                    hooks_.physics->QueueEntityForce(
                        {made->id, {0.0f, -definition.HitForceUpConstant}, transform.GetTranslation()});
                }
            }
        }
    }
    if (object.IsActor() && name == "Hat" && attachment != nullptr)
        static_cast<Actor&>(object).hat = mapped_const_string_ref();
    object.RemoveAttachments(mapped_const_string_ref::InternString(name));
    return made;
}

// Finds the hit bone, counts each bone's hops from it, then spawns an object for each visible quad
// with a posed shape, pushed by its bone's share of the force. Attachments follow through
// DetachAttachment. The character itself is not removed here.
void RigidCharacterSimulator::SpawnBodyParts(GameObject& object, float damage, bool noPush,
                                             const CharacterDamageHit& hit)
{
    CharacterEntry* entry = FindEntry(object.id);
    if (entry == nullptr || !hooks_.spawnPhysicalObject)
        return;
    // Held apart from the entry: spawning may register new entries.
    const std::shared_ptr<RigidCharacter> character = entry->character;
    const RigidCharacterDefinition& definition = character->GetDefinition();
    if (definition.shapes.empty())
        return;
    const fpVector2 force = hit.baseForce + hit.forcePerDamage * damage;
    bool pushes = !noPush && !force.IsZero();

    const HitFlash* flash = nullptr;
    for (const HitFlash& candidate : world_->hitFlashes) {
        if (candidate.entity == object.id) {
            flash = &candidate;
            break;
        }
    }
    // A copy rather than the pointer, because addFlash appends to the same list and growing it may
    // move its elements.
    const std::optional<HitFlash> keptFlash = flash != nullptr ? std::optional<HitFlash>(*flash) : std::nullopt;

    const auto& bones = definition.bones;
    const std::vector<fpMatrix43>& posed = character->boneTransforms;
    const std::size_t boneCount = std::min(bones.size(), posed.size());
    // -1 marks a bone without a count; when pushes is off all stay so, and share gives 0.
    std::vector<std::int32_t> hops(boneCount, -1);
    std::vector<fpVector2> pushPoints(boneCount);
    if (pushes) {
        const std::uint32_t named = RigidCharacterDefinition::Find(definition.shapeIndex, hit.shapeName);
        std::int32_t shapeIndex = named == RigidCharacterDefinition::kNotFound ? -1 : static_cast<std::int32_t>(named);
        if (shapeIndex < 0) {
            const auto nearest = FindNearestShape(*character, hit.point);
            shapeIndex = nearest.first ? nearest.second : -1;
        }
        const std::int32_t hitBone =
            shapeIndex >= 0 ? static_cast<std::int32_t>(definition.shapes[static_cast<std::size_t>(shapeIndex)].bone)
                            : -1;
        if (hitBone < 0 || static_cast<std::size_t>(hitBone) >= boneCount) {
            pushes = false;
        } else {
            // In a chain 0-1-2-3 hit at bone 2, the walk up counts 0, 1 and 2 for bones 2, 1 and
            // 0, and the pass below gives bone 3 one hop.
            hops[static_cast<std::size_t>(hitBone)] = 0;
            pushPoints[static_cast<std::size_t>(hitBone)] = hit.point;
            // Towards the root; parents come before their children, so the walk ends there.
            std::int32_t child = hitBone;
            while (child > 0) {
                const auto parent = static_cast<std::int32_t>(bones[static_cast<std::size_t>(child)].parent);
                if (parent >= child)
                    break;
                hops[static_cast<std::size_t>(parent)] = hops[static_cast<std::size_t>(child)] + 1;
                // An ancestor is pushed at the origin of the child the walk came from, the joint
                // that links it to the hit.
                pushPoints[static_cast<std::size_t>(parent)] = posed[static_cast<std::size_t>(child)].GetTranslation();
                child = parent;
            }
            // One ascending pass is enough, as a parent's count is settled before its children are
            // reached.
            for (std::size_t i = 1; i < boneCount; ++i) {
                if (hops[i] >= 0)
                    continue;
                const auto parent = static_cast<std::int32_t>(bones[i].parent);
                // A negative parent turns into a huge unsigned value and fails the first check, so
                // hops is not read out of range.
                const bool known = static_cast<std::size_t>(parent) < i && hops[static_cast<std::size_t>(parent)] >= 0;
                // A bone whose parent has no count is out of the hit's reach.
                hops[i] = known ? hops[static_cast<std::size_t>(parent)] + 1 : static_cast<std::int32_t>(kForceHops);
                pushPoints[i] = posed[i].GetTranslation();
            }
        }
    }
    // The share of the force a bone gets: none from kForceHops hops on.
    const auto share = [&hops](std::int32_t bone) {
        if (bone < 0 || static_cast<std::size_t>(bone) >= hops.size() || hops[static_cast<std::size_t>(bone)] < 0)
            return 0.0f;
        // Falls by a fifth per hop: 1 at the hit bone, 0.8 one hop away, 0.2 at four.
        return 1.0f - std::min(static_cast<float>(hops[static_cast<std::size_t>(bone)]) / kForceHops, 1.0f);
    };
    const auto pushPoint = [&pushPoints](std::int32_t bone) {
        return bone >= 0 && static_cast<std::size_t>(bone) < pushPoints.size()
                   ? pushPoints[static_cast<std::size_t>(bone)]
                   : fpVector2::Zero();
    };
    const auto addFlash = [this, &keptFlash](const PhysicalObject& made) {
        // The debris takes over the time left, so the flash runs on instead of starting again.
        if (keptFlash)
            world_->hitFlashes.push_back({made.id, keptFlash->timeLeft, keptFlash->duration});
    };

    const GameObjectDefinition& objectDefinition = object.GetDefinition();
    const std::int32_t renderPriority = object.GetVisual().RenderPriority;
    const auto& parts = definition.quads;
    const auto& partPoses = character->quadTransforms;
    for (std::size_t i = 0; i < parts.size() && i < partPoses.size(); ++i) {
        const RigidCharacterDefinition::Quad& part = parts[i];
        if (IsQuadHidden(*character, i) || part.shape < 0 ||
            static_cast<std::size_t>(part.shape) >= definition.shapes.size())
            continue;
        const Shape& shape = definition.shapes[static_cast<std::size_t>(part.shape)];
        const fpMatrix43* bone = ShapeBone(*character, shape);
        if (bone == nullptr)
            continue;
        const std::string partName = part.name.str();
        std::string debrisName;
        // A non-empty replacement in the object's definition comes before the prefixed name and is
        // not looked up in the table.
        const auto replacement = objectDefinition.DebrisReplacements.find(part.name);
        if (replacement != objectDefinition.DebrisReplacements.end() && !replacement->second.empty())
            debrisName = replacement->second.str();
        else if (TableOf<PhysicalObjectDefinition>().Contains(kDebrisPrefix + partName))
            debrisName = kDebrisPrefix + partName;
        else
            debrisName = kDebrisFallback;
        const fpMatrix43& partPose = partPoses[i];
        const fpVector2 partPosition = partPose.GetTranslation();
        PhysicalObject* made = hooks_.spawnPhysicalObject(debrisName, partPosition, fpVector2::Zero());
        if (made == nullptr)
            continue;
        made->partImage = character->GetQuadTexture(static_cast<std::uint32_t>(i)).name;
        // The object's position already carries the translation; left in, it would shift the image
        // twice.
        fpMatrix43 visual = partPose;
        visual.SetTranslation(fpVector2::Zero());
        made->partTransform = ToFloats(visual);
        made->renderPriority = renderPriority + static_cast<std::int32_t>(i);
        // Makes the outline relative to the debris position: a bone at (110, 50) and a quad at
        // (100, 40) leave an offset of (10, 10).
        fpMatrix43 outline = *bone;
        outline.SetTranslation(bone->GetTranslation() - partPosition);
        GetShapePolygon(shape, outline, made->points);

        const PhysicalObjectDefinition& madeDefinition = made->GetDefinition();
        if (hooks_.physics != nullptr) {
            const auto shapeBone = static_cast<std::int32_t>(shape.bone);
            // HitForceFactor is applied here because this path queues its own force.
            // DetachAttachment multiplies by it itself, so attachments below are passed the bare
            // share.
            const float scale = share(shapeBone) * madeDefinition.HitForceFactor;
            if (pushes && scale > 0.0f)
                hooks_.physics->QueueEntityForce({made->id, force * scale, pushPoint(shapeBone)});
            // Does not depend on pushes, so debris can lift without any hit force.
            if (madeDefinition.HitForceUpConstant != 0.0f)
                hooks_.physics->QueueEntityForce({made->id, {0.0f, -madeDefinition.HitForceUpConstant}, partPosition});
        }
        addFlash(*made);
    }

    // Detaching removes attachment requests, not the character's attachments, yet copy the list:
    // the spawns may register characters.
    const std::vector<RigidCharacter::Attachment> attachments = character->attachments;
    for (const RigidCharacter::Attachment& attachment : attachments) {
        if (!attachment.character || attachment.character->GetDefinition().shapes.empty() ||
            !TableOf<PhysicalObjectDefinition>().Contains(attachment.name))
            continue;
        const auto bone = static_cast<std::int32_t>(attachment.bone);
        const float part = pushes ? share(bone) : 0.0f;
        const fpVector2 point = pushes ? pushPoint(bone) : fpVector2::Zero();
        // With knockOff false there is no lift and no loot from the hat, though a unit's hat is
        // still cleared.
        PhysicalObject* made = DetachAttachment(object, attachment.name, point, force * part, false);
        if (made == nullptr)
            continue;
        made->settles = false;
        addFlash(*made);
    }
}

} // namespace qrn
