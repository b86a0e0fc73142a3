/*
 * Saves and restores the steps that stage an object, a trap or the end of a battle. Each Save here
 * writes the base block, a kind version and then the kind's own fields, and the matching Load
 * reads them back in the same order and widths, so the two must change together. The end-of-game
 * step overrides Load alone and comes back finished.
 */
#include "Game/Battle/SequenceSceneSteps.h"

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {
namespace {

// Shared by the step kinds in this file, so raising it changes the version that each of them
// writes.
constexpr std::uint32_t kKindVersion = 0;

} // namespace

// Returning null makes the step count as having no move, for instance in GetCinematicLevel. The
// camera member itself is still saved and loaded.
CameraMove* SequenceGameObjectEffect::GetCameraMove()
{
    return noCamera ? nullptr : &camera;
}

void SequenceGameObjectEffect::Save(OutputArchive& archive) const
{
    Sequence::Save(archive);
    archive.WriteVarUInt(kKindVersion);
    archive.WriteRaw4(type);
    archive.WriteCString(effectName.c_str());
    camera.Write(archive);
    // The state takes one byte while type above takes four, so Load needs a different read call
    // for each.
    archive.WriteByte(static_cast<std::uint8_t>(ToNumber(state)));
    archive.WriteRaw4(target);
    archive.WriteString(objectName);
    archive.WriteRaw4(lingerTime);
    archive.WriteBool(noCamera);
}

void SequenceGameObjectEffect::Load(InputArchive& archive)
{
    Sequence::Load(archive);
    ReadKindVersion(archive, kKindVersion);
    archive.ReadRaw4(type);
    effectName = archive.ReadInternedString();
    camera.Read(archive);
    archive.ReadEnumByte(state);
    archive.ReadRaw4(target);
    objectName = archive.ReadString();
    archive.ReadRaw4(lingerTime);
    noCamera = archive.ReadBool();
    // A raw read can leave a number that no enumerator has. Types 0 to 7 are declared, so an 8 is
    // rejected here.
    archive.Check(IsDeclared(type), "Invalid SequenceGameObjectEffect type");
    archive.Check(IsDeclared(state), "Invalid SequenceGameObjectEffect state");
}

void SequenceTeleport::Save(OutputArchive& archive) const
{
    Sequence::Save(archive);
    archive.WriteVarUInt(kKindVersion);
    archive.WriteRaw4(unit);
    archive.WriteRaw8(tile);
    archive.WriteString(vanishEffect);
    archive.WriteString(appearEffect);
    camera.Write(archive);
    archive.WriteByte(static_cast<std::uint8_t>(ToNumber(state)));
}

void SequenceTeleport::Load(InputArchive& archive)
{
    Sequence::Load(archive);
    ReadKindVersion(archive, kKindVersion);
    archive.ReadRaw4(unit);
    archive.ReadRaw8(tile);
    vanishEffect = archive.ReadString();
    appearEffect = archive.ReadString();
    camera.Read(archive);
    archive.ReadEnumByte(state);
    archive.Check(IsDeclared(state), "Invalid SequenceTeleport state");
}

void SequenceTriggerTrap::Save(OutputArchive& archive) const
{
    Sequence::Save(archive);
    archive.WriteVarUInt(kKindVersion);
    camera.Write(archive);
    archive.WriteRaw4(trap);
    archive.WriteBool(triggered);
}

void SequenceTriggerTrap::Load(InputArchive& archive)
{
    Sequence::Load(archive);
    ReadKindVersion(archive, kKindVersion);
    camera.Read(archive);
    archive.ReadRaw4(trap);
    triggered = archive.ReadBool();
}

void SequenceEndGame::Load(InputArchive& archive)
{
    Sequence::Load(archive);
    // An end of the game is never resumed from a save.
    done = true;
}

void SequenceVictory::Save(OutputArchive& archive) const
{
    Sequence::Save(archive);
    archive.WriteVarUInt(kKindVersion);
    camera.Write(archive);
    // The order in this list is the order in the archive and must match the list in Load.
    for (const std::string* text : {&musicName, &bannerName, &bannerHeader, &bannerText})
        archive.WriteString(*text);
    for (float value : {completeTime, fanfareTime, bannerTime, musicTime, musicLevel})
        archive.WriteRaw4(value);
    archive.WriteBool(slowMotionPending);
}

void SequenceVictory::Load(InputArchive& archive)
{
    Sequence::Load(archive);
    ReadKindVersion(archive, kKindVersion);
    camera.Read(archive);
    // Pointers are needed because the elements of an initializer list are const copies; looping
    // over the strings themselves could not fill the members.
    for (std::string* text : {&musicName, &bannerName, &bannerHeader, &bannerText})
        *text = archive.ReadString();
    for (float* value : {&completeTime, &fanfareTime, &bannerTime, &musicTime, &musicLevel})
        archive.ReadRaw4(*value);
    slowMotionPending = archive.ReadBool();
}

// The duration is saved because a posted step runs for 2 seconds while a newly created one starts
// with 4; without it a loaded step would fall back to the default.
void SequenceSelfDestruct::Save(OutputArchive& archive) const
{
    Sequence::Save(archive);
    archive.WriteVarUInt(kKindVersion);
    camera.Write(archive);
    archive.WriteRaw4(elapsed);
    archive.WriteRaw4(duration);
    archive.WriteRaw4(phase);
}

void SequenceSelfDestruct::Load(InputArchive& archive)
{
    Sequence::Load(archive);
    ReadKindVersion(archive, kKindVersion);
    camera.Read(archive);
    archive.ReadRaw4(elapsed);
    archive.ReadRaw4(duration);
    archive.ReadRaw4(phase);
}

} // namespace qrn
