#include "Game/Persistence/GameSessionState.h"

#include "Framework/Code/Common/Core/Archive.h"

namespace qrn {

void EncounterTrigger::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteString(EncounterName);
    archive.WriteString(NodeName);
    archive.WriteBool(FirstFlag);
    archive.WriteBool(SecondFlag);
}

void EncounterTrigger::Read(InputArchive& archive)
{
    uint32_t version = 0;
    archive.ReadVersion(version);
    EncounterName = archive.ReadString();
    NodeName = archive.ReadString();
    FirstFlag = archive.ReadBool();
    SecondFlag = archive.ReadBool();
}

void WriteSmartObjectForGame(OutputArchive& archive, const std::shared_ptr<EncounterTrigger>& trigger)
{
    archive.WriteSmartObject(trigger);
}

void ReadSmartObjectForGame(InputArchive& archive, std::shared_ptr<EncounterTrigger>& trigger)
{
    archive.ReadSmartObject(trigger);
}

void PlaybackState::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteCString(FirstName.c_str());
    archive.WriteCString(SecondName.c_str());
    archive.WriteRaw4(FirstValue);
    archive.WriteRaw4(SecondValue);
    archive.WriteByte(static_cast<uint8_t>(ToNumber(Mode)));
    archive.WriteBool(Flag);
}

void PlaybackState::Read(InputArchive& archive)
{
    uint32_t version = 0;
    archive.ReadVersion(version);
    FirstName = archive.ReadInternedString();
    SecondName = archive.ReadInternedString();
    archive.ReadRaw4(FirstValue);
    archive.ReadRaw4(SecondValue);
    const auto mode = static_cast<PlaybackMode>(archive.ReadByte());
    archive.Check(IsDeclared(mode), "Invalid PlaybackMode");
    Mode = mode;
    Flag = archive.ReadBool();
}

void GameSessionState::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(GameSessionState::kVersion);
    WriteSmartObjectForGame(archive, PendingEncounter);
    Playback.Write(archive);
    archive.WriteRaw4(FloatValue);
    archive.WriteByte(static_cast<uint8_t>(ToNumber(State)));
    archive.WriteRaw8(Value8);
}

void GameSessionState::Read(InputArchive& archive)
{
    uint32_t version = GameSessionState::kVersion;
    archive.ReadVersion(version);
    ReadSmartObjectForGame(archive, PendingEncounter);
    if (version == 0)
        LegacyText = archive.ReadString();
    Playback.Read(archive);
    archive.ReadRaw4(FloatValue);
    LegacyText.clear();
    const auto state = static_cast<GameState>(archive.ReadByte());
    archive.ReadRaw8(Value8);
    archive.Check(IsDeclared(state), "Invalid GameState");
    State = state;
}

} // namespace qrn
