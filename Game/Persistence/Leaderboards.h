#pragma once
// The online leaderboards the game describes: how each sorts and shows its
// scores. Kept for a leaderboard service; nothing else reads them.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "Framework/Code/Common/Core/Event.h"

namespace qrn {

struct LeaderboardDefinition {
    std::string Name;
    int32_t Sort = 0;     // 1 "Ascending", 2 "Descending", 0 other
    int32_t Display = 0;  // 1 "Numeric", 2 "Seconds", 3 "Milliseconds", 0 other
    int32_t AdditionalFieldCount = 0;
};

std::unordered_map<std::string, LeaderboardDefinition>& LeaderboardTable();
// Raised with the name of every definition read.
Event<const std::string&>& LeaderboardAdded();

// Fills the table from "Definitions/leaderboards.xml"; AssertReleaseError
// "Could not load leaderboards definition, " + the reason on failure.
void LoadLeaderboardDefinitions();

}  // namespace qrn
