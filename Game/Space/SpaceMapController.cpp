/*
 * Prepares a territory's node graph and keeps it in step with the campaign: it loads the nodes and
 * exits, measures the bounds, locks nodes held by quests, sums reputation and places quest
 * markers. Results go into the map's nodes, the session's totals and the world, where newly opened
 * gates and new quests queue camera tour points and hold interaction. The methods that work on the
 * map need the world's session to be set. RefreshNodes clears the pointer flags that
 * UpdateQuestMarkers sets, so it has to run first for old markers to go.
 */
#include "Game/Space/SpaceMapController.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Definitions/Mission/SpaceCharacterDefinition.h"
#include "Game/Definitions/Mission/SpaceLocationDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/CampaignReputation.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Rules/QuestAvailability.h"
#include "Game/Space/SpaceMapGraph.h"
#include "Game/Space/SpaceStatusPort.h"
#include "Game/Space/SpaceWorld.h"

namespace qrn {

namespace {

// A quest holds its node back until it is completed or unlocked.
bool IsQuestOpen(const QuestState::StateType& state, const QuestLog& quests)
{
    // Tested before the definition is looked up, so a finished quest counts as open even if its
    // definition is locked or can't be found.
    if (state.Completed)
        return true;
    const QuestDefinition* definition = QuestDefinition::Find(state.Name.str());
    if (definition == nullptr || definition->ActiveLocked)
        return false;
    return definition->UnlockedBy == "" || IsQuestCompleted(definition->UnlockedBy, quests);
}

// The look that draws the node: its encounter's, else that of the location named like it.
const SpaceCharacterDefinition* NodeCharacter(const SpaceMapNode& node)
{
    mapped_const_string_ref character;
    // The location is asked only when the node has no encounter; an encounter without a definition
    // does not fall back to it.
    if (!node.encounter.empty()) {
        if (const EncounterDefinition* encounter = EncounterDefinition::Find(node.encounter))
            character = encounter->SpaceCharacter;
    } else if (const SpaceLocationDefinition* location = TableOf<SpaceLocationDefinition>().Find(node.name)) {
        character = location->SpaceCharacter;
    }
    return character == "" ? nullptr : SpaceCharacterDefinition::Find(character.str());
}

} // namespace

std::string SpaceMapController::LocationOf(const std::string& encounter)
{
    // Encounters that share a location give the same name here, which lets progress and quests be
    // looked up by place. An unknown encounter's name is returned unchanged.
    const EncounterDefinition* definition = EncounterDefinition::Find(encounter);
    return definition != nullptr ? definition->SharedLocationName.str() : encounter;
}

SpaceMapController::SpaceMapController(SpaceWorld& world, AssetHandler* assets) : world_(&world), assets_(assets)
{
    // The session has to be on the world before construction for its progress event to reach the
    // recount. The event passes false for checkGates, so it leaves the session's stored totals
    // alone.
    if (world.session != nullptr)
        progressChanged_ = world.session->progressChanged.Connect(
            [this](bool updateAchievements) { RecountReputation(updateAchievements, false); });
}

const TerritoryDefinition* SpaceMapController::FindTerritoryOrFirst(const std::string& territory)
{
    // An unknown name still yields a territory, the first in the table. Null comes back only when
    // the table is empty, so callers have to check for it.
    if (const TerritoryDefinition* found = TerritoryDefinition::Find(territory))
        return found;
    const DefinitionTable<TerritoryDefinition>& table = TableOf<TerritoryDefinition>();
    LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
            "Territories: no territory '" + territory + "'; " +
                (table.size() > 0 ? "the first one, '" + table.At(0).Name.str() + "', is used" : "none to use"));
    return table.size() > 0 ? &table.At(0) : nullptr;
}

void SpaceMapController::LoadTerritoryGraph(const std::string& territory)
{
    SpaceMapState& map = world_->session->spaceMap;
    const TerritoryDefinition* definition = FindTerritoryOrFirst(territory);
    // The map is emptied when nothing can be loaded, so the previous territory's nodes don't
    // linger. The bounds are updated in both cases.
    if (definition == nullptr || assets_ == nullptr) {
        map.Clear();
    } else {
        SpaceMapGraph::LoadTerritory(map, definition->Map.str(), *assets_);
        map.BuildExits(definition->ExitDestinations);
    }
    UpdateMapBounds();
}

SpaceMapNode* SpaceMapController::FindArrivalNode(const std::string& node, const std::string& startNode) const
{
    SpaceMapState& map = world_->session->spaceMap;
    // The named node is preferred, then the start node, then the first in the list; null means
    // that the map has no nodes.
    if (SpaceMapNode* named = map.FindNodeByName(node))
        return named;
    if (SpaceMapNode* start = map.FindNodeByName(startNode))
        return start;
    return map.GetNodes().empty() ? nullptr : &map.GetNodes().front();
}

void SpaceMapController::UpdateMapBounds()
{
    // Both corners start at the origin, so the box includes it: nodes at x 100 and 300 give low 0
    // and high 300, a width of 300 plus two margins. A map without nodes gets the margins alone.
    fpVector2 low;
    fpVector2 high;
    for (const SpaceMapNode& node : world_->session->spaceMap.GetNodes()) {
        low = fpVector2(std::min(low.x, node.position.x), std::min(low.y, node.position.y));
        high = fpVector2(std::max(high.x, node.position.x), std::max(high.y, node.position.y));
    }
    world_->bounds = fpRect(low.x - kBoundsMarginX, low.y - kBoundsMarginY, high.x - low.x + 2.0f * kBoundsMarginX,
                            high.y - low.y + 2.0f * kBoundsMarginY);
}

void SpaceMapController::ResetSearch()
{
    // The search keeps its working values in the shared nodes, so those of an earlier search must
    // be wiped before a new one starts.
    for (SpaceMapNode& node : world_->session->spaceMap.GetNodes()) {
        node.searchPrevious = nullptr;
        node.searchCost = 0.0f;
        node.searchClosed = false;
    }
}

void SpaceMapController::ClearReachable()
{
    for (SpaceMapNode& node : world_->session->spaceMap.GetNodes()) {
        node.reachable = false;
        // Full access lifts blocking as well. Nothing here sets the flag again, so switching full
        // access off does not bring it back through this call.
        if (fullAccess)
            node.blocking = false;
    }
}

void SpaceMapController::RefreshNodes()
{
    GameSession& session = *world_->session;
    if (!session.persistent)
        return;
    const QuestLog& quests = session.persistent->Quests;
    for (SpaceMapNode& node : session.spaceMap.GetNodes()) {
        node.questPointer = false;
        // This has to come first, because the location and the quest query below read
        // node.encounter, which the call may replace.
        if (!node.encounter.empty())
            FollowQuestReplacement(node.baseEncounter, quests, node.encounter);
        if (fullAccess) {
            node.questLocked = false;
            continue;
        }
        const std::string location = node.encounter.empty() ? node.name : LocationOf(node.encounter);
        // The list is the log's shared query list: copy before asking anything else.
        const std::vector<QuestStatePtr> holders =
            CollectQuestsForEncounter(quests, location, node.encounter, false, false);
        // A node is locked when quests hold it and none of them is open. With no holders it is
        // free, and with two holders one open quest is enough. A null entry counts as not open.
        node.questLocked =
            !holders.empty() && std::none_of(holders.begin(), holders.end(), [&](const QuestStatePtr& q) {
                return q != nullptr && IsQuestOpen(*q, quests);
            });
    }
}

void SpaceMapController::RecountReputation(bool updateAchievements, bool checkGates)
{
    GameSession& session = *world_->session;
    if (!session.persistent)
        return;
    Persistent& campaign = *session.persistent;
    std::vector<SpaceMapNode>& nodes = session.spaceMap.GetNodes();
    int32_t total = 0;
    int32_t obtainable = 0;
    // Several encounters may feed one achievement counter, so the sums are gathered first and
    // posted once each: encounters with 2 and 3 earned on the same counter post 5.
    std::vector<std::pair<std::string, int32_t>> counters;
    for (const SpaceMapNode& node : nodes) {
        if (node.encounter.empty())
            continue;
        const EncounterDefinition* encounter = EncounterDefinition::Find(node.encounter);
        if (encounter == nullptr || encounter->MissionType != MissionType::Tolva)
            continue;
        // Progress is filed under the shared location name. The available amount is refreshed from
        // the definition on each recount, while the earned amount is only read.
        EncounterProgress& record = campaign.Encounters[encounter->SharedLocationName.str()];
        record.ReputationAvailable = ObtainableReputation(*encounter);
        total += record.ReputationEarned;
        obtainable += record.ReputationAvailable;
        if (updateAchievements && encounter->ReputationAchievementCounter != "") {
            const std::string counter = encounter->ReputationAchievementCounter.str();
            auto found = std::find_if(counters.begin(), counters.end(),
                                      [&counter](const auto& entry) { return entry.first == counter; });
            if (found == counters.end())
                counters.emplace_back(counter, record.ReputationEarned);
            else
                found->second += record.ReputationEarned;
        }
    }
    if (updateAchievements)
        for (const auto& [counter, sum] : counters)
            Achievements::UpdateCounter(counter.c_str(), sum, false, true);
    if (checkGates) {
        // The stored total is the baseline for finding gates that have just been reached. Recounts
        // without checkGates don't touch it, so a rise they see is still found by the next checked
        // one.
        const int32_t before = session.territoryReputation;
        if (total != before) {
            for (const SpaceMapNode& node : nodes) {
                // Picks reachable nodes whose requirement lies above the old total and no higher
                // than the new one: going from 4 to 7 picks 5 and 7, but not 4 or 8. A falling
                // total picks none.
                if (!node.reachable || node.requiredReputation <= before || node.requiredReputation > total)
                    continue;
                // A new tour starts at the ship; if points are already queued, the node is simply
                // added behind them.
                if (world_->tourPoints.empty()) {
                    world_->holdInteraction = true;
                    world_->tourPoints.push_back(GetShipPosition());
                }
                world_->tourPoints.push_back(node.position);
            }
        }
        session.territoryReputation = total;
        session.territoryReputationMax = obtainable;
    }
    // Looked up without the first-territory fallback, so an unknown territory posts no total under
    // another one's counter.
    const TerritoryDefinition* territory = TerritoryDefinition::Find(campaign.CurrentTerritory);
    if (updateAchievements && territory != nullptr && territory->ReputationAchievementCounter != "")
        Achievements::UpdateCounter(territory->ReputationAchievementCounter.c_str(), total, false, true);
    // This part runs whichever flags were passed. Gates the campaign has unlocked are matched by
    // node id within the current territory, and the flag is only ever cleared here, not set.
    const auto unlocked = campaign.UnlockedGates.find(campaign.CurrentTerritory);
    if (unlocked == campaign.UnlockedGates.end())
        return;
    for (SpaceMapNode& node : nodes)
        if (std::find(unlocked->second.begin(), unlocked->second.end(), node.id) != unlocked->second.end())
            node.gate = false;
}

void SpaceMapController::UpdateQuestMarkers()
{
    GameSession& session = *world_->session;
    // Leaving before the loop keeps the presentation states as they are, so waiting quests can
    // still be presented by a later call.
    if (world_->transitionState == 1 || !session.persistent)
        return;
    Persistent& campaign = *session.persistent;
    SpaceMapState& map = session.spaceMap;
    // The log's query list is refilled by later lookups: keep a copy.
    const std::vector<QuestStatePtr> available = GetAvailableQuests(campaign.Quests);
    for (const QuestStatePtr& quest : available) {
        const QuestDefinition* definition = quest != nullptr ? QuestDefinition::Find(quest->Name.str()) : nullptr;
        if (definition == nullptr || definition->ActiveLocked || definition->Encounter == "")
            continue;
        // A quest set in another territory is marked at the exit leading there, others at their
        // encounter's node. If no node is found, the quest is skipped and stays unpresented.
        SpaceMapNode* node = definition->Territory != "" && definition->Territory.str() != campaign.CurrentTerritory
                                 ? map.FindExitNodeTo(definition->Territory.str())
                                 : FindNodeByEncounter(definition->Encounter.str());
        if (node == nullptr)
            continue;
        const SpaceCharacterDefinition* character = NodeCharacter(*node);
        const fpVector2 pointerOffset = character != nullptr ? character->PointerOffset : fpVector2();
        const fpVector2 offset = character != nullptr ? character->Offset : fpVector2();
        // The pointer is shown again on each call, unlike the presentation below, which happens
        // once per quest. The node's flag is set even when there is no status port.
        if (definition->Pointer != "") {
            node->questPointer = true;
            if (status != nullptr)
                status->ShowPointer(definition->Pointer.str(), quest->Name.str(), node->position + pointerOffset);
        }
        // One tour is queued at a time. The first new quest with a pointer fills tourPoints, so
        // the quests after it in this loop stay unpresented until a later call finds the list
        // empty.
        if (quest->PresentationState == QuestPresentation::Presented || !world_->tourPoints.empty())
            continue;
        quest->PresentationState = QuestPresentation::Presented;
        if (node->questPointer) {
            world_->holdInteraction = true;
            world_->tourPoints.push_back(GetShipPosition());
            world_->tourPoints.push_back(node->position + offset);
        }
        // A conversation that is already pending is not overwritten.
        if (definition->MapConversation != "" && campaign.PendingConversation == "") {
            world_->holdInteraction = true;
            campaign.PendingConversation = definition->MapConversation;
        }
    }
}

SpaceMapNode* SpaceMapController::FindNodeByEncounter(const std::string& name) const
{
    // The first node in list order that matches by name, encounter or shared location wins, so a
    // shared location on an early node beats an exact name on a later one.
    for (SpaceMapNode& node : world_->session->spaceMap.GetNodes()) {
        if (node.name == name)
            return &node;
        if (node.encounter.empty())
            continue;
        if (node.encounter == name)
            return &node;
        const EncounterDefinition* encounter = EncounterDefinition::Find(node.encounter);
        if (encounter != nullptr && encounter->SharedLocationName.str() == name)
            return &node;
    }
    return nullptr;
}

fpVector2 SpaceMapController::GetExitDirection(const SpaceMapNode* node) const
{
    if (node == nullptr)
        return {};
    const SpaceMapState& map = world_->session->spaceMap;
    const std::vector<SpaceMapEdge> edges = map.CollectEdges(node->id);
    if (edges.empty())
        return {};
    // The node may be at either end of the edge, so the other end is taken: for node 7, the edge
    // (3, 7) leads to 3. Only the first edge sets the direction.
    const SpaceMapNode* other =
        map.FindNodeById(edges.front().first == node->id ? edges.front().second : edges.front().first);
    // Two nodes at the same spot give no direction to normalize, so the result is the zero vector,
    // as it is for a null node or one without edges.
    if (other == nullptr || other->position == node->position)
        return {};
    return (other->position - node->position).Normalized();
}

fpVector2 SpaceMapController::GetShipPosition() const
{
    // Without a player ship the camera's position stands in, so a tour starts from the current
    // view.
    return world_->playerShip != nullptr ? world_->playerShip->position : world_->camera.position;
}

} // namespace qrn
