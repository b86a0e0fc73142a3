#pragma once
// The data hub of one running game: the campaign progress, the events through which the battle,
// the space map and the game controller tell each other about mode changes, the pending encounter,
// the music that survives between battles, the frame's sound queue and a few per-frame values.
// The Game builds it first and drops it last; the World and the space map keep a plain pointer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/ShortRandom.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Persistence/GameSessionState.h"
#include "Game/Persistence/SpaceMapState.h"

namespace qrn {

class AssetHandler;
class BasicPopup;
class DifficultyDefinition;
class InputArchive;
class OutputArchive;
class Persistent;
class PopupQueue;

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

// Loads a territory's node graph into the map state; the space map supplies it.
using TerritoryMapLoader = std::function<void(const std::string& territory, AssetHandler* assets, SpaceMapState& map)>;

class GameSession
{
public:
    // Shares the campaign progress; the game state starts at none.
    explicit GameSession(std::shared_ptr<Persistent> campaign = nullptr);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Raises mode-changed only when the state really changes.
    void SetGameState(GameState state);
    GameState GetGameState() const { return gameState; }

    // The campaign's difficulty; AssertReleaseError when the name is not a difficulty.
    const DifficultyDefinition& GetDifficultyDefinition() const;
    // The money lost on a failed mission: money * (1 - the difficulty's fail factor), truncated.
    int32_t GetDifficultyScaledValue() const;
    // False with tutorials off or for a popup without definition; else whether not yet shown.
    bool ShouldShowTutorialPopup(const std::string& name) const;
    void MarkTutorialPopupShown(const std::string& name);
    // Marks it shown and queues it on `popups` (which must be set); the caller waits for its answer.
    std::shared_ptr<BasicPopup> ShowTutorialPopup(const std::string& name);

    // After a save is read: the campaign's current territory's graph into the map state, through
    // the loader; without one the state stays as it is.
    void LoadCurrentTerritoryMap(AssetHandler* assets);
    // The ship's map console, or the debug command standing in for it: the map opens.
    void OpenMap();

    // The saved block: pending encounter, playback, music level, game state and session clock.
    void WriteState(OutputArchive& archive) const;
    // Replaces those fields; the game state is taken as read, without raising mode-changed.
    void ReadState(InputArchive& archive);
    // The same block as a record, for the save file's writer and reader.
    GameSessionState CaptureState() const;
    void AssignState(GameSessionState state);

    // The game runs as a demo: the pause menu offers the demo help instead of the items and the exit.
    bool demo = false;
    bool endGame = false;
    // The leaving enemy ship's engine sound: its value and whether it plays.
    float engineSoundValue = 0.0f;
    bool engineSoundActive = false;
    // Set while the evacuation ship flies in and docks.
    bool evacShipActive = false;
    // Set while the crew is out in space (walking or fighting outside a hull); ambient loops are
    // quieter then. Cleared when an encounter starts loading.
    bool spaceFlag = false;
    // Asks the Game to reset the session before it next updates the battle; the battle clears it
    // at the start of every step.
    bool resetRequest = false;
    float timeScale = 1.0f;
    int32_t defeatState = 0; // 0 none, 1 the crew is lost, 2 the encounter restarts, 3 handled
    float defeatTimer = 0.0f;
    float defeatDuration = 0.0f;
    float leaveTimer = 0.0f;
    float leaveDuration = 0.0f;

    Event<> modeChanged;
    Event<> mapOpened;
    Event<> mapClosed;
    Event<> territoryEntered;
    Event<> cutsceneFinished;
    Event<> newGamePlusAccepted;
    Event<const std::string&> nodeVisited;
    Event<int> reputationChanged;
    // The campaign's progress changed; true when achievements should be updated too.
    Event<bool> progressChanged;
    // The space map placed its camera on the ship anew (a new territory, a load, the map reopened):
    // its drawing rebuilds.
    Event<> mapViewReset;
    // The ship takes an exit node that leads to another territory; the node's name.
    Event<const std::string&> exitNodeActivated;
    // Raised after backdropName changed; the battle view switches its scenery.
    Event<> backdropChanged;
    std::string backdropName;

    std::shared_ptr<EncounterRequest> pendingEncounter;
    std::vector<SoundRequest> soundRequests;
    std::string musicOverride;
    PlaybackState playback;
    float musicLevel = 1.0f;

    fpVector2 anchorPoint;         // world position of the button prompts
    float anchorRectangle[4] = {}; // the camera's visible world rectangle then
    bool anchorFlag = false;       // cleared every frame; a quest waits at the ship's node

    SpaceMapState spaceMap;
    TerritoryMapLoader territoryMapLoader;
    int32_t territoryReputation = 0;
    int32_t territoryReputationMax = 0;

    float shipSpeed = 0.0f;
    float shipMapValue = 0.0f;
    bool travelling = false;
    // A transition between places runs: the battle's renderer keeps only its fades going.
    bool transition = false;
    float travelFade = 0.0f;
    float travelValue = 0.0f;

    std::shared_ptr<Persistent> persistent;
    double playTimeAtSave = 0.0;
    bool flushAssets = false;
    double sessionClock = 0.0;
    bool interfaceOverlay = false;
    GameState gameState = GameState::None;
    bool mapOpen = false;
    // Set every frame while the dialogue box has lines; the space map holds its interactions.
    bool conversationActive = false;

    // Raised by the tile-map code when a map went away.
    bool tileMapRemoved = false;
    // Where tutorial popups are queued; the user interface's queue, not owned.
    PopupQueue* popups = nullptr;
    // The one 15-bit generator of the program (seeded 1): boarding shuffles draw from it.
    ShortRandom shortRandom;
};

} // namespace qrn
