#pragma once
// What the support actions (heals, modifiers, turrets, self-destruction, placing things) ask of the
// battle above the world library: perks and charges, modifiers, combat damage, floating texts and
// effects, the interaction member, the tile and physics queries, the sequence and the entity
// member. The action driver hands it over in every step and context; tests drive the actions
// through a scripted one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class GameObject;
struct ActionContext;

class SupportActionPort
{
public:
    virtual ~SupportActionPort();

    // ---- Perks and charges ----
    // The session's switch that turns every perk off.
    virtual bool ArePerksOff() const = 0;
    // The units the healer's "leader" perk lists; empty without the perk.
    virtual std::vector<Entity::ID> GetLeaderFollowers(const Actor& unit) const = 0;
    // The unit holds "chargebeam" perk data.
    virtual bool HasChargeBeamPerk(const Actor& unit) const = 0;
    // The charges of that perk data; 0 without it.
    virtual std::int32_t GetCharges(const Actor& unit) const = 0;
    // The "ChargeStepHeal" list of the unit's "chargeheal" perk data; empty without it.
    virtual std::vector<std::int32_t> GetChargeStepHeal(const Actor& unit) const = 0;
    virtual void SetCharges(Actor& unit, std::int32_t charges) = 0;

    // ---- Texts, effects and counters ----
    // A floating text of the style above the object.
    virtual void ShowWorldText(GameObject& object, const std::string& style, const std::string& text) = 0;
    // Spawns the effect at the unit's bounds centre and attaches it at the bone.
    virtual void SpawnAttachedEffect(Actor& unit, const std::string& effect, const std::string& bone) = 0;
    virtual void UpdateAchievementCounter(const std::string& counter, std::int32_t amount) = 0;

    // ---- Modifiers and damage ----
    virtual void ApplyModifier(Actor& unit, const std::string& modifier) = 0;
    // `friends` picks the source's faction, else the others; `range` is the near distance that
    // needs no line of fire, `losRange` the half side of the searched square.
    virtual void ApplyModifierInRadius(Actor& source, const std::string& modifier, bool friends, float range,
                                       float losRange) = 0;
    // A default hit of that amount on the unit itself, critical hits off.
    virtual void TakeDamage(Actor& unit, std::int32_t amount) = 0;

    // ---- Turrets ----
    virtual void SetAnimationInput(Actor& unit, const std::string& input) = 0;
    // The character's current animation; empty without a character.
    virtual std::string GetCurrentAnimation(const Actor& unit) const = 0;
    // The turret switches itself on through the interaction member (forced, no user).
    virtual void ActivateTurret(Actor& turret) = 0;
    // A hostile candidate of the context's unit lies within the distance.
    virtual bool HasHostileWithin(const ActionContext& context, float distance) const = 0;

    // ---- Self-destruction ----
    // Asks for the entity's destruction at the end of the frame.
    virtual void DestroyEntity(Entity::ID id) = 0;
    // Posts a projectile step with an empty label that lingers the camera that long.
    virtual void PostProjectile(float cameraLingerSeconds) = 0;
    // The "default" constants' "CameraLingerTimeHurt".
    virtual float GetCameraLingerTimeHurt() const = 0;
    // The floor node at or below the tile, at most `maxRows` rows down; none without one.
    virtual std::optional<iVector2> FindFloorNodeBelow(const iVector2& tile, std::int32_t maxRows) const = 0;
    // The objects of physics category 1 in the rectangle, in query order.
    virtual std::vector<Entity::ID> GetObjectsInRect(const fpRect& rect) const = 0;
    virtual bool IsValidTarget(const ActionContext& context, Entity::ID target) const = 0;

    // ---- Placing ----
    // The node of the path graph the unit stands on; none without one.
    virtual std::optional<iVector2> GetCurrentNode(const Actor& unit) const = 0;
    // Spawned and registered with the World at once.
    virtual void SpawnGameObject(const std::string& name, const fpVector2& position) = 0;
    virtual void SpawnActor(const std::string& name, const fpVector2& position) = 0;
};

} // namespace qrn
