#pragma once
// The fixed identity of a crew character: names, pictures, voice, recruit
// terms, station, conversations by occasion and perks level by level.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

enum PersonaConversationType : int32_t {
  PersonaConversationType_None = 0,
  PersonaConversationType_OncePerEncounter = 1,
  PersonaConversationType_RecruitAskFirst = 2,
  PersonaConversationType_RecruitAskRepeat = 3,
  PersonaConversationType_RecruitSuccess = 4,
  PersonaConversationType_Respawn = 5,
  PersonaConversationType_Personal = 6,
  PersonaConversationType_Quest = 7,
};

// Whole, case-sensitive words; anything else is none.
PersonaConversationType ParsePersonaConversationType(const char* text);

struct PersonaLevel {
  mapped_const_string_ref Perk;
  mapped_const_string_ref AchievementCounter;
};

struct PersonaLevelCategory {
  mapped_const_string_ref Type;  // also names the experience definition of its thresholds
  std::vector<PersonaLevel> Levels;
  int32_t RecruitLevel = 0;
};

struct PersonaConversation {
  mapped_const_string_ref Name;
  PersonaConversationType Type = PersonaConversationType_None;
  mapped_const_string_ref ActiveQuest;
  int32_t Level = -1;
};

// One conversation from its `Conversation` element.
PersonaConversation ReadPersonaConversation(const pugi::xml_node& element);

class PersonaDefinition : public DefinitionBase_AutoDecl<PersonaDefinition>, public DefinitionLookup<PersonaDefinition> {
public:
  mapped_const_string_ref LocalizedNameId;
  mapped_const_string_ref LocalizedFullNameId;
  mapped_const_string_ref LocalizedDescriptionId;
  mapped_const_string_ref LocalizedClassId;
  mapped_const_string_ref InfoPortrait;
  mapped_const_string_ref Icon;
  mapped_const_string_ref DeathLoot;
  mapped_const_string_ref TalkSound;
  float TalkSpeed = 1.0f;
  bool FaceWhenTalking = true;
  mapped_const_string_ref PersonaConversationLevel;
  bool Recruitable = false;
  int32_t RecruitCost = 0;
  int32_t RecruitReputation = 0;
  mapped_const_string_ref RecruitQuest;
  mapped_const_string_ref RecruitAchievementCounter;
  mapped_const_string_ref Station;
  std::vector<PersonaLevelCategory> LevelCategories;
  std::unordered_map<int32_t, std::vector<PersonaConversation>> Conversations;  // by PersonaConversationType

  void Read(pugi::xml_node element) override;

  // The first category of exactly that type, or null.
  const PersonaLevelCategory* FindLevelCategory(std::string_view type) const;
};

QRN_DECLARE_DEFINITION_TABLE(PersonaDefinition);

// The persona of that name, which must exist.
inline constexpr auto GetPersonaByName = &PersonaDefinition::Get;

}  // namespace qrn
