#pragma once
// The targeting services the unit actions, the AI and the tactics controller share: the line of
// fire between two tiles, the hostility test with the taunt rule, and the finders of hostile units.
// It keeps only scratch lists, reused by every query so that the AI's many calls allocate nothing
// once warm; its queries are therefore not re-entrant.
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Physics/PhysicsWorld.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class Entity;
class GameObject;
struct ActionContext;

#define QRN_LINE_OF_FIRE_WORDS(X)                                                                                      \
    X(OutOfRange, 0, "outOfRange")                                                                                     \
    X(Blocked, 1, "blocked")                                                                                           \
    X(Covered, 2, "covered")                                                                                           \
    X(Clear, 3, "clear")
QRN_VOCABULARY(LineOfFire, std::int32_t, QRN_LINE_OF_FIRE_WORDS)

class Targeting
{
public:
    // From the shooter standing on `fromTile` to the target standing on `toTile`: out of range,
    // blocked by a wall cell or a door, covered on the side facing the shooter, or clear.
    LineOfFire EvaluateLineOfFire(const GameObject& shooter, const ActionContext& context, float range,
                                  const iVector2& fromTile, const GameObject& target, const iVector2& toTile);
    // The live unit whose "taunt" modifier holds the context's unit, or null.
    static Entity* GetTauntSource(const ActionContext& context);
    // Hostile to the unit, and its taunter when it is taunted.
    static bool IsValidTarget(const ActionContext& context, const GameObject& target);

    GameObject* PickRandomHostile(const ActionContext& context);
    GameObject* FindNearestHostile(const ActionContext& context);
    // Writes the nearest hostile within the distance (inclusive) and its distance; untouched when
    // there is none. True when one was found.
    bool FindNearestHostileWithin(const ActionContext& context, float maxDistance, GameObject*& out, float& distance);
    bool AnyHostileInRect(const fpVector2& halfSize, const ActionContext& context);
    // A cover object beside an adjacent enemy that shields it, for the AI to shoot away.
    GameObject* FindCoverToDestroy(const ActionContext& context);

    // Where the entity's body centre would be with the entity standing on the tile.
    static fpVector2 GetTileAnchorPoint(const Entity& entity, const iVector2& tile);
    // The point distances to targets are measured from: the unit's position raised by its pivot height.
    static fpVector2 GetAimPivotPoint(const ActionContext& context);

private:
    // Fills `candidates_` with the taunter alone, else the context's candidates or the unit's known
    // targets that still exist.
    void CollectCandidates(const ActionContext& context);

    std::vector<GameObject*> candidates_;
    std::vector<GameObject*> hostiles_;
    std::vector<Entity*> found_;
    std::vector<Entity::ID> adjacent_;
    std::vector<TraceHit> hits_;
};

} // namespace qrn
