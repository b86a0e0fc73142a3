#include "Game/Battle/GamePresentation.h"

namespace qrn {

Visualizer::~Visualizer() = default;

UserInterface::~UserInterface() = default;

CutscenePlayer::~CutscenePlayer() = default;

SpaceGame::~SpaceGame() = default;

WorldAudio::~WorldAudio() = default;

} // namespace qrn
