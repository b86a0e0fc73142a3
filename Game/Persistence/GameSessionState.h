#pragma once
// The part of the running game session that a save keeps besides the
// campaign progress: the pending encounter request and the playback record.
#include <cstdint>
#include <memory>
#include <string>

#include "Framework/Code/Common/Core/StringPool.h"

namespace qrn {

class InputArchive;
class OutputArchive;

// The mission the space map has asked for, taken when the mission starts.
struct EncounterTrigger
{
    std::string EncounterName;
    std::string NodeName;
    bool FirstFlag = false;
    bool SecondFlag = false;

    void Write(OutputArchive& archive) const;
    void Read(InputArchive& archive);
};

// The shared-pointer form: empty, inline, or numbered so sharing survives.
void WriteSmartObjectForGame(OutputArchive& archive, const std::shared_ptr<EncounterTrigger>& trigger);
void ReadSmartObjectForGame(InputArchive& archive, std::shared_ptr<EncounterTrigger>& trigger);

enum PlaybackMode : int32_t
{
    PlaybackMode_First = 0,
    PlaybackMode_Second = 1
};

struct PlaybackState
{
    mapped_const_string_ref FirstName;
    mapped_const_string_ref SecondName;
    int32_t FirstValue = 0;
    int32_t SecondValue = 0;
    bool Flag = false;
    PlaybackMode Mode = PlaybackMode_First;

    void Write(OutputArchive& archive) const;
    // "Invalid PlaybackMode" for a mode other than 0 or 1.
    void Read(InputArchive& archive);
};

enum GameState : int32_t
{
    GameState_0 = 0,
    GameState_1 = 1,
    GameState_2 = 2
};

// The saved members of the game session; the session class holds one and
// adds the rest.
struct GameSessionState
{
    static constexpr uint32_t kVersion = 1;

    std::shared_ptr<EncounterTrigger> PendingEncounter;
    std::string LegacyText; // only in blocks of version 0; emptied after reading
    PlaybackState Playback;
    float FloatValue = 1.0f;
    GameState State = GameState_2;
    uint64_t Value8 = 0; // kept bit for bit

    void Write(OutputArchive& archive) const;
    // "Invalid GameState" after the whole block is read.
    void Read(InputArchive& archive);
};

} // namespace qrn
