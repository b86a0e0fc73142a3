#include "Game/Rules/QuestAvailability.h"

#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Persistence/Persistent.h"

namespace qrn {

namespace {

bool IsCompleted(const Persistent& progress, mapped_const_string_ref questName)
{
    const QuestStatePtr state = QuestLog::Find(progress.Quests, questName);
    return state != nullptr && state->Completed;
}

} // namespace

bool IsQuestAvailable(const Persistent& progress, mapped_const_string_ref questName)
{
    const QuestDefinition* definition = QuestDefinition::Find(questName.c_str());
    if (definition == nullptr || IsCompleted(progress, questName))
        return false;
    return definition->UnlockedBy == "" || IsCompleted(progress, definition->UnlockedBy);
}

} // namespace qrn
