// Ships flying in, docking beside the player's ship and flying off again, the docking doors between
// them, the bumps felt on the way and the player ship's travel speed between encounters.
#include <algorithm>
#include <vector>

#include "Framework/Code/Common/Core/Easing.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Navigation/WorldMaps.h"
#include "Game/World/Actor.h"
#include "Game/World/Door.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Seconds everything holds still after a ship arrives or before one leaves.
constexpr float kDockingPauseSeconds = 1.5f;
constexpr float kDepartureSeconds = 2.0f;
constexpr float kArrivalBump = 0.1f;
constexpr float kDockBump = 1.0f;
constexpr float kUndockBump = 0.5f;
// The "dock" event comes this near the end of the approach, as a fraction of it.
constexpr float kDockEventFraction = 0.03f;
// The approach value the presentation shows, at the start of an approach.
constexpr float kApproachScale = 2000.0f;
// A departing ship goes once this far outside the view.
constexpr float kDepartureMarginUnits = 1000.0f;
// Per unit of impact strength.
constexpr float kImpactForce = 600.0f;
constexpr float kImpactShakeUnits = 10.0f;
constexpr float kImpactKickUnits = -100.0f;
constexpr float kImpactShakeSeconds = 2.0f;
constexpr float kImpactKickSeconds = 0.1f;
constexpr EasingType kImpactEasing = EasingType::Quadratic;

// Gathers the docking doors of all ships anew at each call, not those of one ship. The cast relies
// on every object with the door special type being a Door.
std::vector<Door*> DockingDoors(const World& world)
{
    std::vector<Door*> doors;
    for (const auto& [id, entity] : world.registry.View(EntityType::GameObject)) {
        auto* object = static_cast<GameObject*>(entity);
        if (object->GetDefinition().SpecialType != SmartObjectType::Door)
            continue;
        auto* door = static_cast<Door*>(object);
        if (door->dockingDoor)
            doors.push_back(door);
    }
    return doors;
}

// The map's bounds around where it flies now, grown on every side by the departure margin.
fpRect DepartureBounds(const TileMap& map)
{
    // Only the size comes from GetBounds; the corner is the current reference position. At x = 500
    // with a width of 300 the result runs from -500 to 1800.
    const fpRect bounds = map.GetBounds();
    return {map.ReferencePosition.x - kDepartureMarginUnits, map.ReferencePosition.y - kDepartureMarginUnits,
            bounds.width + 2.0f * kDepartureMarginUnits, bounds.height + 2.0f * kDepartureMarginUnits};
}

} // namespace

// Advances the ship's speed, starts a requested departure, runs down the shared pause and then
// moves each ship that is not docked. The pause belongs to the world, so one ship's arrival or
// departure holds all the others still too.
void TileMapSimulator::Update(float dt)
{
    ShipTravel& travel = GetTravel();
    // Speed only grows outside an encounter, and the step is capped: 9 plus 4 * 0.5 would be 11,
    // but a ship speed of 10 limits it to 10.
    if (world_->encounter == nullptr && shipSpeed > travel.speed)
        travel.speed = std::min(travel.speed + shipAcceleration * dt, shipSpeed);
    if (world_->missionComplete)
        return;
    if (travel.gameState != GameState::Tactics)
        Undock(true);

    float& pause = world_->dockingPause;
    // True only in the update in which the pause runs out. It tells a ship whose arrival pause has
    // just ended from one that has just arrived, as the pause is zero in both cases.
    bool pauseExpired = false;
    if (pause > 0.0f) {
        pause -= dt;
        if (pause <= 0.0f) {
            pause = 0.0f;
            pauseExpired = true;
        }
    }

    for (TileMap* map : TileMapsOf(*world_)) {
        if (map->Docking == DockingState::Docked)
            continue;
        if (pause <= 0.0f)
            map->DockingTimer -= dt;
        if (map->Docking == DockingState::Docking) {
            map->DockingTimer = std::max(map->DockingTimer, 0.0f);
            // Arrival takes two passes. The first finds no pause, so it bumps, starts the pause
            // and opens the doors; the timer then rests at zero until the pause runs out, and that
            // update marks the ship docked.
            if (map->DockingTimer == 0.0f) {
                travel.speed = 0.0f;
                map->ReferencePosition = map->DockingEnd;
                if (pauseExpired) {
                    map->Docking = DockingState::Docked;
                } else if (pause <= 0.0f) {
                    // A ship placed already at its place arrives without a bump.
                    if (map->DockingDuration != 0.0f) {
                        world_->PlaySound(mapped_const_string_ref::InternString("docking_impact"), 1.0f, 1.0f);
                        ApplyImpact(kArrivalBump);
                    }
                    pause = kDockingPauseSeconds;
                    SetDockingDoorsOpen(true);
                }
            }
        } else if (map->Docking == DockingState::Undocking) {
            // With no docking doors there is nothing to close; pausing for them would hold the ship forever.
            if (!DockingDoors(*world_).empty() && AreDockingDoorsOpen()) {
                pause = kDockingPauseSeconds;
                SetDockingDoorsOpen(false);
            }
            // The timer keeps falling below zero after the planned time, and the ship flies on
            // until its enlarged bounds no longer meet the view.
            if (map->DockingTimer <= 0.0f) {
                fpRect bounds = DepartureBounds(*map);
                if (!bounds.Intersect(world_->camera.visibleRect)) {
                    if (hooks_.destroyEntityImmediate)
                        hooks_.destroyEntityImmediate(*map);
                    // The map may have been destroyed by the hook, so nothing below may touch it.
                    continue;
                }
            }
        }

        // A ship that has arrived is either pausing or docked by now and stops here, which also
        // keeps an approach of zero duration from reaching the division below.
        if (pause > 0.0f || map->Docking == DockingState::Docked)
            continue;
        // The fraction of time left: 0.5 of 2 seconds gives 0.25. It falls from 1 to 0, and for a
        // departing ship on below zero, where a timer of -1 gives -0.5.
        const float c = map->DockingTimer / map->DockingDuration;
        EasingType easing = EasingType::InvQuadratic;
        if (map->Docking == DockingState::Docking) {
            travel.approach = c * kApproachScale;
            // DockCuePlayed limits the bump and the event to one per ship. In an approach of 10
            // seconds they come with less than 0.3 seconds left.
            if (c < kDockEventFraction && map->DockCuePlayed == 0) {
                map->DockCuePlayed = 1;
                ApplyImpact(kDockBump);
                if (hooks_.sendEvent)
                    hooks_.sendEvent("dock");
            }
        } else {
            easing = EasingType::SmoothQuadratic;
        }
        float e = EvaluateEasing(easing, c);
        // Past the planned time the factor has to be negative, so the ship carries on beyond
        // DockingStart, away from DockingEnd, and does not turn back.
        if (map->DockingTimer < 0.0f && e > 0.0f)
            e = -e;
        map->ReferencePosition = map->DockingStart + (map->DockingEnd - map->DockingStart) * e;
    }
}

// Starts the departure of the first docked ship that may go and returns true, or false when none
// can. At most one leaves per call, and the player's own ship never does. With onlySelfLeaving, a
// ship also needs its own request.
bool TileMapSimulator::Undock(bool onlySelfLeaving)
{
    for (TileMap* map : TileMapsOf(*world_)) {
        if ((!map->UndockRequested && onlySelfLeaving) || map->Docking != DockingState::Docked ||
            map->id == world_->playerShipId)
            continue;
        bool crewKeepsIt = false;
        for (std::int32_t crewId : world_->crewIds) {
            const Actor* member = world_->registry.FindActor(Entity::ID(static_cast<std::uint32_t>(crewId)));
            if (member == nullptr)
                continue;
            // A crew member holds the ship by belonging to it, or by belonging to the player's
            // ship while the hook says that this member blocks undocking.
            if (member->ownerMapId == map->id || (member->ownerMapId == world_->playerShipId &&
                                                  hooks_.blocksUndocking && hooks_.blocksUndocking(*member))) {
                crewKeepsIt = true;
                break;
            }
        }
        if (crewKeepsIt)
            continue;

        // Timer and duration start equal, so the fraction in Update begins near 1.
        map->DockingTimer = kDepartureSeconds;
        map->DockingDuration = kDepartureSeconds;
        map->Docking = DockingState::Undocking;
        if (hooks_.sendEvent)
            hooks_.sendEvent("undock");
        ApplyImpact(kUndockBump);
        if (hooks_.removeMapChainCopies)
            hooks_.removeMapChainCopies(*map);
        RebuildGraph();
        if (hooks_.leaveEncounter)
            hooks_.leaveEncounter(0);
        return true;
    }
    return false;
}

// Strength scales the force, the shake and the kick but not their durations: 0.5 gives a force of
// 300, a shake of 5 and a kick of -50.
void TileMapSimulator::ApplyImpact(float strength)
{
    if (hooks_.shake)
        hooks_.shake({kImpactForce * strength, 0.0f});

    world_->cameraState.StartShake(kImpactShakeUnits * strength, kImpactShakeSeconds, kImpactEasing);

    world_->cameraState.StartRecoil({kImpactKickUnits * strength, 0.0f}, kImpactKickSeconds, kImpactEasing);
}

void TileMapSimulator::SetDockingDoorsOpen(bool open)
{
    for (Door* door : DockingDoors(*world_)) {
        // Opening also unlocks, closing also locks.
        if (hooks_.setDoorActive)
            hooks_.setDoorActive(*door, open, !open);
        else
            SetDoorActive(*door, open, !open);
    }
}

// With no docking doors this is true, which is why Update checks for an empty list as well.
bool TileMapSimulator::AreDockingDoorsOpen() const
{
    const std::vector<Door*> doors = DockingDoors(*world_);
    return std::all_of(doors.begin(), doors.end(), [](const Door* door) { return door->interaction.Active; });
}

// Removes departing ships at once, whether or not they have left the view, then has the destroy
// queue worked off.
void TileMapSimulator::RemoveDepartingShips()
{
    for (TileMap* map : TileMapsOf(*world_)) {
        if (map->Docking == DockingState::Undocking && hooks_.destroyEntityImmediate)
            hooks_.destroyEntityImmediate(*map);
    }
    if (hooks_.processDestroyQueue)
        hooks_.processDestroyQueue();
}

} // namespace qrn
