/*
 * Drives the space map while the session has it open. Update advances a territory change, the
 * camera, the actors, the navigator, the debug commands and the zoom in that order, all on one
 * shared SpaceWorld. Input passes through HandleMapInput to cancelling, the camera and the
 * navigator, which calls back into InteractWithNode to open a gate, request an encounter or note
 * an exit in pendingExit_. UpdateTransition turns that exit into a flight out, a load through
 * SetTerritory and PlacePlayerShip, and a flight in. RefreshMap rebuilds the reachable marks that
 * travel by direction depends on.
 */
#include "Game/Space/SpaceSimulator.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Engine/DebugCommandKey.h"
#include "Framework/Code/Common/Engine/DebugKeyRegistry.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/SpaceActorDefinition.h"
#include "Game/Definitions/Mission/SpaceLocationDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/Space/SpaceActorMover.h"
#include "Game/Space/SpaceMapController.h"
#include "Game/Space/SpaceNavigator.h"
#include "Game/Space/SpacePathFinder.h"
#include "Game/Space/SpaceStatusPort.h"
#include "Game/Space/SpaceWorld.h"

namespace qrn {

namespace {

// The camera eases toward the ship by 1 - kFollowBase^dt per update (about 10 % per 1/60 s).
constexpr float kFollowBase = 0.002f;
// The zoom eases toward its target by 1 - kZoomEaseBase^dt.
constexpr float kZoomEaseBase = 0.0001f;
constexpr float kZoomStep = 0.01f;
constexpr float kWheelZoomFactor = 0.1f;
// Makes a wheel notch grow with the zoom: a wheel value of 1 adds 0.1 at zoom 1, but 0.8 at zoom
// 4.
constexpr float kWheelZoomPower = 1.5f;
constexpr float kNewGamePlusPopupValue = -1.0f;

const Constants& MapConstants()
{
    // Static because the function returns a reference, which must stay valid when the table has no
    // default entry.
    static const Constants fallback;
    const Constants* found = TableOf<Constants>().Find("default");
    return found != nullptr ? *found : fallback;
}

const MenuDefinition* MapMenu()
{
    // Null when the table has no such entry; the callers then leave zoom and mouse control off.
    return TableOf<MenuDefinition>().Find("default");
}

void QueueSound(GameSession& session, const char* cue)
{
    session.soundRequests.push_back(SoundRequest{mapped_const_string_ref::Intern(cue), 0.0f, 0.0f, 1.0f, 1.0f, true});
}

} // namespace

const DebugCommandKey SpaceSimulator::kWinNodeCommand{DebugKeyKind::Command, "space", "mapWinNode"};
const DebugCommandKey SpaceSimulator::kFullAccessSwitch{DebugKeyKind::Switch, "space", "mapFullAccess"};

void SpaceSimulator::RegisterDebugCommands(DebugKeyRegistry& keys)
{
    keys.Declare(kWinNodeCommand);
    keys.Declare(kFullAccessSwitch);
}

// Builds the helpers in the order of their dependencies: the path finder needs the controller, and
// the navigator shares the path finder. The session must exist already, since its mapOpened signal
// is connected here. The callbacks capture this, so the object has to stay at its address.
SpaceSimulator::SpaceSimulator(SpaceWorld& world, SpaceStatusPort* status, SpaceSimulatorServices services)
    : world_(&world), status_(status), services_(services), cameraOwner_(world), cameraController_(cameraOwner_)
{
    const Constants& constants = MapConstants();
    minZoom_ = constants.SpaceCameraMinZoom;
    maxZoom_ = constants.SpaceCameraMaxZoom;
    mover_ = std::make_unique<SpaceActorMover>(world);
    controller_ = std::make_unique<SpaceMapController>(world, services.assets);
    controller_->status = status;
    pathFinder_ = std::make_shared<SpacePathFinder>(*controller_, world);
    navigator_ =
        std::make_unique<SpaceNavigator>(world, pathFinder_, [this](SpaceMapNode& node) { InteractWithNode(node); });
    navigator_->status = status;
    connections_.push_back(world.session->mapOpened.Connect([this] { OnMapOpened(); }));
    if (status != nullptr) {
        status->closeRequested = [this] { AnswerCancel(); };
        status->interactRequested = [this] { OnInteractRequested(); };
    }
    const MenuDefinition* menu = MapMenu();
    cameraController_.mouseControl = menu != nullptr && menu->SpaceMapMouseControl;
    cameraController_.panSpeed = constants.SpaceCameraSpeed;
    if (menu != nullptr) {
        cameraController_.resistance = menu->CameraResistanceSpace;
        cameraController_.resistanceDecay = menu->CameraResistanceDecrementPerSecond;
        cameraController_.dragMode = menu->CameraResistanceTempOffset ? 0 : 1;
    }
}

SpaceSimulator::~SpaceSimulator()
{
    // The port holds callbacks that capture this object, so they are emptied before it goes away.
    if (status_ != nullptr) {
        status_->closeRequested = nullptr;
        status_->interactRequested = nullptr;
    }
    // The navigator goes before the path finder because it shares ownership of it, and the
    // controller goes last because the path finder points to it.
    mover_.reset();
    navigator_.reset();
    pathFinder_.reset();
    controller_.reset();
}

void SpaceSimulator::Update(float dt)
{
    GameSession& session = *world_->session;
    if (!session.mapOpen)
        return;
    // Opens the way for one interaction in this update; InteractWithNode refuses further ones
    // until the flag is cleared again.
    interacted_ = false;
    // Runs first because it may load another territory, so that the camera, actors and navigator
    // below already work on the new graph and ship.
    UpdateTransition(dt);
    const std::vector<ScreenView>& views = GetScreenViews();
    // The last usable viewport is kept when the view doesn't exist or has no area.
    if (viewIndex_ < static_cast<int32_t>(views.size())) {
        const fpRect& area = views[static_cast<std::size_t>(viewIndex_)].visibleArea;
        if (area.width > 0.0f && area.height > 0.0f)
            world_->viewport = area;
    }
    RebuildCameraTransform();
    UpdateCamera(dt);
    mover_->Update(dt);
    navigator_->Update(dt);
    if (UpdateDebugCommands())
        RefreshMap();
    controller_->UpdateQuestMarkers();
    Camera2D& camera = world_->camera;
    if (camera.zoom != world_->targetZoom) {
        // The missing part shrinks by the factor 0.0001^dt, so a step of 1/60 second closes about
        // 14 percent of the gap.
        camera.zoom += (world_->targetZoom - camera.zoom) * (1.0f - std::pow(kZoomEaseBase, dt));
        RebuildCameraTransform();
    }
    ClampCamera();
    world_->PurgeDestroyed();
}

// Steps through three states: 0 is idle, 1 flies the ship out, 2 flies it in. An exit noted in
// pendingExit_ starts the sequence from idle, and the new territory is loaded at the change from 1
// to 2, when the fade is complete.
void SpaceSimulator::UpdateTransition(float dt)
{
    SpaceMapState& map = world_->session->spaceMap;
    if (world_->transitionState != 0) {
        world_->transitionTimer -= dt;
        if (world_->transitionTimer > 0.0f)
            return;
        if (world_->transitionState == 1) {
            world_->transitionTimer = kTransitionSeconds;
            world_->transitionDuration = kTransitionSeconds;
            world_->transitionState = 2;
            if (const ExitDestination* exit = map.FindExit(pendingExit_))
                EnterTerritoryAtNode(exit->ToTerritory, exit->ToNode);
        } else {
            // Forgotten only after the arrival; if the id stayed, the next update would look it up
            // among the exits of the new territory.
            pendingExit_ = -1;
            world_->transitionState = 0;
        }
        return;
    }
    if (pendingExit_ < 0)
        return;
    const ExitDestination* exit = map.FindExit(pendingExit_);
    // A noted id that has no exit is dropped, otherwise it would be looked up again on every
    // update.
    if (exit == nullptr) {
        pendingExit_ = -1;
        return;
    }
    if (exit->ResetProgress) {
        // Such an exit starts no flight. The id is cleared first so that the question isn't asked
        // again by the next update.
        pendingExit_ = -1;
        CloseMap();
        GameSession& session = *world_->session;
        // The session's own queue has precedence over the global one; with neither, the map is
        // closed and no question appears.
        PopupQueue* popups = session.popups != nullptr ? session.popups : PopupQueue::GetGlobal();
        if (popups == nullptr)
            return;
        std::shared_ptr<BasicPopup> popup =
            popups->ShowPopupQuestion(Localize("popup_new_game_plus_ingame_title"),
                                      Localize("popup_new_game_plus_ingame_text"), kNewGamePlusPopupValue);
        connections_.push_back(popup->answer.Connect([this](int answer) { OnNewGamePlusAnswer(answer); }));
        return;
    }
    world_->transitionTimer = kTransitionSeconds;
    world_->transitionDuration = kTransitionSeconds;
    world_->transitionState = 1;
    // Turned against the exit direction because SpaceNavigator::Update shifts the departing ship
    // that way, so its heading matches its motion.
    if (SpaceActor* ship = world_->playerShip)
        ship->heading = controller_->GetExitDirection(ship->legStart) * -1.0f;
    QueueSound(*world_->session, "ship_move");
}

// To be called after a change of position, zoom or viewport, since the transform keeps the values
// from its last update. HandleInput of the navigator converts clicks with the inverse of this
// transform.
void SpaceSimulator::RebuildCameraTransform()
{
    Camera2D& camera = world_->camera;
    camera.viewport = world_->viewport;
    camera.scale = camera.zoom;
    camera.UpdateTransform();
}

void SpaceSimulator::ClampCamera()
{
    world_->camera.ClampToBounds(world_->bounds);
}

void SpaceSimulator::UpdateCamera(float dt)
{
    SpaceGameState& move = world_->cameraMove;
    Camera2D& camera = world_->camera;
    // Without a scripted move the player's panning comes first, then the pull towards the ship
    // unless the camera is detached. An active move takes over completely and skips both.
    if (!move.active) {
        cameraController_.Update(dt);
        if (!world_->cameraDetached && world_->playerShip != nullptr) {
            // Raising the base to dt makes the pull independent of the update rate: for a resting
            // ship, two steps of 1/60 second leave the same distance as one of 1/30.
            camera.position += (world_->playerShip->position - camera.position) * (1.0f - std::pow(kFollowBase, dt));
            RebuildCameraTransform();
        }
        ClampCamera();
        return;
    }
    if (!move.started) {
        move.started = true;
        // The start is taken on the first step, not when the move is set up, so the flight begins
        // wherever the camera is by then.
        move.startPoint = camera.position;
        // A distance of 3000 units at the tour speed of 1500 takes 2 seconds. Without a speed the
        // duration already stored in the move is used.
        if (move.speed > 0.0f)
            move.duration = (move.targetPoint - move.startPoint).Length() / move.speed;
    }
    move.elapsed += dt;
    // Elapsed time is capped so the curve stops at its end, and from then on holdTime grows; the
    // navigator reads it to decide when to go on to the next place.
    if (move.elapsed >= move.duration) {
        move.elapsed = move.duration;
        move.holdTime += dt;
    }
    // Avoids dividing by zero below; for a move with a speed it means that the start is the
    // target.
    if (move.duration <= 0.0f) {
        camera.position = move.startPoint;
    } else {
        // A loaded move may carry an easing no curve has.
        const auto kind = static_cast<int32_t>(move.easing);
        // An unknown easing gives a share of 0, which keeps the camera at the start point while
        // elapsed and holdTime still advance, so the move can end.
        const float eased = kind >= 0 && kind <= static_cast<int32_t>(EasingType::Zero)
                                ? EvaluateEasing(move.easing, move.elapsed / move.duration)
                                : 0.0f;
        camera.position = move.startPoint + (move.targetPoint - move.startPoint) * eased;
    }
    RebuildCameraTransform();
}

bool SpaceSimulator::HandleMapInput(UserInput& input)
{
    bool used = false;
    // A status port that answers cancel itself keeps the key, and here it is only looked at, not
    // consumed, so later handlers still see it.
    const bool cancel = (status_ == nullptr || !status_->AnswersCancel()) && input.IsPressed("menu_cancel");
    // The tour is tested first, so during a tour menu_pause isn't consumed and the map can't be
    // cancelled from here.
    if (world_->tourPoints.empty() && (cancel || input.ConsumePressed("menu_pause")))
        used = AnswerCancel();
    // Both handlers run before their results are combined; in one || expression the navigator
    // would get no input as soon as the camera had reported use.
    const bool camera = HandleInput(input);
    const bool travel = navigator_->HandleInput(input);
    return used || camera || travel;
}

bool SpaceSimulator::HandleInput(UserInput& input)
{
    // A scripted move owns the camera, so zooming and panning are ignored until it ends.
    if (world_->cameraMove.active)
        return false;
    const MenuDefinition* menu = MapMenu();
    if (menu != nullptr && menu->EnableZoom) {
        float delta = 0.0f;
        float& target = world_->targetZoom;
        if (input.wheel != 0.0f) {
            delta = std::pow(target, kWheelZoomPower) * input.wheel * kWheelZoomFactor;
        } else if (input.ConsumeDown("camera_zoom_in")) {
            delta = kZoomStep;
        } else if (input.ConsumeDown("camera_zoom_out")) {
            delta = -kZoomStep;
        } else if (input.ConsumePressed("camera_zoom_reset")) {
            // Works as a toggle: from any zoom above the minimum it goes to the minimum, and from
            // there to 1.
            target = target > minZoom_ ? minZoom_ : 1.0f;
            ClampCamera();
        }
        if (delta != 0.0f) {
            // Only the target is limited and changed here; Update eases the real zoom towards it.
            target = std::min(std::max(target + delta, minZoom_), maxZoom_);
            ClampCamera();
        }
    }
    CameraController& controller = cameraController_;
    const bool mouse = menu != nullptr && menu->SpaceMapMouseControl;
    controller.mouseControl = mouse;
    if (!mouse) {
        // When mouse control is off, a drag still in progress is ended in this pass, and the
        // offset and momentum it left are cleared in the next one.
        if (controller.dragging) {
            controller.dragging = false;
        } else {
            controller.dragOffset = fpVector2();
            controller.momentum = fpVector2();
        }
        controller.mouseHeld = false;
    } else if (world_->cameraDetached && !controller.dragging && controller.graceTimer <= 0.0f) {
        // A travel or skip key hands a detached camera back, but not during a drag or before the
        // grace time has run out. The keys are only looked at, so the navigator can still consume
        // them.
        for (const char* action : {"skip", "move_right", "move_left", "move_up", "move_down"}) {
            if (input.IsPressed(action)) {
                controller.EndOverride();
                break;
            }
        }
    }
    controller.HandlePanInput(input);
    if (mouse)
        controller.HandleMouse(input);
    // Records 2 for a drag, 1 for a camera that still glides or pans, and 0 for one at rest.
    if (controller.dragging)
        world_->cameraMotion = 2;
    else
        world_->cameraMotion = !controller.momentum.IsZero() || !controller.smoothedPan.IsZero() ? 1 : 0;
    return true;
}

void SpaceSimulator::OnMapOpened()
{
    world_->tourPoints.clear();
    world_->cameraMove.active = false;
    world_->holdInteraction = false;
    GameSession& session = *world_->session;
    if (session.persistent) {
        const SpaceMapNode* node = session.spaceMap.FindNodeById(session.persistent->CurrentNode);
        const EncounterDefinition* encounter =
            node != nullptr && !node->encounter.empty() ? EncounterDefinition::Find(node->encounter) : nullptr;
        // On a node with a Bar mission, interaction is held back from the start;
        // SpaceNavigator::Update lifts the hold after its wait and after any conversation.
        if (encounter != nullptr && encounter->MissionType == MissionType::Bar)
            world_->holdInteraction = true;
    }
    mover_->Update(0.0f);
    // Must come before RefreshMap, which floods from the ship's legStart, and this call replaces
    // that anchor.
    ResetPlayerShip();
    RefreshMap();
    world_->cameraDetached = false;
    // Sets the camera on the ship at once, where the normal update would ease towards it.
    if (world_->playerShip != nullptr)
        world_->camera.position = world_->playerShip->position;
    RebuildCameraTransform();
    // Starts the opening wait of the tour anew, so time from an earlier visit doesn't count.
    navigator_->tourTimer = 0.0f;
    navigator_->waitingForConversation = false;
}

void SpaceSimulator::ResetPlayerShip()
{
    GameSession& session = *world_->session;
    SpaceActor* ship = world_->playerShip;
    SpaceMapNode* node = session.persistent ? session.spaceMap.FindNodeById(session.persistent->CurrentNode) : nullptr;
    if (ship != nullptr && node != nullptr) {
        ship->position = node->position;
        // The old leg and route are dropped so the ship rests on its node, and the update with a
        // dt of 0 brings its state in line without moving time on.
        ship->legStart = nullptr;
        ship->legEnd = nullptr;
        ship->legProgress = 0.0f;
        ship->moving = false;
        ship->path.clear();
        mover_->UpdateActor(*ship, 0.0f);
    }
    // Runs even without a ship or node, so an encounter requested earlier doesn't survive a
    // reopening of the map.
    session.pendingEncounter.reset();
}

void SpaceSimulator::ResetView()
{
    mover_->Update(0.0f);
    navigator_->Update(0.0f);
    // The bounds have to be current before ClampCamera uses them further down.
    controller_->UpdateMapBounds();
    Camera2D& camera = world_->camera;
    // Resets the shown zoom only; targetZoom stays, so the next updates ease back to it.
    camera.zoom = 1.0f;
    if (world_->playerShip != nullptr)
        camera.position = world_->playerShip->position;
    RebuildCameraTransform();
    ClampCamera();
    GameSession& session = *world_->session;
    if (session.persistent)
        if (const TerritoryDefinition* territory = TerritoryDefinition::Find(session.persistent->CurrentTerritory))
            session.spaceMap.BuildExits(territory->ExitDestinations);
    // Raised after camera and exits are set, so that listeners find the new view complete.
    session.mapViewReset.Raise();
    // A closed map needs only its reputation count, because OnMapOpened does the full refresh
    // later.
    if (session.mapOpen)
        RefreshMap();
    else
        controller_->RecountReputation(false, true);
}

void SpaceSimulator::RefreshMap()
{
    controller_->RefreshNodes();
    controller_->RecountReputation(false, true);
    // Old marks are removed before the floods below, which add marks and would otherwise leave
    // places that can't be reached any more.
    controller_->ClearReachable();
    GameSession& session = *world_->session;
    SpaceMapNode* start = nullptr;
    if (session.persistent)
        if (const TerritoryDefinition* territory = TerritoryDefinition::Find(session.persistent->CurrentTerritory))
            start = session.spaceMap.FindNodeByName(territory->StartNode.str());
    // The start node is flooded before the ship's place because a search leaving a blocking node
    // goes on only to neighbours already marked reachable. A null node adds nothing.
    pathFinder_->MarkReachable(start);
    if (world_->playerShip != nullptr)
        pathFinder_->MarkReachable(world_->playerShip->legStart);
    if (status_ != nullptr) {
        status_->ClearPointers();
        status_->RefreshBriefing();
    }
}

bool SpaceSimulator::AnswerCancel()
{
    if (!world_->tourPoints.empty())
        return false;
    SpaceActor* ship = world_->playerShip;
    // Without a ship the camera position takes its place, so closing doesn't depend on one being
    // there.
    const fpVector2 shipPosition = ship != nullptr ? ship->position : world_->camera.position;
    const fpRect& view = world_->camera.visibleRect;
    const fpVector2 viewCentre(view.x + view.width * 0.5f, view.y + view.height * 0.5f);
    const bool cameraNear = !world_->cameraDetached || (viewCentre - shipPosition).Length() < kCloseCameraDistance;
    // Closes only when no route is set and the view is near the ship. Otherwise a resting ship
    // loses its route and the camera is attached again, so a second cancel can close the map. A
    // moving ship keeps its route.
    if ((ship == nullptr || ship->path.empty()) && cameraNear) {
        CloseMap();
        return true;
    }
    if (ship != nullptr && !ship->moving)
        navigator_->ClearShipPath();
    return false;
}

void SpaceSimulator::CloseMap()
{
    if (!world_->tourPoints.empty())
        return;
    // The flag is cleared before the signal, so listeners already see the map as closed.
    world_->session->mapOpen = false;
    world_->session->mapClosed.Raise();
}

bool SpaceSimulator::UpdateDebugCommands()
{
    DebugKeyRegistry* keys = services_.debugKeys;
    GameSession& session = *world_->session;
    if (keys == nullptr || !session.persistent)
        return false;
    Persistent& campaign = *session.persistent;
    bool refresh = false;
    if (keys->TakeCommand(kWinNodeCommand)) {
        const SpaceMapNode* node = session.spaceMap.FindNodeById(campaign.CurrentNode);
        if (node != nullptr && !node->encounter.empty()) {
            EncounterProgress& record = campaign.Encounters[SpaceMapController::LocationOf(node->encounter)];
            // Adds just the part not yet earned: with 5 available and 2 earned the total rises by
            // 3, and repeating the command adds 0.
            campaign.Summary.ReputationEarned += record.ReputationAvailable - record.ReputationEarned;
            record.ReputationEarned = record.ReputationAvailable;
            record.Completed = true;
            refresh = true;
        }
    }
    const bool fullAccess = keys->IsOn(kFullAccessSwitch);
    // Acts on a change of the switch only, so the node flags aren't overwritten on every update.
    if (fullAccess != fullAccessSeen_) {
        fullAccessSeen_ = fullAccess;
        controller_->fullAccess = fullAccess;
        // Switching off marks every node as blocking for the moment; the refresh that follows
        // recomputes the flag through UpdateBlocking for the nodes its floods meet, except gates.
        for (SpaceMapNode& node : session.spaceMap.GetNodes())
            node.blocking = !fullAccess;
        refresh = true;
    }
    return refresh;
}

void SpaceSimulator::InteractWithNode(SpaceMapNode& node)
{
    // Refused while the opening hold lasts, while a tour has places left, or after another
    // interaction in the same update.
    if (world_->holdInteraction || !world_->tourPoints.empty() || interacted_)
        return;
    interacted_ = true;
    cameraController_.EndOverride();
    GameSession& session = *world_->session;
    if (node.gate) {
        // Too little reputation leaves the gate shut and gives only a sound; a value equal to the
        // requirement is enough.
        if (session.territoryReputation < node.requiredReputation) {
            QueueSound(session, "interaction_fail");
            return;
        }
        // Cleared before MarkReachable, because UpdateBlocking leaves gates untouched and the
        // search would keep the old blocking flag.
        node.gate = false;
        if (session.persistent) {
            std::vector<int32_t>& opened = session.persistent->UnlockedGates[session.persistent->CurrentTerritory];
            // Each gate id is stored once per territory, so the saved list doesn't grow with
            // duplicates.
            if (std::find(opened.begin(), opened.end(), node.id) == opened.end())
                opened.push_back(node.id);
        }
        pathFinder_->MarkReachable(&node);
        if (status_ != nullptr)
            status_->SpawnEffect("rep_unlock", node.position);
        QueueSound(session, "show_pointer");
        if (status_ != nullptr)
            status_->RefreshBriefing();
        const SpaceLocationDefinition* location = TableOf<SpaceLocationDefinition>().Find(node.name);
        if (location != nullptr && location->UnlockConversation != "" && session.persistent)
            session.persistent->PendingConversation = location->UnlockConversation;
        // Opening the gate uses up the interaction; an exit or encounter on the same node needs
        // another one.
        return;
    }
    if (const ExitDestination* exit = session.spaceMap.FindExit(node.id)) {
        if (!exit->ResetProgress)
            session.exitNodeActivated.Raise(node.name);
        // Only noted here. UpdateTransition starts the flight in a later update, so the graph
        // isn't replaced while the caller still uses this node.
        pendingExit_ = node.id;
        return;
    }
    // Leaves a request in the session and starts nothing itself.
    if (!node.encounter.empty())
        session.pendingEncounter = std::make_shared<EncounterRequest>(EncounterRequest{node.encounter, node.name});
}

void SpaceSimulator::OnInteractRequested()
{
    GameSession& session = *world_->session;
    if (!session.persistent)
        return;
    if (SpaceMapNode* node = session.spaceMap.FindNodeById(session.persistent->CurrentNode))
        InteractWithNode(*node);
}

void SpaceSimulator::SetTerritory(const std::string& territory)
{
    GameSession& session = *world_->session;
    session.musicOverride.clear();
    world_->Clear();
    const TerritoryDefinition* definition = SpaceMapController::FindTerritoryOrFirst(territory);
    // The definition found may differ from the name asked for, so its own name is what the
    // campaign stores and the graph is loaded by.
    const std::string name = definition != nullptr ? definition->Name.str() : territory;
    if (session.persistent) {
        Persistent& campaign = *session.persistent;
        campaign.CurrentTerritory = name;
        const std::ptrdiff_t index = TableOf<TerritoryDefinition>().FindIndex(name);
        // The highest index only rises: entering the territory at index 1 after the one at index 3
        // leaves it at 3.
        if (index >= 0 && static_cast<uint32_t>(index) > static_cast<uint32_t>(campaign.Summary.HighestTerritoryIndex))
            campaign.Summary.HighestTerritoryIndex = static_cast<int32_t>(index);
    }
    controller_->LoadTerritoryGraph(name);

    // The battle's scenery follows the territory; one that names none shows the default scenery.
    const std::string backdrop =
        definition != nullptr && definition->Backdrop != "" ? definition->Backdrop.str() : std::string("default");
    // The signal is raised only when the name differs, so going between territories with the same
    // backdrop triggers nothing.
    if (session.backdropName != backdrop) {
        session.backdropName = backdrop;
        session.backdropChanged.Raise();
    }
}

void SpaceSimulator::EnterTerritory(const std::string& territory, int32_t nodeId)
{
    SetTerritory(territory);
    SpaceMapNode* node = world_->session->spaceMap.FindNodeById(nodeId);
    if (node == nullptr) {
        // Asks for the campaign's territory first, since SetTerritory may have stored another name
        // than the one passed in.
        const TerritoryDefinition* definition = TerritoryDefinition::Find(
            world_->session->persistent ? world_->session->persistent->CurrentTerritory : territory);
        const std::string start = definition != nullptr ? definition->StartNode.str() : std::string();
        node = controller_->FindArrivalNode(start, start);
    }
    PlacePlayerShip(node);
}

// Takes its strings by value on purpose: UpdateTransition passes fields of an exit held by the map
// state, and SetTerritory replaces those exits before the node name is used.
void SpaceSimulator::EnterTerritoryAtNode(std::string territory, std::string node)
{
    SetTerritory(territory);
    const TerritoryDefinition* definition = TerritoryDefinition::Find(
        world_->session->persistent ? world_->session->persistent->CurrentTerritory : territory);
    const std::string start = definition != nullptr ? definition->StartNode.str() : std::string();
    PlacePlayerShip(controller_->FindArrivalNode(node, start));
}

void SpaceSimulator::PlacePlayerShip(SpaceMapNode* node)
{
    GameSession& session = *world_->session;
    const std::string shipName = MapConstants().SpaceShip.str();
    // A missing definition is logged and leaves the territory without a new ship, yet the current
    // node and the view are still set below.
    if (SpaceActorDefinition::Find(shipName) == nullptr) {
        LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                "Space map: no space actor '" + shipName + "' for the player ship");
    } else {
        SpaceActor& ship = world_->SpawnActor(shipName, node != nullptr ? node->position : fpVector2());
        // The ship is looked up again by its id, so playerShip is set only to an actor that the
        // world still lists as alive.
        SpaceActor* alive = world_->FindActor(ship.id);
        world_->playerShip = alive != nullptr && alive->alive ? alive : nullptr;
        // The opposite of the departure heading, because an arriving ship's offset shrinks from
        // the far side towards the node.
        ship.heading = controller_->GetExitDirection(node);
    }
    // Without a node the campaign gets -1 as its current node.
    if (session.persistent)
        session.persistent->CurrentNode = node != nullptr ? node->id : -1;
    // Comes last because the reset reads the ship and the campaign's territory, and may flood the
    // map from the ship's place.
    ResetView();
}

void SpaceSimulator::OnNewGamePlusAnswer(int answer)
{
    // Any answer other than 1 leaves the campaign alone; the map has been closed by then.
    if (answer == 1)
        world_->session->newGamePlusAccepted.Raise();
}

float SpaceSimulator::GetFadeAlpha() const
{
    if (world_->transitionState == 0)
        return 0.0f;
    const float eased =
        SpaceNavigator::TransitionEasing(world_->transitionState, world_->transitionTimer, world_->transitionDuration);
    // The factor makes the screen fully covered slightly before the eased share reaches 0, hiding
    // the change of territory: a share of 0.5 gives 0.55, and 0.05 gives 1.045, which is cut to 1.
    return Clamp01((1.0f - eased) * 1.1f);
}

} // namespace qrn
