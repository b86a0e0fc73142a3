#pragma once
// One mission the space map can offer: its ship, alarm schedule,
// reinforcements, objectives, loot and recruits.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Definitions/Base/AnchorCorner.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Mission/LevelGenerationSettings.h"
#include "Game/Definitions/Mission/PatchEntry.h"

namespace qrn {

#define QRN_MISSION_TYPE_WORDS(X)                                                                                      \
    X(None, 0, "none")                                                                                                 \
    X(Tolva, 1, "tolva")                                                                                               \
    X(Bar, 2, "bar")
QRN_VOCABULARY(MissionType, int32_t, QRN_MISSION_TYPE_WORDS)

#define QRN_EVAC_MODE_WORDS(X)                                                                                         \
    X(Farthest, 0, "farthest")                                                                                         \
    X(Deepest, 1, "deepest")                                                                                           \
    X(Random, 2, "random")
QRN_VOCABULARY(EvacMode, int32_t, QRN_EVAC_MODE_WORDS)

// The alarm steps, by element name.
#define QRN_ALARM_EVENT_TYPE_WORDS(X)                                                                                  \
    X(Reinforcements, 0, "Reinforcements")                                                                             \
    X(SelfDestruct, 1, "SelfDestruct")                                                                                 \
    X(WakeTurrets, 2, "WakeTurrets")                                                                                   \
    X(Timer, 3, "Timer")                                                                                               \
    X(WaitForAlarm, 4, "WaitForAlarm")                                                                                 \
    X(Stop, 5, "Stop")
QRN_VOCABULARY(AlarmEventType, int32_t, QRN_ALARM_EVENT_TYPE_WORDS)

#define QRN_REINFORCEMENT_POSITION_WORDS(X)                                                                            \
    X(Random, 0, "random")                                                                                             \
    X(Nearest, 1, "nearest")                                                                                           \
    X(Farthest, 2, "farthest")
QRN_VOCABULARY(ReinforcementPosition, int32_t, QRN_REINFORCEMENT_POSITION_WORDS)

struct AlarmEvent
{
    AlarmEventType Type = AlarmEventType::Reinforcements;
    std::string Label;
    int32_t Value = 0; // the tier of a Reinforcements step, the rounds of a Timer
};

struct ReinforcementTier
{
    int32_t Tier = 0;
    int32_t DisplayTier = 0;
    int32_t Doors = 0;
    float StartUnits = 0.0f;
    float RoundUnits = 0.0f;
    ReinforcementPosition Position = ReinforcementPosition::Random;
    std::vector<PatchEntry> Entries;
    int32_t SpecificPriority = 0;
};

struct EncounterObjective
{
    mapped_const_string_ref Name; // a mission objective
    int32_t Group = 0;            // index of the Group element, from 0
};

// The mission type words; anything else is None.
MissionType ParseMissionType(const char* text);

// The most crew places a mission offers: each is a row of the crew choice, an icon of the briefing and
// a free tile the boarding zone looks for.
inline constexpr int32_t kMaxCharacterLimit = 32;

class EncounterDefinition : public DefinitionBase_AutoDecl<EncounterDefinition>,
                            public DefinitionLookup<EncounterDefinition>
{
public:
    mapped_const_string_ref Bundle;
    mapped_const_string_ref LocalizedNameId;
    mapped_const_string_ref LocalizedDescId;
    mapped_const_string_ref Faction;
    qrn::MissionType MissionType = qrn::MissionType::None;
    mapped_const_string_ref SpaceCharacter;
    mapped_const_string_ref QuestReplacement;          // a quest
    mapped_const_string_ref QuestReplacementEncounter; // offered once that quest is completed
    mapped_const_string_ref AchievementUnlocked;
    mapped_const_string_ref ReputationAchievementCounter;
    mapped_const_string_ref SharedLocationName; // key of the place's campaign record
    qrn::EvacMode EvacMode = qrn::EvacMode::Farthest;
    float EvacAmount = 0.0f;
    int32_t ExpRewardBase = 0;
    int32_t ExpRewardLoot = 0;
    bool IsChallenge = false;
    int32_t GenerationWeight = 1;
    mapped_const_string_ref SpawnGroup;
    int32_t CharacterLimit = 4; // 1 to kMaxCharacterLimit
    bool Persistent = false;
    bool SkipsTutorial = false;
    bool CanRestart = false;
    bool DockedFromStart = false;
    bool DisableStartBark = false;
    bool TurretsActive = false;
    bool AlarmActive = false;
    bool ManualSpawnTrigger = false;
    std::vector<AlarmEvent> AlarmEvents;
    std::vector<ReinforcementTier> Reinforcements;
    mapped_const_string_ref MusicTension;
    mapped_const_string_ref MusicCombat;
    float CrossfadeDistance = 0.0f;
    mapped_const_string_ref StartConversation;
    mapped_const_string_ref EndConversation;
    std::vector<EncounterObjective> MissionObjectives;
    std::vector<mapped_const_string_ref> MasterLoot; // addressed by position
    std::vector<mapped_const_string_ref> Recruits;
    AnchorCorner SpaceMapUIOffset = AnchorCorner::BottomRight;
    LevelGenerationSettings GeneratorDefinition;

    void Read(pugi::xml_node element) override;

    // The first tier with that key, else a shared tier whose values are all 0.
    const ReinforcementTier& GetReinforcements(int32_t tier) const;
};

QRN_DECLARE_DEFINITION_TABLE(EncounterDefinition);

// The encounter of a name that the data guarantees.
inline constexpr auto GetEncounterByName = &EncounterDefinition::Get;

// The encounter offered in place of `name`: while the current encounter has a
// replacement quest that is completed, its replacement encounter is taken, at
// most 10 times (so a cycle ends). `changed` tells whether the result differs.
mapped_const_string_ref ResolveEncounterReplacement(mapped_const_string_ref name,
                                                    const std::function<bool(const char* quest)>& isQuestCompleted,
                                                    bool* changed = nullptr);

} // namespace qrn
