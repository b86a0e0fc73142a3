#pragma once
// A save file: varint version 1, the CRC-32 of everything after it, then the
// campaign progress, the session block and (when achievements are on) the
// profile's counters.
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

// Reads the whole file of the save folder and checks version and checksum
// ("Invalid version", "Invalid checksum"); the archive is left at the
// campaign progress. Returns the file version.
uint32_t OpenSaveArchive(std::shared_ptr<InputArchive>& archive, const std::string& fileName);

// The same checks over bytes already in memory.
uint32_t OpenSaveBytes(std::shared_ptr<InputArchive>& archive, std::shared_ptr<std::uint8_t[]> bytes, std::size_t size);

// The sections after the file head; the counters only when bytes remain, so
// a save written with achievements off loads with them on.
void ReadSaveSections(InputArchive& archive, Persistent& persistent, GameSessionState& session);

// Fills the checksum slot written after the version.
void SealSaveArchive(OutputArchive& archive);

// Writes the current profile's save, keeping the replaced file as its
// backup; with achievements the counters go in and "progress.dat" is
// rewritten. False when the file could not be written.
bool WriteSaveGame(ProfileSaves& profiles, const Persistent& persistent, const GameSessionState& session,
                   bool withAchievements);

// Reads the current profile's save, from the file the last scan found
// readable. False with the reason when the save is broken; the records may
// then be partly read.
bool LoadSaveGame(ProfileSaves& profiles, Persistent& persistent, GameSessionState& session, std::string* error);

} // namespace qrn
