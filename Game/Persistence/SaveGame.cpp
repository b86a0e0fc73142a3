/*
 * Writes the current profile's campaign to disk and reads it back. Writing builds the whole
 * archive in memory (a head with an empty checksum slot, the sections, then the seal) before a
 * file is touched. Reading checks version and CRC before it parses a section. Both directions
 * first settle which file counts, since the profile slot may name a backup. The slot's FileName is
 * the state they share, and CurrentSlot must be a valid index into Slots for both.
 */
#include "Game/Persistence/SaveGame.h"

#include <cstring>
#include <exception>
#include <limits>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Crc32.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/GameSessionState.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/ProfileSaves.h"
#include "Game/Persistence/SaveSummary.h"

namespace qrn {

namespace {

constexpr uint32_t kSaveFileVersion = 1;
constexpr uint32_t kSaveCapacity = 336000;
const char kBackupSuffix[] = ".backup";

std::string MainFileName(const ProfileSaves& profiles)
{
    // A negative slot number becomes a huge unsigned value and fails the size test, so it gets its
    // name from ProfileSaveFileName, like a slot past the end.
    const auto slot = static_cast<std::size_t>(profiles.CurrentSlot);
    return slot < profiles.FileNames.size() ? profiles.FileNames[slot] : ProfileSaveFileName(profiles.CurrentSlot);
}

// When the last scan could read only the backup, the broken main file must
// not be the one loaded, nor be kept as the backup by the next write: the
// good backup goes back under the main name first. Returns the file to read.
std::string RestoreBackupIfUsed(ProfileSaves& profiles)
{
    const std::string main = MainFileName(profiles);
    ProfileSaveSlot& slot = profiles.Slots[static_cast<std::size_t>(profiles.CurrentSlot)];
    if (slot.FileName != main + kBackupSuffix)
        return main;
    SharedBytes bytes;
    const std::size_t size = FileHandler::ReadFile(slot.FileName, bytes, FileHandler::SaveRoot, false);
    // Flag 0 leaves out WriteKeepBackup; with it, the broken main file would replace the good copy
    // just read. If the read or the write fails, the slot goes on naming the backup.
    if (size == 0 || !FileHandler::WriteFile(main, bytes.get(), size, 0))
        return slot.FileName;
    slot.FileName = main;
    return main;
}

} // namespace

uint32_t OpenSaveArchive(std::shared_ptr<InputArchive>& archive, const std::string& fileName)
{
    SharedBytes bytes;
    const std::size_t size = FileHandler::ReadFile(fileName, bytes, FileHandler::SaveRoot, false);
    return OpenSaveBytes(archive, bytes, size);
}

uint32_t OpenSaveBytes(std::shared_ptr<InputArchive>& archive, SharedBytes bytes, std::size_t size)
{
    // Archive and CRC lengths are 32-bit; a larger size would be cut by the cast below and only
    // part of the data checked.
    if (size > std::numeric_limits<uint32_t>::max())
        InputArchive::Fail("Size invalid or out of range");
    const auto length = static_cast<uint32_t>(size);
    archive = size == 0 ? std::make_shared<InputArchive>(std::vector<uint8_t>())
                        : std::make_shared<InputArchive>(bytes, length);
    uint32_t version = kSaveFileVersion;
    archive->ReadVersion(version);
    uint32_t stored = 0;
    archive->ReadRaw4(stored);
    // Taken before the version 0 skip, so the CRC covers those four extra bytes too. In a version
    // 0 file the version takes 1 byte and the checksum 4: start is 5 and the sections begin at 9.
    const uint32_t start = archive->GetPosition();
    archive->Check(Crc32(length - start, bytes.get() + start) == stored, "Invalid checksum");
    if (version == 0) {
        uint32_t skipped = 0;
        archive->ReadRaw4(skipped);
    }
    return version;
}

void ReadSaveSections(InputArchive& archive, Persistent& persistent, GameSessionState& session, SaveBodySections* body)
{
    // Nothing written between the sections marks where one ends, so this order must match
    // WriteSaveSections and each reader must take exactly what its writer put down.
    persistent.Read(archive);
    session.Read(archive);
    if (body != nullptr)
        body->Read(archive);
    // A save written with achievements off ends here.
    if (archive.GetRemaining() > 0)
        Achievements::ReadCounters(archive);
}

std::shared_ptr<OutputArchive> BeginSaveArchive()
{
    auto archive = std::make_shared<OutputArchive>(kSaveCapacity);
    archive->WriteVarUInt(kSaveFileVersion);
    archive->WriteRaw4(uint32_t{0});
    return archive;
}

void WriteSaveSections(OutputArchive& archive, const Persistent& persistent, const GameSessionState& session,
                       const SaveBodySections* body, bool withAchievements)
{
    persistent.Write(archive);
    session.Write(archive);
    if (body != nullptr)
        body->Write(archive);
    if (withAchievements)
        Achievements::WriteCounters(archive);
}

void SealSaveArchive(OutputArchive& archive)
{
    // The version varint 1 takes one byte; the slot follows it.
    const uint32_t crc = Crc32(archive.GetLength() - 5, archive.GetData() + 5);
    // Offset 1 is not aligned for a 4-byte integer, so the bytes are copied rather than stored
    // through a pointer.
    std::memcpy(archive.GetData() + 1, &crc, 4);
}

SaveWriteResult WriteSaveFileOf(ProfileSaves& profiles, const OutputArchive& archive, const SaveSummary& summary)
{
    if (MainFileName(profiles).empty())
        return SaveWriteResult::NoFileName;
    // When the good backup could not be put back under the main name, the
    // broken main file must not be moved over it.
    const bool keepBackup = RestoreBackupIfUsed(profiles) == MainFileName(profiles);
    // The slot changes only after this succeeds, so a failed write leaves it describing the
    // earlier save.
    if (!FileHandler::WriteFile(MainFileName(profiles), archive.GetData(), archive.GetLength(),
                                keepBackup ? FileHandler::WriteKeepBackup : 0u))
        return SaveWriteResult::Failed;
    ProfileSaveSlot& slot = profiles.Slots[static_cast<std::size_t>(profiles.CurrentSlot)];
    slot.Summary = summary;
    slot.FileName = MainFileName(profiles);
    slot.Readable = true;
    return SaveWriteResult::Written;
}

bool WriteSaveGame(ProfileSaves& profiles, const Persistent& persistent, const GameSessionState& session,
                   const SaveBodySections* body, bool withAchievements)
{
    const std::shared_ptr<OutputArchive> archive = BeginSaveArchive();
    WriteSaveSections(*archive, persistent, session, body, withAchievements);
    SealSaveArchive(*archive);
    const SaveWriteResult result = WriteSaveFileOf(profiles, *archive, persistent.Summary);
    // Runs whatever the save write returned, so the counters go to their own file even when the
    // save failed or had no file name.
    if (withAchievements)
        Achievements::WriteProgressFile();
    return result == SaveWriteResult::Written;
}

uint32_t OpenCurrentProfileSave(ProfileSaves& profiles, std::shared_ptr<InputArchive>& archive)
{
    return OpenSaveArchive(archive, RestoreBackupIfUsed(profiles));
}

bool LoadSaveGame(ProfileSaves& profiles, Persistent& persistent, GameSessionState& session, SaveBodySections* body,
                  std::string* error)
{
    try {
        std::shared_ptr<InputArchive> archive;
        // Opening is inside the try as well, so a bad version or checksum comes back as text in
        // error, just like a damaged section.
        OpenCurrentProfileSave(profiles, archive);
        ReadSaveSections(*archive, persistent, session, body);
        return true;
    } catch (const std::exception& failure) {
        // A damaged body can make a reader throw more than CorruptData
        // (bad_alloc, out_of_range): each is a broken save.
        if (error != nullptr)
            *error = failure.what();
        return false;
    }
}

} // namespace qrn
