#pragma once
// The campaign's quest questions: completion, availability, the quests of an encounter, completing
// a chain of prerequisites and following encounter replacements.
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Persistence/QuestLog.h"

namespace qrn {

class Persistent;

// Replacements followed at most this often, so a loop of them ends.
inline constexpr int kMaxQuestReplacements = 10;

// The quest has a state and it is completed.
bool IsQuestCompleted(mapped_const_string_ref questName, const QuestLog& quests);
// The quest is not completed and the quest that unlocks it (if any) is. A quest without a
// definition is never available.
bool IsQuestAvailable(const QuestLog& quests, mapped_const_string_ref questName);
bool IsQuestAvailable(const Persistent& progress, mapped_const_string_ref questName);

// The states of every available quest, in map order, in the log's query list: valid until the
// next query that fills that list.
const std::vector<QuestStatePtr>& GetAvailableQuests(const QuestLog& quests);
// The quests whose Encounter is the location or the encounter name (when not empty), or, with
// includeUnbound, empty; with availableOnly, only those not completed whose prerequisite is. Fills
// the same list as GetAvailableQuests; empty when both names are.
const std::vector<QuestStatePtr>& CollectQuestsForEncounter(const QuestLog& quests, const std::string& location,
                                                            const std::string& encounter, bool availableOnly,
                                                            bool includeUnbound);
// Completes the quest and every unfinished prerequisite before it, stopping at the first one
// already completed or without a state.
void CompleteQuestChain(QuestLog& quests, mapped_const_string_ref questName);
// The encounter that stands in for this one: each completed QuestReplacement quest leads on to
// its replacement, at most kMaxQuestReplacements times. True when out differs from the name.
bool FollowQuestReplacement(const std::string& encounter, const QuestLog& quests, std::string& out);

} // namespace qrn
