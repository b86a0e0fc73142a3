#include "Game/Battle/GamePresentation.h"

namespace qrn {

IVisualizer::~IVisualizer() = default;

UserInterface::~UserInterface() = default;
TalkUI::~TalkUI() = default;

void UserInterface::ShowMissionBriefing(const std::string&, std::function<void()> accept, std::function<void()>)
{
    accept();
}

void UserInterface::ShowLoadout(std::int32_t, std::function<void()> confirm, std::function<void()>)
{
    confirm();
}

CutscenePlayer::~CutscenePlayer() = default;

SpaceGame::~SpaceGame() = default;

IWorldAudio::~IWorldAudio() = default;

} // namespace qrn
