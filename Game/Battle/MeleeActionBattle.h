#pragma once
// The battle's answers to the melee action: the combat member, the attacker's character, sounds,
// effects, barks, floating texts and the tutorial stand-in.
#include "Game/Actions/MeleeActionPort.h"

namespace qrn {

class Simulator;
class TacticsController;
class World;

class MeleeActionBattle final : public MeleeActionPort
{
public:
    // The punch animation's name; the punch has finished once another one plays.
    static constexpr const char* kPunchAnimation = "MeleePunch";

    MeleeActionBattle(World& world, Simulator& simulator, TacticsController& tactics);

    bool ApplyDamage(const MeleeHit& hit, Entity::ID target, const DamageInfo& damage) override;
    std::optional<fpVector2> GetBoneWorldPosition(const Actor& unit, const std::string& bone) override;
    void SetAnimationInput(Actor& unit, const std::string& input) override;
    bool IsPunchFinished(const Actor& unit) const override;
    void PlaySoundAt(const fpVector2& position, const std::string& cue) override;
    void SpawnEffect(const std::string& name, const fpVector2& position, float angle) override;
    void BarkDodged(Actor& unit) override;
    void ShowWorldText(GameObject& object, const std::string& style, const std::string& text) override;
    void ShowModifierTutorials(Actor& unit) override;

private:
    World* world_;
    Simulator* simulator_;
    TacticsController* tactics_;
};

} // namespace qrn
