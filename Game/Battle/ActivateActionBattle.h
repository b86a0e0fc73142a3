#pragma once
// The battle's answers to the activation: the thing at the unit's tile through the tactics
// controller, its use through the interaction member, recruiting and conversations through their
// members, the prompt through the user interface, the conversation step of the sequence queue, and
// stepping aside through the locomotion.
#include "Game/Actions/ActivateActionPort.h"

namespace qrn {

class Simulator;
class TacticsController;
class World;

class ActivateActionBattle final : public ActivateActionPort
{
public:
    ActivateActionBattle(World& world, Simulator& simulator, TacticsController& tactics);

    GameObject* FindActivationTarget(Actor& unit) override;
    bool CanUse(Actor& unit, GameObject& object) override;
    void Use(Actor& unit, GameObject& object) override;

    bool IsAvailableForActor(const Actor& character) const override;
    bool IsDefinitionAvailable(const ExperienceState& record) const override;
    bool CanTalkTo(const Actor& character) const override;
    bool TalkTo(Actor& character) override;
    void AskToRecruit(Actor& character) override;

    void ShowPrompt(const ActivatePrompt& prompt, const std::optional<fpVector2>& at) override;

    bool HasActiveConversation() const override;
    void HoldConversation(bool hold) override;

    std::optional<iVector2> FindTileLinksAway(Actor& unit, const iVector2& tile, std::int32_t dx,
                                              std::int32_t links) override;
    void FindPathForActor(Actor& unit, const iVector2& goal, MovePath& out) override;
    void StopMovement(Actor& unit) override;

private:
    World* world_;
    Simulator* simulator_;
    TacticsController* tactics_;
};

} // namespace qrn
