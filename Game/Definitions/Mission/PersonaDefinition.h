/*
 * Declares the data of a crew character and the words that classify its conversations. The persona
 * owns its conversations and level categories by value, and the strings in them are pooled
 * references. Read fills everything, after which callers use the fields directly or go through
 * FindLevelCategory. The initial values matter, because they stand wherever neither the element
 * nor a template supplies one.
 */
#pragma once
// The fixed identity of a crew character: names, pictures, voice, recruit
// terms, station, conversations by occasion and perks level by level.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// Each row gives the enumerator, its number and the word used in the data. Words are matched with
// their case, so "none" is lower case while the others are spelled like their enumerators.
#define QRN_PERSONA_CONVERSATION_TYPE_WORDS(X)                                                                         \
    X(None, 0, "none")                                                                                                 \
    X(OncePerEncounter, 1, "OncePerEncounter")                                                                         \
    X(RecruitAskFirst, 2, "RecruitAskFirst")                                                                           \
    X(RecruitAskRepeat, 3, "RecruitAskRepeat")                                                                         \
    X(RecruitSuccess, 4, "RecruitSuccess")                                                                             \
    X(Respawn, 5, "Respawn")                                                                                           \
    X(Personal, 6, "Personal")                                                                                         \
    X(Quest, 7, "Quest")
QRN_VOCABULARY(PersonaConversationType, int32_t, QRN_PERSONA_CONVERSATION_TYPE_WORDS)

// Whole, case-sensitive words; anything else is none.
PersonaConversationType ParsePersonaConversationType(const char* text);

// The level number is not stored. It follows from the position in PersonaLevelCategory::Levels,
// which keeps document order, so inserting a level shifts those after it.
struct PersonaLevel
{
    mapped_const_string_ref Perk;
    mapped_const_string_ref AchievementCounter;
};

// Comes from one Levels element: its attributes give Type and RecruitLevel, and its Level children
// give the list.
struct PersonaLevelCategory
{
    mapped_const_string_ref Type; // also names the experience definition of its thresholds
    std::vector<PersonaLevel> Levels;
    int32_t RecruitLevel = 0;
};

struct PersonaConversation
{
    mapped_const_string_ref Name;
    // Also the key of the bucket in PersonaDefinition::Conversations that holds this conversation.
    // Changing it afterwards does not move the conversation.
    PersonaConversationType Type = PersonaConversationType::None;
    mapped_const_string_ref ActiveQuest;
    // Starts at -1, which keeps a conversation with no level given distinct from one for level 0.
    int32_t Level = -1;
};

// One conversation from its `Conversation` element.
PersonaConversation ReadPersonaConversation(const pugi::xml_node& element);

class PersonaDefinition : public DefinitionBase_AutoDecl<PersonaDefinition>, public DefinitionLookup<PersonaDefinition>
{
public:
    mapped_const_string_ref LocalizedNameId;
    mapped_const_string_ref LocalizedFullNameId;
    mapped_const_string_ref LocalizedDescriptionId;
    mapped_const_string_ref LocalizedClassId;
    mapped_const_string_ref InfoPortrait;
    mapped_const_string_ref Icon;
    mapped_const_string_ref DeathLoot;
    mapped_const_string_ref TalkSound;
    // Read from the Speed attribute of the TalkSound element, so it sits beside the sound it
    // belongs to.
    float TalkSpeed = 1.0f;
    bool FaceWhenTalking = true;
    mapped_const_string_ref PersonaConversationLevel;
    bool Recruitable = false;
    // The cost, reputation, quest and achievement counter are attributes of Recruit. They are read
    // whether or not Recruitable is set, so filling them in does not make the character
    // recruitable.
    int32_t RecruitCost = 0;
    int32_t RecruitReputation = 0;
    mapped_const_string_ref RecruitQuest;
    mapped_const_string_ref RecruitAchievementCounter;
    mapped_const_string_ref Station;
    // Order matters: a template's categories come first, and a lookup by type stops at the first
    // match.
    std::vector<PersonaLevelCategory> LevelCategories;
    // A type without conversations normally has no key, so look it up with find and be ready for a
    // miss. Within a bucket the conversations keep the order in which they were read.
    std::unordered_map<PersonaConversationType, std::vector<PersonaConversation>> Conversations;

    void Read(pugi::xml_node element) override;

    // The first category of exactly that type, or null.
    const PersonaLevelCategory* FindLevelCategory(std::string_view type) const;
};

QRN_DECLARE_DEFINITION_TABLE(PersonaDefinition);

// The persona of that name, which must exist.
inline constexpr auto GetPersonaByName = &PersonaDefinition::Get;

} // namespace qrn
