/*
 * Declares the adapter through which support actions reach a running battle without including its
 * members. It is built from a world, a Simulator and a tactics controller, and its own state is
 * just those three references, so it can be made or dropped without touching the battle. Const
 * methods are queries; the others change units or the battle.
 */
#pragma once
// The battle's answers to the support actions: perks and charges, modifiers, combat damage, world
// texts, effects, the interaction member, tile and physics queries, the sequence and spawning.
#include "Game/Actions/SupportActionPort.h"

namespace qrn {

// Forward declarations are enough because the class stores pointers and takes references.
class Simulator;
class TacticsController;
class World;

class SupportActionBattle final : public SupportActionPort
{
public:
    SupportActionBattle(World& world, Simulator& simulator, TacticsController& tactics);

    bool ArePerksOff() const override;
    std::vector<Entity::ID> GetLeaderFollowers(const Actor& unit) const override;
    bool HasChargeBeamPerk(const Actor& unit) const override;
    std::int32_t GetCharges(const Actor& unit) const override;
    // An empty list means there are no heal steps to apply.
    std::vector<std::int32_t> GetChargeStepHeal(const Actor& unit) const override;
    void SetCharges(Actor& unit, std::int32_t charges) override;

    void ShowWorldText(GameObject& object, const std::string& style, const std::string& text) override;
    void SpawnAttachedEffect(Actor& unit, const std::string& effect, const std::string& bone) override;
    void UpdateAchievementCounter(const std::string& counter, std::int32_t amount) override;

    void ApplyModifier(Actor& unit, const std::string& modifier) override;
    void ApplyModifierInRadius(Actor& source, const std::string& modifier, bool friends, float range,
                               float losRange) override;
    void TakeDamage(Actor& unit, std::int32_t amount) override;

    void SetAnimationInput(Actor& unit, const std::string& input) override;
    // Empty for a unit without a character.
    std::string GetCurrentAnimation(const Actor& unit) const override;
    void ActivateTurret(Actor& turret) override;
    bool HasHostileWithin(const ActionContext& context, float distance) const override;

    void DestroyEntity(Entity::ID id) override;
    // Appends a projectile step to the sequence and sets how long the camera lingers on it.
    void PostProjectile(float cameraLingerSeconds) override;
    float GetCameraLingerTimeHurt() const override;
    std::optional<iVector2> FindFloorNodeBelow(const iVector2& tile, std::int32_t maxRows) const override;
    // Lists a unit once, however many of its fixtures the rectangle touches.
    std::vector<Entity::ID> GetObjectsInRect(const fpRect& rect) const override;
    bool IsValidTarget(const ActionContext& context, Entity::ID target) const override;

    std::optional<iVector2> GetCurrentNode(const Actor& unit) const override;
    void SpawnGameObject(const std::string& name, const fpVector2& position) override;
    void SpawnActor(const std::string& name, const fpVector2& position) override;

private:
    // Not owned; the creator keeps all three alive.
    World* world_;
    Simulator* simulator_;
    TacticsController* tactics_;
};

} // namespace qrn
