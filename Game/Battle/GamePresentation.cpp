/*
 * Supplies menu behaviour that shows nothing: the objectives and loadout menus accept at once,
 * while the loot, summary and experience menus return false and drop their callback uncalled.
 */
#include "Game/Battle/GamePresentation.h"

namespace qrn {

IVisualizer::~IVisualizer() = default;

IUserInterface::~IUserInterface() = default;
ITalkUI::~ITalkUI() = default;

void IUserInterface::OpenMissionObjectivesMenu(std::function<void()> accept, std::function<void()>)
{
    // Runs before this call returns, so the caller's state must be ready by then; an empty
    // function would throw std::bad_function_call.
    accept();
}

void IUserInterface::OpenLoadoutMenu(std::int32_t, std::function<void()> confirm, std::function<void()>)
{
    confirm();
}

bool IUserInterface::OpenLootMenu(const std::shared_ptr<LootList>&, std::function<void()>)
{
    // The callback never runs here, so only the result can tell the caller to go on.
    return false;
}

bool IUserInterface::OpenMissionSummaryMenu(const MissionSummaryView&, std::function<void()>)
{
    return false;
}

bool IUserInterface::OpenExperienceMenu(const ExperienceView&, std::function<void()>)
{
    return false;
}

bool IUserInterface::OpenLootInventory(std::function<void()>)
{
    return false;
}

CutscenePlayer::~CutscenePlayer() = default;

SpaceGame::~SpaceGame() = default;

IWorldAudio::~IWorldAudio() = default;

} // namespace qrn
