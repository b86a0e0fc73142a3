#pragma once
// The running game session as the battle world sees it: the campaign progress, the sounds the
// battle asked for this frame and the flag the tile-map code raises when a map went away.
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Persistence/GameSessionState.h"

namespace qrn {

class Persistent;

// One sound the world audio plays (and then forgets) at the end of the frame.
struct SoundRequest
{
    mapped_const_string_ref cue;
    float x = 0.0f;
    float y = 0.0f;
    float volume = 0.0f;
    float pitch = 0.0f;
    bool nonPositional = false;
};

class GameSession
{
public:
    std::shared_ptr<Persistent> persistent;
    GameSessionState state;
    std::vector<SoundRequest> soundRequests;
    bool tileMapRemoved = false;
};

} // namespace qrn
