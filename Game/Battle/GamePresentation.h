#pragma once
// What the running game needs of the parts that sit in libraries above the battle: the battle's
// renderer, its HUD root and menus, the cutscene player, the space map and the world audio. The
// real classes derive from these and reach the Game through the factories of its context; the
// null versions (NullPresentation.h) stand in until they exist and in headless runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Physics/FrameTime.h"

namespace qrn {

class AssetHandler;
class CutsceneDefinition;
class GameSession;
class InputArchive;
class NotificationSink;
class OutputArchive;
class PopupQueue;
class Simulator;
class SpaceGame;
class SpaceMapState;
class World;
struct GameContext;
struct RenderContext;
struct UserInput;

// The battle's renderer as the Game sees it.
class IVisualizer
{
public:
    virtual ~IVisualizer();

    // Main thread, once the Game exists.
    virtual void CreateRenderResources() = 0;
    virtual void Update(const FrameTime& timing) = 0;
    // The frame's render-to-texture work, before any screen view is drawn.
    virtual void RenderOffscreen(RenderContext& context) { (void)context; }
    virtual void Draw(RenderContext& context) = 0;

    // Set from the user interface before drawing: the world is drawn behind an open menu.
    bool behindMenu = false;
};

// A confirmation to buy (or recruit) something: the texts arrive localized; the answer gets the
// chosen button's index (0 declines).
struct BuyMenuRequest
{
    std::string name;
    std::string title;
    std::string heading;
    std::string text;
    std::string status;
    std::function<void(std::int32_t)> answer;
};

// One entry of a button prompt: a text, the input whose glyph goes with it (empty for none), a scale.
struct ButtonPrompt
{
    std::string text;
    std::string input;
    float scale = 1.0f;

    bool operator==(const ButtonPrompt&) const = default;
};

struct ButtonHint;

// The dialogue box of conversations: it reads the front conversation step and answers through
// these events.
class TalkUI
{
public:
    virtual ~TalkUI();

    // Forgets the line shown; called when a conversation ends.
    virtual void Reset() {}

    // The player's answer to the current line, by response index.
    Event<std::int32_t> response;
    // The player skipped the conversation.
    Event<> closed;
};

class UserInterface
{
public:
    virtual ~UserInterface();

    virtual void Init(SpaceGame& spaceGame, Simulator& simulator) = 0;
    virtual void Update(const FrameTime& timing) = 0;
    virtual bool HandleInput(UserInput& input) = 0;
    virtual void PrepareBackdrop(RenderContext& context) = 0;
    virtual void Draw(RenderContext& context) = 0;

    // The pause menu is open or a HUD piece holds the game.
    virtual bool IsPaused() const = 0;
    // No in-battle menu or popup open, no step that forbids pausing, the space map closed.
    virtual bool CanOpenPauseMenu() const = 0;
    // Opens the pause menu, or asks an open one to close.
    virtual void OpenPauseMenu() = 0;
    // The callback runs once a difficulty has been chosen.
    virtual void OpenDifficultyMenu(std::function<void()> chosen) = 0;
    // Any in-battle menu (or popup) is open.
    virtual bool IsBattleMenuOpen() const = 0;
    // The world is drawn as the backdrop of a menu.
    virtual bool GetBackdrop() const = 0;
    // The queue the HUD root shows its message boxes from, oldest first.
    virtual PopupQueue& GetPopups() = 0;
    virtual NotificationSink& GetNotifications() = 0;
    // Opens the buy confirmation; without a menu to show it the request is dropped unanswered.
    virtual void OpenBuyMenu(BuyMenuRequest request) { (void)request; }

    // The mission briefing, then the crew selection. A user interface without those screens
    // answers yes at once.
    virtual void ShowMissionBriefing(const std::string& encounter, std::function<void()> accept,
                                     std::function<void()> cancel);
    virtual void ShowLoadout(std::int32_t characterLimit, std::function<void()> confirm, std::function<void()> back);

    // The prompt list for this frame: in the HUD's prompt strip, or at a world point.
    virtual void ShowButtonPrompts(const std::vector<ButtonPrompt>& prompts) { (void)prompts; }
    virtual void ShowButtonPromptsAt(const std::vector<ButtonPrompt>& prompts, const fpVector2& point)
    {
        (void)prompts;
        (void)point;
    }

    // ---- Tutorial prompts, sent every frame while they are to stay ----
    // The button hints of the unit turn, in the docked strip.
    virtual void ShowHintPrompts(const std::vector<ButtonHint>& hints) { (void)hints; }
    // Tutorial hints: in the strip (isNew plays the indicator's introduction), each at its own world
    // point, or together as one strip at a world point.
    virtual void ShowButtonPrompts(const std::vector<ButtonHint>& hints, bool isNew)
    {
        (void)hints;
        (void)isNew;
    }
    virtual void ShowPlacedPrompts(const std::vector<ButtonHint>& hints) { (void)hints; }
    virtual void ShowHintPromptsAt(const std::vector<ButtonHint>& hints, const fpVector2& point)
    {
        (void)hints;
        (void)point;
    }
    // The tutorial prompts handed over once more with the new flag.
    virtual void ShowTutorialPrompts(const std::vector<ButtonHint>& hints, bool isNew)
    {
        (void)hints;
        (void)isNew;
    }
    // The tutorial indicator: an input action (empty for none), its text, the new flag and its life.
    virtual void ShowTutorialIndicator(const std::string& action, const std::string& text, bool isNew, float life)
    {
        (void)action;
        (void)text;
        (void)isNew;
        (void)life;
    }
    // The action bar's button of the action plays its tutorial highlight; true when the highlight newly
    // started, false when it already played or there is no such button.
    virtual bool HighlightActionButton(const std::string& action)
    {
        (void)action;
        return false;
    }
    virtual void HighlightEndTurn() {}
    virtual void ClearEndTurnHighlight() {}

    // The dialogue box; null while the HUD has none.
    virtual TalkUI* GetTalkUI() { return nullptr; }
};

class CutscenePlayer
{
public:
    explicit CutscenePlayer(std::string name) : name_(std::move(name)) {}
    virtual ~CutscenePlayer();

    virtual void Update(const FrameTime& timing) = 0;
    virtual void Draw(RenderContext& context) = 0;
    virtual bool HandleInput(UserInput& input) = 0;

    // The cutscene's definition name.
    const std::string& GetName() const { return name_; }

    // Raised once when the cutscene has played out.
    Event<> finished;

private:
    std::string name_;
};

class SpaceGame
{
public:
    virtual ~SpaceGame();

    // The space map's section of a save.
    virtual void Save(OutputArchive& archive) const = 0;
    virtual void Load(InputArchive& archive) = 0;
    // Loads the campaign's current territory onto the map.
    virtual void EnterCurrentTerritory() = 0;
    virtual void CreateRenderResources() = 0;
    virtual fpVector2 GetPlayerShipPosition() const = 0;
    virtual fpRect GetCameraVisibleRect() const = 0;
    // An available quest has the ship's current node as its giver.
    virtual bool HasQuestGiverAtCurrentNode() const = 0;
    // The current territory's start cutscene; empty when it has none.
    virtual std::string GetStartCutscene() const = 0;
};

// The battle's sounds and music (WorldAudio.h); tools and tests that want no audio use a recording one.
class IWorldAudio
{
public:
    virtual ~IWorldAudio();

    // Listener, the session's sound queue (played and cleared), ambient loops, then the music.
    virtual void Update(const FrameTime& timing) = 0;
};

// How the Game makes the parts above; every one must be set.
struct GamePresentationFactories
{
    std::function<std::unique_ptr<SpaceGame>(GameContext&, GameSession&)> createSpaceGame;
    std::function<std::unique_ptr<IVisualizer>(GameContext&, World&)> createVisualizer;
    std::function<std::unique_ptr<IWorldAudio>(GameContext&, World&)> createWorldAudio;
    std::function<std::unique_ptr<UserInterface>(World&, GameContext&)> createUserInterface;
    std::function<std::unique_ptr<CutscenePlayer>(GameContext&, const CutsceneDefinition&)> createCutscenePlayer;
    // Loads a territory's node graph after a save is read; may be empty (the graph then stays).
    std::function<void(const std::string& territory, AssetHandler* assets, SpaceMapState& map)> loadTerritoryMap;
};

} // namespace qrn
