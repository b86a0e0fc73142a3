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

class Action;
class AssetHandler;
class CutsceneDefinition;
class Entity;
class GameSession;
class InputArchive;
class NotificationSink;
class OutputArchive;
class PopupQueue;
class Simulator;
class SpaceGame;
class SpaceMapState;
class World;
struct ExperienceView;
struct GameContext;
struct LootList;
struct MissionSummaryView;
struct RenderContext;
struct UserInput;
template <class T>
struct IDType;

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

// The dialogue box of conversations: it reads the front conversation step and hands the player's
// decisions back through the two callbacks the conversation member installs.
class ITalkUI
{
public:
    using ContinueCallback = std::function<void(std::int32_t)>;
    using SkipCallback = std::function<void()>;

    virtual ~ITalkUI();

    // Forgets the line shown; called when a conversation ends.
    virtual void Reset() {}
    // The box is open on a conversation's line; the speaker talks while it is.
    virtual bool IsOpen() const { return false; }

    // The player's answer to the current line, by response index (the box passes 0); empty while
    // no conversation member listens.
    ContinueCallback continueCallback;
    // The player skipped the conversation.
    SkipCallback skipCallback;
};

// The battle's view of its HUD root: the running game routes input, updates and drawing to it,
// and battle members ask it for prompts and menus and install their callbacks in its pieces.
class IUserInterface
{
public:
    // The action bar's answers, by the unit's id: an action chosen (with the entry's text), the
    // selection cancelled, an action to perform.
    using ActionSelectCallback = std::function<void(IDType<Entity>, Action&, const std::string&)>;
    using ActionCancelCallback = std::function<void(IDType<Entity>)>;
    using ActionActivateCallback = std::function<void(IDType<Entity>, Action&)>;
    // A crew portrait asks for its unit to act next.
    using CrewSelectCallback = std::function<void(IDType<Entity>)>;

    virtual ~IUserInterface();

    virtual void Init(SpaceGame& spaceGame, Simulator& simulator) = 0;
    virtual void Update(const FrameTime& timing) = 0;
    virtual bool HandleInput(UserInput& input) = 0;
    virtual void PrepareBackdrop(RenderContext& context) = 0;
    virtual void Draw(RenderContext& context) = 0;

    // The pause menu, the info card or a popup is up: the battle does not advance.
    virtual bool IsModalOpen() const = 0;
    // No in-battle menu or popup open, no step that forbids pausing, the space map closed.
    virtual bool CanOpenPauseMenu() const = 0;
    // Opens the pause menu, or asks an open one to close.
    virtual void TogglePauseMenu() = 0;
    // The callback runs once a difficulty has been chosen.
    virtual void OpenDifficultyMenu(std::function<void()> chosen) = 0;
    // Any in-battle menu (or popup) is open.
    virtual bool IsBattleMenuOpen() const = 0;
    // The world is drawn as the backdrop of a menu.
    virtual bool GetBackdrop() const = 0;
    // The queue the HUD root shows its message boxes from, oldest first.
    virtual PopupQueue& GetPopups() = 0;
    virtual NotificationSink& GetNotifications() = 0;
    // Lines for the debug state dump: what is open and what the action bar offers.
    virtual std::vector<std::string> Dump() const { return {}; }
    // Opens the buy confirmation; without a menu to show it the request is dropped unanswered.
    virtual void OpenBuyMenu(BuyMenuRequest request) { (void)request; }

    // The mission briefing of the pending encounter, then the crew selection. A user interface
    // without those screens answers yes at once.
    virtual void OpenMissionObjectivesMenu(std::function<void()> accept, std::function<void()> cancel);
    virtual void OpenLoadoutMenu(std::int32_t characterLimit, std::function<void()> confirm,
                                 std::function<void()> cancel);
    // The mission's closing menus and the loot menus. True when this interface shows the menu and
    // answers `closed` itself; false (a user interface without them) leaves them to the battle's own
    // stand-in.
    virtual bool OpenLootMenu(const std::shared_ptr<LootList>& list, std::function<void()> closed);
    virtual bool OpenMissionSummaryMenu(const MissionSummaryView& view, std::function<void()> closed);
    virtual bool OpenExperienceMenu(const ExperienceView& view, std::function<void()> closed);
    // The inventory over the loot, until the player has made room.
    virtual bool OpenLootInventory(std::function<void()> closed);
    // Opens the card of the name in the HUD's card panel, which stays open until the player closes
    // it; a user interface without the panel has no card open.
    virtual void OpenCard(const std::string& card) { (void)card; }
    virtual bool IsCardOpen() const { return false; }
    // The minimap panel shows on the main screen (compact or expanded); without one, false.
    virtual bool IsSmallMapShown() const { return false; }
    // It shows in its compact form, where pointer clicks pass on to the battle.
    virtual bool IsSmallMapInteractive() const { return false; }
    // A drag on the map steers the camera now, so the pointer must not also steer a unit.
    virtual bool IsMapDragging() const { return false; }

    // The prompt list for this frame: in the HUD's prompt strip, or at a world point.
    virtual void ShowButtonPrompts(const std::vector<ButtonPrompt>& prompts) { (void)prompts; }
    virtual void ShowButtonPromptsAt(const std::vector<ButtonPrompt>& prompts, const fpVector2& point)
    {
        (void)prompts;
        (void)point;
    }

    // ---- Button hints, sent every frame while they are to stay ----
    // In the strip (animated plays the indicators' introduction).
    virtual void ShowButtonPrompts(const std::vector<ButtonHint>& hints, bool animated)
    {
        (void)hints;
        (void)animated;
    }
    // Together as one strip at a world point.
    virtual void ShowButtonPromptsAt(const fpVector2& anchor, const std::vector<ButtonHint>& hints, bool animated)
    {
        (void)anchor;
        (void)hints;
        (void)animated;
    }
    // In a column (the button hints of the unit turn).
    virtual void ShowButtonPromptsColumn(const std::vector<ButtonHint>& hints) { (void)hints; }
    // Each at its own world point.
    virtual void ShowButtonPromptsAtHints(const std::vector<ButtonHint>& hints, bool animated)
    {
        (void)hints;
        (void)animated;
    }
    // One prompt: an input action (empty for none), its text, held for holdSeconds when above 0, at
    // the point.
    virtual void ShowSinglePromptAt(const std::string& action, const std::string& text, float holdSeconds,
                                    const fpVector2& point, bool animated)
    {
        (void)action;
        (void)text;
        (void)holdSeconds;
        (void)point;
        (void)animated;
    }
    // ShowSinglePromptAt at the point (0, 0).
    void ShowSinglePrompt(const std::string& action, const std::string& text, bool animated, float holdSeconds)
    {
        ShowSinglePromptAt(action, text, holdSeconds, fpVector2(), animated);
    }
    // The action bar's button of the action plays its tutorial highlight; true when the highlight newly
    // started, false when it already played or there is no such button.
    virtual bool HighlightActionButton(const std::string& action)
    {
        (void)action;
        return false;
    }
    // The action bar's end-turn prompt shows toggled (highlighted) or not.
    virtual void SetEndTurnHighlight(bool on) { (void)on; }

    // ---- Callbacks of the HUD pieces; a user interface without the piece ignores them ----
    virtual void SetActionSelectCallback(ActionSelectCallback callback) { (void)callback; }
    virtual void SetActionCancelCallback(ActionCancelCallback callback) { (void)callback; }
    virtual void SetActionActivateCallback(ActionActivateCallback callback) { (void)callback; }
    virtual void SetCrewSelectCallback(CrewSelectCallback callback) { (void)callback; }

    // ---- The status panel's objectives: the mission code reports completions here; without the
    // panel nothing happens ----
    // The objective's line plays its finishing animation and then leaves the list.
    virtual void FinishObjective(const std::string& objective) { (void)objective; }
    // Every line still shown finishes quickly: the encounter is being left.
    virtual void FinishAllObjectives() {}
    // Plays the named HUD effect on the objective's line.
    virtual void SpawnObjectiveEffect(const std::string& effect, const std::string& objective)
    {
        (void)effect;
        (void)objective;
    }
    // The turn banner: the faction whose turn begins; an empty name sends the banner away.
    virtual void ShowTurn(const std::string& faction) { (void)faction; }
    // A unit has become active: the tactics panel shows the crew name label for that many seconds.
    virtual void SetUnitChangeTimer(float seconds) { (void)seconds; }

    // The dialogue box; null while the HUD has none. Its answers reach the conversation through the
    // box's callbacks.
    virtual ITalkUI* GetTalkUI() { return nullptr; }

    // ---- Banners: by BannerDefinition name; without a queue the battle keeps its own stand-in ----
    virtual bool HasBannerQueue() const { return false; }
    virtual void ShowBanner(const std::string& name, const std::string& header, const std::string& text)
    {
        (void)name;
        (void)header;
        (void)text;
    }
    virtual void HideBanner(const std::string& name) { (void)name; }
    virtual void ClearBanners() {}
    // Queued, or on screen until its outro has ended.
    virtual bool IsBannerShown(const std::string& name) const
    {
        (void)name;
        return false;
    }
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

    // The open map's frame, handed on by the HUD's map menu only while the session's map is open.
    // True when the map used the input.
    virtual bool HandleInput(UserInput& input)
    {
        (void)input;
        return false;
    }
    virtual void Update(float dt) { (void)dt; }
    virtual void Draw(RenderContext& context) { (void)context; }
    // The debug dump's line of the map, "map <territory> <node> <ship x> <ship y> <cameraMotion>";
    // empty without a map.
    virtual std::string DumpLine() const { return std::string(); }
    // The dump's lines of what the open map's view shows: "mapship <x> <y>", "maptour <points>"
    // while a camera tour runs and, per node in view, "mapnode <name> <x> <y> <lit>[ blocking]", in
    // the view's units where they are drawn; "blocking" while the node holds the ship back.
    virtual std::vector<std::string> DumpViewLines() const { return {}; }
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
    std::function<std::unique_ptr<IUserInterface>(World&, GameContext&)> createUserInterface;
    std::function<std::unique_ptr<CutscenePlayer>(GameContext&, const CutsceneDefinition&)> createCutscenePlayer;
    // Loads a territory's node graph after a save is read; may be empty (the graph then stays).
    std::function<void(const std::string& territory, AssetHandler* assets, SpaceMapState& map)> loadTerritoryMap;
};

} // namespace qrn
