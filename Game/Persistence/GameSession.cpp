/*
 * Holds the state shared by the parts of a running game and tells listeners when it changes. Mode
 * and map changes store the new value first and then raise their event, so a listener that queries
 * the session sees the new state. Difficulty and tutorial questions are answered from the campaign
 * record, which must be set before they are asked. Saving and loading go through a separate state
 * record, which leaves out the campaign and the space map.
 */
#include "Game/Persistence/GameSession.h"

#include <utility>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Mission/TutorialDefinition.h"
#include "Game/Persistence/Persistent.h"

namespace qrn {

namespace {

// A missing key shows as an empty text rather than the key itself.
std::string Localized(mapped_const_string_ref key)
{
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    return localization != nullptr ? localization->GetString(key.c_str()) : std::string();
}

} // namespace

GameSession::GameSession(std::shared_ptr<Persistent> campaign) : persistent(std::move(campaign)) {}

void GameSession::OpenMap()
{
    mapOpen = true;
    mapOpened.Raise();
}

void GameSession::LoadCurrentTerritoryMap(AssetHandler* assets)
{
    // Without a loader or a campaign this does nothing, and the map state keeps its old contents.
    if (territoryMapLoader && persistent)
        territoryMapLoader(persistent->CurrentTerritory, assets, spaceMap);
}

// Members go in reverse order: the campaign, the map, the music override, the sounds, the request,
// then the events from the last to the first.
GameSession::~GameSession() = default;

void GameSession::SetGameState(GameState state)
{
    if (state == gameState)
        return;
    gameState = state;
    modeChanged.Raise();
}

const DifficultyDefinition& GameSession::GetDifficultyDefinition() const
{
    return DifficultyDefinition::Get(persistent->Summary.DifficultyName);
}

int32_t GameSession::GetDifficultyScaledValue() const
{
    const double factor = GetDifficultyDefinition().MissionFailMoneyFactor;
    // With 999 money and a factor of 0.75 the loss is 999 * 0.25 = 249.75, cut to 249; a factor of
    // 1 loses nothing.
    return static_cast<int32_t>(static_cast<double>(persistent->Stash.Money) * (1.0 - factor));
}

bool GameSession::ShouldShowTutorialPopup(const std::string& name) const
{
    // A name without a definition is turned down here, so asking this first also ensures that
    // ShowTutorialPopup finds the definition it needs.
    if (persistent->TutorialsOff || TutorialPopupDefinition::Find(name) == nullptr)
        return false;
    return !persistent->ShownTutorialPopups.contains(name);
}

void GameSession::MarkTutorialPopupShown(const std::string& name)
{
    persistent->ShownTutorialPopups.insert(name);
}

std::shared_ptr<BasicPopup> GameSession::ShowTutorialPopup(const std::string& name)
{
    // Marking comes before queueing, so the popup already counts as shown while it still waits for
    // its answer.
    MarkTutorialPopupShown(name);
    const TutorialPopupDefinition& definition = TutorialPopupDefinition::Get(name);
    return popups->ShowPopupMessage(Localized(definition.DescriptionId), Localized(definition.HeaderId), -1.0f);
}

GameSessionState GameSession::CaptureState() const
{
    GameSessionState state;
    // The request is shared, not copied: the record and the session refer to the same object.
    state.PendingEncounter = pendingEncounter;
    state.Playback = playback;
    state.MusicLevel = musicLevel;
    state.State = gameState;
    state.SessionClock = sessionClock;
    return state;
}

void GameSession::AssignState(GameSessionState state)
{
    pendingEncounter = std::move(state.PendingEncounter);
    playback = state.Playback;
    musicLevel = state.MusicLevel;
    gameState = state.State;
    sessionClock = state.SessionClock;
}

void GameSession::WriteState(OutputArchive& archive) const
{
    CaptureState().Write(archive);
}

void GameSession::ReadState(InputArchive& archive)
{
    // The block is read into a local record first, so if reading throws, the session keeps its old
    // values.
    GameSessionState state;
    state.Read(archive);
    AssignState(std::move(state));
}

} // namespace qrn
