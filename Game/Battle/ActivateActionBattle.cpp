/*
 * Connects the activate action to the battle: it finds what a unit could use or talk to on its
 * target tile, tests and performs the use, and starts the talk or the recruiting. It keeps no
 * state besides three borrowed pointers, so an answer reflects the world at the time of the call.
 * The game state decides the reach: while roaming, characters also count as targets and CanUse
 * tests a wider trigger mask. Holding a conversation and stepping aside work on the sequence queue
 * and the tile graph instead.
 */
#include "Game/Battle/ActivateActionBattle.h"

#include <vector>

#include "Game/Actions/ActionActivate.h"
#include "Game/Battle/AvailabilitySimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/CrewSimulator.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Battle/InteractionSimulator.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/Graph.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The interaction triggers a unit uses things by: the tactics use alone, or every trigger while
// roaming the own ship.
constexpr std::int32_t kTacticsUseTriggers = 2;
constexpr std::int32_t kAllUseTriggers = 7;
// The input whose glyph goes with the prompt's verb.
constexpr const char* kActivateInput = "activate";

// Without a game session the answer is false, so the tactics rules apply.
bool IsRoaming(const World& world)
{
    return world.gameSession != nullptr && world.gameSession->GetGameState() == GameState::Roaming;
}

} // namespace

ActivateActionBattle::ActivateActionBattle(World& world, Simulator& simulator, TacticsController& tactics)
    : world_(&world), simulator_(&simulator), tactics_(&tactics)
{}

GameObject* ActivateActionBattle::FindActivationTarget(Actor& unit)
{
    const iVector2 tile = unit.GetTargetTile();
    // An interactable object wins over a character on the same tile, in either game state.
    if (GameObject* object = tactics_->FindInteractableAtTile(tile, unit))
        return object;
    if (!IsRoaming(*world_))
        return nullptr;
    // The occupant query also finds covers and crates: only a character counts.
    GameObject* occupant = tactics_->GetActorAtTile(tile, &unit, false);
    return occupant != nullptr && occupant->IsActor() ? occupant : nullptr;
}

bool ActivateActionBattle::CanUse(Actor& unit, GameObject& object)
{
    // 7 is 4 + 2 + 1, so it contains the bit of 2: roaming widens the tactics mask rather than
    // replacing it.
    const std::int32_t triggers = IsRoaming(*world_) ? kAllUseTriggers : kTacticsUseTriggers;
    return tactics_->GetStandIns().interaction->CanInteract(&unit, object, triggers, true, true, false);
}

void ActivateActionBattle::Use(Actor& unit, GameObject& object)
{
    // The same interaction call as in CanUse, with the fifth argument false. Its result is
    // dropped, so a caller that needs an answer has to ask CanUse beforehand.
    tactics_->GetStandIns().interaction->CanInteract(&unit, object, kAllUseTriggers, true, false, false);
}

bool ActivateActionBattle::IsAvailableForActor(const Actor& character) const
{
    return simulator_->GetAvailabilitySimulator().IsAvailableForActor(character);
}

bool ActivateActionBattle::IsDefinitionAvailable(const ExperienceState& record) const
{
    return simulator_->GetAvailabilitySimulator().IsDefinitionAvailable(record);
}

bool ActivateActionBattle::CanTalkTo(const Actor& character) const
{
    return tactics_->GetStandIns().conversations->CanTalkTo(character);
}

bool ActivateActionBattle::TalkTo(Actor& character)
{
    ConversationSimulator& conversations = *tactics_->GetStandIns().conversations;
    // The second call, with type None, is reached only when the once-per-encounter one returns
    // false. At most one of the two succeeds, and the result is true if either did.
    return conversations.TalkTo(character.id, PersonaConversationType::OncePerEncounter, ConversationPostTrigger::None,
                                false) ||
           conversations.TalkTo(character.id, PersonaConversationType::None, ConversationPostTrigger::None, false);
}

void ActivateActionBattle::AskToRecruit(Actor& character)
{
    simulator_->GetCrewSimulator().AskToRecruit(static_cast<std::int32_t>(character.id.value));
}

void ActivateActionBattle::ShowPrompt(const ActivatePrompt& prompt, const std::optional<fpVector2>& at)
{
    IUserInterface* ui = simulator_->GetUserInterface();
    if (ui == nullptr)
        return;
    // The open space map covers the ship: a prompt of the object the unit stands at would float
    // over the map, and its key belongs to the map.
    if (world_->gameSession != nullptr && world_->gameSession->mapOpen)
        return;
    // The verb comes first and carries the input for its glyph; the label follows with an empty
    // input name. With both texts empty, an empty list still goes to the user interface.
    std::vector<ButtonPrompt> prompts;
    if (!prompt.verb.empty())
        prompts.push_back({prompt.verb, kActivateInput, 1.0f});
    if (!prompt.label.empty())
        prompts.push_back({prompt.label, std::string(), 1.0f});
    if (at)
        ui->ShowButtonPromptsAt(prompts, *at);
    else
        ui->ShowButtonPrompts(prompts);
}

bool ActivateActionBattle::HasActiveConversation() const
{
    return FindActiveConversation(world_->sequenceQueue) != nullptr;
}

void ActivateActionBattle::HoldConversation(bool hold)
{
    // Without an active conversation the request has no effect and is not remembered, so a hold
    // has to be set while one is active.
    if (SequenceConversation* conversation = FindActiveConversation(world_->sequenceQueue))
        conversation->actionHold = hold;
}

// Follows the graph's links sideways, one per round, instead of adding dx to the tile. From tile
// (4, 3) with dx 1 and links 2, two links that lead one tile over give (6, 3). With links 0 the
// start tile itself comes back, provided it has a node.
std::optional<iVector2> ActivateActionBattle::FindTileLinksAway(Actor& unit, const iVector2& tile, std::int32_t dx,
                                                                std::int32_t links)
{
    GraphNode* node = simulator_->GetTileMapSimulator().GetNode(tile);
    const auto blocked = static_cast<std::uint32_t>(ToNumber(unit.GetActorDefinition().PathBlock));
    for (std::int32_t i = 0; i < links && node != nullptr; ++i) {
        const Link* link = LocomotionSimulator::FindLinkInDirection(*node, blocked, dx, 0);
        node = link != nullptr ? link->to : nullptr;
    }
    // Either the start tile has no node or a link was missing on the way; a walk that got only
    // part of the distance is not returned.
    if (node == nullptr)
        return std::nullopt;
    return iVector2{node->tileX, node->tileY};
}

void ActivateActionBattle::FindPathForActor(Actor& unit, const iVector2& goal, MovePath& out)
{
    tactics_->GetLocomotion().FindPathForActor(0, unit, goal, out);
}

void ActivateActionBattle::StopMovement(Actor& unit)
{
    tactics_->GetLocomotion().ClearPath(unit);
}

} // namespace qrn
