#pragma once
// The Game's space map: the map's world, its controller and its renderer behind the battle's
// SpaceGame interface, with the map's save section and the values the Game reads while the map is
// open. The status overlay (briefing, quest pointers, effects) needs the program's menus; headless
// runs get an overlay that ignores every request.
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Engine/DebugCommandKey.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Space/SpaceStatusPort.h"
#include "Game/Space/SpaceVisualizer.h"

namespace qrn {

class DebugDraw;
class DebugKeyRegistry;
class GameSession;
class ISoundPlayer;
class InputHandler;
class MenuComponents;
class SpaceStatusUI;
class TextureHandler;
class SpaceSimulator;
class SpaceWorld;
struct GameContext;
struct UserInput;

// What the program gives the map beyond the Game's context; every pointer may be null (headless
// runs load no pictures, take no debug keys and queue no debug shapes).
struct SpaceMapGameServices
{
    SpaceVisualizerServices visuals;
    DebugKeyRegistry* debugKeys = nullptr;
    // The map's own debug shapes, in map units.
    DebugDraw* debugDraw = nullptr;
    // The status overlay is built when the visuals have assets and fonts; input, sound and textures
    // may still be null.
    InputHandler* input = nullptr;
    ISoundPlayer* sound = nullptr;
    TextureHandler* textures = nullptr;
};

class SpaceMapGame final : public SpaceGame
{
public:
    // The renderer's node and ship bounds ("space"/"showBounds").
    static const DebugCommandKey kShowBoundsSwitch;
    // Logs every territory's name, one "Territory <index>: <name>" line each ("game"/"territories").
    static const DebugCommandKey kTerritoriesCommand;
    // A territory to enter at its start node, taken from the setting while the map is open (the
    // command too is taken only then).
    static constexpr const char* kSetTerritorySetting = "Debug.SetTerritory";

    SpaceMapGame(GameContext& context, GameSession& session, const SpaceMapGameServices& services = {});
    ~SpaceMapGame() override;

    // Declares the map's debug keys, the controller's among them.
    static void RegisterDebugCommands(DebugKeyRegistry& keys);

    // Version, the camera move, then the world; a player ship must exist.
    void Save(OutputArchive& archive) const override;
    // The world is cleared first; the view is reset on the graph already loaded. The session's
    // pending encounter request stays.
    void Load(InputArchive& archive) override;
    // The session's pending encounter request stays.
    void EnterCurrentTerritory() override;
    // A new overlay effect for the edges; main thread.
    void CreateRenderResources() override;
    fpVector2 GetPlayerShipPosition() const override;
    fpRect GetCameraVisibleRect() const override;
    bool HasQuestGiverAtCurrentNode() const override;
    std::string GetStartCutscene() const override;

    // The open map takes every input that reaches it; nothing while it is closed.
    bool HandleInput(UserInput& input) override;
    // The controller, then the renderer and the debug shapes.
    void Update(float dt) override;
    // The map, then its debug shapes on the first view and the black of a territory change.
    void Draw(RenderContext& context) override;
    // The ship's node by name (its id when it has none), the ship's position to hundredths.
    std::string DumpLine() const override;
    // The ship, "maptour <points left>" while a camera tour runs, then the nodes whose point falls
    // inside the view, in file order; each where the renderer draws its look, to whole view units;
    // a node is lit while it shows.
    std::vector<std::string> DumpViewLines() const override;

    // A debug choice of territory: the text before the first " - " names it; the ship is placed on
    // its start node (an unknown name: the first territory, logged).
    void OnTerritoryChosen(const std::string& choice);

    SpaceWorld& GetWorld() const { return *world_; }
    SpaceSimulator& GetSimulator() const { return *simulator_; }
    SpaceVisualizer& GetVisualizer() const { return *visualizer_; }
    // Null in headless runs.
    SpaceStatusUI* GetStatusUI() const { return statusUI_.get(); }

private:
    void DrawFade(RenderContext& context) const;
    void UpdateTerritoryDebug();

    GameSession* session_;
    SpaceMapGameServices services_;
    std::shared_ptr<SpaceWorld> world_;
    std::unique_ptr<SpaceVisualizer> visualizer_;
    std::unique_ptr<MenuComponents> menus_;
    std::shared_ptr<SpaceStatusUI> statusUI_;
    SpaceStatusPort silentStatus_;
    std::unique_ptr<SpaceSimulator> simulator_;
    double time_ = 0.0;
};

} // namespace qrn
