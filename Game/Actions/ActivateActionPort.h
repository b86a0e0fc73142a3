#pragma once
// What the activation asks of the battle above the world library: the thing to use at the unit's
// tile, the interaction member's test and use, the recruiting and conversation members, the button
// prompt, the conversation step it waits on, and the locomotion for stepping aside. The action
// driver hands it over in every step and context; tests drive the action through a scripted one.
#include <cstdint>
#include <optional>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class Actor;
class GameObject;
struct ActivatePrompt;
struct ExperienceState;
struct MovePath;

class ActivateActionPort
{
public:
    virtual ~ActivateActionPort();

    // ---- What to use ----
    // The object on the unit's tile it may use; else, while roaming, the character standing
    // there; null without either.
    virtual GameObject* FindActivationTarget(Actor& unit) = 0;
    // The interaction test by the triggers of the session mode (state on, not forced).
    virtual bool CanUse(Actor& unit, GameObject& object) = 0;
    // The use itself by every trigger (state on, not forced).
    virtual void Use(Actor& unit, GameObject& object) = 0;

    // ---- Characters ----
    virtual bool IsAvailableForActor(const Actor& character) const = 0;
    virtual bool IsDefinitionAvailable(const ExperienceState& record) const = 0;
    // The conversation member has a conversation for the character.
    virtual bool CanTalkTo(const Actor& character) const = 0;
    // Starts a conversation with the character; true when one started.
    virtual bool TalkTo(Actor& character) = 0;
    virtual void AskToRecruit(Actor& character) = 0;

    // ---- The prompt ----
    // Shows the prompt for this frame: at the world point when given, else in the HUD's strip.
    virtual void ShowPrompt(const ActivatePrompt& prompt, const std::optional<fpVector2>& at) = 0;

    // ---- The conversation step ----
    // A conversation step is at the front of the World's sequence queue.
    virtual bool HasActiveConversation() const = 0;
    // Tells the conversation step to wait for the unit's approach, or releases it.
    virtual void HoldConversation(bool hold) = 0;

    // ---- Stepping aside ----
    // The tile `links` links away from the tile's node in the horizontal direction dx, by links the
    // unit may take; none when a link is missing.
    virtual std::optional<iVector2> FindTileLinksAway(Actor& unit, const iVector2& tile, std::int32_t dx,
                                                      std::int32_t links) = 0;
    virtual void FindPathForActor(Actor& unit, const iVector2& goal, MovePath& out) = 0;
    // Stops the unit's movement: its path is emptied.
    virtual void StopMovement(Actor& unit) = 0;
};

} // namespace qrn
