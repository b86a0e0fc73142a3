/*
 * Saves and loads the step kinds that carry no camera move. Each Save writes the base Sequence
 * part, then a version number for the kind, then the kind's own fields; the matching Load takes
 * them back in exactly that order, so the two bodies have to change together. Wait and projectile
 * steps are at version 1, and their loads still accept the older layout. Loads that read an enum
 * check it once all fields are in.
 */
#include "Game/Battle/SequenceSteps.h"

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {
namespace {

constexpr std::uint32_t kWaitVersion = 1;
constexpr std::uint32_t kProjectileVersion = 1;
// Shared by the turn, evac, board, alarm, event and hurt steps. Raising it would change the number
// written for all six, so a kind whose layout changes needs a constant of its own, as wait and
// projectile have.
constexpr std::uint32_t kKindVersion = 0;

} // namespace

void SequenceWait::Save(OutputArchive& archive) const
{
    Sequence::Save(archive);
    archive.WriteVarUInt(kWaitVersion);
    archive.WriteRaw4(timeLeft);
    archive.WriteRaw4(unit);
}

// Loading a version 0 record leaves unit as it was before the call, which for a new step is the
// default ID.
void SequenceWait::Load(InputArchive& archive)
{
    Sequence::Load(archive);
    const std::uint32_t version = ReadKindVersion(archive, kWaitVersion);
    archive.ReadRaw4(timeLeft);
    // The first form had no unit.
    if (version >= 1)
        archive.ReadRaw4(unit);
}

void SequenceTurn::Save(OutputArchive& archive) const
{
    Sequence::Save(archive);
    archive.WriteVarUInt(kKindVersion);
    // One byte is enough for the declared events 0 to 3; a value above 255 would be cut short
    // here.
    archive.WriteByte(static_cast<std::uint8_t>(ToNumber(event)));
    archive.WriteRaw4(actorId);
    archive.WriteRaw4(delta);
}

void SequenceTurn::Load(InputArchive& archive)
{
    Sequence::Load(archive);
    ReadKindVersion(archive, kKindVersion);
    archive.ReadEnumByte(event);
    archive.ReadRaw4(actorId);
    archive.ReadRaw4(delta);
    archive.Check(IsDeclared(event), "Invalid SequenceTurn event");
}

void SequenceEvac::Save(OutputArchive& archive) const
{
    Sequence::Save(archive);
    archive.WriteVarUInt(kKindVersion);
    archive.WriteByte(static_cast<std::uint8_t>(ToNumber(state)));
    archive.WriteRaw8(focus);
    archive.WriteRaw4(timer);
    archive.WriteRaw4(elapsed);
    archive.WriteRaw4(moveTime);
    archive.WriteRaw8(moveFrom);
    archive.WriteRaw8(moveTo);
    archive.WriteString(name);
    archive.WriteRaw4(unit);
    archive.WriteBool(automatic);
}

void SequenceEvac::Load(InputArchive& archive)
{
    Sequence::Load(archive);
    ReadKindVersion(archive, kKindVersion);
    archive.ReadEnumByte(state);
    archive.ReadRaw8(focus);
    archive.ReadRaw4(timer);
    archive.ReadRaw4(elapsed);
    archive.ReadRaw4(moveTime);
    archive.ReadRaw8(moveFrom);
    archive.ReadRaw8(moveTo);
    name = archive.ReadString();
    archive.ReadRaw4(unit);
    automatic = archive.ReadBool();
    // The declared states run from 0 to 8, so a stored 9 fails here.
    archive.Check(IsDeclared(state), "Invalid EvacState");
}

void SequenceProjectile::Save(OutputArchive& archive) const
{
    Sequence::Save(archive);
    archive.WriteVarUInt(kProjectileVersion);
    archive.WriteRaw4(shooter);
    archive.WriteRaw4(projectile);
    archive.WriteRaw4(target);
    archive.WriteRaw16(focusBox);
    archive.WriteRaw16(pathBox);
    archive.WriteRaw16(viewBox);
    archive.WriteRaw4(priority);
    archive.WriteRaw4(lingerTime);
    // timeSlow has 32 bits in memory but one byte in the archive, so kinds must stay within 0 to
    // 255; 256 would come back as 0.
    archive.WriteByte(static_cast<std::uint8_t>(timeSlow));
    archive.WriteBool(impact);
    archive.WriteBool(focusSet);
    archive.WriteBool(locked);
}

void SequenceProjectile::Load(InputArchive& archive)
{
    Sequence::Load(archive);
    // The version decides how wide timeSlow is. Reading the wrong width would shift the three
    // flags after it by three bytes.
    const std::uint32_t version = ReadKindVersion(archive, kProjectileVersion);
    archive.ReadRaw4(shooter);
    archive.ReadRaw4(projectile);
    archive.ReadRaw4(target);
    archive.ReadRaw16(focusBox);
    archive.ReadRaw16(pathBox);
    archive.ReadRaw16(viewBox);
    archive.ReadRaw4(priority);
    archive.ReadRaw4(lingerTime);
    // The first form stored the time-slow kind in four bytes.
    if (version == 0)
        archive.ReadRaw4(timeSlow);
    else
        timeSlow = archive.ReadByte();
    impact = archive.ReadBool();
    focusSet = archive.ReadBool();
    locked = archive.ReadBool();
}

void SequenceBoard::Save(OutputArchive& archive) const
{
    Sequence::Save(archive);
    archive.WriteVarUInt(kKindVersion);
}

// The step has no fields, but its version still has to be read so that the archive stands at
// whatever follows.
void SequenceBoard::Load(InputArchive& archive)
{
    Sequence::Load(archive);
    ReadKindVersion(archive, kKindVersion);
}

void SequenceAlarm::Save(OutputArchive& archive) const
{
    Sequence::Save(archive);
    archive.WriteVarUInt(kKindVersion);
    archive.WriteBool(started);
    archive.WriteRaw4(timeLeft);
}

void SequenceAlarm::Load(InputArchive& archive)
{
    Sequence::Load(archive);
    ReadKindVersion(archive, kKindVersion);
    started = archive.ReadBool();
    archive.ReadRaw4(timeLeft);
}

void SequenceEvent::Save(OutputArchive& archive) const
{
    Sequence::Save(archive);
    archive.WriteVarUInt(kKindVersion);
    // WriteEventEntry and ReadEventEntry define the layout of the entry and must match; this
    // step's version is not passed to them.
    WriteEventEntry(entry, archive);
}

void SequenceEvent::Load(InputArchive& archive)
{
    Sequence::Load(archive);
    ReadKindVersion(archive, kKindVersion);
    ReadEventEntry(entry, archive);
}

void SequenceHurt::Save(OutputArchive& archive) const
{
    Sequence::Save(archive);
    archive.WriteVarUInt(kKindVersion);
    // Boxes go out as 16 raw bytes, which makes the memory layout of fpRect part of the saved
    // form.
    archive.WriteRaw16(focusBox);
    archive.WriteRaw16(viewBox);
    archive.WriteRaw4(priority);
    archive.WriteRaw4(timeLeft);
}

void SequenceHurt::Load(InputArchive& archive)
{
    Sequence::Load(archive);
    ReadKindVersion(archive, kKindVersion);
    archive.ReadRaw16(focusBox);
    archive.ReadRaw16(viewBox);
    archive.ReadRaw4(priority);
    archive.ReadRaw4(timeLeft);
}

} // namespace qrn
