#pragma once
// The head of a campaign's progress: what the profile list shows of a save.
#include <cstdint>
#include <string>
#include <unordered_set>

#include "Framework/Code/Common/Core/StringPool.h"

namespace qrn {

class InputArchive;
class OutputArchive;

struct SaveSummary
{
    static constexpr uint32_t kVersion = 3;

    double PlayTime = 0.0;
    double SaveClock = 0.0;
    std::string DifficultyName;
    int32_t HighestTerritoryIndex = 0;
    int32_t DifficultyIndex = 0x7FFFFFFF;
    int32_t Defeats = 0;
    int32_t ReputationEarned = 0;
    int32_t RoundsPlayed = 0;
    bool NewCampaign = true;
    bool NewGamePlus = false;
    int32_t ProgramVersion = 0; // major * 10000000 + minor * 10000 + patch * 100 + build
    std::unordered_set<mapped_const_string_ref> NameSet;
    std::unordered_set<mapped_const_string_ref> BundleNames;

    void Write(OutputArchive& archive) const;
    // Fields an older version lacks keep their values; "Invalid difficulty"
    // after all fields are read when the name is not a difficulty.
    void Read(InputArchive& archive);

    static std::string PlayTimeText(const SaveSummary& summary);
    static std::string SecondTimeText(const SaveSummary& summary);
};

// Whole hours, minutes and seconds, each at least two digits: "01:02:03".
std::string FormatPlayTime(double seconds);

} // namespace qrn
