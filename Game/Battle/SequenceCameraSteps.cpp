/*
 * Saves and loads the step kinds that carry a camera move, and decides when that move is offered
 * to the camera. Each Save writes the base block, then a version, then the kind's own fields, and
 * its Load reads them back in the same order. Where a kind has a state, mode or trigger, Load
 * finishes by checking that the value is a declared one. State that a runner rebuilds, such as the
 * lines of a conversation, is not written.
 */
#include "Game/Battle/SequenceCameraSteps.h"

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {
namespace {

// Shared by the kinds in this file, so raising it changes the version each of them writes and
// accepts.
constexpr std::uint32_t kKindVersion = 0;

} // namespace

CameraMove* CameraSequence::GetCameraMove()
{
    return &camera;
}

void SequenceActorEffect::Save(OutputArchive& archive) const
{
    Sequence::Save(archive);
    archive.WriteVarUInt(kKindVersion);
    archive.WriteRaw4(unit);
    camera.Write(archive);
    // The state is a 32-bit type but is stored in one byte; Load must read it with the matching
    // byte call.
    archive.WriteByte(static_cast<std::uint8_t>(ToNumber(state)));
    archive.WriteRaw4(value);
    for (const std::string* text : {&name, &worldText, &worldTextArg, &sound})
        archive.WriteString(*text);
    archive.WriteBool(spawnChildren);
    archive.WriteString(popup);
}

void SequenceActorEffect::Load(InputArchive& archive)
{
    Sequence::Load(archive);
    // The returned version is dropped because 0 is the sole layout, so there is nothing to branch
    // on yet.
    ReadKindVersion(archive, kKindVersion);
    archive.ReadRaw4(unit);
    camera.Read(archive);
    archive.ReadEnumByte(state);
    archive.ReadRaw4(value);
    for (std::string* text : {&name, &worldText, &worldTextArg, &sound})
        *text = archive.ReadString();
    spawnChildren = archive.ReadBool();
    popup = archive.ReadString();
    // Declared values are 0 and 1, so a stored 2 fails here, after the whole block has been read.
    archive.Check(IsDeclared(state), "Invalid ActorEffectState");
}

void SequenceCamera::Save(OutputArchive& archive) const
{
    Sequence::Save(archive);
    archive.WriteVarUInt(kKindVersion);
    camera.Write(archive);
}

void SequenceCamera::Load(InputArchive& archive)
{
    Sequence::Load(archive);
    ReadKindVersion(archive, kKindVersion);
    camera.Read(archive);
}

void SequenceEnemyIntro::Save(OutputArchive& archive) const
{
    Sequence::Save(archive);
    archive.WriteVarUInt(kKindVersion);
    camera.Write(archive);
    // The ids are written as an array of four-byte elements, so Entity::ID has to keep that size
    // for stored steps to stay readable.
    archive.WriteRaw4Array(units);
}

void SequenceEnemyIntro::Load(InputArchive& archive)
{
    Sequence::Load(archive);
    ReadKindVersion(archive, kKindVersion);
    camera.Read(archive);
    archive.ReadRaw4Array(units);
}

void SequenceEvacIntro::Save(OutputArchive& archive) const
{
    Sequence::Save(archive);
    archive.WriteVarUInt(kKindVersion);
    archive.WriteBool(activated);
    archive.WriteRaw4(unit);
    // The camera comes last here but first in other kinds; its place belongs to each kind's format
    // and cannot be moved freely.
    camera.Write(archive);
}

void SequenceEvacIntro::Load(InputArchive& archive)
{
    Sequence::Load(archive);
    ReadKindVersion(archive, kKindVersion);
    activated = archive.ReadBool();
    archive.ReadRaw4(unit);
    camera.Read(archive);
}

void SequenceSpawn::Save(OutputArchive& archive) const
{
    Sequence::Save(archive);
    archive.WriteVarUInt(kKindVersion);
    archive.WriteRaw4(spawner);
    archive.WriteRaw4Array(units);
    archive.WriteByte(static_cast<std::uint8_t>(ToNumber(state)));
    camera.Write(archive);
}

void SequenceSpawn::Load(InputArchive& archive)
{
    Sequence::Load(archive);
    ReadKindVersion(archive, kKindVersion);
    archive.ReadRaw4(spawner);
    archive.ReadRaw4Array(units);
    archive.ReadEnumByte(state);
    camera.Read(archive);
    // Accepts 0 to 2, the three declared spawn states.
    archive.Check(IsDeclared(state), "Invalid SequenceSpawn state");
}

CameraMove* SequenceConversation::GetCameraMove()
{
    // Lines are not saved, so a freshly loaded conversation offers no move, although its camera
    // was restored, until the lines are built again.
    return lines.empty() ? nullptr : &camera;
}

void SequenceConversation::Save(OutputArchive& archive) const
{
    Sequence::Save(archive);
    archive.WriteVarUInt(kKindVersion);
    camera.Write(archive);
    archive.WriteCString(name.c_str());
    // Unlike the one-byte states of other kinds, the trigger takes four bytes; Save and Load must
    // change together.
    archive.WriteRaw4(postTrigger);
    archive.WriteBool(actionHold);
}

void SequenceConversation::Load(InputArchive& archive)
{
    Sequence::Load(archive);
    ReadKindVersion(archive, kKindVersion);
    camera.Read(archive);
    // The member is a string reference rather than an owning string, so the text is read into the
    // string pool, which provides its storage.
    name = archive.ReadInternedString();
    archive.ReadRaw4(postTrigger);
    actionHold = archive.ReadBool();
    archive.Check(IsDeclared(postTrigger), "Invalid ConversationPostTrigger");
}

CameraMove* SequenceObjective::GetCameraMove()
{
    // The flag merely withholds the move: Save writes the camera either way, which keeps the
    // layout the same for both cases.
    return noCamera ? nullptr : &camera;
}

void SequenceObjective::Save(OutputArchive& archive) const
{
    Sequence::Save(archive);
    archive.WriteVarUInt(kKindVersion);
    camera.Write(archive);
    archive.WriteByte(static_cast<std::uint8_t>(ToNumber(mode)));
    archive.WriteRaw4(timer);
    archive.WriteBool(noCamera);
    archive.WriteBool(announce);
}

void SequenceObjective::Load(InputArchive& archive)
{
    Sequence::Load(archive);
    ReadKindVersion(archive, kKindVersion);
    camera.Read(archive);
    archive.ReadEnumByte(mode);
    archive.ReadRaw4(timer);
    noCamera = archive.ReadBool();
    announce = archive.ReadBool();
    // An objective has two modes, 0 and 1; anything else is rejected before the step can be used.
    archive.Check(IsDeclared(mode), "Invalid SequenceObjective mode");
}

} // namespace qrn
