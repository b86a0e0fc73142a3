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

    fpVector2 facingGoal;
    float facingDelay = 0.0f;
    Entity::ID talkTarget;
    bool approachPending = false;
};

} // namespace qrn
