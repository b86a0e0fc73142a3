/*
 * Reads a crew character from XML and answers lookups of its level categories. Single values go
 * through one field table, then conversations are sorted into buckets by type, and level
 * categories are appended with their nested levels. Conversations can be replaced by a definition
 * that does not inherit them, whereas categories can only be added.
 */
#include "Game/Definitions/Mission/PersonaDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(PersonaDefinition)

namespace {

using P = PersonaDefinition;

// A row with two names reads an attribute of the child element. TalkSound therefore supplies both
// the sound, as its text, and the speed. Recruitable is an element of its own, separate from
// Recruit, which carries the recruit terms.
const FieldRow<P> kFields[] = {
    Field<&P::LocalizedNameId>("LocalizedNameId"),
    Field<&P::LocalizedFullNameId>("LocalizedFullNameId"),
    Field<&P::LocalizedDescriptionId>("LocalizedDescriptionId"),
    Field<&P::LocalizedClassId>("LocalizedClassId"),
    Field<&P::InfoPortrait>("InfoPortrait"),
    Field<&P::Icon>("Icon"),
    Field<&P::DeathLoot>("DeathLoot"),
    Field<&P::TalkSound>("TalkSound"),
    Field<&P::TalkSpeed>("TalkSound", "Speed"),
    Field<&P::FaceWhenTalking>("FaceWhenTalking"),
    Field<&P::PersonaConversationLevel>("PersonaConversationLevel"),
    Field<&P::Recruitable>("Recruitable"),
    Field<&P::RecruitCost>("Recruit", "Cost"),
    Field<&P::RecruitReputation>("Recruit", "Reputation"),
    Field<&P::RecruitQuest>("Recruit", "Quest"),
    Field<&P::RecruitAchievementCounter>("Recruit", "AchievementCounter"),
    Field<&P::Station>("Station"),
};

const FieldRow<PersonaConversation> kConversationFields[] = {
    Field<&PersonaConversation::Name>(nullptr),
    Field<&PersonaConversation::Type>(nullptr, "Type"),
    Field<&PersonaConversation::ActiveQuest>(nullptr, "ActiveQuest"),
    Field<&PersonaConversation::Level>(nullptr, "Level"),
};

const FieldRow<PersonaLevelCategory> kCategoryFields[] = {
    Field<&PersonaLevelCategory::Type>(nullptr, "Type"),
    Field<&PersonaLevelCategory::RecruitLevel>(nullptr, "RecruitLevel"),
};

const FieldRow<PersonaLevel> kLevelFields[] = {
    Field<&PersonaLevel::Perk>(nullptr, "Perk"),
    Field<&PersonaLevel::AchievementCounter>(nullptr, "AchievementCounter"),
};

} // namespace

PersonaConversationType ParsePersonaConversationType(const char* text)
{
    return ParseWord<PersonaConversationType>(text);
}

PersonaConversation ReadPersonaConversation(const pugi::xml_node& element)
{
    // Starts from the structure's defaults, so nothing is shared between one conversation and the
    // next.
    PersonaConversation conversation;
    ReadFields(element, conversation, kConversationFields);
    return conversation;
}

void PersonaDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);

    if (const pugi::xml_node conversations = element.child("Conversations")) {
        if (!InheritsList(conversations))
            Conversations.clear();
        for (const pugi::xml_node child : conversations.children("Conversation")) {
            // The conversation is read in full before it is stored, because its own Type selects
            // the bucket. Those whose type is None are kept too, under None.
            PersonaConversation conversation = ReadPersonaConversation(child);
            Conversations[conversation.Type].push_back(conversation);
        }
    }
    // Categories add to a template's.
    for (const pugi::xml_node levels : element.child("LevelCategories").children("Levels")) {
        // The inner loop grows only category.Levels, so this reference into LevelCategories stays
        // valid until the next category is appended.
        PersonaLevelCategory& category = LevelCategories.emplace_back();
        ReadFields(levels, category, kCategoryFields);
        for (const pugi::xml_node level : levels.children("Level"))
            ReadFields(level, category.Levels.emplace_back(), kLevelFields);
    }
}

const PersonaLevelCategory* PersonaDefinition::FindLevelCategory(std::string_view type) const
{
    // With two categories of the same type the earlier one wins, so a template's category hides
    // one appended later. The returned pointer aims into LevelCategories and is invalid once that
    // vector grows or is cleared.
    for (const PersonaLevelCategory& category : LevelCategories)
        if (std::string_view(category.Type) == type)
            return &category;
    return nullptr;
}

} // namespace qrn
