#pragma once
// The battle member that drives mission objectives, the encounter's list and the lists of the
// quests played here: it finds their targets, starts them group by group, counts the events other
// members report, clears and completes them through "objective" steps, fills the objectives panel
// and completes quests whose objectives are done.
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/Persistence/QuestLog.h"
#include "Game/World/Entity.h"

namespace qrn {

class GameObject;
class PopulationContext;
class QuestDefinition;
class RoomInfo;
class Simulator;
class World;
struct FrameTime;

// One row of the objectives panel: what the HUD's list shows for a shown objective.
struct ObjectivePanelEntry
{
    std::int32_t row = 0;
    // The objective record's id: a line keeps it while rows above it come and go.
    std::int32_t key = 0;
    std::string name;
    std::string description;
    std::string icon;
    // (progress, required), or (what is left, 0) for a countdown.
    std::int32_t first = 0;
    std::int32_t second = 0;
};

// How long an "evacIntro" step shows its zone once the object played its activation (s).
inline constexpr float kEvacIntroSeconds = 1.5f;
// From this stage of the "evac" step on, the crew is leaving and no objective is shown.
inline constexpr std::int32_t kEvacLeavingStage = 3;

class MissionSimulator
{
public:
    // Listens to the session's node visits.
    MissionSimulator(Simulator& simulator, World& world);
    ~MissionSimulator();
    MissionSimulator(const MissionSimulator&) = delete;
    MissionSimulator& operator=(const MissionSimulator&) = delete;

    // ---- Set-up and mission flow ----
    // Checks the "kill" and "collect" objectives of the World and of the quests played here and asks
    // the population for their objects. AssertReleaseError "<name> objective must specify a target." or "... must have
    // a count > 0.".
    void AddEncounterObjectives(PopulationContext& context);
    // Once the enemy ship is built: targets, door rules, randomly opened doors; a "bar" mission
    // also begins at once.
    void StartObjectives();
    // Activates the next objectives of every list played here.
    void BeginMission();
    // Completes the quests of the encounter whose objectives are all complete (or that have none).
    void EndMission();
    // Builds at once, docked, the encounter of the first available quest marked "AutoStart";
    // whether one was built.
    bool StartPendingQuestEncounter();
    void Update(const FrameTime& frame);

    // ---- Events reported by the other members ----
    // A kill, use or pick-up of `entity`; `other` (the collector) gives the camera point when found.
    void OnObjectiveEvent(ObjectiveType type, Entity::ID entity, Entity::ID other);
    void CompleteScriptObjective(const std::string& text);
    // The conversation of the first active "speak" objective aimed at that definition.
    bool FindSpeakObjective(const std::string& definitionName, std::string& conversation);
    void ProgressSpeakObjective(Entity::ID actor, const std::string& conversation);
    void CompleteZoneObjective(const std::string& zoneName);
    void OnPlayerTurnEnd();
    void OnEvacConfirmed();

    // The one place where objectives count and clear; point (+inf, +inf) for none.
    void AdvanceObjective(const MissionObjectiveDefinition& definition, ObjectiveState& record, const fpVector2& point,
                          bool silent);

    // Whether the quest's objectives are played in the running encounter.
    bool IsQuestOfRunningEncounter(const QuestDefinition& quest) const;

    // The "missionProgress" debug command: the next update advances the first active quest objective.
    bool missionProgressRequested = false;
    // How many entries of the campaign's quest-loot list have been handled.
    std::int32_t questLootIndex = 0;
    // The "map_console" object found last; 0 for none.
    std::int32_t mapConsoleId = 0;
    // The objectives panel as the last update filled it, in tactics only.
    std::vector<ObjectivePanelEntry> panel;

private:
    struct QuestEntry
    {
        const QuestDefinition* definition;
        QuestState::StateType* state;
    };
    static std::vector<QuestEntry> ToEntries(const std::vector<QuestStatePtr>& states);
    // The campaign's quests; null without a campaign.
    QuestLog* Quests() const;
    // The available quests of the campaign, in its quest map's order.
    std::vector<QuestEntry> AvailableQuests() const;
    // The record lists of the available quests played in the running encounter, in quest order.
    std::vector<std::vector<ObjectiveState>*> RunningQuestLists() const;
    // The World's records first, then those of the quests played here.
    std::vector<std::vector<ObjectiveState>*> PlayedLists() const;
    static void AddObjectiveEntries(PopulationContext& context, const std::vector<ObjectiveState>& list);
    void CompleteQuest(const QuestDefinition& quest);
    bool IsRequestPending() const;
    // The entity's camera focus point; (+inf, +inf) when it does not exist.
    fpVector2 FocusPointOf(Entity::ID id) const;
    const RoomInfo* RoomOf(const Entity& entity) const;
    // Locks or unlocks, where they stand, the doors of the rooms that hold the record's targets.
    void SetRoomDoors(const ObjectiveState& record, bool locked);
    // Opens up to each room's "OpenDoors" of its doors, picked at random.
    void OpenRandomDoors();
    void BeginEvacuation(ObjectiveState& record, bool automatic);
    void AdvanceFirstQuestObjective();
    bool ShowTargetPointers(const ObjectiveState& record, const MissionObjectiveDefinition& definition);
    GameObject* FindMapConsole();
    void ActivateObjectives(std::vector<ObjectiveState>& list);
    void BeginObjective(ObjectiveState& record);
    void ComputeRequired(ObjectiveState& record, const std::vector<ObjectiveState>& list);
    void CollectTargets(std::vector<ObjectiveState>& list);
    void UpdateGroupProgress(ObjectiveState& record);
    void OnNodeEvent(const std::string& node);
    // Every active record of that type (and, when given, that "Target") advances without a point.
    void AdvanceAll(ObjectiveType type, const char* target);
    // Doors, door icons and locks of the rooms that hold the targets of every list played here.
    void ApplyDoorRules();
    void ApplyDoorRules(const ObjectiveState& record);
    void UpdateEvacIntro();
    void UpdateObjectiveStep(float dt);
    // Step 5 of the update; whether it ran, and whether it showed a pointer.
    bool UpdatePanel(bool& pointerShown);
    void UpdateMapConsolePointer();
    void UpdateQuestLoot();

    Simulator* simulator_;
    World* world_;
    EventConnection nodeConnection_;
};

} // namespace qrn
