#pragma once
// Activation: the unit uses the interactable thing at its tile. Switches, consoles and doors go
// through the interaction member, a character met while roaming is talked to or asked to join the
// crew, and a shop pedestal offers its item. While available it also builds the button prompt:
// a verb with the "activate" glyph, and the object's name or its price and requirement.
#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Actions/Action.h"
#include "Game/World/Entity.h"

namespace qrn {

class ActivateActionPort;
class GameObject;
class MenuDefinition;
class World;

// The two texts of the activation prompt.
struct ActivatePrompt
{
    std::string verb;
    std::string label;
};

class ActionActivate : public Action
{
public:
    // Seconds the unit waits at rest before it turns to its facing goal.
    static constexpr float kFacingDelaySeconds = 0.12f;
    // World units the on-target prompt sits above the object's top.
    static constexpr float kPromptRiseUnits = 80.0f;
    // Links the unit walks away from a character before a talk.
    static constexpr std::int32_t kStepAsideLinks = 2;

    using Action::Action;
    ~ActionActivate() override;

    bool CanPerform(const ActionContext& context) override;
    void OnSelected(ActionStep& step) override;
    void UpdateSelected(float dt, ActionStep& step) override;
    void UpdatePerform(float dt, ActionStep& step) override;

    // The price part of a prompt: the verb (with ShowVerb), then the reputation asked in red when
    // short, else the price (red when the money is short). Empty when the required name is unmet.
    static std::string ComposePriceText(bool showVerb, const std::string& verbKey, std::int32_t price,
                                        std::int32_t reputationNeeded, std::int32_t reputation, std::int32_t money);

    // The prompt's texts for the target: empty when the unit may not use it.
    static ActivatePrompt ComposePrompt(const World& world, ActivateActionPort& port, Actor& unit, GameObject& target);
    // Where the on-target prompt sits: above the middle of the object's top, raised by the menu's
    // offset for shops and the map console.
    static fpVector2 PromptPoint(const GameObject& object, const MenuDefinition& menu);

    fpVector2 facingGoal;
    float facingDelay = 0.0f;
    Entity::ID talkTarget;
    bool approachPending = false;

private:
    // Once a conversation may start: faces the character and steps aside when standing too close.
    void Approach(ActivateActionPort& port, World& world, Actor& unit);
    // A path to the tile two links from the character on the side away from `facingGoal`; false
    // (and the unit stopped) when a link is missing, the path drops, or it is empty and that fails.
    bool StepAside(ActivateActionPort& port, Actor& unit, const iVector2& characterTile, bool emptyFails);
};

} // namespace qrn
