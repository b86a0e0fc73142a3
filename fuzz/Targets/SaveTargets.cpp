// Saves, their records and the progress file. Their readers document one
// error, the archive's corrupt data; anything else escaping is a finding,
// even where the save loader's catch-all would hide it from the player. A
// record that was read must also be written and read back without error.
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Crc32.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Core/Scramble.h"
#include "Game/Definitions/Items/LootDeck.h"
#include "Game/Definitions/Items/PickupDeck.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/CrewInventory.h"
#include "Game/Persistence/GameSessionState.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/ProfileSaves.h"
#include "Game/Persistence/QuestLog.h"
#include "Game/Persistence/SaveGame.h"
#include "Game/Persistence/SaveSummary.h"
#include "fuzz/Targets/FuzzEnvironment.h"

namespace qrn::fuzz {

namespace {

using CorruptData = InputArchive::CorruptData;

// A broken promise of the readers and writers themselves.
class RoundTripFailure : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

} // namespace

// Puts a correct CRC-32 into the four bytes after the leading variable-length integer, so that
// changed input is not stopped at the checksum and reaches the readers behind it. A file whose
// integer does not read, or that has fewer than four bytes after it, is left unchanged.
void SealAfterVersion(std::vector<std::uint8_t>& file)
{
    std::uint32_t slot = 0;
    try {
        InputArchive probe(file);
        probe.ReadVarUInt();
        // The integer's length varies, so the checksum's place is wherever the probe stops.
        slot = probe.GetPosition();
    } catch (const CorruptData&) {
        return;
    }
    if (file.size() - slot < 4)
        return;
    // The checksum covers only what follows its own slot. In a 20-byte file with a one-byte
    // integer, slot is 1, the sum runs over the 15 bytes from offset 5, and it is stored at
    // offsets 1 to 4.
    const std::uint32_t crc = Crc32(file.size() - slot - 4, file.data() + slot + 4);
    std::memcpy(file.data() + slot, &crc, 4);
}

namespace {

// Drops the first byte, which the callers use as a switch. Size must be at least 1, so callers
// turn empty input away first.
std::vector<std::uint8_t> Rest(const std::uint8_t* data, std::size_t size)
{
    return std::vector<std::uint8_t>(data + 1, data + size);
}

InputArchive ArchiveOver(const SharedBytes& bytes, std::size_t size)
{
    return InputArchive(bytes, static_cast<std::uint32_t>(size));
}

// Generator has to stay declared before Store: members are built in declaration order, and Store's
// constructor is given Generator.
struct PickupRecord
{
    Random Generator;
    PickupDeckStore Store{Generator};
};

struct LootRecord
{
    Random Generator;
    LootDeckStore Store{Generator};
};

// Reads a fresh Record; when that succeeds, writes it and reads the writing
// into another fresh Record, which must succeed.
template <class Record, class Read, class Write>
FuzzOutcome ReadRecord(const std::uint8_t* data, std::size_t size, Read read, Write write)
{
    const SharedBytes bytes = ExactCopy(data, size);
    auto record = std::make_unique<Record>();
    const FuzzOutcome outcome = Refusing<CorruptData>::Run([&] {
        InputArchive archive = ArchiveOver(bytes, size);
        read(archive, *record);
    });
    if (outcome == FuzzOutcome::Refused)
        return outcome;
    OutputArchive written(256);
    // Writing happens outside the refusal wrapper, so an error thrown here escapes as a finding
    // and is not counted as bad input.
    write(written, *record);
    auto again = std::make_unique<Record>();
    // The same exception type that meant a refusal above means a fault of reader or writer here,
    // so it is rethrown as a type the wrapper does not take for a refusal. Only a successful
    // second read is required; the two records are not compared.
    try {
        InputArchive archive(std::vector<std::uint8_t>(written.GetData(), written.GetData() + written.GetLength()));
        read(archive, *again);
    } catch (const CorruptData& error) {
        throw RoundTripFailure(std::string("A record written from what was read is refused: ") + error.what());
    }
    return outcome;
}

// Counters are read through a static call into shared state, not into a record of their own, so
// there is no second read as in ReadRecord. The reset keeps one input's counters from reaching the
// next, and runs after a refusal too, since a read can fail partway.
FuzzOutcome ReadCounters(const std::uint8_t* data, std::size_t size)
{
    const SharedBytes bytes = ExactCopy(data, size);
    const FuzzOutcome outcome = Refusing<CorruptData>::Run([&] {
        InputArchive archive = ArchiveOver(bytes, size);
        Achievements::ReadCounters(archive);
    });
    FuzzEnvironment::Get().ResetAchievements();
    return outcome;
}

// Writes the records as the game saves them and loads that save back.
void SaveAndLoad(const Persistent& persistent, const GameSessionState& session)
{
    // Takes the records through the real save folder, so the file writing and loading code runs as
    // well as the section readers.
    const FuzzEnvironment& environment = FuzzEnvironment::Get();
    const std::string file = ProfileSaveFileName(0);
    ProfileSaves profiles;
    // A failed write is reported as a runtime_error, which keeps trouble with the folder apart
    // from a RoundTripFailure.
    if (!WriteSaveGame(profiles, persistent, session, nullptr, true))
        throw std::runtime_error("The save folder could not be written: " + environment.Root());
    auto loaded = std::make_unique<Persistent>();
    GameSessionState loadedSession;
    std::string error;
    const bool ok = LoadSaveGame(profiles, *loaded, loadedSession, nullptr, &error);
    // Clean-up comes before the result is checked, so a refused save leaves no files behind for
    // the next input.
    for (const std::string& name : {file, file + ".backup", std::string(kProgressFile)})
        environment.RemoveSaveFile(name);
    if (!ok)
        throw RoundTripFailure("A save written from what was read is refused: " + error);
}

} // namespace

// The first byte only chooses whether to seal: 1 seals the rest, 2 leaves its checksum as it came,
// so both the checksum's refusal and the sections behind it are exercised. The sections are read
// directly from memory; the save folder is used only once they have been accepted.
FuzzOutcome FuzzSave(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return FuzzOutcome::Refused;
    FuzzEnvironment& environment = FuzzEnvironment::Get();
    std::vector<std::uint8_t> file = Rest(data, size);
    if ((data[0] & 1) != 0)
        SealAfterVersion(file);
    const SharedBytes bytes = ExactCopy(file.data(), file.size());
    auto persistent = std::make_unique<Persistent>();
    GameSessionState session;
    const FuzzOutcome outcome = Refusing<CorruptData>::Run([&] {
        std::shared_ptr<InputArchive> archive;
        OpenSaveBytes(archive, bytes, file.size());
        ReadSaveSections(*archive, *persistent, session, nullptr);
    });
    // Stands outside the wrapper above, so a failure to save and load accepted data is never
    // returned as a refusal.
    if (outcome == FuzzOutcome::Accepted)
        SaveAndLoad(*persistent, session);
    environment.ResetAchievements();
    return outcome;
}

// The first byte picks the record type and the rest is its body, which may be empty.
FuzzOutcome FuzzRecords(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return FuzzOutcome::Refused;
    // The returned environment is not used; the call is made for its effect before any record is
    // built.
    FuzzEnvironment::Get();
    const std::uint8_t* body = data + 1;
    const std::size_t length = size - 1;
    // The remainder fixes what stored inputs mean: 3 and 11 both pick the pickup decks. Reordering
    // the cases or changing the divisor would send existing inputs to other readers.
    switch (data[0] % 8) {
    case 0:
        return ReadRecord<Persistent>(
            body, length, [](InputArchive& ar, Persistent& p) { p.Read(ar); },
            [](OutputArchive& ar, const Persistent& p) { p.Write(ar); });
    case 1:
        return ReadRecord<QuestLog>(
            body, length, [](InputArchive& ar, QuestLog& q) { q.Read(ar); },
            [](OutputArchive& ar, const QuestLog& q) { q.Write(ar); });
    case 2:
        return ReadRecord<CrewInventory>(
            body, length, [](InputArchive& ar, CrewInventory& c) { c.Read(ar); },
            [](OutputArchive& ar, const CrewInventory& c) { c.Write(ar); });
    case 3:
        return ReadRecord<PickupRecord>(
            body, length, [](InputArchive& ar, PickupRecord& r) { r.Store.Read(ar); },
            [](OutputArchive& ar, const PickupRecord& r) { r.Store.Write(ar); });
    case 4:
        return ReadRecord<LootRecord>(
            body, length, [](InputArchive& ar, LootRecord& r) { r.Store.Read(ar); },
            [](OutputArchive& ar, const LootRecord& r) { r.Store.Write(ar); });
    case 5:
        return ReadRecord<GameSessionState>(
            body, length, [](InputArchive& ar, GameSessionState& s) { s.Read(ar); },
            [](OutputArchive& ar, const GameSessionState& s) { s.Write(ar); });
    case 6:
        return ReadRecord<SaveSummary>(
            body, length, [](InputArchive& ar, SaveSummary& s) { s.Read(ar); },
            [](OutputArchive& ar, const SaveSummary& s) { s.Write(ar); });
    // Reached only by remainder 7, such as first byte 7 or 15.
    default:
        return ReadCounters(body, length);
    }
}

FuzzOutcome FuzzProgress(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return FuzzOutcome::Refused;
    FuzzEnvironment& environment = FuzzEnvironment::Get();
    std::vector<std::uint8_t> file = Rest(data, size);
    if ((data[0] & 1) != 0) {
        // Sealing must come before scrambling, because the loader undoes the scrambling first and
        // then checks the sum over the plain bytes. The other order would overwrite scrambled
        // bytes and the checksum would not match.
        SealAfterVersion(file);
        ApplyKeystream(kProgressFileSeed, file.data(), file.size());
    }
    environment.WriteSaveFile(kProgressFile, file.data(), file.size());
    // The loader takes no bytes, so the input has to be in the save folder under this name before
    // the call.
    const FuzzOutcome outcome = Refusing<CorruptData>::Run([] { Achievements::LoadProgressFile(); });
    environment.ResetAchievements();
    return outcome;
}

} // namespace qrn::fuzz
