#pragma once
// The part of the running game session that a save keeps besides the
// campaign progress: the pending encounter request and the playback record.
#include <cstdint>
#include <memory>
#include <string>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/Vocabulary.h"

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

// Saved as one byte; the game gives the two modes their meaning.
#define QRN_PLAYBACK_MODE_WORDS(X)                                                                                     \
    X(First, 0, nullptr)                                                                                               \
    X(Second, 1, nullptr)
QRN_VOCABULARY(PlaybackMode, int32_t, QRN_PLAYBACK_MODE_WORDS)

struct PlaybackState
{
    mapped_const_string_ref FirstName;
    mapped_const_string_ref SecondName;
    int32_t FirstValue = 0;
    int32_t SecondValue = 0;
    bool Flag = false;
    PlaybackMode Mode = PlaybackMode::First;

    void Write(OutputArchive& archive) const;
    // "Invalid PlaybackMode" for a mode other than 0 or 1.
    void Read(InputArchive& archive);
};

// The session's mode, saved as one byte; the game gives the values their meaning.
#define QRN_GAME_STATE_WORDS(X)                                                                                        \
    X(State0, 0, nullptr)                                                                                              \
    X(State1, 1, nullptr)                                                                                              \
    X(State2, 2, nullptr)
QRN_VOCABULARY(GameState, int32_t, QRN_GAME_STATE_WORDS)

// The saved members of the game session; the session class holds one and
// adds the rest.
struct GameSessionState
{
    static constexpr uint32_t kVersion = 1;

    std::shared_ptr<EncounterTrigger> PendingEncounter;
    std::string LegacyText; // only in blocks of version 0; emptied after reading
    PlaybackState Playback;
    float FloatValue = 1.0f;
    GameState State = GameState::State2;
    uint64_t Value8 = 0; // kept bit for bit

    void Write(OutputArchive& archive) const;
    // "Invalid GameState" after the whole block is read.
    void Read(InputArchive& archive);
};

} // namespace qrn
