/*
 * Spawns the children that game object definitions list and makes them follow bones of their
 * parent. Registration of a new object spawns its start children, while Update serves the parents
 * queued in pendingParents. Both go through SpawnChildren, which records each tie in the World's
 * entityBindings. Update then walks those bindings, placing each child whose bone is found and
 * dropping the ties that no longer hold.
 */
#include "Game/Battle/ChildSpawnSimulator.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/World/GameObject.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// 2 pi and pi / 2 as the floats nearest them.
constexpr float kTwoPi = 6.2831854820251465f;
constexpr float kHalfPi = 1.5707963705062866f;

// The angle of a child on a bone pointing along the direction.
float ChildAngle(const fpVector2& direction)
{
    // The result lies a quarter turn past the bone's direction and is not wrapped again. Direction
    // (1, 0) gives pi / 2, while (0, -1) gives -pi / 2, which becomes 3 pi / 2 and ends as 2 pi.
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    float angle = std::atan2(direction.y / length, direction.x / length);
    if (angle < 0.0f)
        angle += kTwoPi;
    return angle + kHalfPi;
}

} // namespace

ChildSpawnSimulator::ChildSpawnSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world)
{
    // The handler is bound to this object's address, which is one reason the class must not be
    // copied.
    registeredConnection_ = world.onEntityRegistered.Connect(this, &ChildSpawnSimulator::OnEntityRegistered);
}

void ChildSpawnSimulator::OnEntityRegistered(Entity& entity)
{
    if (entity.type == EntityType::GameObject && entity.registerState == 0)
        SpawnChildren(static_cast<GameObject&>(entity), true);
}

void ChildSpawnSimulator::SpawnChildren(GameObject& object, bool onlyAtStart)
{
    const GameObjectDefinition& definition = object.GetDefinition();
    // Registering a child can re-enter this method through OnEntityRegistered, so the chain holds
    // the current line of descent. If A lists B and B lists A, the chain is A, B when B's entries
    // are read, and the second A is skipped. Siblings may share a definition, because each one's
    // name is popped before the next is made.
    chain_.push_back(definition.Name);
    // The chain is unwound however the loop ends.
    struct Unwind
    {
        std::vector<mapped_const_string_ref>& chain;
        ~Unwind() { chain.pop_back(); }
    } unwind{chain_};

    for (const ChildObjectInfo& entry : definition.ChildObjects) {
        if (onlyAtStart && !entry.SpawnAtStart)
            continue;
        if (std::find(chain_.begin(), chain_.end(), entry.Definition) != chain_.end()) {
            LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                    "Game object '" + definition.Name.str() + "': child '" + entry.Definition.str() +
                        "' leads back to itself and is skipped");
            continue;
        }
        GameObject* child =
            simulator_->GetEntitySimulator().SpawnGameObject(object.GetPosition(), entry.Definition.str(), false);
        child->faction = object.faction;
        Bind(*child, object.id, entry.Bone);
    }
}

void ChildSpawnSimulator::Bind(Entity& child, Entity::ID parent, mapped_const_string_ref bone)
{
    // Bindings are keyed by the child's id, so a child has one parent at a time and binding it
    // again replaces the target and the bone.
    EntityBinding& binding = world_->entityBindings[static_cast<std::int32_t>(child.id.value)];
    binding.targetId = static_cast<std::int32_t>(parent.value);
    binding.attachment = bone;
    RigidCharacterPort& characters = simulator_->GetRigidCharacters();
    if (characters.HasCharacter(parent))
        characters.SetFlags(parent, 1u);
}

bool ChildSpawnSimulator::HasBoundChildren(const Entity& entity) const
{
    const auto parent = static_cast<std::int32_t>(entity.id.value);
    // The map is keyed by child, so finding a parent's children means scanning the bindings until
    // one matches.
    return std::any_of(world_->entityBindings.begin(), world_->entityBindings.end(),
                       [&](const auto& entry) { return entry.second.targetId == parent; });
}

void ChildSpawnSimulator::Update()
{
    World& world = *world_;
    // Spawning may add parents; they are made in this update too.
    for (std::size_t i = 0; i < pendingParents.size(); ++i) {
        // Looping by index stays valid when a spawn appends to the vector. Parents are held as ids
        // and looked up here, so one that has gone in the meantime is passed over.
        if (GameObject* parent = world.registry.GetGameObject(pendingParents[i]))
            SpawnChildren(*parent, false);
    }
    pendingParents.clear();

    // The children are taken first: destroying one may run handlers that bind others.
    removals_.clear();
    // Copying the ids first lets the bindings change during the loop. A child bound after this
    // point is placed by the next update.
    bound_.clear();
    for (const auto& entry : world.entityBindings)
        bound_.push_back(entry.first);
    RigidCharacterPort& characters = simulator_->GetRigidCharacters();
    for (const std::int32_t childId : bound_) {
        // The binding is looked up afresh because destroying an earlier child may have removed it.
        const EntityBinding* binding = world.entityBindings.find_value(childId);
        if (!binding)
            continue;
        Entity* child = world.registry.Find(Entity::ID(static_cast<std::uint32_t>(childId)));
        if (!child) {
            removals_.push_back(childId);
            continue;
        }
        const std::optional<BonePose> bone =
            characters.FindBone(Entity::ID(static_cast<std::uint32_t>(binding->targetId)), binding->attachment);
        // A missing parent character and a missing bone both end here: the child is destroyed and
        // its binding is queued for removal.
        if (!bone) {
            simulator_->GetEntitySimulator().DestroyEntity(*child, false);
            removals_.push_back(childId);
            continue;
        }
        const float angle = ChildAngle(bone->direction);
        child->SetPosition(bone->position);
        child->angle = angle;
        child->previousAngle = angle;
        // SetTransform takes position and angle together, so the body's own position is handed
        // back and this call changes just the angle.
        if (child->body)
            child->body->SetTransform(child->body->GetPosition(), angle);
        if (child->type == EntityType::GameObject) {
            auto& object = static_cast<GameObject&>(*child);
            // The facing follows the turned angle, not the raw bone direction: a bone along (1, 0)
            // gives an angle of pi / 2 and a direction of about (0, 1).
            if (object.GetDefinition().DirectionMode == DirectionMode::Rotate)
                object.direction = {std::cos(angle), std::sin(angle)};
        }
    }
    // Queued bindings are erased after the loop, once no pointer into the map is in use.
    for (const std::int32_t childId : removals_)
        world.entityBindings.erase(childId);
}

} // namespace qrn
