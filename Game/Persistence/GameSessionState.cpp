#include "Game/Persistence/GameSessionState.h"

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {

void EncounterTrigger::Write(const EncounterTrigger& trigger, OutputArchive& archive)
{
    archive.WriteVarUInt(0);
    archive.WriteString(trigger.EncounterName);
    archive.WriteString(trigger.NodeName);
    archive.WriteBool(trigger.FirstFlag);
    archive.WriteBool(trigger.SecondFlag);
}

void EncounterTrigger::Read(EncounterTrigger& trigger, InputArchive& archive)
{
    uint32_t version = 0;
    archive.ReadVersion(version);
    trigger.EncounterName = archive.ReadString();
    trigger.NodeName = archive.ReadString();
    trigger.FirstFlag = archive.ReadBool();
    trigger.SecondFlag = archive.ReadBool();
}

void WriteSmartObjectForGame(OutputArchive& archive, const std::shared_ptr<EncounterTrigger>& trigger)
{
    archive.WriteSmartObject(trigger, [](OutputArchive& ar, const EncounterTrigger& t) { EncounterTrigger::Write(t, ar); });
}

void ReadSmartObjectForGame(InputArchive& archive, std::shared_ptr<EncounterTrigger>& trigger)
{
    archive.ReadSmartObject(trigger, [](InputArchive& ar, EncounterTrigger& t) { EncounterTrigger::Read(t, ar); });
}

void PlaybackState::Write(const PlaybackState& playback, OutputArchive& archive)
{
    archive.WriteVarUInt(0);
    archive.WriteCString(playback.FirstName.c_str());
    archive.WriteCString(playback.SecondName.c_str());
    archive.WriteRaw4(playback.FirstValue);
    archive.WriteRaw4(playback.SecondValue);
    archive.WriteByte(static_cast<uint8_t>(playback.Mode));
    archive.WriteBool(playback.Flag);
}

void PlaybackState::Read(PlaybackState& playback, InputArchive& archive)
{
    uint32_t version = 0;
    archive.ReadVersion(version);
    playback.FirstName = archive.ReadInternedString();
    playback.SecondName = archive.ReadInternedString();
    archive.ReadRaw4(playback.FirstValue);
    archive.ReadRaw4(playback.SecondValue);
    const uint8_t mode = archive.ReadByte();
    archive.Check(mode <= 1, "Invalid PlaybackMode");
    playback.Mode = static_cast<PlaybackMode>(mode);
    playback.Flag = archive.ReadBool();
}

void GameSessionState::WriteState(const GameSessionState& session, OutputArchive& archive)
{
    archive.WriteVarUInt(GameSessionState::kVersion);
    WriteSmartObjectForGame(archive, session.PendingEncounter);
    PlaybackState::Write(session.Playback, archive);
    archive.WriteRaw4(session.FloatValue);
    archive.WriteByte(static_cast<uint8_t>(session.State));
    archive.WriteRaw8(session.Value8);
}

void GameSessionState::ReadState(GameSessionState& session, InputArchive& archive)
{
    uint32_t version = GameSessionState::kVersion;
    archive.ReadVersion(version);
    ReadSmartObjectForGame(archive, session.PendingEncounter);
    if (version == 0)
        session.LegacyText = archive.ReadString();
    PlaybackState::Read(session.Playback, archive);
    archive.ReadRaw4(session.FloatValue);
    session.LegacyText.clear();
    const uint8_t state = archive.ReadByte();
    archive.ReadRaw8(session.Value8);
    archive.Check(state <= 2, "Invalid GameState");
    session.State = static_cast<GameState>(state);
}

}  // namespace qrn
