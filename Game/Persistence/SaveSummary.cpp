/*
 * Stores and restores the summary of a save and turns its two times into text. Write puts out the
 * newest layout, while Read also accepts older ones by testing the version before each later
 * field. The fields carry no tags, so both methods must keep the same order, and a new field needs
 * a higher kVersion and its own test in Read.
 */
#include "Game/Persistence/SaveSummary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"

namespace qrn {

void SaveSummary::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(kVersion);
    archive.WriteRaw8(PlayTime);
    archive.WriteRaw8(SaveClock);
    archive.WriteString(DifficultyName);
    archive.WriteRaw4(HighestTerritoryIndex);
    archive.WriteRaw4(DifficultyIndex);
    archive.WriteRaw4(Defeats);
    archive.WriteRaw4(ReputationEarned);
    archive.WriteRaw4(RoundsPlayed);
    archive.WriteBool(NewCampaign);
    archive.WriteBool(NewGamePlus);
    archive.WriteRaw4(ProgramVersion);
    archive.WriteInternedStringSet(NameSet);
    archive.WriteInternedStringSet(BundleNames);
}

void SaveSummary::Read(InputArchive& archive)
{
    uint32_t version = kVersion;
    archive.ReadVersion(version);
    archive.ReadRaw8(PlayTime);
    archive.ReadRaw8(SaveClock);
    DifficultyName = archive.ReadString();
    archive.ReadRaw4(HighestTerritoryIndex);
    archive.ReadRaw4(DifficultyIndex);
    archive.ReadRaw4(Defeats);
    archive.ReadRaw4(ReputationEarned);
    archive.ReadRaw4(RoundsPlayed);
    NewCampaign = archive.ReadBool();
    NewGamePlus = archive.ReadBool();
    // A version 2 file holds ProgramVersion and NameSet but no BundleNames; reading on regardless
    // would take bytes that belong to whatever follows the summary.
    if (version >= 1)
        archive.ReadRaw4(ProgramVersion);
    if (version >= 2)
        archive.ReadInternedStringSet(NameSet);
    if (version >= 3)
        archive.ReadInternedStringSet(BundleNames);
    archive.Check(TableOf<DifficultyDefinition>().Contains(DifficultyName), "Invalid difficulty");
}

std::string FormatPlayTime(double seconds)
{
    // A damaged or negative time shows as zero rather than as garbage.
    const double clamped = std::isfinite(seconds) && seconds > 0.0 ? std::min(seconds, 1e15) : 0.0;
    // 3723.9 is cut to 3723: 3723 / 3600 is 1, 62 % 60 is 2 and 3723 % 60 is 3, giving 01:02:03.
    // Hours do not wrap at 24, and the 1e15 cap keeps the cast in range and the text within the
    // buffer.
    const auto total = static_cast<long long>(clamped);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return text;
}

std::string SaveSummary::PlayTimeText(const SaveSummary& summary)
{
    return FormatPlayTime(summary.PlayTime);
}

std::string SaveSummary::SecondTimeText(const SaveSummary& summary)
{
    return FormatPlayTime(summary.SaveClock);
}

} // namespace qrn
