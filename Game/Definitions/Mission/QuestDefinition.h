#pragma once
// One step of the campaign's quest line: its prerequisite, where it is
// offered, the objective that finishes it and how it is presented.
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

class QuestDefinition : public DefinitionBase_AutoDecl<QuestDefinition>, public DefinitionLookup<QuestDefinition>
{
public:
    mapped_const_string_ref UnlockedBy; // a quest; empty: no prerequisite
    mapped_const_string_ref Encounter;  // matched against the offering place's names
    mapped_const_string_ref Territory;
    mapped_const_string_ref Objective; // a mission objective
    mapped_const_string_ref MapConversation;
    mapped_const_string_ref Pointer;
    mapped_const_string_ref TutorialIndicator;
    mapped_const_string_ref SpaceTutorialIndicator;
    bool HighlightMapConsole = false;
    bool AutoStart = false;
    bool ActiveLocked = false;
    bool BlocksSpaceMap = false;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(QuestDefinition);

} // namespace qrn
