#include "Game/Persistence/SaveSummary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Definitions/DifficultyDefinition.h"

namespace qrn {

void SaveSummary::Write(const SaveSummary& summary, OutputArchive& archive)
{
    archive.WriteVarUInt(kVersion);
    archive.WriteRaw8(summary.PlayTime);
    archive.WriteRaw8(summary.SaveClock);
    archive.WriteString(summary.DifficultyName);
    archive.WriteRaw4(summary.HighestTerritoryIndex);
    archive.WriteRaw4(summary.DifficultyIndex);
    archive.WriteRaw4(summary.Defeats);
    archive.WriteRaw4(summary.ReputationEarned);
    archive.WriteRaw4(summary.RoundsPlayed);
    archive.WriteBool(summary.NewCampaign);
    archive.WriteBool(summary.NewGamePlus);
    archive.WriteRaw4(summary.ProgramVersion);
    archive.WriteInternedStringSet(summary.NameSet);
    archive.WriteInternedStringSet(summary.BundleNames);
}

void SaveSummary::Read(SaveSummary& summary, InputArchive& archive)
{
    uint32_t version = kVersion;
    archive.ReadVersion(version);
    archive.ReadRaw8(summary.PlayTime);
    archive.ReadRaw8(summary.SaveClock);
    summary.DifficultyName = archive.ReadString();
    archive.ReadRaw4(summary.HighestTerritoryIndex);
    archive.ReadRaw4(summary.DifficultyIndex);
    archive.ReadRaw4(summary.Defeats);
    archive.ReadRaw4(summary.ReputationEarned);
    archive.ReadRaw4(summary.RoundsPlayed);
    summary.NewCampaign = archive.ReadBool();
    summary.NewGamePlus = archive.ReadBool();
    if (version >= 1)
        archive.ReadRaw4(summary.ProgramVersion);
    if (version >= 2)
        archive.ReadInternedStringSet(summary.NameSet);
    if (version >= 3)
        archive.ReadInternedStringSet(summary.BundleNames);
    archive.Check(TableOf<DifficultyDefinition>().Contains(summary.DifficultyName), "Invalid difficulty");
}

std::string FormatPlayTime(double seconds)
{
    // A damaged or negative time shows as zero rather than as garbage.
    const double clamped = std::isfinite(seconds) && seconds > 0.0 ? std::min(seconds, 1e15) : 0.0;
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

}  // namespace qrn
