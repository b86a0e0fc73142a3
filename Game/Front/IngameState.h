#pragma once
// The in-game state as far as a battle can run without menus: it loads the battle's definitions,
// makes a fresh campaign for the current profile slot, builds the Game over the null parts and
// hands it the frames; the battle's renderer is the real one when the program has textures and
// fonts, and the "ingame" asset set it draws from is held for the state's life. The program uses it instead of the
// first state when "Debug.SetEncounter" names an encounter. It reports, once each, when the player's ship and the
// enemy's ship exist and when the enemy has docked. With "Debug.DumpUi" set, the next update prints
// DumpUi as the first state prints its menu, so a test can tell whose turn it is.
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Game/Battle/GameContext.h"
#include "Game/Battle/GameEvents.h"

namespace qrn {

class AssetSet;
class Game;
struct GameRenderTargets;
class Persistent;
class World;

class IngameState : public StateSurface
{
public:
    // The targets (null without the engine) outlive the state.
    IngameState(StateSwitchCallback callback, SystemComponents* components, const GameRenderTargets* targets = nullptr);
    ~IngameState() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    // The renderer's offscreen maps, while the Game runs and the state is not leaving.
    void PreRender(RenderContext& context) override;
    void Draw(RenderContext& context) override;

    Game* GetGame() const { return game_.get(); }
    // What "Debug.DumpUi" prints at the next update: the World's line (empty without a Game).
    std::vector<std::string> DumpUi() const;
    //   world steps=<n> state=<game state> active=<unit id, 0 for none> action=<name, - for none>
    //         phase=<0|1|2> acted=<0|1> faction=<active faction> unit=<x>,<y> cursor=<x>,<y>
    //         view=<x>,<y>
    // with the active unit's tile (-1,-1 for none), the tactics cursor's tile and the world point at
    // the view's centre, in whole world units.
    static std::string DescribeWorld(const World& world);

    static constexpr const char* kPlayerShipBuilt = "player ship built";
    static constexpr const char* kEnemyShipBuilt = "enemy ship built";
    static constexpr const char* kEnemyShipDocked = "enemy ship docked";
    // The asset set the battle's renderer and HUD draw from.
    static constexpr const char* kIngameAssetSet = "ingame";

private:
    // A new Game from the campaign progress, its render resources made at once (this runs on the
    // main thread, before the first draw); the earlier one goes first.
    void BuildGame(std::shared_ptr<Persistent> persistent);
    // Back to the first state, without the encounter setting that brought the program here.
    void Leave();
    void ReportProgress();

    StateSwitchCallback callback_;
    // Held until the Game is gone.
    std::shared_ptr<AssetSet> ingameAssets_;
    GameEvents events_;
    GameContext context_;
    std::unique_ptr<Game> game_;
    std::vector<EventConnection> connections_;
    bool restartPending_ = false;
    bool leaving_ = false;
    bool playerShipReported_ = false;
    bool enemyShipReported_ = false;
    bool dockingReported_ = false;
};

std::unique_ptr<StateSurface> CreateIngameState(const StateSwitchCallback& callback, SystemComponents* components,
                                                const GameRenderTargets* targets = nullptr);

// The first state: the in-game state when "Debug.SetEncounter" is set, else the placeholder.
std::unique_ptr<StateSurface> CreateFirstState(const StateSwitchCallback& callback, SystemComponents* components,
                                               const GameRenderTargets* targets = nullptr);

} // namespace qrn
