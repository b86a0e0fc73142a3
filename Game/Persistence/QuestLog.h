#pragma once
// The campaign's quest block: one state per quest definition, with the
// mission objectives each quest currently holds.
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/StringPool.h"

namespace qrn {

class InputArchive;
class OutputArchive;
class QuestLog;

// Where an objective of a quest stands; saved as its number.
enum class ObjectiveStatus : int32_t
{
    Created = 0,
    Active = 1,
    GoalReached = 2,
    Reported = 3,
};

struct ObjectiveState
{
    mapped_const_string_ref Name;
    uint32_t Id = 0;
    ObjectiveStatus State = ObjectiveStatus::Created;
    int32_t Group = 0;
    int32_t Progress = 0;
    int32_t Count = 0;
    bool Hidden = false;
    std::vector<int32_t> Targets;
    float PositionX = std::numeric_limits<float>::infinity();
    float PositionY = std::numeric_limits<float>::infinity();

    void Write(OutputArchive& archive) const;
    // "Invalid objective definition", "Invalid objective state".
    void Read(InputArchive& archive);
};

struct QuestState
{
    struct StateType
    {
        mapped_const_string_ref Name;
        bool Completed = false;
        int32_t PresentationState = 0; // 0, 1 or 2
        std::vector<ObjectiveState> Objectives;

        void Write(OutputArchive& archive) const;
        // "Invalid quest definition", "Invalid quest presentation state".
        void Read(InputArchive& archive);
    };

    // Not completed, not presented, only the quest's first objective.
    static void Reset(StateType& state, QuestLog& log);
    // Appends an objective of a known mission objective with the next id;
    // an unknown name adds nothing.
    static void AddObjective(QuestLog& log, const char* objectiveName, int32_t group,
                             std::vector<ObjectiveState>& objectives);
};

using QuestStatePtr = std::shared_ptr<QuestState::StateType>;

class QuestLog
{
public:
    // A state for every quest definition; AssertReleaseError
    // "No quest definitions." when there is none.
    QuestLog();

    static void EnsureQuest(QuestLog& log, mapped_const_string_ref questName);
    // Null when the name is not in the log.
    static QuestStatePtr Find(const QuestLog& log, mapped_const_string_ref questName);
    // Next objective id; 0 is skipped when the counter wraps.
    uint32_t TakeObjectiveId();

    void Write(OutputArchive& archive) const;
    // Saved states are kept; quests the definitions gained get fresh ones.
    void Read(InputArchive& archive);

    std::unordered_map<mapped_const_string_ref, QuestStatePtr> Quests;
    uint32_t NextObjectiveId = 0;

private:
    void EnsureAllQuests();
};

} // namespace qrn
