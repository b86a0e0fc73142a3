#pragma once
// The controller of the map mode: it owns the ship's motion, travel and the node states, runs them
// in a fixed order while the map is open, keeps the camera on the ship with eased following, zoom
// and clamping, plays the camera tours, turns the map's keys into closing, zooming, panning and
// travel, carries out node interactions and changes territories.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Game/Presentation/Camera/CameraController.h"
#include "Game/Space/SpaceCameraOwner.h"

namespace qrn {

class AssetHandler;
class DebugKeyRegistry;
class SpaceActorMover;
class SpaceMapController;
class SpaceNavigator;
class SpacePathFinder;
class SpaceStatusPort;
class SpaceWorld;
struct DebugCommandKey;
struct SpaceMapNode;
struct UserInput;

// What the map's controller reaches beyond its world; every pointer may be null (no graphs are
// loaded without assets, no debug commands without keys).
struct SpaceSimulatorServices
{
    AssetHandler* assets = nullptr;
    DebugKeyRegistry* debugKeys = nullptr;
};

class SpaceSimulator
{
public:
    // A territory change's leaving and arriving phases each last this long.
    static constexpr float kTransitionSeconds = 0.6f;
    // The closing keys return a detached camera first unless it is this close to the ship.
    static constexpr float kCloseCameraDistance = 100.0f;
    static const DebugCommandKey kWinNodeCommand;
    static const DebugCommandKey kFullAccessSwitch;

    SpaceSimulator(SpaceWorld& world, SpaceStatusPort* status, SpaceSimulatorServices services);
    ~SpaceSimulator();
    SpaceSimulator(const SpaceSimulator&) = delete;
    SpaceSimulator& operator=(const SpaceSimulator&) = delete;

    // Declares the map's debug keys.
    static void RegisterDebugCommands(DebugKeyRegistry& keys);

    // Nothing while the map is closed.
    void Update(float dt);
    void UpdateCamera(float dt);
    // The map's input: the closing keys, the camera, then travel. True when used.
    bool HandleMapInput(UserInput& input);
    // Camera input: zoom, panning and dragging; false while a camera move runs.
    bool HandleInput(UserInput& input);
    void OnMapOpened();
    // The ship onto the campaign's current node; the pending encounter is dropped in every case.
    void ResetPlayerShip();
    void ResetView();
    void RefreshMap();
    // Only when no tour runs.
    void CloseMap();
    // The closing keys' rule: a ship on its way or a camera panned away from it is called back
    // (the camera returns), otherwise the map closes. True when it closed; nothing while a tour runs.
    bool AnswerCancel();

    // Opens a gate, takes an exit or requests the node's mission; at most once per update, and
    // not while interaction is held or a tour runs.
    void InteractWithNode(SpaceMapNode& node);
    // The status overlay's accept of the ship's node.
    void OnInteractRequested();

    // Replaces the map's actors and graph with the territory's (an unknown one: the first, logged).
    void SetTerritory(const std::string& territory);
    // At the node of the id, else the territory's start node, else its first node.
    void EnterTerritory(const std::string& territory, int32_t nodeId);
    // At the named node, else the start node, else the first node. Takes copies: the exit that
    // names them is rebuilt on the way.
    void EnterTerritoryAtNode(std::string territory, std::string node);
    // A fresh player ship at the node; without a node at the origin, and nothing is flooded.
    void PlacePlayerShip(SpaceMapNode* node);
    // Answer 1 (yes) accepts the new campaign.
    void OnNewGamePlusAnswer(int answer);

    // The black over the map during a territory change: 0 at the start of leaving, 1 at the end of
    // leaving and the start of arriving.
    float GetFadeAlpha() const;

    SpaceMapController& GetController() const { return *controller_; }
    SpaceNavigator& GetNavigator() const { return *navigator_; }
    SpaceActorMover& GetMover() const { return *mover_; }
    CameraController& GetCameraController() { return cameraController_; }
    int32_t GetPendingExit() const { return pendingExit_; }
    float GetMinZoom() const { return minZoom_; }
    float GetMaxZoom() const { return maxZoom_; }

private:
    void UpdateTransition(float dt);
    // The debug commands; true when the map must be refreshed.
    bool UpdateDebugCommands();
    void RebuildCameraTransform();
    void ClampCamera();

    SpaceWorld* world_;
    SpaceStatusPort* status_;
    SpaceSimulatorServices services_;
    std::unique_ptr<SpaceActorMover> mover_;
    std::unique_ptr<SpaceNavigator> navigator_;
    std::unique_ptr<SpaceMapController> controller_;
    std::shared_ptr<SpacePathFinder> pathFinder_;
    std::vector<EventConnection> connections_;
    SpaceCameraOwner cameraOwner_;
    CameraController cameraController_;
    bool interacted_ = false;
    int32_t viewIndex_ = 0;
    int32_t pendingExit_ = -1;
    float minZoom_ = 0.8f;
    float maxZoom_ = 3.0f;
    bool fullAccessSeen_ = false;
};

} // namespace qrn
