#pragma once
// Which of the two music players plays the current track: the battle's crossfades swap the two
// after every finished fade, and the choice carries over from one game to the next, so the program
// keeps one for its whole run. 0 selects music player 0, any other value music player 1.
#include <cstdint>

namespace qrn {

struct MusicSelection
{
    std::int32_t currentMusicIndex = 0;
    std::int32_t nextMusicIndex = 1;
};

} // namespace qrn
