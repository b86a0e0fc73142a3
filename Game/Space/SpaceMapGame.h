#pragma once
// The Game's space map: the map's world and its controller behind the battle's SpaceGame interface,
// with the map's save section and the values the Game reads while the map is open. Until the map
// draws and shows its status overlay, an overlay that ignores every request stands in.
#include <memory>
#include <string>

#include "Game/Battle/GamePresentation.h"
#include "Game/Space/SpaceStatusPort.h"

namespace qrn {

class GameSession;
class SpaceSimulator;
class SpaceWorld;
struct GameContext;
struct UserInput;

class SpaceMapGame final : public SpaceGame
{
public:
    SpaceMapGame(GameContext& context, GameSession& session);
    ~SpaceMapGame() override;

    // Version, the camera move, then the world; a player ship must exist.
    void Save(OutputArchive& archive) const override;
    // The world is cleared first; the view is reset on the graph already loaded.
    void Load(InputArchive& archive) override;
    void EnterCurrentTerritory() override;
    void CreateRenderResources() override {}
    fpVector2 GetPlayerShipPosition() const override;
    fpRect GetCameraVisibleRect() const override;
    bool HasQuestGiverAtCurrentNode() const override;
    std::string GetStartCutscene() const override;

    // The open map takes every input that reaches it; nothing while it is closed.
    bool HandleInput(UserInput& input);
    void Update(float dt);

    SpaceWorld& GetWorld() const { return *world_; }
    SpaceSimulator& GetSimulator() const { return *simulator_; }

private:
    GameSession* session_;
    std::shared_ptr<SpaceWorld> world_;
    SpaceStatusPort status_;
    std::unique_ptr<SpaceSimulator> simulator_;
};

} // namespace qrn
