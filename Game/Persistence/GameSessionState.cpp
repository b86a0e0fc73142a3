/*
 * Writes and reads the part of a session that goes into a save: a pending encounter, the music
 * playback and a few plain values. Each record starts with its own version, and the outer one
 * nests the others in a fixed order, so both directions must change together. Enum values travel
 * as one byte and are checked against the declared ones before they are stored.
 */
#include "Game/Persistence/GameSessionState.h"

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {

void EncounterRequest::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteString(EncounterName);
    archive.WriteString(NodeName);
    archive.WriteBool(Restart);
    archive.WriteBool(Offered);
}

void EncounterRequest::Read(InputArchive& archive)
{
    uint32_t version = 0;
    archive.ReadVersion(version);
    EncounterName = archive.ReadString();
    NodeName = archive.ReadString();
    Restart = archive.ReadBool();
    Offered = archive.ReadBool();
}

void WriteSmartObjectForGame(OutputArchive& archive, const std::shared_ptr<EncounterRequest>& request)
{
    archive.WriteSmartObject(request);
}

void ReadSmartObjectForGame(InputArchive& archive, std::shared_ptr<EncounterRequest>& request)
{
    archive.ReadSmartObject(request);
}

void PlaybackState::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteCString(CurrentTrack.c_str());
    archive.WriteCString(PreviousTrack.c_str());
    archive.WriteRaw4(FadeTime);
    archive.WriteRaw4(Elapsed);
    archive.WriteByte(static_cast<uint8_t>(ToNumber(Mode)));
    archive.WriteBool(Flag);
}

void PlaybackState::Read(InputArchive& archive)
{
    uint32_t version = 0;
    archive.ReadVersion(version);
    CurrentTrack = archive.ReadInternedString();
    PreviousTrack = archive.ReadInternedString();
    archive.ReadRaw4(FadeTime);
    archive.ReadRaw4(Elapsed);
    // The byte is held in a local until the check has passed, so Mode isn't set from an undeclared
    // value.
    const auto mode = static_cast<PlaybackMode>(archive.ReadByte());
    archive.Check(IsDeclared(mode), "Invalid PlaybackMode");
    Mode = mode;
    Flag = archive.ReadBool();
}

void GameSessionState::Write(OutputArchive& archive) const
{
    // The outer block writes its own version constant, while the nested records write 0.
    archive.WriteVarUInt(GameSessionState::kVersion);
    WriteSmartObjectForGame(archive, PendingEncounter);
    Playback.Write(archive);
    archive.WriteRaw4(MusicLevel);
    archive.WriteByte(static_cast<uint8_t>(ToNumber(State)));
    archive.WriteRaw8(SessionClock);
}

void GameSessionState::Read(InputArchive& archive)
{
    uint32_t version = GameSessionState::kVersion;
    archive.ReadVersion(version);
    ReadSmartObjectForGame(archive, PendingEncounter);
    // Version 0 blocks have one more string at this point. It must be consumed, or the playback
    // fields after it would be read from the wrong place; the text itself is dropped further down.
    if (version == 0)
        LegacyText = archive.ReadString();
    Playback.Read(archive);
    archive.ReadRaw4(MusicLevel);
    LegacyText.clear();
    const auto state = static_cast<GameState>(archive.ReadByte());
    archive.ReadRaw8(SessionClock);
    // The clock follows the state byte in the stream and is read before this check. If the check
    // throws, State is still the old value but the other fields are already replaced, so read into
    // a fresh record.
    archive.Check(IsDeclared(state), "Invalid GameState");
    State = state;
}

} // namespace qrn
