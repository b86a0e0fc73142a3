/*
 * Answers quest questions by joining two sources: the quest and encounter definitions for fixed
 * links such as UnlockedBy, and the log for what has been completed. Availability looks one link
 * back along UnlockedBy, while completing a chain walks it link by link. Both list queries fill
 * and return the log's own QueryResults, so a second call replaces the contents of a list still
 * held from the first.
 */
#include "Game/Rules/QuestAvailability.h"

#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Persistence/Persistent.h"

namespace qrn {

bool IsQuestCompleted(mapped_const_string_ref questName, const QuestLog& quests)
{
    // A quest the log doesn't hold counts as not completed.
    const QuestStatePtr state = QuestLog::Find(quests, questName);
    return state != nullptr && state->Completed;
}

bool IsQuestAvailable(const QuestLog& quests, mapped_const_string_ref questName)
{
    const QuestDefinition* definition = QuestDefinition::Find(questName.c_str());
    if (definition == nullptr || IsQuestCompleted(questName, quests))
        return false;
    // Only the direct prerequisite counts: if C needs B and B needs A, a completed B unlocks C
    // even while A is open.
    return definition->UnlockedBy == "" || IsQuestCompleted(definition->UnlockedBy, quests);
}

bool IsQuestAvailable(const Persistent& progress, mapped_const_string_ref questName)
{
    return IsQuestAvailable(progress.Quests, questName);
}

const std::vector<QuestStatePtr>& GetAvailableQuests(const QuestLog& quests)
{
    std::vector<QuestStatePtr>& found = quests.QueryResults;
    found.clear();
    for (const auto& [name, state] : quests.Quests) {
        // A null state is skipped here because IsQuestAvailable reads it as merely not completed
        // and could let it through.
        if (state != nullptr && IsQuestAvailable(quests, name))
            found.push_back(state);
    }
    return found;
}

const std::vector<QuestStatePtr>& CollectQuestsForEncounter(const QuestLog& quests, const std::string& location,
                                                            const std::string& encounter, bool availableOnly,
                                                            bool includeUnbound)
{
    std::vector<QuestStatePtr>& found = quests.QueryResults;
    found.clear();
    if (location.empty() && encounter.empty())
        return found;
    for (const auto& [name, state] : quests.Quests) {
        const QuestDefinition* definition = QuestDefinition::Find(name.c_str());
        if (state == nullptr || definition == nullptr)
            continue;
        const std::string_view bound = definition->Encounter;
        // An empty name is kept out of the comparison, as it would equal the empty Encounter of
        // unbound quests and return them without includeUnbound.
        const bool matches = (!location.empty() && bound == location) || (!encounter.empty() && bound == encounter) ||
                             (includeUnbound && bound.empty());
        if (!matches)
            continue;
        // The same rule as IsQuestAvailable, applied to the state and definition already found; a
        // change to one belongs in both.
        if (availableOnly &&
            (state->Completed || (definition->UnlockedBy != "" && !IsQuestCompleted(definition->UnlockedBy, quests))))
            continue;
        found.push_back(state);
    }
    return found;
}

void CompleteQuestChain(QuestLog& quests, mapped_const_string_ref questName)
{
    QuestStatePtr state = QuestLog::Find(quests, questName);
    // Each step marks one more quest completed, so the walk ends even on a loop of prerequisites.
    while (state != nullptr && !state->Completed) {
        // Set before the definition lookup, so a quest without a definition is still completed
        // before the walk stops.
        state->Completed = true;
        const QuestDefinition* definition = QuestDefinition::Find(state->Name.c_str());
        if (definition == nullptr || definition->UnlockedBy == "")
            return;
        state = QuestLog::Find(quests, definition->UnlockedBy);
    }
}

// With both quests completed and A leading to B and B to C, out ends as C. If B leads back to A
// instead, the tenth step lands on A again and the result is false. The caller must pass out as a
// separate string, since encounter is compared after out has changed.
bool FollowQuestReplacement(const std::string& encounter, const QuestLog& quests, std::string& out)
{
    out = encounter;
    for (int step = 0; step < kMaxQuestReplacements; ++step) {
        const EncounterDefinition* definition = EncounterDefinition::Find(out.c_str());
        if (definition == nullptr || definition->QuestReplacement == "" ||
            !IsQuestCompleted(definition->QuestReplacement, quests))
            break;
        out = definition->QuestReplacementEncounter.str();
    }
    return out != encounter;
}

} // namespace qrn
