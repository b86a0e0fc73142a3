/*
 * Reads a quest in one pass, each value from the text of its own child element. Links to other
 * definitions, such as UnlockedBy and Objective, are stored as names and not resolved here, so
 * reading a quest does not need its prerequisite to be loaded.
 */
#include "Game/Definitions/Mission/QuestDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(QuestDefinition)

namespace {

using Q = QuestDefinition;

const FieldRow<Q> kFields[] = {
    Field<&Q::UnlockedBy>("UnlockedBy"),
    Field<&Q::Encounter>("Encounter"),
    Field<&Q::Territory>("Territory"),
    Field<&Q::Objective>("Objective"),
    Field<&Q::MapConversation>("MapConversation"),
    Field<&Q::Pointer>("Pointer"),
    Field<&Q::TutorialIndicator>("TutorialIndicator"),
    Field<&Q::SpaceTutorialIndicator>("SpaceTutorialIndicator"),
    Field<&Q::HighlightMapConsole>("HighlightMapConsole"),
    Field<&Q::AutoStart>("AutoStart"),
    Field<&Q::ActiveLocked>("ActiveLocked"),
    Field<&Q::BlocksSpaceMap>("BlocksSpaceMap"),
};

} // namespace

void QuestDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
}

} // namespace qrn
