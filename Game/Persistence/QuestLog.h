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
#include "Framework/Code/Common/Core/Vocabulary.h"

namespace qrn {

class InputArchive;
class OutputArchive;
class QuestLog;

// Where an objective of a quest stands; saved as its number.
#define QRN_OBJECTIVE_STATUS_WORDS(X)                                                                                  \
    X(Created, 0, nullptr)                                                                                             \
    X(Active, 1, nullptr)                                                                                              \
    X(GoalReached, 2, nullptr)                                                                                         \
    X(Reported, 3, nullptr)
QRN_VOCABULARY(ObjectiveStatus, int32_t, QRN_OBJECTIVE_STATUS_WORDS)

// How far the space map has shown a quest: New as created, PointerShown once the map console's
// pointer has flown in for it, Presented once the map has presented it. Saved as one byte.
#define QRN_QUEST_PRESENTATION_WORDS(X)                                                                                \
    X(New, 0, nullptr)                                                                                                 \
    X(PointerShown, 1, nullptr)                                                                                        \
    X(Presented, 2, nullptr)
QRN_VOCABULARY(QuestPresentation, int32_t, QRN_QUEST_PRESENTATION_WORDS)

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
        QuestPresentation PresentationState = QuestPresentation::New;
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
    // What the last list query (available quests, an encounter's quests) found; not saved.
    mutable std::vector<QuestStatePtr> QueryResults;

private:
    void EnsureAllQuests();
};

} // namespace qrn
