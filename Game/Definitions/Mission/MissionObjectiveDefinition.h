#pragma once
// One goal of a mission: its kind, target, count, presentation, rewards and
// the event actions run as it progresses and completes.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Definitions/Base/EventAction.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

#define QRN_OBJECTIVE_TYPE_WORDS(X)                                                                                    \
    X(Kill, 0, "kill")                                                                                                 \
    X(KillAny, 1, "kill_any")                                                                                          \
    X(Collect, 2, "collect")                                                                                           \
    X(CollectAny, 3, "collect_any")                                                                                    \
    X(Script, 4, "script")                                                                                             \
    X(Activate, 5, "activate")                                                                                         \
    X(Speak, 6, "speak")                                                                                               \
    X(Wait, 7, "wait")                                                                                                 \
    X(Zone, 8, "zone")                                                                                                 \
    X(Evacuate, 9, "evacuate")                                                                                         \
    X(EvacuateAuto, 10, "evacuate_auto")                                                                               \
    X(Group, 11, "group")
QRN_VOCABULARY(ObjectiveType, int32_t, QRN_OBJECTIVE_TYPE_WORDS)

// Whole, case-sensitive words; anything else is kill_any.
ObjectiveType ParseObjectiveType(const char* text);
// The word of a type; "" for a value outside the vocabulary.
const char* GetObjectiveTypeName(int32_t type);

// The objective's entry in mission lists.
struct MissionItem
{
    std::string Name; // the definition's own name unless the element gives one
    std::string Icon;
    std::string Requires;
    int32_t Difficulty = 0;
    bool Hidden = false;
    bool Countdown = false; // show what is still missing instead of progress
    std::unordered_set<std::string> ExclusionGroups;
};

// Events run when progress reaches Count; a negative Count runs on every step.
struct ObjectiveProgressEvents
{
    int32_t Count = -1;
    std::vector<EventAction> Events;
};

class MissionObjectiveDefinition : public DefinitionBase_AutoDecl<MissionObjectiveDefinition>,
                                   public DefinitionLookup<MissionObjectiveDefinition>
{
public:
    ObjectiveType Type = ObjectiveType::KillAny;
    mapped_const_string_ref Target;
    mapped_const_string_ref String;
    mapped_const_string_ref Description;
    mapped_const_string_ref Pointer; // a pointer definition
    int32_t Count = 0;
    bool CanBlockUndock = false;
    bool PointerVisibleThroughFOW = false;
    bool LockedRoom = false;
    bool DisableOpenDoors = false;
    bool DoorIcon = false;
    bool Hidden = false;
    bool Reveal = false; // a hidden objective shows once activated
    bool SkipCameraFocus = false;
    int32_t Reputation = 0;
    int32_t ExpReward = 0;
    qrn::MissionItem MissionItem;
    std::vector<EventAction> OnComplete;
    std::vector<ObjectiveProgressEvents> OnProgress; // sorted by Count

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(MissionObjectiveDefinition);

// The objective of a name that the data guarantees.
inline constexpr auto GetObjectiveByName = &MissionObjectiveDefinition::Get;

} // namespace qrn
