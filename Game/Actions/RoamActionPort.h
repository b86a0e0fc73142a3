#pragma once
// What the roam action asks of the battle above the world library: the HUD's minimap, the click
// effect, path planning, usable objects and doors, selecting the unit's activation, and the
// locomotion's steering. The action driver hands it over in every step; tests drive the roam
// through a scripted one.
#include <cstdint>
#include <optional>
#include <string>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
struct MovePath;

class RoamActionPort
{
public:
    virtual ~RoamActionPort();

    // ---- The HUD ----
    // The HUD's minimap menu is open; it holds the pointer.
    virtual bool IsMinimapOpen() const = 0;
    virtual bool MinimapHoldsPointer() const = 0;
    virtual void SpawnEffect(const std::string& name, const fpVector2& position) = 0;

    // ---- Tiles and paths ----
    virtual bool HasNodeAt(const iVector2& tile) const = 0;
    // The tile a unit could stand on at or under the tile.
    virtual std::optional<iVector2> FindStandableTile(const iVector2& tile) = 0;
    // The unit's path between the tiles under the roam's cost limit and the unit's "PathBlock";
    // `out` is left empty when there is none.
    virtual void FindPath(Actor& unit, const iVector2& start, const iVector2& goal, MovePath& out) = 0;

    // ---- Objects ----
    // The object on the tile the unit may use; none without one.
    virtual Entity::ID FindInteractableAtTile(Actor& unit, const iVector2& tile) = 0;
    // The door exists, is enabled, is not activated and is not in use.
    virtual bool CanActivateDoor(Entity::ID door) const = 0;
    // Opens the door for good.
    virtual void ActivateDoor(Entity::ID door) = 0;
    // Gives the unit's activation the object as its target, marks it triggered and selects it;
    // true when it was selected (the target is then cleared again).
    virtual bool SelectActivation(Actor& unit, mapped_const_string_ref actionName, Entity::ID target) = 0;

    // ---- Locomotion ----
    virtual void ClearUnitPath(Actor& unit) = 0;
    virtual void RefreshBlockingAnimation(Actor& unit) = 0;
    // One link in the direction; the doors in the rectangle ahead are opened.
    virtual void SteerActor(Actor& unit, std::int32_t dx, std::int32_t dy) = 0;
    virtual void OpenDoorsInRect(Actor& unit, const fpRect& rect) = 0;

    // ---- The battle camera ----
    // The camera goes back to following the unit at its resting zoom.
    virtual void ReleaseCameraHold() = 0;
    // The camera controller lets go of a drag or pan it still shows.
    virtual void EndCameraOverride() = 0;
};

} // namespace qrn
