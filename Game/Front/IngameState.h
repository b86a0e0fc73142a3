#pragma once
// The in-game state as far as a battle can run without menus: it loads the battle's definitions,
// makes a fresh campaign for the current profile slot, builds the Game over the null parts and
// hands it the frames. The program uses it instead of the first state when "Debug.SetEncounter"
// names an encounter. It reports, once each, when the player's ship and the enemy's ship exist
// and when the enemy has docked.
#include <memory>
#include <string>

#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Game/Battle/GameContext.h"
#include "Game/Battle/GameEvents.h"

namespace qrn {

class Game;
class Persistent;

class IngameState : public StateSurface
{
public:
    IngameState(StateSwitchCallback callback, SystemComponents* components);
    ~IngameState() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    Game* GetGame() const { return game_.get(); }

    static constexpr const char* kPlayerShipBuilt = "player ship built";
    static constexpr const char* kEnemyShipBuilt = "enemy ship built";
    static constexpr const char* kEnemyShipDocked = "enemy ship docked";

private:
    // A new Game from the campaign progress; the earlier one goes first.
    void BuildGame(std::shared_ptr<Persistent> persistent);
    // Back to the first state, without the encounter setting that brought the program here.
    void Leave();
    void ReportProgress();

    StateSwitchCallback callback_;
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

std::unique_ptr<StateSurface> CreateIngameState(const StateSwitchCallback& callback, SystemComponents* components);

// The first state: the in-game state when "Debug.SetEncounter" is set, else the placeholder.
std::unique_ptr<StateSurface> CreateFirstState(const StateSwitchCallback& callback, SystemComponents* components);

} // namespace qrn
