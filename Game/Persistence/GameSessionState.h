#pragma once
// The part of the running game session that a save keeps besides the
// campaign progress: the pending encounter request, the music and the mode.
#include <cstdint>
#include <memory>
#include <string>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/Vocabulary.h"

namespace qrn {

class InputArchive;
class OutputArchive;

// The encounter to start next: asked for by the space map, the debug setting or a restart, and
// taken by the encounter set-up.
struct EncounterRequest
{
    std::string EncounterName;
    std::string NodeName; // empty when no map node asked for it
    bool Restart = false; // rebuild even when the same encounter is loaded
    bool Offered = false; // the briefing has been shown for it

    void Write(OutputArchive& archive) const;
    void Read(InputArchive& archive);
};

// The shared-pointer form: empty, inline, or numbered so sharing survives.
void WriteSmartObjectForGame(OutputArchive& archive, const std::shared_ptr<EncounterRequest>& request);
void ReadSmartObjectForGame(InputArchive& archive, std::shared_ptr<EncounterRequest>& request);

// How the music plays; saved as one byte.
#define QRN_PLAYBACK_MODE_WORDS(X)                                                                                     \
    X(First, 0, nullptr)                                                                                               \
    X(Second, 1, nullptr)
QRN_VOCABULARY(PlaybackMode, int32_t, QRN_PLAYBACK_MODE_WORDS)

// The music that survives between battles.
struct PlaybackState
{
    mapped_const_string_ref CurrentTrack;
    mapped_const_string_ref PreviousTrack;
    float FadeTime = 0.0f;
    float Elapsed = 0.0f;
    bool Flag = false;
    PlaybackMode Mode = PlaybackMode::First;

    void Write(OutputArchive& archive) const;
    // "Invalid PlaybackMode" for a mode other than 0 or 1.
    void Read(InputArchive& archive);
};

// The session's mode, saved as one byte; script and action masks use the bit 1 << state.
#define QRN_GAME_STATE_WORDS(X)                                                                                        \
    X(Tactics, 0, "tactics")                                                                                           \
    X(Roaming, 1, "roaming")                                                                                           \
    X(None, 2, "none")
QRN_VOCABULARY(GameState, int32_t, QRN_GAME_STATE_WORDS)

// The saved members of the game session; the session class holds one and
// adds the rest.
struct GameSessionState
{
    static constexpr uint32_t kVersion = 1;

    std::shared_ptr<EncounterRequest> PendingEncounter;
    std::string LegacyText; // only in blocks of version 0; emptied after reading
    PlaybackState Playback;
    float MusicLevel = 1.0f;
    GameState State = GameState::None;
    double SessionClock = 0.0; // seconds of scaled battle steps

    void Write(OutputArchive& archive) const;
    // "Invalid GameState" after the whole block is read.
    void Read(InputArchive& archive);
};

} // namespace qrn
