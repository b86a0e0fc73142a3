#pragma once
// How the in-game state makes the Game's space map: the real map with its renderer, the program's
// debug keys and the map's debug drawing.
#include <functional>
#include <memory>

#include "Game/Battle/GamePresentation.h"

namespace qrn {

class GameServices;
class SystemComponents;

using SpaceGameFactory = std::function<std::unique_ptr<SpaceGame>(GameContext&, GameSession&)>;

// Pictures load only when the program has textures and fonts. The components and the record must
// outlive every map it makes; either may be null.
SpaceGameFactory MakeSpaceGameFactory(SystemComponents* components, GameServices* record);

} // namespace qrn
