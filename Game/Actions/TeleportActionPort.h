#pragma once
// What the teleport asks of the battle above the world library: a hostile to land near, the floor
// under a tile, the tiles a search reaches, who stands where, the cover and exposure of a tile, and
// the sequence queue it posts its step on and waits for. The action driver and the event actions
// hand it over; tests drive the teleport through a scripted one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Navigation/MovePath.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class GameObject;
struct ActionContext;

// The first unfinished step of the World's sequence queue, as the teleport sees it.
struct TeleportQueueFront
{
    bool any = false;
    bool teleport = false;
    // The unit of a "teleport" step.
    Entity::ID unit;
};

class TeleportActionPort
{
public:
    virtual ~TeleportActionPort();

    // A hostile unit of the context's unit taken at random; null without one.
    virtual GameObject* PickRandomHostile(const ActionContext& context) = 0;
    // The floor node at or below the tile, however deep; none without one.
    virtual std::optional<iVector2> FindFloorNodeBelow(const iVector2& tile) const = 0;
    // The tiles a tree search of the request reaches; empty when there is no tree.
    virtual std::vector<iVector2> GetReachableTiles(const PathRequest& request) = 0;
    // Some object or unit stands on the tile.
    virtual bool IsTileTaken(const iVector2& tile) = 0;

    // ---- How good a tile is, for the context moved there ----
    // The cover quality as its number.
    virtual std::int32_t EvaluateCover(const ActionContext& context) = 0;
    // Some enemy within the range has a clear line of fire on the context.
    virtual bool IsInClearLineOfFire(const ActionContext& context, float range) = 0;
    virtual bool AnyHostileInRect(const fpVector2& halfSize, const ActionContext& context) = 0;
    // The distance of the nearest hostile within the range; 0 when none.
    virtual float GetNearestHostileDistance(const ActionContext& context, float range) = 0;

    // ---- The sequence ----
    // Appends the "teleport" step that moves the unit to the tile between the two effects.
    virtual void PostTeleport(const Actor& unit, const iVector2& tile, const std::string& vanishEffect,
                              const std::string& appearEffect) = 0;
    virtual TeleportQueueFront GetQueueFront() const = 0;
};

} // namespace qrn
