#pragma once
// The controller of one running game, from entering the campaign to leaving for the front end: it
// owns the session, the World, the space map, the battle root and the parts above the battle,
// builds them in a fixed order, runs and draws them each frame, plays territory cutscenes over
// the game, stages the end of the game and the new-game-plus transition, and schedules the save.
// Saving lives in GameSaving.cpp, the campaign set-up in GameCampaign.cpp.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Engine/DebugCommandKey.h"
#include "Game/Battle/GameContext.h"
#include "Game/Battle/GameEvents.h"
#include "Game/Physics/FrameTime.h"

namespace qrn {

class EncounterDefinition;
class GameSession;
class OutputArchive;
class Persistent;
class Simulator;
class World;
struct RenderContext;
struct UserInput;

class Game
{
public:
    static constexpr const char* kSetEncounterSetting = "Debug.SetEncounter";
    static constexpr const char* kLoadSaveGameSetting = "Game.LoadSaveGame";
    static constexpr const char* kDisableSavesSetting = "World.DisableSaves";
    // The end-of-game step and the new-game-plus step, by their queue keys.
    static constexpr const char* kEndGameStep = "endGame";
    static constexpr const char* kNewGamePlusStep = "newGamePlus";
    static constexpr const char* kFinaleCutscene = "Finale";
    // What the end of the game leaves for the cutscene state.
    static constexpr const char* kCutsceneNameSetting = "Cutscene.Name";
    static constexpr const char* kCutsceneSystemStateSetting = "Cutscene.SystemState";
    static constexpr int kFinaleSystemState = 4;
    static constexpr const char* kEndGameSetting = "Menus.EndGame";
    static constexpr const char* kNewGamePlusPopupText = "popup_new_game_plus_pre_difficulty_text";
    static constexpr const char* kNewGamePlusPopupTitle = "popup_new_game_plus_pre_difficulty_title";
    static constexpr const char* kLoadingStaticText = "loading_static";
    static constexpr const char* kLoadingGenerationText = "loading_generation";
    static constexpr const char* kPauseAction = "cancel_or_pause";
    // The new-game-plus step holds white this long past its duration before the restart.
    static constexpr float kNewGamePlusHoldSeconds = 1.0f;
    // World units above the unit or ship at which the HUD's prompts are anchored.
    static constexpr float kBattleAnchorRaise = 80.0f;
    static constexpr float kSpaceMapAnchorRaise = 90.0f;
    // Acts as the ship's map console: the map opens wherever the crew stands.
    static const DebugCommandKey kOpenMapCommand;

    // Declares the Game's debug keys.
    static void RegisterDebugCommands(DebugKeyRegistry& keys);

    // Builds the running game from the campaign progress: a fresh one carrying the current slot's
    // summary, or the one handed over for a restart. A broken save is handled inside; construction
    // completes and the front end takes over.
    Game(std::shared_ptr<Persistent> persistent, GameContext& context);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Once per fixed step.
    void Update(const FrameTime& timing);
    // Once per screen view.
    void Draw(RenderContext& context);
    // True when the input was used.
    bool HandleInput(UserInput& input);
    // Main thread, once the Game exists.
    void CreateRenderResources();

    // The encounter set-up is running.
    bool IsEncounterBusy() const;
    // Busy, and the set-up wants the loading screen.
    bool IsEncounterLoading() const;
    // Busy with an encounter of a fixed layout, which loads without generating.
    bool IsStaticEncounterBusy() const;
    // While busy with an encounter: the localized "loading_static" for a fixed layout, else
    // "loading_generation"; otherwise empty.
    std::string GetLoadingText() const;
    // The key of that text: "loading_static" for an encounter with a fixed layout, else
    // "loading_generation"; empty when not busy or without an encounter.
    static const char* LoadingTextKey(bool busy, const EncounterDefinition* encounter);

    // ---- Saving (GameSaving.cpp) ----
    // Any battle member: asks the live Game for a save; never writes by itself.
    static void RequestSave(SaveGameFrequency frequency);
    // Keeps the larger of the pending request and this one.
    void OnSaveRequested(SaveGameFrequency frequency);
    // Serialises the save into the pending archive; nothing while saves are off or a defeat runs.
    void SaveWorldState();
    // Writes the pending archive safely to the current slot's file and releases it.
    void WriteSaveFile();
    // Reads the current slot's save into the session; a broken one leaves for the front end.
    void LoadGame();
    // The end of every frame that got that far: at most one write per quiet moment.
    void UpdateSaveScheduling(const FrameTime& timing);

    // ---- Campaign set-up (GameCampaign.cpp) ----
    void SetUpCampaign();
    // The debug "resetSession": a new campaign before the battle's next step.
    void ResetSession();
    void ApplyOutset(const std::string& name);
    void ApplyAdditiveOutset(const std::string& name);
    void GrantGift(const std::string& name);
    void ClearGrantedGifts();
    // Every gift whose required setting is empty or declared and true, in table order.
    void GrantGifts();
    void CarryOverToNewGamePlus(const Persistent& previous, Persistent& fresh);
    // True when the campaign was older than this program and has been stamped.
    bool StampVersion();
    std::int32_t ComputeInventorySize() const;

    // ---- Handlers ----
    void OnTerritoryEntered();
    void OnNewGamePlusAccepted();
    void PlayCutscene(const std::string& name);
    void OnCutsceneFinished();
    void OnDifficultyChosen();
    void FlushAssets();

    // ---- Full-screen colours, premultiplied ----
    // The defeat tint with remaining seconds of its duration left.
    static PackedColor DefeatTintColor(float remaining, float duration);
    // Black growing with the end-of-game step's elapsed share.
    static PackedColor EndGameFadeColor(float elapsed, float duration);
    // Transparent to white by 0.6 of the duration, white until 0.8, then to black at the end.
    static PackedColor NewGamePlusFadeColor(float elapsed, float duration);
    // Black growing as the defeat's fade runs out.
    static PackedColor DefeatFadeOutColor(float remaining, float duration);

    // ---- Parts; each stops with a release assertion when missing ----
    GameContext& GetContext() const { return *context_; }
    GameSession& GetSession() const;
    World& GetWorld() const;
    SpaceGame& GetSpaceGame() const;
    Simulator& GetSimulator() const;
    IVisualizer& GetVisualizer() const;
    IWorldAudio& GetWorldAudio() const;
    IUserInterface& GetUserInterface() const;
    // Null when no cutscene plays.
    CutscenePlayer* GetCutscenePlayer() const { return cutscenePlayer_.get(); }

    SaveGameFrequency GetPendingSaveFrequency() const { return pendingSaveFrequency_; }
    double GetLastSaveTime() const { return lastSaveTime_; }

private:
    // The first unfinished step of the queue when it has the key; null otherwise.
    template <class Step>
    Step* FindFrontStep(const char* key) const;
    void UpdateCameraView();
    void UpdateEndOfGame(const FrameTime& timing);
    void UpdateNewGamePlusTransition(const FrameTime& timing);
    void UpdateAnchor();
    void PollDebugCommands();
    void RaisePendingSave(SaveGameFrequency atLeast);
    // Fills the view (design units) with the colour through the shared primitive batch.
    static void FillView(RenderContext& context, PackedColor color);

    GameContext* context_; // not owned
    std::vector<EventConnection> connections_;
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<World> world_;
    std::unique_ptr<SpaceGame> spaceGame_;
    // Declared so that a throwing constructor tears down as the destructor does: the simulator
    // first, since its parts still reach the presentation.
    std::unique_ptr<IUserInterface> userInterface_;
    std::unique_ptr<IVisualizer> visualizer_;
    std::unique_ptr<IWorldAudio> worldAudio_;
    std::unique_ptr<Simulator> simulator_;
    std::unique_ptr<CutscenePlayer> cutscenePlayer_;
    EventConnection cutsceneFinished_;
    bool removeCutscenePlayer_ = false;
    // The save scheduler.
    SaveGameFrequency pendingSaveFrequency_ = SaveGameFrequency::Never;
    double lastSaveTime_ = 0.0;
    std::shared_ptr<OutputArchive> pendingArchive_;
};

} // namespace qrn
