/*
 * Saves and loads the reward list as a version, the entries behind their count, and `count`, with
 * Write and Read going through the fields in the same order, so a field added to one needs the
 * same place in the other.
 */
#include "Game/World/RewardList.h"

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {

namespace {

// Entry version, string length and index.
constexpr std::uint64_t kMinEntryBytes = 1 + 1 + 4;

} // namespace

void RewardList::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteVarUInt(static_cast<std::uint32_t>(entries.size()));
    for (const Entry& entry : entries) {
        archive.WriteVarUInt(0);
        archive.WriteString(entry.name);
        archive.WriteRaw4(entry.masterLootIndex);
    }
    archive.WriteRaw4(count);
}

void RewardList::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    const std::uint32_t size = archive.ReadVarUInt();
    // Checked against the 6-byte minimum before the count sizes the vector.
    archive.CheckCount(size, kMinEntryBytes);
    entries.assign(size, Entry{});
    for (Entry& entry : entries) {
        std::uint32_t entryVersion = 0;
        archive.ReadVersion(entryVersion);
        entry.name = archive.ReadString();
        archive.ReadRaw4(entry.masterLootIndex);
    }
    archive.ReadRaw4(count);
}

} // namespace qrn
