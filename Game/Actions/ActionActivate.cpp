/*
 * Lets a unit use the object in front of it, or talk to or recruit a character. CanPerform looks
 * for the target and shows its prompt; OnSelected looks again, then uses the object or starts the
 * talk. A talk leaves talkTarget and approachPending for UpdatePerform, which keeps the action
 * running as long as a conversation is active. Once the input is frozen, Approach runs a single
 * time: it moves the unit to talking distance and sets facingGoal and facingDelay, by which
 * UpdatePerform later turns the unit.
 */
#include "Game/Actions/ActionActivate.h"

#include <cmath>
#include <optional>

#include "Game/Actions/ActionStep.h"
#include "Game/Actions/ActivateActionPort.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Items/ItemDefinition.h"
#include "Game/Definitions/Items/LootTables.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Navigation/MovePath.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/Rules/QuestAvailability.h"
#include "Game/World/Actor.h"
#include "Game/World/Graph.h"
#include "Game/World/World.h"
#include "Game/World/WorldCampaign.h"

namespace qrn {

namespace {

// The definition name of the map console, whose prompt sits at its own height.
constexpr const char* kMapConsoleName = "map_console";

bool IsRoaming(const World& world)
{
    // A world without a session does not count as roaming.
    return world.gameSession != nullptr && world.gameSession->GetGameState() == GameState::Roaming;
}

// The offer behind a price text: what it costs and what it asks for.
struct Offer
{
    std::int32_t price = 0;
    std::int32_t reputationNeeded = 0;
    mapped_const_string_ref requiredName;
};

// The price text of an offer for the campaign's money and reputation; empty when the offer asks
// for a quest the campaign has not completed.
std::string PriceText(const World& world, bool showVerb, const char* verbKey, const Offer& offer)
{
    const Persistent* campaign = CampaignOf(world);
    // Without a campaign no quest counts as completed, so an offer that asks for one gives no
    // text.
    if (!offer.requiredName.empty() && (campaign == nullptr || !IsQuestCompleted(offer.requiredName, campaign->Quests)))
        return {};
    // Without a campaign both values are 0, so a price above 0 shows in red.
    const std::int32_t reputation = campaign != nullptr ? campaign->Summary.ReputationEarned : 0;
    const std::int32_t money = campaign != nullptr ? campaign->Stash.Money : 0;
    return ActionActivate::ComposePriceText(showVerb, verbKey, offer.price, offer.reputationNeeded, reputation, money);
}

Actor* AsCharacter(GameObject& object)
{
    // The IsActor test is what makes the static cast valid.
    return object.IsActor() ? static_cast<Actor*>(&object) : nullptr;
}

iVector2 TileOf(const Actor& unit)
{
    // The tile of the graph node the unit is on comes first; off the graph its target tile stands
    // in.
    const GraphNode* node = unit.locomotion.node;
    return node != nullptr ? iVector2{node->tileX, node->tileY} : unit.GetTargetTile();
}

bool IsZero(const fpVector2& v)
{
    // An exact comparison is enough, as the zero vector is assigned as the mark for "no facing
    // goal".
    return v.x == 0.0f && v.y == 0.0f;
}

} // namespace

ActionActivate::~ActionActivate() = default;

std::string ActionActivate::ComposePriceText(bool showVerb, const std::string& verbKey, std::int32_t price,
                                             std::int32_t reputationNeeded, std::int32_t reputation, std::int32_t money)
{
    std::string text = showVerb ? Localize(verbKey) : std::string();
    // The colon only follows a verb; without one the text is the bare amount.
    const std::string separator = text.empty() ? std::string() : ": ";
    // Missing reputation hides the price: needing 10 with 4 shows a red 10 and no cost. With
    // enough reputation, a price of 50 is red at 30 money and plain at 50; a price of 0 leaves
    // just the verb.
    if (reputation < reputationNeeded) {
        text += separator + FormatLocalized("term_rep", RedText(std::to_string(reputationNeeded)));
    } else if (price > 0) {
        const std::string cost = std::to_string(price);
        text += separator + FormatLocalized("term_money", money < price ? RedText(cost) : cost);
    }
    return text;
}

fpVector2 ActionActivate::PromptPoint(const GameObject& object, const MenuDefinition& menu)
{
    const fpRect bounds = object.GetBounds();
    float y = bounds.y;
    // The two offsets exclude each other, and being a shop is tested before the console's name.
    if (object.GetDefinition().SpecialType == SmartObjectType::Shop)
        y += menu.ActionIndicatorOnTargetShopOffset;
    else if (object.GetDefinition().Name == kMapConsoleName)
        y += menu.ActionIndicatorOnTargetConsoleOffset;
    // Centred over the object: bounds from x 100 with width 40 give 120.
    return {bounds.x + bounds.width * 0.5f, y - kPromptRiseUnits};
}

// Besides answering, a successful test publishes the prompt to the HUD. The refusals after the
// base test leave `reason` empty, because the base call has just cleared it.
bool ActionActivate::CanPerform(const ActionContext& context)
{
    if (!Action::CanPerform(context))
        return false;
    Actor& unit = *context.unit;
    // No use while climbing, nor in the middle of a jump or fall unless the unit flies.
    if (unit.IsOnVerticalStep())
        return false;
    if (unit.IsOnAirborneStep() && !unit.GetActorDefinition().IsFlying)
        return false;
    ActivateActionPort* port = context.activate;
    if (port == nullptr || context.world == nullptr)
        return false;
    GameObject* target = port->FindActivationTarget(unit);
    if (target == nullptr)
        return false;
    const ActivatePrompt prompt = ComposePrompt(*context.world, *port, unit, *target);
    // ComposePrompt reports "nothing to do here" as an empty prompt, which makes the action
    // unavailable.
    if (prompt.verb.empty() && prompt.label.empty())
        return false;
    // The status HUD shows the verb with the "activate" button.
    context.world->activationText = prompt.verb;
    // Stays empty when there is no "default" menu or its switch is off; the prompt is then shown
    // without a point on the target.
    std::optional<fpVector2> at;
    const MenuDefinition* menu = TableOf<MenuDefinition>().Find("default");
    if (menu != nullptr && menu->ActionIndicatorOnTarget)
        at = PromptPoint(*target, *menu);
    port->ShowPrompt(prompt, at);
    return true;
}

ActivatePrompt ActionActivate::ComposePrompt(const World& world, ActivateActionPort& port, Actor& unit,
                                             GameObject& target)
{
    const MenuDefinition* menu = TableOf<MenuDefinition>().Find("default");
    // Without a menu definition the verb is shown.
    const bool showVerb = menu == nullptr || menu->ActionIndicatorShowVerb;
    ActivatePrompt prompt;
    // This branch is for characters while roaming and does not ask CanUse; in other modes a
    // character is handled like an object below.
    if (Actor* character = AsCharacter(target); character != nullptr && IsRoaming(world)) {
        const ExperienceState* record = world.GetCrewMember(*character);
        // The empty prompt returned here makes CanPerform refuse a character without a persona.
        if (record == nullptr || record->Persona == nullptr)
            return prompt;
        const PersonaDefinition& persona = *record->Persona;
        prompt.label = Localize(persona.LocalizedNameId.str());
        if (port.IsAvailableForActor(*character)) {
            // If the recruit's quest is not completed the verb is empty, but the name is already
            // set, so the prompt still appears.
            prompt.verb = PriceText(world, showVerb, "interact_recruit",
                                    {persona.RecruitCost, persona.RecruitReputation, persona.RecruitQuest});
        } else if (showVerb && port.CanTalkTo(*character)) {
            prompt.verb = Localize("interact_talk");
        }
        return prompt;
    }
    if (!port.CanUse(unit, target))
        return prompt;
    const GameObjectDefinition& definition = target.GetDefinition();
    if (definition.SpecialType == SmartObjectType::Shop) {
        const LootTableEntry& entry = world.GetShopItem(target, true);
        // A shop whose item is sold or missing falls through to the general name and "use" verb.
        if (entry.IsValid() && entry.Item != nullptr && !target.sold) {
            const LootInfo& loot = entry.Item->Loot;
            prompt.label = Localize(entry.Item->LocalizedNameId.str());
            prompt.verb = PriceText(world, showVerb, "interact_buy", {loot.Cost, loot.Reputation, loot.QuestRequired});
            return prompt;
        }
    }
    if (!definition.DisplayName.empty())
        prompt.label = Localize(definition.DisplayName.str());
    if (showVerb)
        prompt.verb = Localize("interact_use");
    return prompt;
}

void ActionActivate::OnSelected(ActionStep& step)
{
    // Reset first, so that the early returns below leave no approach pending from a previous
    // selection.
    talkTarget = Entity::ID();
    approachPending = false;
    ActivateActionPort* port = step.activate;
    if (port == nullptr || step.unit == nullptr)
        return;
    Actor& unit = *step.unit;
    GameObject* target = port->FindActivationTarget(unit);
    if (target == nullptr)
        return;
    Actor* character = AsCharacter(*target);
    if (character == nullptr) {
        // An object is used right here; no approach is set up for it.
        port->Use(unit, *target);
        return;
    }
    // Recruiting takes precedence over talking. If TalkTo declines, nothing is left pending.
    const ExperienceState* record = step.world->GetCrewMember(*character);
    if (record != nullptr && port->IsDefinitionAvailable(*record)) {
        port->AskToRecruit(*character);
    } else if (port->TalkTo(*character)) {
        character->talkedTo = true;
    } else {
        return;
    }
    // The id is kept instead of a pointer, because Approach runs in a later frame and looks the
    // character up again.
    talkTarget = character->id;
    approachPending = true;
}

void ActionActivate::UpdateSelected(float /*dt*/, ActionStep& step)
{
    // Finishes at once, without waiting for `ready` as the base class does.
    step.done = true;
}

void ActionActivate::UpdatePerform(float dt, ActionStep& step)
{
    ActivateActionPort* port = step.activate;
    Actor* unit = step.unit;
    // The end of the conversation ends the action. Clearing the goal keeps this facing from
    // carrying over into the next conversation.
    if (port == nullptr || unit == nullptr || !port->HasActiveConversation()) {
        step.done = true;
        facingGoal = fpVector2(0.0f, 0.0f);
        return;
    }
    step.done = false;
    if (approachPending) {
        // The conversation waits for the unit's approach until the input is frozen for it.
        port->HoldConversation(true);
        // Until the freeze begins the hold is renewed on each update and the approach stays
        // pending.
        if (step.world->inputFreezeMode == 0)
            return;
        port->HoldConversation(false);
        approachPending = false;
        Approach(*port, *step.world, *unit);
    }
    // The delay runs only while the unit has no path left, so it turns after arriving. Once the
    // delay is spent, a changed direction is set back on the next update for as long as the
    // conversation lasts.
    if (unit->locomotion.path.points.empty() && !IsZero(facingGoal) && !(unit->direction == facingGoal)) {
        facingDelay -= dt;
        if (facingDelay <= 0.0f)
            unit->direction = facingGoal;
    }
}

void ActionActivate::Approach(ActivateActionPort& port, World& world, Actor& unit)
{
    // Drops the walk in progress, so that the unit stays where it is unless StepAside gives it a
    // new path.
    unit.locomotion.path.Clear();
    Entity* found = world.registry.Find(talkTarget);
    Actor* character = found != nullptr && found->IsActor() ? static_cast<Actor*>(found) : nullptr;
    if (character == nullptr || character->locomotion.node == nullptr)
        return;
    const fpVector2 unitAt = unit.GetPosition();
    const fpVector2 characterAt = character->GetPosition();
    // Towards the character: a unit at x 100 and a character at 160 give (1, 0). Equal positions
    // give -1.
    facingGoal = fpVector2(unitAt.x < characterAt.x ? 1.0f : -1.0f, 0.0f);
    const iVector2 unitTile = TileOf(unit);
    const iVector2 characterTile = TileOf(*character);
    const float dx = static_cast<float>(unitTile.x - characterTile.x);
    const float dy = static_cast<float>(unitTile.y - characterTile.y);
    // The distance is cut to a whole number, so a diagonal neighbour (1.41) counts as 1 and is too
    // close, while two tiles apart is far enough.
    if (static_cast<std::int32_t>(std::sqrt(dx * dx + dy * dy)) <= 1) {
        // Too close to talk: step two links away on the unit's own side, else on the other.
        if (!StepAside(port, unit, characterTile, false)) {
            // StepAside reads the side from facingGoal, and a unit on the other side must look the
            // other way, so the goal is flipped before the second try. If that fails too the unit
            // stays, and the goal is flipped back.
            facingGoal = fpVector2(-facingGoal.x, 0.0f);
            if (!StepAside(port, unit, characterTile, true))
                facingGoal = fpVector2(-facingGoal.x, 0.0f);
        }
    }
    // Must follow the steps above, which may flip the goal. The character turns at once to face
    // the unit, whereas the unit itself waits for the delay.
    if (world.GetCrewMember(*character) != nullptr)
        character->direction = fpVector2(-facingGoal.x, -facingGoal.y);
    facingDelay = kFacingDelaySeconds;
}

// True means the step is settled, which includes an empty path when `emptyFails` is false. False
// sends Approach to the other side or makes it give up.
bool ActionActivate::StepAside(ActivateActionPort& port, Actor& unit, const iVector2& characterTile, bool emptyFails)
{
    // The unit's side is the one it faces away from.
    const std::int32_t side = facingGoal.x > 0.0f ? -1 : 1;
    // A goal of +1 means the character is to the right, so the search goes to side -1, the left.
    const std::optional<iVector2> goal = port.FindTileLinksAway(unit, characterTile, side, kStepAsideLinks);
    if (goal) {
        MovePath& path = unit.locomotion.path;
        // The path is written straight into the unit's locomotion and takes effect if accepted;
        // one with a drop link is refused.
        port.FindPathForActor(unit, *goal, path);
        // A first side without a path is no reason to try the other: the unit just stays.
        if (!path.HasDropLink() && !(emptyFails && path.points.empty()))
            return true;
    }
    // Reached without a goal tile or with a refused path; the unit is stopped so that it does not
    // walk that path.
    port.StopMovement(unit);
    return false;
}

} // namespace qrn
