#pragma once
// The in-game state: it builds the Game on the worker thread while the loading indicator shows on
// black, then hands it input, updates, drawing and the pre-render pass. While the game's encounter
// set-up is busy the indicator shows again and the game stands still. The game asks through its
// events to restart, to leave for the front end, to play the ending or to give up on a broken save;
// those handlers always run on the main thread. The built Game comes back to the main thread under
// a token of the state: a state gone by then never sees it, and the orphan is deleted there.
// Definition groups 2 and 3 load on the worker ahead of the build, once per run through the
// game's services record, so the indicator shows while they load.
// It also reports, once each, when the player's ship and the enemy's ship exist and when the enemy
// has docked; with "Debug.DumpUi" set, the next update prints DumpUi.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Graphics/ScreenFade.h"
#include "Game/Front/IngameLoadingPhases.h"

namespace qrn {

class AssetSet;
class Game;
class GameServices;
class LoadingMenu;
class Persistent;
class World;
struct IngameServices;

class Ingame : public StateSurface
{
public:
    // The game's services record (its definition flags, render targets and debug drawing) outlives
    // the state and every item the state posts to the worker.
    Ingame(StateSwitchCallback callback, SystemComponents* components, GameServices* record);
    ~Ingame() override;

    static std::unique_ptr<StateSurface> Create(const StateSwitchCallback& callback, SystemComponents* components,
                                                GameServices* record);

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    // The renderer's offscreen maps, while the Game runs and the state is not leaving.
    void PreRender(RenderContext& context) override;
    void Draw(RenderContext& context) override;

    // Drops the Game and builds a new one on the worker from the kept progress, or a fresh one.
    void StartLoading();
    // Main thread: the Game built on the worker takes over, with the asset set it draws from.
    void OnGameBuilt(std::unique_ptr<Game> game, std::shared_ptr<AssetSet> assets = nullptr);

    void OnCorruptSave();
    void OnRestartGame();
    void OnQuitToMenu();
    void OnEndGame();

    Game* GetGame() const { return game_.get(); }
    bool IsGameReady() const { return gameReady_ == 1; }
    IngameLoadingPhases::Phase GetLoadingPhase() const { return phases_.GetPhase(); }
    const LoadingMenu* GetLoadingMenu() const { return loadingMenu_.get(); }
    // What "Debug.DumpUi" prints at the next update: the World's line (empty without a Game).
    std::vector<std::string> DumpUi() const;
    //   world steps=<n> state=<game state> active=<unit id, 0 for none> action=<name, - for none>
    //         phase=<0|1|2> acted=<0|1> faction=<active faction> unit=<x>,<y> cursor=<x>,<y>
    //         view=<x>,<y> input=<free|held>
    // with the active unit's tile (-1,-1 for none), the tactics cursor's tile, the world point at
    // the view's centre, in whole world units, and whether the crew's orders are taken now.
    static std::string DescribeWorld(const World& world);
    // "aim at=<x>,<y> placed=<0|1> dragging=<0|1> posewait=<0|1> clear=<0|1> pose=<animation>
    // hits=<id>" while the active unit aims a fire action: its aim point in view units, the aim's
    // flags, the character's current animation and the entity the sight line's forecast flight
    // strikes first ("-" for none); nothing otherwise.
    static std::optional<std::string> DescribeAim(const World& world);
    // One "unit <id> <faction> <tile x>,<tile y> <hit points> at=<x>,<y>" line per living unit, x and y
    // where its middle shows on screen.
    static std::vector<std::string> DescribeUnits(const World& world);
    // One "usable <id> <definition> <tile x>,<tile y> at=<x>,<y>" line per object that is not a unit
    // and that a unit may use by hand, x and y where its middle shows on screen.
    static std::vector<std::string> DescribeUsables(const World& world);
    // The mission's state: one "objective <name> <status number> <progress>/<required>" line per
    // record of the encounter's objective list, then one "zone <owner id> <type number> <x>,<y>..."
    // line per active zone of every tile map with the tiles of its route, in world tiles as the
    // unit lines give them (type 0 is an evacuation zone).
    static std::vector<std::string> DescribeMission(const World& world);
    // "campaign money=<n> experience=<crew's points> items=<a,b> completed=<location,...>": what the
    // campaign has gained so far, "-" for an empty list.
    static std::string DescribeCampaign(const Persistent& campaign);

    static constexpr const char* kPlayerShipBuilt = "player ship built";
    static constexpr const char* kEnemyShipBuilt = "enemy ship built";
    static constexpr const char* kEnemyShipDocked = "enemy ship docked";
    // The asset set the battle's renderer and HUD draw from.
    static constexpr const char* kIngameAssetSet = "ingame";

private:
    // Runs the handler on the main thread at its next pump, while this state still exists.
    void PostToState(void (Ingame::*handler)());
    void ForgetEncounterSetting();
    void ReportProgress();
    bool IsBusy() const;

    SystemComponents* components_;
    GameServices* record_;
    std::vector<EventConnection> connections_;
    bool leaving_ = false;
    std::unique_ptr<Game> game_;
    std::shared_ptr<LoadingMenu> loadingMenu_;
    ScreenFade fade_;
    bool restart_ = false;
    // The save failed to load and its backup is to be loaded in its place.
    bool reloadFromBackup_ = false;
    std::shared_ptr<Persistent> keptProgress_;
    StateSwitchCallback callback_;
    int32_t gameReady_ = 0;
    IngameLoadingPhases phases_;
    bool ended_ = false;
    // What a build on the worker reads; it holds its own reference, so the state may go first.
    std::shared_ptr<IngameServices> services_;
    // Work that comes back to the main thread finds the state only while this lives.
    std::shared_ptr<Ingame*> token_;
    // Held until the Game is gone.
    std::shared_ptr<AssetSet> ingameAssets_;
    bool loadsIngameAssets_ = false;
    bool playerShipReported_ = false;
    bool enemyShipReported_ = false;
    bool dockingReported_ = false;
};

} // namespace qrn
