/*
 * Loads a quest definition from XML and gives access to quests by name. Read passes one table to
 * ReadFields, and Get asks the table held for this type.
 */
#include "Game/Definitions/QuestDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(QuestDefinition)

namespace {

using Q = QuestDefinition;

// These rows have no attribute name, so a quest's values come from the text of child elements.
const DefinitionField<Q> kFields[] = {
    {"UnlockedBy", nullptr, &Q::UnlockedBy},
    {"Encounter", nullptr, &Q::Encounter},
    {"Territory", nullptr, &Q::Territory},
    {"Objective", nullptr, &Q::Objective},
    {"MapConversation", nullptr, &Q::MapConversation},
    {"Pointer", nullptr, &Q::Pointer},
    {"TutorialIndicator", nullptr, &Q::TutorialIndicator},
    {"SpaceTutorialIndicator", nullptr, &Q::SpaceTutorialIndicator},
    {"HighlightMapConsole", nullptr, &Q::HighlightMapConsole},
    {"AutoStart", nullptr, &Q::AutoStart},
    {"ActiveLocked", nullptr, &Q::ActiveLocked},
    {"BlocksSpaceMap", nullptr, &Q::BlocksSpaceMap},
};

}  // namespace

void QuestDefinition::Read(pugi::xml_node element) { ReadFields<Q>(element, *this, kFields); }

// The name is looked up through TableOf for this type, so callers need not know the table.
const QuestDefinition& QuestDefinition::Get(std::string_view name) { return TableOf<QuestDefinition>().Get(name); }

}  // namespace qrn
