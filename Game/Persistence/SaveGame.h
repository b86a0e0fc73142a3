#pragma once
// A save file: varint version 1, the CRC-32 of everything after it, then the
// campaign progress, the session block, the running game's own sections (the
// space map, the world state, the entities) and, when achievements are on,
// the profile's counters.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qrn {

class InputArchive;
class OutputArchive;
class Persistent;
class ProfileSaves;
struct GameSessionState;
struct SaveSummary;

// The sections between the session block and the counters. The running game
// supplies them; the persistence layer only keeps their place in the file.
class SaveBodySections
{
public:
    virtual ~SaveBodySections() = default;
    virtual void Write(OutputArchive& archive) const = 0;
    // Runs right after the session block is read.
    virtual void Read(InputArchive& archive) = 0;
};

// Reads the whole file of the save folder and checks version and checksum
// ("Invalid version", "Invalid checksum"); the archive is left at the
// campaign progress. Returns the file version.
uint32_t OpenSaveArchive(std::shared_ptr<InputArchive>& archive, const std::string& fileName);

// The same checks over bytes already in memory.
uint32_t OpenSaveBytes(std::shared_ptr<InputArchive>& archive, std::shared_ptr<std::uint8_t[]> bytes, std::size_t size);

// The sections after the file head. A null body reads the campaign records
// alone. The counters only when bytes remain, so a save written with
// achievements off loads with them on.
void ReadSaveSections(InputArchive& archive, Persistent& persistent, GameSessionState& session, SaveBodySections* body);

// A new save archive holding the file head: the version and a zero checksum
// slot that SealSaveArchive fills.
std::shared_ptr<OutputArchive> BeginSaveArchive();

// Every section after the file head, in file order; a null body writes none.
void WriteSaveSections(OutputArchive& archive, const Persistent& persistent, const GameSessionState& session,
                       const SaveBodySections* body, bool withAchievements);

// Fills the checksum slot written after the version.
void SealSaveArchive(OutputArchive& archive);

enum class SaveWriteResult
{
    Written,
    Failed,
    NoFileName, // the current slot has no file: nothing is written
};

// Writes a sealed archive as the current profile's save, keeping the replaced
// file as its backup; once written the slot shows the summary.
SaveWriteResult WriteSaveFileOf(ProfileSaves& profiles, const OutputArchive& archive, const SaveSummary& summary);

// The whole write in one: head, sections, seal, file; with achievements the
// counters go in and "progress.dat" is rewritten. False when the file could
// not be written.
bool WriteSaveGame(ProfileSaves& profiles, const Persistent& persistent, const GameSessionState& session,
                   const SaveBodySections* body, bool withAchievements);

// Opens the current profile's save, from the file the last scan found
// readable; the archive is left at the campaign progress.
uint32_t OpenCurrentProfileSave(ProfileSaves& profiles, std::shared_ptr<InputArchive>& archive);

// Reads the current profile's save. False with the reason when the save is
// broken, whatever the damaged data made the reader throw; the records may
// then be partly read.
bool LoadSaveGame(ProfileSaves& profiles, Persistent& persistent, GameSessionState& session, SaveBodySections* body,
                  std::string* error);

} // namespace qrn
