/*
 * Reads a character's identity, recruit terms, conversations and level categories from XML and
 * offers lookups on them. The table covers the single values, and Read walks the two nested lists
 * itself. Conversations are grouped by type and cleared unless the element inherits, while level
 * categories are only added to. FindLevelCategory later searches the categories in the order they
 * were read.
 */
#include "Game/Definitions/PersonaDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/Xml.h"
#include "Framework/Code/Common/Core/FieldTable.h"
#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(PersonaDefinition)

namespace {

using P = PersonaDefinition;

const KeywordValue kConversationTypes[] = {
    {"none", PersonaConversationType_None},
    {"OncePerEncounter", PersonaConversationType_OncePerEncounter},
    {"RecruitAskFirst", PersonaConversationType_RecruitAskFirst},
    {"RecruitAskRepeat", PersonaConversationType_RecruitAskRepeat},
    {"RecruitSuccess", PersonaConversationType_RecruitSuccess},
    {"Respawn", PersonaConversationType_Respawn},
    {"Personal", PersonaConversationType_Personal},
    {"Quest", PersonaConversationType_Quest},
};

// Recruit carries its values purely as attributes, four of them, and is a different child from the
// Recruitable flag.
const DefinitionField<P> kFields[] = {
    {"LocalizedNameId", nullptr, &P::LocalizedNameId},
    {"LocalizedFullNameId", nullptr, &P::LocalizedFullNameId},
    {"LocalizedDescriptionId", nullptr, &P::LocalizedDescriptionId},
    {"LocalizedClassId", nullptr, &P::LocalizedClassId},
    {"InfoPortrait", nullptr, &P::InfoPortrait},
    {"Icon", nullptr, &P::Icon},
    {"DeathLoot", nullptr, &P::DeathLoot},
    {"TalkSound", nullptr, &P::TalkSound},
    {"TalkSound", "Speed", &P::TalkSpeed},
    {"FaceWhenTalking", nullptr, &P::FaceWhenTalking},
    {"PersonaConversationLevel", nullptr, &P::PersonaConversationLevel},
    {"Recruitable", nullptr, &P::Recruitable},
    {"Recruit", "Cost", &P::RecruitCost},
    {"Recruit", "Reputation", &P::RecruitReputation},
    {"Recruit", "Quest", &P::RecruitQuest},
    {"Recruit", "AchievementCounter", &P::RecruitAchievementCounter},
    {"Station", nullptr, &P::Station},
};

}  // namespace

PersonaConversationType ParsePersonaConversationType(const char* text) {
  return static_cast<PersonaConversationType>(ParseKeyword(text, kConversationTypes, PersonaConversationType_None));
}

PersonaConversation ReadPersonaConversation(const pugi::xml_node& element) {
  PersonaConversation conversation;
  // The conversation's name is the element's text; the rest are attributes. ActiveQuest and Level
  // are passed in to be filled, so a missing Level stays at -1.
  conversation.Name = mapped_const_string_ref::Intern(element.child_value());
  conversation.Type = ParsePersonaConversationType(XmlReadAttributeTextOr(element, "Type", ""));
  ReadAttributeName(element, "ActiveQuest", conversation.ActiveQuest);
  ReadAttributeInt(element, "Level", conversation.Level);
  return conversation;
}

void PersonaDefinition::Read(pugi::xml_node element) {
  ReadFields<P>(element, *this, kFields);

  if (const pugi::xml_node conversations = element.child("Conversations")) {
    // Clears the lists of all types at once, also those for which the element brings nothing new.
    if (!InheritsList(conversations)) Conversations.clear();
    for (const pugi::xml_node child : conversations.children("Conversation")) {
      PersonaConversation conversation = ReadPersonaConversation(child);
      // The type is the key, and its list is created on first use. Words not in the keyword table
      // all end up together under none.
      Conversations[conversation.Type].push_back(conversation);
    }
  }
  // Categories add to a template's.
  for (const pugi::xml_node levels : element.child("LevelCategories").children("Levels")) {
    PersonaLevelCategory& category = LevelCategories.emplace_back();
    ReadAttributeName(levels, "Type", category.Type);
    ReadAttributeInt(levels, "RecruitLevel", category.RecruitLevel);
    for (const pugi::xml_node level : levels.children("Level")) {
      // A level is known by its place in document order; nothing in the entry stores a number.
      PersonaLevel& entry = category.Levels.emplace_back();
      ReadAttributeName(level, "Perk", entry.Perk);
      ReadAttributeName(level, "AchievementCounter", entry.AchievementCounter);
    }
  }
}

const PersonaLevelCategory* PersonaDefinition::FindLevelCategory(std::string_view type) const {
  // The first match wins, so a category appended after an inherited one of the same Type is not
  // reached here.
  for (const PersonaLevelCategory& category : LevelCategories)
    if (std::string_view(category.Type) == type) return &category;
  return nullptr;
}

const PersonaDefinition* PersonaDefinition::Find(std::string_view name) {
  return TableOf<PersonaDefinition>().Find(name);
}

const PersonaDefinition& GetPersonaByName(std::string_view name) { return TableOf<PersonaDefinition>().Get(name); }

}  // namespace qrn
