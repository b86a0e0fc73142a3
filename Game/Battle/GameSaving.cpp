// The save scheduler and the save file of the running game: requests from anywhere in the battle
// become at most one write per quiet moment; the file is serialised first and written safely after.
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/NotificationSink.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/Game.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/ProfileSaves.h"
#include "Game/Persistence/SaveGame.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr const char* kSavedIcon = "Icons/Symbols/game_saved";
constexpr float kSavedIconScale = 0.7f;
constexpr float kSavedIconSpinRadiansPerSecond = 3.0f;
constexpr const char* kSaveFailedText = "notification_game_saved_failed";
constexpr const char* kTriggerMenuSetting = "Menus.TriggerMenu";
constexpr const char* kBrokenProfileMenu = "profiles_menu_profile_broken";

// Seconds that must pass after the last save before a request of this frequency writes.
double SecondsBetweenSaves(SaveGameFrequency frequency)
{
    switch (frequency) {
    case SaveGameFrequency::Routine:
        return 5.0;
    case SaveGameFrequency::Soon:
        return 1.0;
    case SaveGameFrequency::AtOnce:
        return 0.0;
    default:
        return std::numeric_limits<double>::infinity();
    }
}

bool AchievementsEnabled()
{
    return MenuDefinition::GetDefault().EnableAchievements;
}

// The running game's sections of the file: the space map, the world state and the entities.
class GameSaveSections : public SaveBodySections
{
public:
    // The session block lands in `state` first; reading applies it before the game's sections.
    GameSaveSections(Game& game, GameSessionState& state) : game_(&game), state_(&state) {}

    void Write(OutputArchive& archive) const override
    {
        game_->GetSpaceGame().Save(archive);
        Simulator& simulator = game_->GetSimulator();
        simulator.GetWorld().Save(archive);
        simulator.GetEntitySimulator().SaveEntities(archive);
    }

    void Read(InputArchive& archive) override
    {
        GameSession& session = game_->GetSession();
        session.AssignState(std::move(*state_));
        session.LoadCurrentTerritoryMap(game_->GetContext().assets);
        // Decks defined after the save was written.
        Persistent& campaign = *session.persistent;
        Persistent::AddMissingPickupDecks(campaign.PickupDecks);
        Persistent::AddMissingLootDecks(campaign.LootDecks);
        game_->GetSpaceGame().Load(archive);
        game_->GetSimulator().OnWorldLoaded(archive);
    }

private:
    Game* game_;
    GameSessionState* state_;
};

} // namespace

void Game::RequestSave(SaveGameFrequency frequency)
{
    if (GameEvents* events = GameEvents::GetInstance())
        events->saveRequested.Raise(frequency);
}

void Game::OnSaveRequested(SaveGameFrequency frequency)
{
    LogLine(LogCategory::Saves, LogHandler::LevelDebug, "Save requested: " + std::to_string(ToNumber(frequency)));
    RaisePendingSave(frequency);
}

void Game::SaveWorldState()
{
    GameSession& session = GetSession();
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    if ((settings != nullptr && settings->GetBool(kDisableSavesSetting)) || session.defeatState != 0)
        return;
    StampVersion();
    const bool achievements = AchievementsEnabled();
    pendingArchive_ = BeginSaveArchive();
    GameSessionState state = session.CaptureState();
    const GameSaveSections body(*this, state);
    WriteSaveSections(*pendingArchive_, *session.persistent, state, &body, achievements);
    if (achievements)
        Achievements::WriteProgressFile();
    SealSaveArchive(*pendingArchive_);
    session.playTimeAtSave = session.persistent->Summary.SaveClock;
}

void Game::WriteSaveFile()
{
    if (!pendingArchive_)
        return;
    const SaveWriteResult result =
        WriteSaveFileOf(*GetContext().profiles, *pendingArchive_, GetSession().persistent->Summary);
    // Without a file name the archive waits for the next save to replace it.
    if (result == SaveWriteResult::NoFileName)
        return;
    NotificationSink& notifications = GetUserInterface().GetNotifications();
    if (result == SaveWriteResult::Written) {
        notifications.ShowTexture(kSavedIcon, kSavedIconSpinRadiansPerSecond, kSavedIconScale);
        LogLine(LogCategory::Saves, LogHandler::LevelNotice,
                "Save written in slot " + std::to_string(GetContext().profiles->CurrentSlot + 1));
    } else {
        notifications.ShowText(Localize(kSaveFailedText));
        LogLine(LogCategory::Saves, LogHandler::LevelWarning,
                "Save failed in slot " + std::to_string(GetContext().profiles->CurrentSlot + 1));
    }
    pendingArchive_.reset();
}

void Game::LoadGame()
{
    GameSession& session = GetSession();
    GameSessionState state;
    GameSaveSections body(*this, state);
    std::string error;
    if (!LoadSaveGame(*GetContext().profiles, *session.persistent, state, &body, &error)) {
        // The front end shows its own message; the partly read session is left with this Game.
        if (SettingsHandler* settings = SettingsHandler::GetInstance())
            settings->SetValue(kTriggerMenuSetting, Variant(std::string(kBrokenProfileMenu)));
        if (GameEvents* events = GetContext().events)
            events->corruptSave.Raise();
        return;
    }
    session.playTimeAtSave = session.persistent->Summary.SaveClock;
    if (StampVersion())
        session.persistent->Inventory.ItemTable.Slots = ComputeInventorySize();
}

void Game::UpdateSaveScheduling(const FrameTime& timing)
{
    if (lastSaveTime_ == 0.0)
        lastSaveTime_ = timing.time;
    if (ToNumber(pendingSaveFrequency_) <= ToNumber(SaveGameFrequency::Never))
        return;
    // A busy battle keeps the request for a later frame.
    if (!GetSimulator().IsIdle())
        return;
    // Too soon after the last save: the request is dropped, not postponed.
    if (timing.time >= lastSaveTime_ + SecondsBetweenSaves(pendingSaveFrequency_)) {
        lastSaveTime_ = timing.time;
        SaveWorldState();
        WriteSaveFile();
    }
    pendingSaveFrequency_ = SaveGameFrequency::Never;
}

} // namespace qrn
