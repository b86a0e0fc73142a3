/*
 * Takes the crew off a boarded ship and home to the ready room, as a state machine kept in a
 * SequenceEvac step of the World's sequence queue. Update drives it: it moves the overlay fade,
 * handles debug requests, the banner and the offer at turn end, then runs the current stage if the
 * evacuation step is the first unfinished one. A stage that must wait leaves the state as it is
 * and is called again on a later frame. Progress is shared through the step and World flags, and
 * maps are looked up again by id or through the encounter. ChooseEvacPoint works apart from the
 * frame and creates the zone that CanEvacuate looks for.
 */
#include "Game/Battle/EvacuationSimulator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/BarkSimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/ConversationSimulator.h"
#include "Game/Battle/CrewSimulator.h"
#include "Game/Battle/EncounterSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/Game.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/LootSimulator.h"
#include "Game/Battle/MarkerSimulator.h"
#include "Game/Battle/MissionSimulator.h"
#include "Game/Battle/ModifierSimulator.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/SequenceSteps.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/TurnSimulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/ConversationDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Navigation/MovePath.h"
#include "Game/Navigation/PathFinder.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Presentation/Camera/TacticsCamera.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/Actor.h"
#include "Game/World/GameObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "Game/World/WorldCampaign.h"

namespace qrn {
namespace {

// A hide fade this close to 1 counts as hidden.
constexpr float kHiddenEpsilon = 1e-5f;

// Ids reach this code as signed 32-bit numbers; the cast keeps their bit pattern and does no
// check, so callers still have to test the result of the lookup.
Entity::ID IdOf(std::int32_t id)
{
    return Entity::ID(static_cast<std::uint32_t>(id));
}

// Null for an id that is not registered or that belongs to something other than a map. The type
// test has to come first because static_cast checks nothing.
TileMap* MapById(const World& world, Entity::ID id)
{
    Entity* entity = world.registry.Find(id);
    return entity != nullptr && entity->type == EntityType::TileMap ? static_cast<TileMap*>(entity) : nullptr;
}

fpVector2 TileFoot(const iVector2& tile)
{
    return {static_cast<float>(tile.x) * kTileWidthUnits + kTileWidthUnits * 0.5f,
            static_cast<float>(tile.y) * kTileHeightUnits + kTileHeightUnits};
}

// The middle of the tile, used by ChooseEvacPoint for both ends of a distance so that the foot
// offset doesn't enter the score.
fpVector2 TileCentre(const iVector2& tile)
{
    return {static_cast<float>(tile.x) * kTileWidthUnits + kTileWidthUnits * 0.5f,
            static_cast<float>(tile.y) * kTileHeightUnits + kTileHeightUnits * 0.5f};
}

// The ship's grid in world units.
fpRect ShipBounds(const TileMap& ship)
{
    const fpVector2 origin = ship.GetPosition();
    // Without an active layer there is no grid to measure, so the rectangle shrinks to the map's
    // position with no size.
    if (!ship.HasActiveLayer())
        return {origin.x, origin.y, 0.0f, 0.0f};
    const TileMapLayer& layer = ship.GetActiveLayer();
    return {origin.x, origin.y, static_cast<float>(layer.Width) * kTileWidthUnits,
            static_cast<float>(layer.Height) * kTileHeightUnits};
}

// The comparisons are strict, so rectangles that merely touch don't overlap: with a from x 0 to 10
// and b starting at 10, the test 10 < 10 fails. FlyAway can therefore end once the ship's edge
// meets the edge of the view.
bool Overlaps(const fpRect& a, const fpRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The point kept so far inside the range that a view of that half size stays on it; the range's
// middle when the view is wider.
float ClampIntoView(float value, float low, float high, float halfView)
{
    // For a range of 0 to 100 and a half view of 20, a value of 5 becomes 20; for a range of 0 to
    // 30 the result is 15. Leaving early here also keeps the lower bound of the clamp below the
    // upper one, which std::clamp requires.
    if (high - low <= 2.0f * halfView)
        return (low + high) * 0.5f;
    return std::clamp(value, low + halfView, high - halfView);
}

// A unit between path steps can still be held by an animation lock, so both the path and the lock
// have to be gone.
bool IsStill(const Actor& unit)
{
    return !unit.locomotion.HasPath() && unit.locomotion.path.animationLock == 0;
}

// Objects without the property count as priority 0. ChooseEvacPoint goes through priorities in
// ascending order, so a lower number is preferred.
std::int32_t EvacPriorityOf(const GameObject& object)
{
    const auto found = object.properties.find("EvacPrio");
    return found != object.properties.end() ? found->second.ToInt() : 0;
}

} // namespace

// ---- Queries ----

bool EvacuationSimulator::CanEvacuate() const
{
    // The cheap refusals come first: a lost game, another faction's turn, or no active zone on a
    // map. After them the crew is checked one by one.
    const GameSession* session = world_->gameSession;
    if ((session != nullptr && session->defeatState != 0) || !world_->IsPlayerFactionActive())
        return false;
    bool anyZone = false;
    for (const auto& [id, entity] : world_->registry.View(EntityType::TileMap)) {
        for (const TileMapZone& zone : static_cast<const TileMap&>(*entity).Zones)
            anyZone = anyZone || zone.Active;
    }
    if (!anyZone)
        return false;
    const MarkerSimulator& markers = simulator_->GetMarkerSimulator();
    for (const std::int32_t id : world_->crewIds) {
        const Actor* unit = world_->registry.GetActor(IdOf(id));
        // Crew members that are not registered, are being destroyed or stand on no graph node are
        // passed over, so they don't block the others. If all of them are passed over, the crew
        // check succeeds.
        if (unit == nullptr || unit->destroyState != 0 || unit->locomotion.node == nullptr)
            continue;
        const iVector2 tile(unit->locomotion.node->tileX, unit->locomotion.node->tileY);
        // One unit outside a zone or still moving is enough to refuse.
        if (markers.FindZoneAtTile(tile) == 0 || !IsStill(*unit))
            return false;
    }
    // A step already in the queue turns the answer to false, which prevents a second offer and
    // also resets the banner in UpdateBanner.
    return FindEvacStep(world_->sequenceQueue) == nullptr;
}

// Gives an empty string when there is no loot at all, which also avoids a division by zero. The
// sum is made in 64 bits so that two large counts can't overflow.
std::string EvacuationSimulator::ComposeLootLine(std::int32_t collected, std::int32_t remaining)
{
    const std::int64_t total = static_cast<std::int64_t>(collected) + remaining;
    if (total <= 0)
        return std::string();
    // The division truncates: 1 collected and 2 remaining give 100 / 3 = 33, and 100 appears only
    // when nothing remains.
    const std::int64_t percent = 100 * static_cast<std::int64_t>(collected) / total;
    return "\n\n{color 1,0.43,0,1}" + FormatLocalized("evacuation_loot_collected", std::to_string(percent)) +
           "{color reset}";
}

// Entries whose name is a hat definition are left out of the collected count, so hats don't raise
// the percentage shown in the question.
std::string EvacuationSimulator::LootLine() const
{
    std::int32_t collected = 0;
    for (const RewardList::Entry& entry : world_->rewardList.entries) {
        if (HatDefinition::Find(entry.name) == nullptr)
            ++collected;
    }
    return ComposeLootLine(collected, simulator_->GetLootSimulator().CountCollectableLoot());
}

// ---- The frame ----

void EvacuationSimulator::Update(const FrameTime& frame)
{
    const float dt = frame.dt;
    // The fade moves by dt towards 1 while the overlay is on and towards 0 while it is off, so a
    // full change takes 1 unit of frame time.
    world_->evacFade = std::clamp(world_->evacFade + (world_->evacOverlay ? dt : -dt), 0.0f, 1.0f);
    RunDebugRequests();
    // Evaluated after the debug requests, because a step posted there already makes the answer
    // false. The banner and the offer then work from the same answer.
    const bool canEvac = CanEvacuate();
    UpdateBanner(canEvac);
    OfferAtTurnEnd(canEvac);
    // Only the first unfinished step is run, so an evacuation queued behind another step waits for
    // it. A step posted by OfferAtTurnEnd can start in this same update.
    auto* step = dynamic_cast<SequenceEvac*>(FindFirstUnfinishedStep(world_->sequenceQueue));
    if (step == nullptr || step->key != "evac")
        return;
    // The pause set by an earlier stage. The frame that uses it up still returns: with a timer of
    // 0.15 and a dt of 0.1, two updates count down and the stage runs on the third.
    if (step->timer > 0.0f) {
        step->timer -= dt;
        return;
    }
    RunStage(*step, dt);
}

void EvacuationSimulator::RunDebugRequests()
{
    // Both flags are taken and cleared before the checks, so a request that can't be met now is
    // dropped rather than kept for later.
    const bool plain = std::exchange(evacRequested, false);
    const bool full = std::exchange(evacMaxRequested, false);
    if (!plain && !full)
        return;
    const EncounterDefinition* encounter = world_->encounter.get();
    if (encounter == nullptr || encounter->MissionType != MissionType::Tolva ||
        FindEvacStep(world_->sequenceQueue) != nullptr)
        return;
    if (full) {
        for (ObjectiveState* record : world_->GetObjectives())
            record->State = ObjectiveStatus::Reported;
        // Loot already taken stays in the list once: every entry is granted at the end.
        std::vector<RewardList::Entry>& taken = world_->rewardList.entries;
        // The comparison is by index, not by name, so two master loot entries with the same name
        // are both added, while one already taken is not added twice.
        for (std::size_t i = 0; i < encounter->MasterLoot.size(); ++i) {
            const auto index = static_cast<std::int32_t>(i);
            if (std::none_of(taken.begin(), taken.end(),
                             [&](const RewardList::Entry& entry) { return entry.masterLootIndex == index; }))
                taken.push_back({encounter->MasterLoot[i].str(), index});
        }
    }
    // Starting at State3 skips the question, the gathering and the fading. The name is needed
    // later, to choose the evacuation ship and to find the closing conversation.
    SequenceEvac* step = simulator_->GetSequenceSimulator().PostEvac(std::string());
    step->state = EvacState::State3;
    step->name = encounter->Name.str();
}

// The flag makes the banner appear once for a stretch in which evacuation is possible. If no unit
// has moves left, nothing is shown and the flag stays clear; once evacuation becomes impossible,
// the flag is reset and the banner can return.
void EvacuationSimulator::UpdateBanner(bool canEvac)
{
    if (!world_->evacBannerShown) {
        if (canEvac && simulator_->GetTurnSimulator().AnyUnitHasMovesLeft()) {
            world_->evacBannerShown = true;
            simulator_->GetTacticsController().GetStandIns().menus.ShowBanner(
                "banner_evac", Localize("banner_evacuate_header"), std::string());
        }
    } else if (!canEvac) {
        world_->evacBannerShown = false;
    }
}

void EvacuationSimulator::OfferAtTurnEnd(bool canEvac)
{
    // The request stays pending while units are still busy. Once they have settled it is cleared,
    // even if evacuation turns out to be impossible, so it is judged once.
    if (!world_->evacTurnEndPending || !simulator_->GetTacticsController().AreUnitsSettled())
        return;
    world_->evacTurnEndPending = false;
    const GameSession* session = world_->gameSession;
    if (!canEvac || session == nullptr || session->GetGameState() != GameState::Tactics)
        return;
    // The zone object nearest to where the camera looks.
    const fpVector2 camera = world_->camera.position;
    // Falls back to the camera position when no active zone has a registered object, so the focus
    // is a usable point in that case too.
    fpVector2 target = camera;
    float best = std::numeric_limits<float>::infinity();
    for (const auto& [id, entity] : world_->registry.View(EntityType::TileMap)) {
        for (const TileMapZone& zone : static_cast<const TileMap&>(*entity).Zones) {
            const GameObject* owner = zone.Active ? world_->registry.GetGameObject(IdOf(zone.EntityId)) : nullptr;
            if (owner == nullptr)
                continue;
            const fpVector2 point = owner->GetCenter();
            const float distance = (point - camera).Length();
            if (distance < best) {
                best = distance;
                target = point;
            }
        }
    }
    SequenceEvac* step = simulator_->GetSequenceSimulator().PostEvac(std::string());
    step->focus = target;
    if (world_->encounter != nullptr)
        step->name = world_->encounter->Name.str();
}

void EvacuationSimulator::RunStage(SequenceEvac& step, float dt)
{
    switch (step.state) {
    case EvacState::State0:
        Confirm(step);
        break;
    case EvacState::State1:
        Gather(step);
        break;
    case EvacState::State2:
        Hide(step);
        break;
    case EvacState::State3:
        Undock(step);
        break;
    case EvacState::State4:
        FlyAway(step, dt);
        break;
    case EvacState::State5:
        ArriveShip(step, dt);
        break;
    case EvacState::State6:
        // Waits here for as long as missionComplete is set; ArriveShip holds back on the same
        // flag.
        if (world_->missionComplete)
            break;
        step.state = EvacState::State7;
        // When the game is about to end the overlay stays on, so evacFade doesn't drop back before
        // the end.
        if (world_->gameSession == nullptr || !world_->gameSession->endGame)
            world_->evacOverlay = false;
        break;
    case EvacState::State7:
        GoToReadyRoom(step);
        break;
    case EvacState::State8:
        End(step);
        break;
    }
}

// ---- Stage 0: the question ----

void EvacuationSimulator::Confirm(SequenceEvac& step)
{
    // Repeated on each frame of this stage, so the focus follows the object if it moves. Without a
    // registered object the focus given when the step was posted remains.
    if (const GameObject* focus = world_->registry.GetGameObject(step.unit))
        step.focus = focus->GetCenter();
    IUserInterface* ui = simulator_->GetUserInterface();
    if (ui != nullptr && ui->IsBattleMenuOpen())
        return;
    // An automatic step answers yes by itself and needs no user interface, but it still waits for
    // an open battle menu to close.
    if (step.automatic) {
        OnConfirm(1);
        return;
    }
    // This stage runs again while the question is open; the popup then on show makes this test
    // return, so no second one is created on top of it.
    if (ui == nullptr || !ui->GetPopups().IsEmpty())
        return;
    // Drops the connection of an earlier question before the new popup is connected, so that the
    // list holds just the current one.
    connections_.clear();
    std::shared_ptr<BasicPopup> popup = ui->GetPopups().CreateTwoButtons(
        Localize("evacuation_confirm_title"), Localize("evacuation_confirm_message") + LootLine(), "yes", "no",
        kEvacPopupValue);
    connections_.push_back(popup->answer.Connect([this](int answer) { OnConfirm(answer); }));
}

void EvacuationSimulator::OnConfirm(std::int32_t answer)
{
    // The answer can arrive long after Confirm returned, so the step is looked up again instead of
    // being captured. The state test ignores an answer that comes once the evacuation has moved
    // on.
    auto* step = dynamic_cast<SequenceEvac*>(FindEvacStep(world_->sequenceQueue));
    if (step == nullptr || step->state != EvacState::State0)
        return;
    // 0 is the refusal and finishes the step without touching the mission; other values go on.
    if (answer == 0) {
        step->done = true;
        return;
    }
    simulator_->GetMissionSimulator().OnEvacConfirmed();
    // The settling countdown is started only on a real change, so a freeze already in force
    // doesn't have it restarted. End takes the freeze off again.
    if (world_->encounterInputFreeze != kFullInputFreeze) {
        world_->encounterInputFreeze = kFullInputFreeze;
        world_->inputFreezeCountdown = kInputFreezeSettleSteps;
    }
    BattleMenus& menus = simulator_->GetTacticsController().GetStandIns().menus;
    menus.ClearBanners();
    if (IUserInterface* ui = simulator_->GetUserInterface())
        ui->ShowTurn(std::string());
    simulator_->GetTurnSimulator().ResetAlarm();
    step->timer = kEvacConfirmPause;
    step->state = EvacState::State1;
}

// ---- Stages 1 and 2: to the evacuation point, out of sight ----

void EvacuationSimulator::Gather(SequenceEvac& step)
{
    TacticsController& tactics = simulator_->GetTacticsController();
    // With a focus object the whole crew walks to it; without one, each unit is sent to the object
    // of the zone under its own tile, and the camera lets go of the active actor.
    const GameObject* focus = world_->registry.GetGameObject(step.unit);
    if (focus != nullptr) {
        step.focus = focus->GetCenter();
    } else if (const Actor* active = world_->GetActiveActor()) {
        simulator_->GetTacticsCamera().ReleaseActorFocus(*active);
    }
    tactics.GetBarks().BarkEvac();
    world_->evacOverlay = true;
    std::vector<Actor*> crew;
    simulator_->GetCrewSimulator().CollectCrewActors(crew);
    for (Actor* unit : crew) {
        unit->evacuating = true;
        tactics.GetActions().DeselectAction(*unit);
        const GameObject* goal = focus;
        if (goal == nullptr) {
            const std::int32_t owner = simulator_->GetMarkerSimulator().FindZoneAtTile(unit->GetTilePosition());
            goal = owner != 0 ? world_->registry.GetGameObject(IdOf(owner)) : nullptr;
        }
        // A unit for which no goal was found gets no walk order but is marked as evacuating all
        // the same, and Hide lets it fade where it stands.
        if (goal != nullptr)
            tactics.OrderWalkTo(*unit, goal->GetTilePosition(), true);
        tactics.GetModifiers().OnActorDone(*unit);
    }
    step.state = EvacState::State2;
}

void EvacuationSimulator::Hide(SequenceEvac& step)
{
    std::vector<Actor*> crew;
    simulator_->GetCrewSimulator().CollectCrewActors(crew);
    bool hidden = true;
    // Units begin to fade one by one as they come to rest, so a late walker holds up the stage but
    // not the fading of the others. With no crew the stage passes at once.
    for (Actor* unit : crew) {
        if (IsStill(*unit))
            unit->fadingOut = true;
        hidden = hidden && std::fabs(unit->fadeOutLevel - 1.0f) <= kHiddenEpsilon;
    }
    if (!hidden)
        return;
    // Reached once, when the last unit is out of sight: the active zones' objects play their
    // closing animation and sound during the pause that follows.
    for (const auto& [id, entity] : world_->registry.View(EntityType::TileMap)) {
        for (const TileMapZone& zone : static_cast<const TileMap&>(*entity).Zones) {
            GameObject* owner = zone.Active ? world_->registry.GetGameObject(IdOf(zone.EntityId)) : nullptr;
            if (owner == nullptr)
                continue;
            owner->PlayAnimation("deactivate");
            world_->PlaySoundAtEntity(*owner, owner->GetDefinition().DeactivateSound, 1.0f, 1.0f);
        }
    }
    step.timer = kEvacGatheredPause;
    step.state = EvacState::State3;
}

// ---- Stages 3 and 4: the enemy ship leaves ----

void EvacuationSimulator::Undock(SequenceEvac& step)
{
    EncounterSimulator& encounter = simulator_->GetEncounterSimulator();
    TileMap* ship = encounter.GetEncounterShip();
    encounter.LeaveEncounter(false);
    if (ship == nullptr) {
        // No ship to fly away: the mission still ends, and nothing waits for a flight.
        step.state = EvacState::State5;
        return;
    }
    world_->cameraState.StartShake(kEvacUndockShakeStrength, kEvacUndockShakeSeconds, EasingType::Linear);
    world_->PlaySound(mapped_const_string_ref::Intern("evac_undock"), 1.0f, 1.0f);
    // The pause delays the first call of FlyAway, not the shake or the sound. The start, the
    // target and the elapsed time are set here because FlyAway only reads and advances them.
    step.timer = kEvacUndockPause;
    step.moveFrom = ship->GetPosition();
    step.moveTo = step.moveFrom + fpVector2{kEvacLeaveDistance, 0.0f};
    step.elapsed = 0.0f;
    step.moveTime = kEvacLeaveSeconds;
    step.state = EvacState::State4;
}

void EvacuationSimulator::FlyAway(SequenceEvac& step, float dt)
{
    TileMap* ship = simulator_->GetEncounterSimulator().GetEncounterShip();
    if (ship == nullptr) {
        step.state = EvacState::State5;
        return;
    }
    step.elapsed += dt;
    // The value is not held at 1: the flight can run on past its planned time until the ship has
    // left the view, and the engine sound value grows with it.
    const float t = step.moveTime > 0.0f ? step.elapsed / step.moveTime : 1.0f;
    ship->SetPosition(step.moveFrom + (step.moveTo - step.moveFrom) * EvaluateEasing(EasingType::Quadratic, t));
    if (GameSession* session = world_->gameSession) {
        session->engineSoundValue = t * kEvacEngineSoundScale;
        session->engineSoundActive = true;
    }
    // The view is built around the step's focus rather than the camera's own position, and the
    // margin on all four sides makes the ship go a little further than the visible edge.
    const fpRect& visible = world_->camera.visibleRect;
    const fpRect view{step.focus.x - visible.width * 0.5f - kEvacViewMargin,
                      step.focus.y - visible.height * 0.5f - kEvacViewMargin, visible.width + 2.0f * kEvacViewMargin,
                      visible.height + 2.0f * kEvacViewMargin};
    // Both conditions are needed: the planned time must be over and the ship out of view. Moving
    // it to the parking height keeps its x and happens after the test, so the jump isn't seen.
    if (t > 1.0f && !Overlaps(ShipBounds(*ship), view)) {
        step.state = EvacState::State5;
        ship->SetPosition({ship->GetPosition().x, kEvacParkedY});
    }
}

// ---- Stage 5: the evacuation ship comes ----

void EvacuationSimulator::ArriveShip(SequenceEvac& step, float dt)
{
    if (world_->missionComplete)
        return;
    TileMap* ship = MapById(*world_, world_->evacShipId);
    // The first pass, while evacShipId names no registered map. It swaps the ships and sets up the
    // flight; the movement below begins on a later frame.
    if (ship == nullptr) {
        std::vector<Actor*> crew;
        simulator_->GetCrewSimulator().CollectCrewActors(crew);
        // Paths are cleared before the encounter ship is deleted, so no crew member still follows
        // a route across a map that is going away.
        for (Actor* unit : crew)
            simulator_->GetLocomotionSimulator().ClearPath(*unit);
        if (TileMap* enemy = simulator_->GetEncounterSimulator().GetEncounterShip()) {
            // The old ship is destroyed and the queue worked off before the new one is requested,
            // so the two maps don't exist side by side.
            simulator_->GetEntitySimulator().DestroyEntity(*enemy, true);
            simulator_->GetEntitySimulator().ProcessDestroyQueue();
        }
        TileMap& built = simulator_->GetEvacShip(step.name);
        if (world_->gameSession != nullptr)
            world_->gameSession->evacShipActive = true;
        PlaceCrewOnShip(step, built);
        return;
    }
    // The player's ship is requested while the evacuation ship is still flying in, with this
    // flight's duration plus 3. Once its map is registered the request isn't repeated.
    if (MapById(*world_, world_->playerShipId) == nullptr)
        simulator_->GetPlayerShip(step.moveTime + 3.0f);
    step.elapsed += dt;
    // The raw progress decides when the stage ends, while the clamped value drives the easing, so
    // a long last frame can't carry the ship past its target.
    const float progress = step.moveTime > 0.0f ? step.elapsed / step.moveTime : 1.0f;
    const float t = std::clamp(progress, 0.0f, 1.0f);
    // The ship keeps its place and its path graph while it flies in, as a docking ship does: only
    // where it is drawn moves, and the crew aboard with it.
    ship->ReferencePosition =
        step.moveFrom + (step.moveTo - step.moveFrom) * EvaluateEasing(EasingType::SmoothQuadratic, t);
    if (progress > 1.0f) {
        step.state = EvacState::State6;
        world_->PlaySound(mapped_const_string_ref::Intern("docking_ambience_small"), 1.0f, 1.0f);
    }
}

void EvacuationSimulator::PlaceCrewOnShip(SequenceEvac& step, TileMap& ship)
{
    std::vector<fpVector2> cells;
    for (const PlayerStart& start : ship.PlayerStarts)
        cells.push_back(TileFoot(start.Tile));
    // Shuffling varies who stands where; without a global random source the order of the patch is
    // kept.
    if (Random* random = GetGlobalRandom())
        Random::Shuffle(cells, *random);
    if (cells.empty()) {
        // A patch without crew positions still takes the crew: at its player start, else its dock.
        cells.push_back(ship.PlayerStartPosition.IsFinite() ? ship.PlayerStartPosition : TileFoot(ship.ExitTile));
        const std::string name = step.name.empty() ? "the constants' evacuation ship" : "the ship of " + step.name;
        LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                "Patchsets: the evacuation patch of " + name + " has no crew positions; the crew stands at " +
                    (ship.PlayerStartPosition.IsFinite() ? "its player start" : "its dock tile"));
    }
    std::vector<Actor*> crew;
    simulator_->GetCrewSimulator().CollectCrewActors(crew);
    fpVector2 sum;
    std::size_t next = 0;
    for (Actor* unit : crew) {
        // The index wraps round when there are more units than cells: five units on three cells
        // take 0, 1, 2, 0, 1. The fallback above guarantees at least one cell, so the remainder is
        // never taken by zero.
        const fpVector2 cell = cells[next++ % cells.size()];
        simulator_->GetLocomotion().PlaceActor(*unit, cell);
        unit->ownerMapId = ship.id;
        // On board the new ship the crew is seen again.
        unit->fadingOut = false;
        simulator_->GetLocomotionSimulator().ClearPath(*unit);
        sum = sum + unit->GetPosition();
    }
    const fpRect bounds = ShipBounds(ship);
    const fpRect& visible = world_->camera.visibleRect;
    // The average of the crew's positions, or the middle of the ship when there is no crew and
    // dividing by its size would fail.
    const fpVector2 centre = crew.empty() ? fpVector2{bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f}
                                          : sum * (1.0f / static_cast<float>(crew.size()));
    // The focus is kept inside the ship by half the view on both axes, so the camera shows as
    // little as possible beyond the hull.
    step.focus = {ClampIntoView(centre.x, bounds.x, bounds.x + bounds.width, visible.width * 0.5f),
                  ClampIntoView(centre.y, bounds.y, bounds.y + bounds.height, visible.height * 0.5f)};
    // The ship's real position is the target and only ReferencePosition starts kEvacArriveDistance
    // to the left. Resetting the elapsed time matters because the departing ship's flight used the
    // same counter.
    step.moveTo = ship.GetPosition();
    step.moveFrom = step.moveTo - fpVector2{kEvacArriveDistance, 0.0f};
    ship.ReferencePosition = step.moveFrom;
    step.elapsed = 0.0f;
    step.moveTime = kEvacArriveSeconds;
}

// ---- Stages 7 and 8: home ----

void EvacuationSimulator::GoToReadyRoom(SequenceEvac& step)
{
    // A single map that isn't docked holds this stage back, so the crew is not sent across before
    // the ships are joined.
    for (const auto& [id, entity] : world_->registry.View(EntityType::TileMap)) {
        if (static_cast<const TileMap&>(*entity).Docking != DockingState::Docked)
            return;
    }
    if (world_->gameSession != nullptr)
        world_->gameSession->evacShipActive = false;
    const mapped_const_string_ref captain = Constants::GetDefault().Captain;
    // This has to be found out before GetOrSpawnDefaultActor, which may create the actor and so
    // hide that nobody was there.
    bool captainPresent = world_->registry.GetActor(world_->playerActorId) != nullptr;
    for (const auto& [id, unit] : world_->registry.Actors())
        captainPresent = captainPresent || unit->GetActorDefinition().Name == captain;
    CrewSimulator& crew = simulator_->GetCrewSimulator();
    TacticsController& tactics = simulator_->GetTacticsController();
    Actor& leader = simulator_->GetOrSpawnDefaultActor();
    leader.moved = false;
    const iVector2 leaderSlot = crew.FindReadyRoomSlot(leader);
    // A leader who was missing is put straight into the slot; one already present walks there.
    if (!captainPresent)
        simulator_->GetLocomotion().PlaceActor(leader, TileFoot(leaderSlot));
    else
        tactics.OrderWalkTo(leader, leaderSlot, true);
    std::vector<Actor*> units;
    crew.CollectCrewActors(units);
    for (Actor* unit : units) {
        // Only units still belonging to the evacuation ship are sent; the leader has already been
        // dealt with above.
        if (unit != &leader && unit->ownerMapId == world_->evacShipId)
            tactics.OrderWalkTo(*unit, crew.FindReadyRoomSlot(*unit), true);
    }
    world_->evacFinished = true;
    step.state = EvacState::State8;
    simulator_->GetTacticsCamera().ReleaseActorFocus();
}

void EvacuationSimulator::End(SequenceEvac& step)
{
    Actor& leader = simulator_->GetOrSpawnDefaultActor();
    // Set before the wait, so the focus follows the leader on each frame while the units are still
    // walking.
    step.focus = simulator_->GetTacticsCamera().GetActorFocusPoint(leader);
    if (!simulator_->GetTacticsController().AreUnitsSettled())
        return;
    simulator_->GetCrewSimulator().SettleCrew();
    bool talking = false;
    const EncounterDefinition* encounter = EncounterDefinition::Find(step.name);
    Persistent* campaign = CampaignOf(*world_);
    // The conversation needs a name, a campaign that hasn't recorded it as seen, and a definition
    // in the table. If one of these is lacking, FinishEvacuation is called directly below.
    if (encounter != nullptr && !encounter->EndConversation.empty() && campaign != nullptr &&
        !campaign->SeenConversations.contains(encounter->EndConversation) &&
        TableOf<ConversationDefinition>().Find(encounter->EndConversation.str()) != nullptr) {
        // Its end (or, skipped on a replay, its start) finishes the evacuation.
        simulator_->GetConversationSimulator().StartConversation(encounter->EndConversation.str(),
                                                                 ConversationPostTrigger::EvacuationEnd);
        campaign->SeenConversations.insert(encounter->EndConversation);
        talking = true;
    }
    // Lifts only the full freeze; a different freeze value, set by something else, is left alone.
    if (world_->encounterInputFreeze == kFullInputFreeze) {
        world_->encounterInputFreeze = 0;
        world_->inputFreezeCountdown = kInputFreezeSettleSteps;
    }
    step.done = true;
    world_->PlaySound(mapped_const_string_ref::Intern("undocking_ambience_small"), 1.0f, 1.0f);
    if (!talking)
        FinishEvacuation();
}

void EvacuationSimulator::FinishEvacuation()
{
    // Stows the crew except the player's actor and clears talkedTo. The save is requested last,
    // after the stowing and a possible end-game step, so that it follows those changes.
    CrewSimulator& crewMembers = simulator_->GetCrewSimulator();
    std::vector<Actor*> crew;
    crewMembers.CollectCrewActors(crew);
    for (Actor* unit : crew) {
        if (unit->id != world_->playerActorId) {
            crewMembers.StowCrewMember(*unit);
            unit->talkedTo = false;
        }
    }
    if (world_->gameSession != nullptr && world_->gameSession->endGame)
        simulator_->GetSequenceSimulator().PostEndGame();
    Game::RequestSave(SaveGameFrequency::AtOnce);
}

// ---- The evacuation point ----

void EvacuationSimulator::ChooseEvacPoint(Entity::ID shipId, std::int32_t mode, float target)
{
    // Mode 0 scores candidates by distance to the crew, mode 1 by path cost to the exit tile, and
    // 2 or more picks at random. A negative mode or an unknown ship creates nothing.
    const TileMap* ship = MapById(*world_, shipId);
    if (ship == nullptr || mode < 0)
        return;
    MarkerSimulator& markers = simulator_->GetMarkerSimulator();
    std::map<std::int32_t, std::vector<GameObject*>> groups;
    for (const RoomInfo& room : ship->Rooms) {
        for (const std::int32_t id : room.SpawnPointIds) {
            GameObject* object = world_->registry.GetGameObject(IdOf(id));
            // Objects that already carry a zone are left out, so calling this again picks a
            // different one. The map sorts the groups by priority.
            if (object != nullptr && !markers.HasZone(object->id))
                groups[EvacPriorityOf(*object)].push_back(object);
        }
    }
    // Where the crew stands, or will stand once it boards.
    std::vector<fpVector2> crewPoints;
    std::vector<Actor*> onBoard;
    simulator_->GetCrewSimulator().CollectCrewOnBoard(onBoard);
    for (const Actor* unit : onBoard)
        crewPoints.push_back(TileCentre(unit->GetTilePosition()));
    // Before boarding nobody is on the ship, so the positions where the crew will board stand in
    // for it.
    if (crewPoints.empty()) {
        for (const PlayerStart& start : simulator_->GetCrewSimulator().CollectBoardingPositions())
            crewPoints.push_back(TileCentre(start.Tile));
    }
    for (auto& [priority, candidates] : groups) {
        if (candidates.empty())
            continue;
        GameObject* chosen = nullptr;
        if (mode >= 2) {
            Random* random = GetGlobalRandom();
            chosen = candidates[static_cast<std::size_t>(
                random != nullptr ? random->NextInt(static_cast<int>(candidates.size())) : 0)];
        } else {
            std::vector<float> scores;
            for (const GameObject* candidate : candidates) {
                float score = 0.0f;
                if (mode == 0) {
                    const fpVector2 centre = TileCentre(candidate->GetTilePosition());
                    for (const fpVector2& point : crewPoints)
                        score += (point - centre).Length();
                } else if (world_->pathFinder != nullptr) {
                    PathRequest request;
                    request.start = candidate->GetTilePosition();
                    request.goal = ship->ExitTile;
                    // The unlimited budget keeps a long route from being cut off, and UpdateCost
                    // has to run before the cost is read. An empty path counts as 0.
                    request.costBudget = std::numeric_limits<float>::max();
                    MovePath path;
                    world_->pathFinder->FindPath(request, path);
                    Path::UpdateCost(path);
                    score = path.IsEmpty() ? 0.0f : path.cost;
                }
                scores.push_back(score);
            }
            const auto [low, high] = std::minmax_element(scores.begin(), scores.end());
            const float min = *low;
            const float max = *high;
            // Equal scores would give a range of 0; dividing by 1 instead leaves all values at 0.
            const float range = max - min != 0.0f ? max - min : 1.0f;
            float best = std::numeric_limits<float>::infinity();
            for (std::size_t i = 0; i < candidates.size(); ++i) {
                // Scores are scaled to 0 to 1 and the one closest to target wins. Scores 10, 20
                // and 30 become 0, 0.5 and 1; a target of 1 leaves differences of 1, 0.5 and 0, so
                // the third is chosen.
                float value = (scores[i] - min) / range;
                if (max > 0.0f)
                    value = std::fabs(target - value);
                // Being strict, this keeps the earlier candidate on a tie.
                if (value < best) {
                    best = value;
                    chosen = candidates[i];
                }
            }
        }
        // One zone is made per call: the first group that yields an object ends the search, and
        // later priorities are not looked at.
        if (chosen != nullptr) {
            markers.CreateZone(ZoneType::Evacuation, std::string(), *chosen);
            return;
        }
    }
}

} // namespace qrn
