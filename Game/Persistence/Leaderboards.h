#pragma once
// The online leaderboards the game describes: how each sorts and shows its
// scores. Kept for a leaderboard service; nothing else reads them.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Vocabulary.h"

namespace qrn {

// Any other word is None.
#define QRN_LEADERBOARD_SORT_WORDS(X)                                                                                  \
    X(None, 0, nullptr)                                                                                                \
    X(Ascending, 1, "Ascending")                                                                                       \
    X(Descending, 2, "Descending")
QRN_VOCABULARY(LeaderboardSort, int32_t, QRN_LEADERBOARD_SORT_WORDS)

// Any other word is None.
#define QRN_LEADERBOARD_DISPLAY_WORDS(X)                                                                               \
    X(None, 0, nullptr)                                                                                                \
    X(Numeric, 1, "Numeric")                                                                                           \
    X(Seconds, 2, "Seconds")                                                                                           \
    X(Milliseconds, 3, "Milliseconds")
QRN_VOCABULARY(LeaderboardDisplay, int32_t, QRN_LEADERBOARD_DISPLAY_WORDS)

struct LeaderboardDefinition
{
    std::string Name;
    LeaderboardSort Sort = LeaderboardSort::None;
    LeaderboardDisplay Display = LeaderboardDisplay::None;
    int32_t AdditionalFieldCount = 0;
};

std::unordered_map<std::string, LeaderboardDefinition>& LeaderboardTable();
// Raised with the name of every definition read.
Event<const std::string&>& LeaderboardAdded();

// Fills the table from "Definitions/leaderboards.xml"; AssertReleaseError
// "Could not load leaderboards definition, " + the reason on failure.
void LoadLeaderboardDefinitions();

} // namespace qrn
