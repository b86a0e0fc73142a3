#pragma once
// Mission objectives; rules arrive later. Until then the events other members report are recorded.
#include "Game/Battle/StandInLog.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/World/Entity.h"

namespace qrn {

class Simulator;
class World;
struct FrameTime;

class MissionSimulator
{
public:
    MissionSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    MissionSimulator(const MissionSimulator&) = delete;
    MissionSimulator& operator=(const MissionSimulator&) = delete;

    void Update(const FrameTime&) {}
    // Starts the encounter of a quest that asks to begin at once; quests arrive later, so never.
    bool StartPendingQuestEncounter() { return false; }
    // A kill, use or pick-up; recorded under the type's word with the entity and the other id.
    void OnObjectiveEvent(ObjectiveType type, Entity::ID entity, Entity::ID other)
    {
        log.Record(WordOf(type), entity, {}, static_cast<float>(other.value));
    }

    StandInLog log;

private:
    [[maybe_unused]] Simulator* simulator_;
    [[maybe_unused]] World* world_;
};

} // namespace qrn
