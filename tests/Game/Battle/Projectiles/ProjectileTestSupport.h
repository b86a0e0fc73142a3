#pragma once
// A running battle with its own projectile member over drawn tile maps: gravity from the setting,
// characters whose hit parts are boxes, and shots spawned from hand-made definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/ProjectileSimulator.h"
#include "Game/Definitions/Base/BodyPartDefinition.h"
#include "Game/Definitions/Base/DamageTypeDefinition.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Battle/MaterialDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Physics/IObjectCharacters.h"
#include "Game/World/Effect.h"
#include "Game/World/Projectile.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"

namespace qrn::test {

// One hit part of a fake character, an axis-aligned box in world units. A body part (no flags)
// is the character's own shape; the others are attachments with their flag word.
struct FakePart
{
    std::string name;
    std::uint32_t flags = 0;
    fpRect box;
};

// Characters made of boxes: the casts follow the part-mask rules of the real characters.
class FakeCharacters final : public IObjectCharacters
{
public:
    void Add(Entity::ID id, const std::vector<FakePart>& parts)
    {
        auto& list = characters_[id.value];
        for (const FakePart& part : parts) {
            auto entry = std::make_unique<Entry>();
            entry->part = part;
            entry->attachment.name = part.name;
            entry->attachment.mask = part.flags;
            list.push_back(std::move(entry));
        }
    }
    void Clear() { characters_.clear(); }
    bool GetBoneTransform(Entity::ID, const std::string&, BoneTransform&, std::int32_t) const override { return false; }
    bool HasHitShapes(Entity::ID id) const override { return characters_.count(id.value) != 0; }
    bool RayCastShapes(Entity::ID id, const fpVector2& start, const fpVector2& delta, CharacterRayHit& out,
                       std::int32_t mask) override
    {
        ++casts;
        const auto found = characters_.find(id.value);
        if (found == characters_.end())
            return false;
        float best = 2.0f;
        for (const auto& entry : found->second) {
            const bool body = entry->part.flags == 0;
            const bool selected = body ? mask < 0 : (entry->part.flags & static_cast<std::uint32_t>(mask)) != 0;
            float t = 0.0f;
            fpVector2 normal;
            if (!selected || !Enter(entry->part.box, start, delta, t, normal) || t >= best)
                continue;
            best = t;
            out.point = start + delta * t;
            out.normal = normal;
            out.remaining = 1.0f - t;
            out.attachment = body ? nullptr : &entry->attachment;
            out.name = mapped_const_string_ref::Intern(entry->part.name.c_str());
        }
        return best <= 1.0f;
    }

    int casts = 0;

private:
    struct Entry
    {
        FakePart part;
        RigidCharacter::Attachment attachment;
    };

    // Slab entry of the segment into the box; a start inside does not count.
    static bool Enter(const fpRect& box, const fpVector2& s, const fpVector2& d, float& t, fpVector2& normal)
    {
        float enter = 0.0f;
        float leave = 1.0f;
        bool entered = false;
        const float lows[2] = {box.x, box.y};
        const float highs[2] = {box.x + box.width, box.y + box.height};
        const float starts[2] = {s.x, s.y};
        const float deltas[2] = {d.x, d.y};
        for (int axis = 0; axis < 2; ++axis) {
            if (deltas[axis] == 0.0f) {
                if (starts[axis] < lows[axis] || starts[axis] > highs[axis])
                    return false;
                continue;
            }
            float a = (lows[axis] - starts[axis]) / deltas[axis];
            float b = (highs[axis] - starts[axis]) / deltas[axis];
            fpVector2 n = axis == 0 ? fpVector2(-1.0f, 0.0f) : fpVector2(0.0f, -1.0f);
            if (a > b) {
                std::swap(a, b);
                n = n * -1.0f;
            }
            if (a > enter) {
                enter = a;
                normal = n;
                entered = true;
            }
            leave = std::min(leave, b);
        }
        t = enter;
        return entered && enter <= leave;
    }

    std::map<std::uint32_t, std::vector<std::unique_ptr<Entry>>> characters_;
};

// World units per second squared, as the sample settings declare it.
inline constexpr float kTestGravity = 1200.0f;

class ProjectileBattle : public TacticsPartsTest
{
protected:
    ProjectileBattle()
    {
        settings.Declare("Game.Gravity", "", Variant(kTestGravity), SettingPersistence::Temporary,
                         SettingVisibility::Internal);
        flight = std::make_unique<ProjectileSimulator>(simulator, world);
        flight->SetCharacters(&characters);
        // What the damage rules look up: a plain damage type, default parts and a weak spot.
        Define<DamageTypeDefinition>("Default");
        Define<BodyPartDefinition>("actor_default");
        Define<BodyPartDefinition>("object_default");
        Define<BodyPartDefinition>("Head").DamageModifier = kHeadFactor;
    }

    // The damage factor of a "Head" hit.
    static constexpr float kHeadFactor = 1.5f;

    // A shot definition of the name that flies straight at 600 units per second and stops at
    // nothing but what it meets; `define` changes it.
    std::string DefineShot(const std::string& name, const std::function<void(ProjectileDefinition&)>& define)
    {
        ProjectileDefinition& d = Define<ProjectileDefinition>(name);
        d.GravityFactor = 0.0f;
        d.MuzzleSpeed = 600.0f;
        d.MaxSpeed = 100000.0f;
        d.CutOffSpeed = 0.0f;
        d.Distance = 10000.0f;
        d.MaxTraceDistance = 10000.0f;
        d.Damage.Amount = 4;
        d.Damage.DamageMaterialType = mapped_const_string_ref::Intern("bullet");
        if (define)
            define(d);
        return name;
    }

    // A registered live shot of the definition.
    Projectile& Fire(const std::string& name, const fpVector2& at, const fpVector2& direction, Entity::ID shooter = {},
                     const char* faction = "crew")
    {
        EntitySimulator& entities = simulator.GetEntitySimulator();
        Projectile* shot = entities.SpawnProjectile(at, name, direction);
        entities.ProcessPendingEntities();
        shot->shooter = shooter;
        shot->faction = faction;
        return *shot;
    }

    // The same shot as a preview, not flown by the frame loop.
    Projectile& Preview(const std::string& name, const fpVector2& at, const fpVector2& direction,
                        Entity::ID shooter = {}, const char* faction = "crew")
    {
        Projectile& shot = Fire(name, at, direction, shooter, faction);
        shot.mode = ProjectileMode::Preview;
        return shot;
    }

    // A box object of the categories at the point (its bounds centred there), turned by angle.
    GameObject& AddBox(const fpVector2& centre, const fpVector2& size, CollisionType categories, float angle = 0.0f,
                       std::int32_t hitPoints = 5, const char* material = "")
    {
        auto definition = std::make_shared<GameObjectDefinition>();
        definition->CollisionType = categories;
        definition->CollisionBox = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
        definition->Material = mapped_const_string_ref::Intern(material);
        definition->HitPoints = hitPoints;
        auto made = std::make_unique<GameObject>(0, definition);
        made->SetPosition(centre);
        made->boundsOffset = {-size.x * 0.5f, -size.y * 0.5f};
        made->boundsSize = size;
        made->angle = angle;
        made->hitPoints = hitPoints;
        made->id = world.TakeEntityId();
        GameObject& object = *made.release();
        world.registry.Register(object);
        simulator.GetPhysicsSimulator().CreateBody(object);
        object.angle = angle;
        object.keepOwnPosition = true;
        return object;
    }

    // Material "flesh" shows "blood" on hits and "spark" on bounces of "bullet" shots.
    void DefineMaterials()
    {
        MaterialDefinition& flesh = Define<MaterialDefinition>("flesh");
        flesh.HitEffects[mapped_const_string_ref::Intern("bullet")] = mapped_const_string_ref::Intern("blood");
        flesh.BounceEffects[mapped_const_string_ref::Intern("bullet")] = mapped_const_string_ref::Intern("spark");
        Define<EffectDefinition>("blood");
        Define<EffectDefinition>("spark");
    }

    int CountEffects(const char* name) const
    {
        int count = 0;
        for (const auto& [id, entity] : world.registry.View(EntityType::Effect)) {
            if (static_cast<const Effect*>(entity)->GetDefinition().Name.str() == name)
                ++count;
        }
        return count;
    }

    std::vector<ProjectileEventKind> Kinds(const Projectile& shot) const
    {
        std::vector<ProjectileEventKind> kinds;
        for (const ProjectileHitEvent& event : shot.events)
            kinds.push_back(event.kind);
        return kinds;
    }

    // Flies live shots frame by frame until each has asked to be destroyed or the frames run out;
    // the destroyed ones stay in the queue so that their records can be read.
    void FlyAll(int frames = 200, float dt = 1.0f / 60.0f)
    {
        FrameTime frame;
        frame.dt = dt;
        for (int i = 0; i < frames && Flying(); ++i)
            flight->Update(frame);
    }

    bool Flying() const
    {
        for (const auto& [id, entity] : world.registry.View(EntityType::Projectile)) {
            const auto* shot = static_cast<const Projectile*>(entity);
            if (shot->mode == ProjectileMode::Live && shot->destroyState == 0)
                return true;
        }
        return false;
    }

    SettingsHandler settings;
    FakeCharacters characters;
    std::unique_ptr<ProjectileSimulator> flight;
};

} // namespace qrn::test
