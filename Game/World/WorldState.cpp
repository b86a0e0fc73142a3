// The World's own battle state inside a save game, written right before the entity block.
#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/World/SequenceArchivePort.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Goes out ahead of every field. Raise it when the layout changes, and guard the new read in Load
// with a version constant, as is done for playerTurnEndHandled.
constexpr std::uint32_t kWorldStateVersion = 1;
// The first version that stores the player's turn-end flag.
constexpr std::uint32_t kTurnEndHandledVersion = 1;
// The smallest saved objective: version, empty name, five words, no targets, the hidden flag and
// the position.
constexpr std::uint32_t kMinObjectiveBytes = 32;
// Key, entry version, bound id and an empty attachment name.
constexpr std::uint32_t kMinBindingBytes = 4 + 1 + 4 + 1;

// Save and Load both call this before anything else, so a missing port stops them before a byte is
// written or a member replaced.
const SequenceArchivePort& SequenceArchiveOf(const World& world)
{
    if (world.sequenceArchive == nullptr)
        ThrowAssertReleaseError("World: no sequence archive is set, so the world state cannot be saved or loaded.");
    return *world.sequenceArchive;
}

// Narrows the enum to one byte, so its values have to stay within 0 to 255: 256 would be stored as
// 0.
template <class E>
void WriteEnumByte(OutputArchive& archive, E value)
{
    archive.WriteByte(static_cast<std::uint8_t>(ToNumber(value)));
}

// The crew names form an ordered set, which the archive's set reader cannot size in advance.
void ReadOrderedStringSet(InputArchive& archive, std::set<std::string>& set)
{
    const std::uint32_t count = archive.ReadVarUInt();
    // Even an empty string takes one byte, so 1 is the least size of an entry; the count is
    // checked before the loop relies on it.
    archive.CheckCount(count, 1);
    set.clear();
    // insert gives false in second for a name already present, so a repeated name fails the check
    // instead of quietly making the set smaller than its count.
    for (std::uint32_t i = 0; i < count; ++i)
        archive.Check(set.insert(archive.ReadString()).second, "Duplicate value in set");
}

} // namespace

// With an empty attachment this writes 1 + 4 + 1 = 6 bytes: version, targetId and name. The map
// key that World::Save puts in front adds 4, which makes the 10 of kMinBindingBytes.
void EntityBinding::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteRaw4(targetId);
    archive.WriteCString(attachment.c_str());
}

void EntityBinding::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    archive.ReadRaw4(targetId);
    attachment = archive.ReadInternedString();
}

// Fields carry no names or tags, so their order and widths are the format. Load has to read
// exactly this sequence; a field added, dropped or moved on one side alone shifts everything
// behind it.
void World::Save(OutputArchive& archive) const
{
    const SequenceArchivePort& sequences = SequenceArchiveOf(*this);
    archive.WriteVarUInt(kWorldStateVersion);
    archive.WriteRaw4(playerActorId);
    archive.WriteRaw4(playerShipId);
    archive.WriteRaw4(evacShipId);
    archive.WriteRaw4Array(crewIds);
    archive.WriteStringSet(crewNames);
    archive.WriteRaw4(roundCounter);
    sequences.Write(archive, sequenceQueue);
    archive.WriteVarUInt(static_cast<std::uint32_t>(factionOrder.size()));
    archive.WriteStringArray(factionOrder.size(), factionOrder.data());
    archive.WriteRaw4(factionIndex);
    archive.WriteRaw4Array(turnOrder);
    archive.WriteRaw4(turnIndex);
    archive.WriteInternedStringSet(suppressedActions);
    archive.WriteString(encounterNodeName);
    // Version of the objective list, separate from the block's own; Load reads it into
    // objectivesVersion.
    archive.WriteVarUInt(0);
    archive.WriteVarUInt(static_cast<std::uint32_t>(objectives.size()));
    for (const ObjectiveState& objective : objectives)
        objective.Write(archive);
    archive.WriteRaw4(enemyShipId);
    rewardList.Write(archive);
    WriteEnumByte(archive, encounterPhase);
    archive.WriteBool(crewPlacementPending);
    archive.WriteBool(alarmActive);
    archive.WriteRaw4(alarmTierIndex);
    archive.WriteRaw4(alarmCountdown);
    WriteEnumByte(archive, turretState);
    // The stored order is first, second, value, third. Load repeats it, so don't sort one side
    // alone.
    archive.WriteRaw4(alarmTierState.first);
    archive.WriteRaw4(alarmTierState.second);
    archive.WriteRaw4(alarmTierState.value);
    archive.WriteRaw4(alarmTierState.third);
    // Needs no version test here, because Save writes the current version, which includes the
    // flag.
    archive.WriteBool(playerTurnEndHandled);
    archive.WriteRaw4(nextActionId);
    // The flag tells Load whether the two coordinate words follow; without a tile nothing more is
    // written. The cast to unsigned keeps the bits of a negative coordinate.
    archive.WriteBool(forcedMoveTile.has_value());
    if (forcedMoveTile.has_value())
        archive.WriteRaw8(static_cast<std::uint32_t>(forcedMoveTile->x), static_cast<std::uint32_t>(forcedMoveTile->y));
    archive.WriteMap(entityBindings, [](OutputArchive& ar, std::int32_t key, const EntityBinding& binding) {
        ar.WriteRaw4(key);
        binding.Write(ar);
    });
    spawnCounts.Write(archive);
    archive.WriteRaw8(encounterStartTime);
    // The encounter is stored by name only, and an empty name stands for none; Load finds the
    // definition again in the table.
    archive.WriteString(encounter != nullptr ? std::string(encounter->Name.c_str()) : std::string());
}

// Members are replaced in place as they are read, with no rollback, so the World is fit for use
// only once Load has returned normally.
void World::Load(InputArchive& archive)
{
    const SequenceArchivePort& sequences = SequenceArchiveOf(*this);
    // Starts as the version Save writes; after ReadVersion it holds the stored one, which decides
    // on the optional field below.
    std::uint32_t version = kWorldStateVersion;
    archive.ReadVersion(version);
    archive.ReadRaw4(playerActorId);
    archive.ReadRaw4(playerShipId);
    archive.ReadRaw4(evacShipId);
    archive.ReadRaw4Array(crewIds);
    ReadOrderedStringSet(archive, crewNames);
    archive.ReadRaw4(roundCounter);
    sequences.Read(archive, sequenceQueue);
    archive.ReadStringArray(factionOrder);
    archive.ReadRaw4(factionIndex);
    archive.ReadRaw4Array(turnOrder);
    archive.ReadRaw4(turnIndex);
    archive.ReadInternedStringSet(suppressedActions);
    encounterNodeName = archive.ReadString();

    std::uint32_t objectivesVersion = 0;
    archive.ReadVersion(objectivesVersion);
    const std::uint32_t objectiveCount = archive.ReadVarUInt();
    // The count is checked before assign allocates. The 32 bytes add up as 1 version, 1 empty
    // name, 20 for five words, 1 for no targets, 1 flag and 8 for the position.
    archive.CheckCount(objectiveCount, kMinObjectiveBytes);
    objectives.assign(objectiveCount, ObjectiveState{});
    for (ObjectiveState& objective : objectives)
        objective.Read(archive);

    archive.ReadRaw4(enemyShipId);
    rewardList.Read(archive);
    archive.ReadEnumByte(encounterPhase);
    crewPlacementPending = archive.ReadBool();
    alarmActive = archive.ReadBool();
    archive.ReadRaw4(alarmTierIndex);
    archive.ReadRaw4(alarmCountdown);
    archive.ReadEnumByte(turretState);
    archive.ReadRaw4(alarmTierState.first);
    archive.ReadRaw4(alarmTierState.second);
    archive.ReadRaw4(alarmTierState.value);
    archive.ReadRaw4(alarmTierState.third);
    // A block of version 0 has no such byte. Reading one anyway would shift nextActionId and all
    // that follows; the flag keeps the value it had before the load.
    if (version >= kTurnEndHandledVersion)
        playerTurnEndHandled = archive.ReadBool();
    archive.ReadRaw4(nextActionId);
    if (archive.ReadBool()) {
        iVector2 tile;
        archive.ReadRaw4(tile.x);
        archive.ReadRaw4(tile.y);
        forcedMoveTile = tile;
    } else {
        // Clears a tile left from before the load, since the save says there is none.
        forcedMoveTile.reset();
    }
    // The key belongs to the entry reader, not to ReadMap, which mirrors the writer in Save.
    archive.ReadMap(entityBindings, kMinBindingBytes, [](InputArchive& ar) {
        std::pair<std::int32_t, EntityBinding> entry;
        ar.ReadRaw4(entry.first);
        entry.second.Read(ar);
        return entry;
    });
    spawnCounts.Read(archive);
    archive.ReadRaw8(encounterStartTime);

    const std::string encounterName = archive.ReadString();
    // An unknown name also gives null here, so the check below accepts null only together with an
    // empty name.
    encounter = TableOf<EncounterDefinition>().GetShared(encounterName);
    archive.Check(encounterName.empty() || encounter != nullptr, "Invalid encounter definition");
    // Checked last, as the block is laid out: every later item was read first.
    archive.Check(IsDeclared(encounterPhase), "Invalid EncounterState");
    archive.Check(IsDeclared(turretState), "Invalid TurretState");
}

} // namespace qrn
