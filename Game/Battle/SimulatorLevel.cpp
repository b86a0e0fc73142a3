// The battle root's operations around a level: input, whether the battle is idle enough to be
// saved, the defeat and its confirmation, the player's unit and ships, the start of a level,
// loading a saved battle, and the cheat menu's operations.
#include <algorithm>
#include <cmath>
#include <optional>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Battle/AlertSimulator.h"
#include "Game/Battle/BattleMembers.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/GameEvents.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Base/FactionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Generation/PopulationContext.h"
#include "Game/Navigation/WorldMaps.h"
#include "Game/Persistence/CampaignRules.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Presentation/Camera/TacticsCursor.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/Actor.h"
#include "Game/World/Graph.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Seconds between a handled defeat and the end of the running game.
constexpr float kLeaveSeconds = 0.3f;
// The defeat popup's parameter: a message, not a timed lock.
constexpr float kDefeatPopupValue = -1.0f;
// Cheat spawns search a square of this many tiles, starting this many before the centre.
constexpr std::int32_t kSpawnSearchSize = 10;
// Ten tiles starting five before the centre are not symmetric: around column 20 the search covers
// 15 to 24, one tile more on the low side.
constexpr std::int32_t kSpawnSearchBefore = 5;
// Tile size in world units. Manual steps and the cheat spawn position both use this pair, so the
// two must change together to keep spawned entities on the tile grid.
constexpr float kTileWidth = 120.0f;
constexpr float kTileHeight = 60.0f;
// Object type 1 spawns a unit, any other value a game object.
constexpr std::int32_t kActorObjectType = 1;
// The frame drawn around an entity under manual placement: opaque yellow, redrawn every step.
constexpr std::uint32_t kManualMarkerColor = 0xff00ffffu;
constexpr float kManualMarkerSeconds = 0.0f;

// Returns null both for an id that is not registered and for one that belongs to another kind of
// entity. The type check is what makes the cast valid.
TileMap* FindMap(const World& world, Entity::ID id)
{
    Entity* entity = world.registry.Find(id);
    return entity != nullptr && entity->type == EntityType::TileMap ? static_cast<TileMap*>(entity) : nullptr;
}

// Builds the popup's text, adding the cost sentence only when something was really charged.
std::string DefeatText(std::int32_t cost)
{
    std::string text = Localize("popup_confirm_defeat_text");
    if (cost <= 0)
        return text;
    const LocalizationHandler* strings = LocalizationHandler::GetInstance();
    // Without a localization handler the key itself is shown with the number, so a cost of 250
    // ends the text with "popup_confirm_defeat_text_cost 250".
    if (strings == nullptr)
        return text + "popup_confirm_defeat_text_cost " + std::to_string(cost);
    SafeFormat format = strings->GetFormat("popup_confirm_defeat_text_cost");
    format % cost;
    return text + format.str();
}

} // namespace

// Passes one step's input to the camera, the HUD, the tactics controller, the sequence member and
// the cursor, in that order. Manual placement comes first and only records what was asked in
// manualStep_ and manualConfirm_; UpdateManualPlacement carries it out. The result is false on
// every path, so callers can't learn from it whether a press was used.
bool Simulator::HandleInput(UserInput& input)
{
    // Manual placement of a cheat spawn.
    if (manualEntityId_.IsValid()) {
        // The entity may have been destroyed by something else since the last step. Forgetting the
        // id ends the placement.
        if (world_->registry.Find(manualEntityId_) == nullptr) {
            manualEntityId_ = Entity::ID();
        } else if (input.ConsumePressed("activate")) {
            // The press is consumed, and this happens before the camera, HUD and controller are
            // given the input, because the same action may mean something to them.
            manualConfirm_ = true;
        } else if (input.ConsumePressed("skip")) {
            // Skipping cancels the spawn: the entity is removed, not put down where it stands.
            GetEntitySimulator().DestroyEntityById(manualEntityId_);
            manualEntityId_ = Entity::ID();
        } else {
            // Opposite directions cancel out, since right and left together give 1 - 1 = 0. The
            // step is assigned and not added up, so one that has not been applied yet is replaced
            // by the newer one.
            manualStep_ = {(input.IsPressed("move_right") ? 1 : 0) - (input.IsPressed("move_left") ? 1 : 0),
                           (input.IsPressed("move_down") ? 1 : 0) - (input.IsPressed("move_up") ? 1 : 0)};
        }
    }
    if (members_ != nullptr)
        members_->standIns->camera->HandleInput(input);
    // The HUD's action bar stands in here until the interface owns it: its guard prompt reads the
    // press before the controller hands it to the unit.
    if (members_ != nullptr)
        members_->standIns->hud.HandleInput(*world_, input);
    // The sequence member only notes skips; the controller hands skip presses to movement.
    GetTacticsController().HandleInput(input);
    GetSequenceSimulator().HandleInput(input);
    // After the actions, which showed the cursor this step.
    GetTacticsCursor().Update(input);
    return false;
}

// Applies what HandleInput recorded for the entity being placed. The step comes before the
// confirmation, so when both are waiting the entity moves first and is put down at its new
// position.
void Simulator::UpdateManualPlacement()
{
    if (!manualEntityId_.IsValid())
        return;
    Entity* entity = world_->registry.Find(manualEntityId_);
    if (entity == nullptr) {
        manualEntityId_ = Entity::ID();
        return;
    }
    if (debugDraw_ != nullptr)
        debugDraw_->AddRect(entity->GetBounds(), kManualMarkerSeconds, PackedColor(kManualMarkerColor));
    if (manualStep_.x != 0 || manualStep_.y != 0) {
        // Off the graph while it is carried; the confirmation puts it down again.
        if (entity->IsActor()) {
            // Standing on a node or crossing a link would tie the unit to the place it is being
            // carried away from, so both are cleared before it moves.
            Locomotion& locomotion = static_cast<Actor&>(*entity).locomotion;
            locomotion.node = nullptr;
            locomotion.ClearLink();
        }
        // One step is one whole tile: a step of {1, -1} moves the entity by 120 to the right and
        // 60 up.
        const fpVector2 moved = entity->GetPosition() + fpVector2(static_cast<float>(manualStep_.x) * kTileWidth,
                                                                  static_cast<float>(manualStep_.y) * kTileHeight);
        // Moves the body too, its angle kept.
        entity->SetPosition(moved);
        // Only a sideways step turns an object, and only one whose definition mirrors it by FlipX.
        // A purely vertical step leaves the facing as it was.
        if (entity->type == EntityType::GameObject && manualStep_.x != 0) {
            auto& object = static_cast<GameObject&>(*entity);
            if (object.GetDefinition().DirectionMode == DirectionMode::FlipX)
                object.direction.x = manualStep_.x > 0 ? 1.0f : -1.0f;
        }
        // Cleared once used, otherwise the entity would go on moving with each call until new
        // input came.
        manualStep_ = {0, 0};
    }
    if (!manualConfirm_)
        return;
    manualConfirm_ = false;
    if (entity->IsActor() && members_ != nullptr) {
        Actor& unit = static_cast<Actor&>(*entity);
        // A carried unit has no node, so it must find a standable one near its position to be part
        // of the graph again. If there is none it is destroyed, not left off the graph. Objects
        // that are not units skip this and stay where they are.
        if (!GetLocomotionSimulator().SnapToStandableNode(unit, unit.GetPosition()))
            GetEntitySimulator().DestroyEntityImmediate(unit);
    }
    // Placement is over whether the unit was put down or destroyed. The entity pointer may be
    // dangling by now and must not be used after this point.
    manualEntityId_ = Entity::ID();
}

// Only raises the flag on the session; nothing is reset here. Without a session the request has no
// effect.
void Simulator::RequestSessionReset()
{
    if (world_->gameSession != nullptr)
        world_->gameSession->resetRequest = true;
}

// Answers from two sources: the queued sequence steps, which count in every game state, and the
// units' movement, which counts only in tactics.
bool Simulator::IsIdle() const
{
    // Only unfinished "spawn" and "triggerTrap" steps hold the battle back. Other waiting steps do
    // not, and empty queue entries are passed over.
    for (const std::shared_ptr<Sequence>& step : world_->sequenceQueue) {
        if (step != nullptr && !step->done && (step->key == "spawn" || step->key == "triggerTrap"))
            return false;
    }
    // Outside tactics, or with no session, units that are still walking do not matter and the loop
    // below is not reached.
    if (world_->gameSession == nullptr || world_->gameSession->GetGameState() != GameState::Tactics)
        return true;
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->locomotion.HasPath() || unit->locomotion.IsOnLink())
            return false;
    }
    return true;
}

// Runs two countdowns on the session, one after the other. In defeat state 1 or 2 the defeat timer
// runs down, the loss is settled and the state becomes 3. Once the defeat is confirmed, the leave
// timer runs down and raises the restart event. It has to be called regularly with the elapsed
// time for either to advance.
void Simulator::ConfirmDefeat(const FrameTime& frame)
{
    GameSession* session = world_->gameSession;
    if (session == nullptr)
        return;
    if (session->defeatState == 1 || session->defeatState == 2) {
        session->defeatTimer -= frame.dt;
        if (session->defeatTimer <= 0.0f) {
            const std::int32_t lost = session->defeatState;
            // Changed before the loss is handled, with the old value kept in lost. State 3 does
            // not enter this branch, so the cost is taken and the popup shown once per defeat.
            session->defeatState = 3;
            session->defeatTimer = 0.0f;
            Persistent* campaign = session->persistent.get();
            // A fail factor above 1 would pay for the defeat.
            const auto takeCost = [&] {
                const std::int32_t cost = std::max(0, session->GetDifficultyScaledValue());
                std::int32_t& money = campaign->Stash.Money;
                // The player can't go into debt: with 300 in the stash and a cost of 500, the
                // money ends at 0. The returned cost is still 500, and that is the number the
                // popup shows.
                money = std::clamp(money - cost, 0, CampaignRules::kMaxMoney);
                ++campaign->Summary.Defeats;
                return cost;
            };
            if (lost == 1) {
                // Without a campaign there is nothing to charge, and a cost of 0 leaves the cost
                // sentence out of the popup.
                const std::int32_t cost = campaign != nullptr ? takeCost() : 0;
                if (userInterface_ != nullptr) {
                    std::shared_ptr<BasicPopup> popup = userInterface_->GetPopups().ShowPopupMessage(
                        DefeatText(cost), Localize("popup_confirm_defeat_title"), kDefeatPopupValue);
                    // The answer's value is ignored, so whichever button closes the popup confirms
                    // the defeat.
                    connections_.push_back(popup->answer.Connect([this](int) { OnDefeatConfirmed(); }));
                } else {
                    // With no interface to ask, the defeat counts as confirmed at once; otherwise
                    // the game would wait for an answer that can't come.
                    OnDefeatConfirmed();
                }
            } else {
                // State 2 is settled without a popup. An encounter that skips the tutorial marks
                // the campaign for a restart and costs nothing, one of type Tolva that can't be
                // restarted is charged, and the rest change nothing. The game is left in each
                // case.
                const EncounterDefinition* encounter = world_->encounter.get();
                if (encounter != nullptr && campaign != nullptr) {
                    if (encounter->SkipsTutorial) {
                        // BeginLevel reads this flag and resets the tutorials when it is set.
                        campaign->CampaignRestart = true;
                        campaign->TutorialsOff = true;
                    } else if (!encounter->CanRestart && encounter->MissionType == MissionType::Tolva) {
                        takeCost();
                    }
                }
                OnDefeatConfirmed();
            }
        }
    }
    // A defeat confirmed directly above starts this timer in the same call, so this frame's time
    // is already taken off: with a frame of 0.1 seconds, 0.3 becomes 0.2. One confirmed through
    // the popup starts counting at the next call.
    if (session->leaveTimer > 0.0f) {
        session->leaveTimer -= frame.dt;
        // The event is raised on the step that crosses zero. After that the timer is no longer
        // positive, so the outer check keeps it from being raised again.
        if (session->leaveTimer <= 0.0f) {
            if (GameEvents* events = GameEvents::GetInstance())
                events->restartGame.Raise();
        }
    }
}

// Starts the leave countdown that ConfirmDefeat runs down. leaveDuration keeps the full length
// while leaveTimer shrinks, so the two together tell how far the leaving has got.
void Simulator::OnDefeatConfirmed()
{
    if (GameSession* session = world_->gameSession) {
        session->leaveDuration = kLeaveSeconds;
        session->leaveTimer = kLeaveSeconds;
    }
}

// Prefers the player's ship, then the first map whose start position is finite, and falls back to
// the origin. The answer therefore changes once a ship has been built, and callers should ask
// again after that.
fpVector2 Simulator::GetPlayerStartPosition() const
{
    if (const TileMap* ship = FindMap(*world_, world_->playerShipId))
        return ship->PlayerStartPosition;
    for (TileMap* map : TileMapsOf(*world_)) {
        if (map->PlayerStartPosition.IsFinite())
            return map->PlayerStartPosition;
    }
    return {0.0f, 0.0f};
}

// Finds the player's unit in three stages: the recorded id, then a unit in the registry that is
// the captain by definition, then a fresh spawn. The last two record the id, so later calls end at
// the first stage. It returns a valid unit or throws.
Actor& Simulator::GetOrSpawnDefaultActor()
{
    Entity* current = world_->registry.Find(world_->playerActorId);
    if (current != nullptr && current->IsActor())
        return static_cast<Actor&>(*current);
    const Constants& constants = Constants::GetDefault();
    for (const auto& [id, unit] : world_->registry.Actors()) {
        // Adopting a captain who is already in the world keeps a second one from being spawned
        // beside him.
        if (unit->GetActorDefinition().Name == constants.Captain) {
            world_->playerActorId = unit->id;
            return *unit;
        }
    }
    EntitySimulator& entities = GetEntitySimulator();
    Actor* made = entities.SpawnActorAt(GetPlayerStartPosition(), constants.Captain.str(), true);
    if (made == nullptr)
        ThrowAssertReleaseError("Captain actor missing: " + constants.Captain.str());
    // Faction and id are set before the pending entities are processed, so that step already finds
    // the unit on the player's side and known as the player's.
    made->faction = constants.PlayerFaction;
    world_->playerActorId = made->id;
    entities.ProcessPendingEntities();
    if (members_ != nullptr)
        members_->crew->AddCrewMember(constants.Captain.str(), false, false);
    return *made;
}

// Shared by the player's ship and the evacuation ship. The result can be null, and both callers
// turn that into an error naming the patch.
TileMap* Simulator::BuildShip(const char* name, mapped_const_string_ref patchset, mapped_const_string_ref patch,
                              mapped_const_string_ref hull, float dockTime, bool playerShip)
{
    LevelGenerationSettings settings;
    settings.Name = name;
    settings.SpecificPatchset = patchset;
    settings.SpecificPatch = patch;
    settings.HullType = hull;
    PopulationContext context(&world_->objectives, nullptr);
    return GetEntitySimulator().PopulateLevel(context, settings, dockTime, playerShip);
}

// Returns the ship that is already there, in which case dockTime has no effect, or builds it from
// the default constants. It throws when no usable map comes out, so the reference is always to a
// real map.
TileMap& Simulator::GetPlayerShip(float dockTime)
{
    if (TileMap* current = FindMap(*world_, world_->playerShipId))
        return *current;
    const Constants& constants = Constants::GetDefault();
    const std::string patch = constants.PlayerShipPatchset.str() + "/" + constants.PlayerShipPatch.str();
    TileMap* ship = nullptr;
    // This wording is reported when the build returns without an error of its own but also without
    // a usable map.
    std::string reason = "no map was made";
    try {
        ship = BuildShip("ship", constants.PlayerShipPatchset, constants.PlayerShipPatch, constants.PlayerShipHull,
                         dockTime, true);
    } catch (const AssertReleaseError& error) {
        // The message is kept, not passed straight on, so that the error thrown below can name the
        // patch as well as the cause.
        reason = error.what();
    }
    // The build may fail, or record an id without a map behind it.
    if (ship == nullptr || FindMap(*world_, world_->playerShipId) != ship) {
        // Only an id with no map behind it is cleared, so that a later call tries to build again.
        // An id that leads to some other map is left alone.
        if (FindMap(*world_, world_->playerShipId) == nullptr)
            world_->playerShipId = Entity::ID();
        ThrowAssertReleaseError("The \"PlayerShip\" patch " + patch + " could not be built: " + reason);
    }
    return *ship;
}

// An evacuation ship that already exists is returned whatever encounter is named. For a new one,
// an empty name uses the default constants, and any other name uses the ship of that encounter's
// faction.
TileMap& Simulator::GetEvacShip(const std::string& encounterName)
{
    if (TileMap* current = FindMap(*world_, world_->evacShipId))
        return *current;
    const Constants& constants = Constants::GetDefault();
    mapped_const_string_ref patchset = constants.EvacShipPatchset;
    mapped_const_string_ref patch = constants.EvacShipPatch;
    mapped_const_string_ref hull = constants.EvacShipHull;
    if (!encounterName.empty()) {
        const EncounterDefinition& encounter = TableOf<EncounterDefinition>().Get(encounterName);
        // Looked up with Find and not Get, so that a missing faction can be reported with the
        // definition file, the encounter and the faction name.
        const FactionDefinition* found = TableOf<FactionDefinition>().Find(encounter.Faction.str());
        if (found == nullptr)
            ThrowAssertReleaseError(std::string(FindCatalogueEntry("EncounterDefinition").file) + ": encounter '" +
                                    encounterName + "': Faction '" + encounter.Faction.str() +
                                    "' names no faction definition, so no evacuation ship can be built");
        const FactionDefinition& faction = *found;
        patchset = faction.EvacPatchset;
        patch = faction.EvacPatch;
        hull = faction.EvacHull;
    }
    TileMap* ship = BuildShip("evac", patchset, patch, hull, 0.0f, false);
    if (ship == nullptr)
        ThrowAssertReleaseError("The evacuation ship could not be built: " + patchset.str() + "/" + patch.str());
    // Recorded here by the caller, which is what lets the next call find the ship and not build
    // another.
    world_->evacShipId = ship->id;
    return *ship;
}

// Puts the camera on the unit at once. Position, look point and look target get the same value, so
// no distance is left between them to travel. Without battle members the unit's own position
// stands in for the camera's focus point.
void Simulator::FocusCamera(const Actor& unit)
{
    const fpVector2 focus = members_ ? members_->standIns->camera->GetActorFocusPoint(unit) : unit.GetPosition();
    world_->camera.position = focus;
    world_->cameraState.lookPoint = focus;
    world_->cameraState.lookTarget = focus;
}

// The order matters: the unit has to exist first, then the level is chosen, and only then can the
// unit be placed, because the start position depends on the maps that are there.
void Simulator::BeginLevel()
{
    Actor& unit = GetOrSpawnDefaultActor();
    GameSession* session = world_->gameSession;
    // A reset builds its own crew and encounter; otherwise an auto-starting quest takes the level.
    if ((session == nullptr || !session->resetRequest) &&
        (members_ == nullptr || !members_->missions->StartPendingQuestEncounter()))
        GetPlayerShip(0.0f);
    // When the unit was spawned above there may have been no map yet, which puts it at the origin.
    // Asking for the start position again now takes the new ship or level into account.
    GetLocomotion().PlaceActor(unit, GetPlayerStartPosition());
    // Run after the level is built and the unit placed, so the scripts start in a world that is
    // already set up.
    GetScripts().InitPendingScripts();
    if (session != nullptr)
        session->SetGameState(GameState::Roaming);
    FocusCamera(unit);
    if (session != nullptr && session->persistent != nullptr && session->persistent->CampaignRestart &&
        members_ != nullptr)
        members_->standIns->tutorials->ResetTutorials();
}

// Reads a saved battle back in and then repairs what the save alone does not settle: the camera,
// crew stations, a doubled captain, the open map and a waiting encounter.
void Simulator::OnWorldLoaded(InputArchive& archive)
{
    // The saved battle replaces a running one: its entities go first, so the saved ids are free.
    GetEntitySimulator().DestroyAllEntities();
    // World and entities are read from the same archive one after the other, so this order has to
    // match the order in which they were written.
    world_->Load(archive);
    GetEntitySimulator().LoadEntities(archive);
    if (const Actor* active = world_->GetActiveActor()) {
        FocusCamera(*active);
    } else if (!world_->crewIds.empty()) {
        // The crew list holds plain numbers, so the first one is turned back into an entity id. It
        // may not lead to a unit, and then the camera stays where the load left it.
        Entity* first = world_->registry.Find(Entity::ID(static_cast<std::uint32_t>(world_->crewIds.front())));
        if (first != nullptr && first->IsActor())
            FocusCamera(static_cast<const Actor&>(*first));
    }
    GameSession* session = world_->gameSession;
    // Roaming, the crew aboard goes back to its stations; a save may also hold the captain beside
    // the default unit, and one is enough (the captain is crew whether the roster lists him or not).
    const Persistent* campaign = session != nullptr ? session->persistent.get() : nullptr;
    if (session != nullptr && session->GetGameState() == GameState::Roaming) {
        const Constants& constants = Constants::GetDefault();
        // The ids are collected first because the loop below can destroy entities, which must not
        // happen while the registry's units are being walked. The player's own unit and units of
        // other factions are left out.
        unitScratch_.clear();
        for (const auto& [id, unit] : world_->registry.Actors()) {
            if (unit->id != world_->playerActorId && unit->faction == world_->playerFactionName.c_str())
                unitScratch_.push_back(unit->id);
        }
        for (const Entity::ID id : unitScratch_) {
            // Looked up again for each id, since handling an earlier unit may have removed this
            // one.
            Actor* unit = world_->registry.FindActor(id);
            if (unit == nullptr)
                continue;
            const mapped_const_string_ref name = unit->GetActorDefinition().Name;
            if (members_ != nullptr && campaign != nullptr && campaign->Inventory.CrewTable.Contains(name.str()))
                GetCrewSimulator().SendToStation(*unit);
            // The player's unit is not in the list, so a captain found here is a second one. With
            // no valid player id he may be the only captain, and he is kept.
            if (world_->playerActorId.IsValid() && name == constants.Captain)
                GetEntitySimulator().DestroyEntityById(id);
        }
    }
    // The save restores the open map as a mere flag; raising the event lets its listeners react as
    // if it had just been opened.
    if (session != nullptr && session->mapOpen)
        session->mapOpened.Raise();
    // A save taken during the briefing holds its request as offered; offered again, it is not
    // left pending for good.
    if (session != nullptr && session->pendingEncounter != nullptr)
        session->pendingEncounter->Offered = false;
    if (members_ != nullptr)
        members_->tactics->GetAlert().AlertVisibleEnemies();
}

// Spawns a unit or object by definition name on a free floor tile near the active unit. An unknown
// name, or no free tile in the searched square, ends it without a spawn.
void Simulator::SpawnFromDebugMenu(const std::string& name, std::int32_t objectType)
{
    const bool unitKind = objectType == kActorObjectType;
    if (unitKind ? TableOf<ActorDefinition>().Find(name) == nullptr
                 : TableOf<GameObjectDefinition>().Find(name) == nullptr)
        return;
    const Actor* active = world_->GetActiveActor();
    // With no active unit the player's default unit gives the centre, and it is spawned if it does
    // not exist yet.
    const iVector2 centre = (active != nullptr ? *active : GetOrSpawnDefaultActor()).GetTilePosition();
    TacticsController& tactics = GetTacticsController();
    std::optional<iVector2> free;
    // Goes row by row and takes the first free tile, not the nearest. Around (20, 30) the first
    // tile tried is (15, 25) and the last (24, 34). Testing free in both loop conditions stops
    // both as soon as one is found.
    for (std::int32_t row = 0; row < kSpawnSearchSize && !free; ++row) {
        for (std::int32_t column = 0; column < kSpawnSearchSize && !free; ++column) {
            const iVector2 tile{centre.x - kSpawnSearchBefore + column, centre.y - kSpawnSearchBefore + row};
            const GraphNode* node = GetTileMapSimulator().GetNode(tile);
            // The tile needs a graph node, that node must be floor, and nothing may stand on it.
            if (node != nullptr && (node->flags & GraphNode::kFloor) != 0 &&
                tactics.GetActorAtTile(tile, nullptr, false) == nullptr)
                free = tile;
        }
    }
    if (!free)
        return;
    // A unit still under placement is put down first.
    if (Entity* placing = world_->registry.Find(manualEntityId_); placing != nullptr && placing->IsActor()) {
        Actor& unit = static_cast<Actor&>(*placing);
        if (!GetLocomotionSimulator().SnapToStandableNode(unit, unit.GetPosition()))
            GetEntitySimulator().DestroyEntityImmediate(unit);
    }
    // The point is the middle of the tile's lower edge: tile (3, 2) gives x = 3 * 120 + 60 = 420
    // and y = 2 * 60 + 60 = 180.
    const fpVector2 at{static_cast<float>(free->x) * kTileWidth + kTileWidth / 2.0f,
                       static_cast<float>(free->y) * kTileHeight + kTileHeight};
    Entity* made = nullptr;
    if (unitKind) {
        Actor* unit = GetEntitySimulator().SpawnActorAt(at, name, false);
        if (unit == nullptr)
            return;
        GetTurnSimulator().ResetUnit(*unit);
        unit->alerted = true;
        // A unit with no faction of its own joins the player like one that already belongs there,
        // and both are recruited into the crew. Units of other factions keep theirs.
        if (unit->faction.empty() || unit->faction == world_->playerFactionName.c_str()) {
            unit->faction = mapped_const_string_ref::InternString(world_->playerFactionName);
            GetCrewSimulator().Recruit(name);
        }
        made = unit;
    } else {
        made = GetEntitySimulator().SpawnGameObject(at, name, false);
    }
    // Manual placement starts only when the debug switch is on. A confirmation left over from an
    // earlier placement is cleared, or the new entity would be put down before the player could
    // move it.
    if (made != nullptr && debugRequests_.spawnManual) {
        manualEntityId_ = made->id;
        manualConfirm_ = false;
    }
}

// Does nothing without a campaign or when the name is already the current one, so the setting is
// not rewritten and no actions are refreshed needlessly.
void Simulator::SetDifficulty(const std::string& name)
{
    GameSession* session = world_->gameSession;
    Persistent* campaign = session != nullptr ? session->persistent.get() : nullptr;
    if (campaign == nullptr || campaign->Summary.DifficultyName == name)
        return;
    campaign->Summary.DifficultyName = name;
    const std::ptrdiff_t index = TableOf<DifficultyDefinition>().FindIndex(name);
    // The stored index can only go down: with 2 stored, changing to index 3 keeps 2, while
    // changing to 0 stores 0. A name missing from the table leaves the index untouched.
    if (index >= 0)
        campaign->Summary.DifficultyIndex =
            std::min(campaign->Summary.DifficultyIndex, static_cast<std::int32_t>(index));
    if (SettingsHandler* settings = SettingsHandler::GetInstance())
        settings->SetValue("Game.Difficulty", Variant(name));
    if (members_ == nullptr)
        return;
    // The change reaches units already in the world, whatever their faction, by refreshing their
    // actions here.
    for (const auto& [id, unit] : world_->registry.Actors())
        members_->tactics->RefreshActions(*unit);
}

} // namespace qrn
