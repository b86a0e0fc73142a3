#pragma once
// What the melee action asks of the battle above the world library: the combat member's damage,
// the attacker's character (bones, animation inputs), sounds, effects, barks, floating texts and
// tutorials. The action driver hands it over in every step; tests drive the melee through a
// scripted one.
#include <optional>
#include <string>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class GameObject;
struct DamageInfo;

// One melee hit as the combat member takes it; a default hit has no source and no part.
struct MeleeHit
{
    Entity::ID sourceId;
    std::string bodyPart;
    fpVector2 position;
    fpVector2 force;
};

class MeleeActionPort
{
public:
    virtual ~MeleeActionPort();

    // The combat member applies the hit; false when the target took none.
    virtual bool ApplyDamage(const MeleeHit& hit, Entity::ID target, const DamageInfo& damage) = 0;
    // The world position of the attacker's bone; none when the character has no such bone.
    virtual std::optional<fpVector2> GetBoneWorldPosition(const Actor& unit, const std::string& bone) = 0;
    virtual void SetAnimationInput(Actor& unit, const std::string& input) = 0;
    // The punch animation is over (the current one is no longer the punch); a unit without an
    // animated character counts as finished.
    virtual bool IsPunchFinished(const Actor& unit) const = 0;
    virtual void PlaySoundAt(const fpVector2& position, const std::string& cue) = 0;
    virtual void SpawnEffect(const std::string& name, const fpVector2& position, float angle) = 0;
    // The target's bark after it dodged the hit.
    virtual void BarkDodged(Actor& unit) = 0;
    // A floating text of the style above the object.
    virtual void ShowWorldText(GameObject& object, const std::string& style, const std::string& text) = 0;
    virtual void ShowModifierTutorials(Actor& unit) = 0;
};

} // namespace qrn
