/*
 * Saves and restores one event action as a flat block of a version, a type byte, two four-byte
 * values, three strings and a flag, so the reader must take the fields in exactly the order the
 * writer puts them.
 */
#include "Game/Battle/EventEntry.h"

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {
namespace {

constexpr std::uint32_t kEntryVersion = 0;

} // namespace

void WriteEventEntry(const EventEntry& entry, OutputArchive& archive)
{
    archive.WriteVarUInt(kEntryVersion);
    archive.WriteByte(static_cast<std::uint8_t>(ToNumber(entry.type)));
    archive.WriteRaw4(entry.number);
    archive.WriteRaw4(entry.integer);
    archive.WriteCString(entry.text1.c_str());
    archive.WriteCString(entry.text2.c_str());
    archive.WriteCString(entry.text3.c_str());
    archive.WriteBool(entry.instant);
}

void ReadEventEntry(EventEntry& entry, InputArchive& archive)
{
    std::uint32_t version = kEntryVersion;
    archive.ReadVersion(version);
    archive.ReadEnumByte(entry.type);
    archive.ReadRaw4(entry.number);
    archive.ReadRaw4(entry.integer);
    entry.text1 = archive.ReadInternedString();
    entry.text2 = archive.ReadInternedString();
    entry.text3 = archive.ReadInternedString();
    entry.instant = archive.ReadBool();
    // Runs after the whole block is read, so an undeclared type is already in the entry when the
    // check fails.
    archive.Check(IsDeclared(entry.type), "Invalid EventType");
}

} // namespace qrn
