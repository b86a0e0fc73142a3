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
class OrderPlanner;
class Projectile;
struct ActionContext;

// What the AI's simulated shot may pass through: nothing, or the cover objects.
#define QRN_AIM_COVER_MODE_WORDS(X)                                                                                    \
    X(Normal, 0, "normal")                                                                                             \
    X(IgnoreCover, 192, "ignoreCover")
QRN_VOCABULARY(AimCoverMode, std::uint32_t, QRN_AIM_COVER_MODE_WORDS)

// How good the cover on a tile is against the known enemies.
#define QRN_COVER_QUALITY_WORDS(X)                                                                                     \
    X(None, 0, "none")                                                                                                 \
    X(Partial, 1, "partial")                                                                                           \
    X(Full, 2, "full")
QRN_VOCABULARY(CoverQuality, std::int32_t, QRN_COVER_QUALITY_WORDS)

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

    // ---- The AI's target choice (TargetingAim.cpp) ----
    // A target the unit can hit from the context's tile, first by a plain simulated shot, then, when
    // its AI allows it, by one that passes through cover (`ignoredCover` tells which). Outputs are
    // untouched when none is found.
    bool ChooseAttackTarget(const ActionContext& context, float range, GameObject*& target, float& aimAngle,
                            bool& ignoredCover);
    // One pass over the candidates: only those with a line of fire at least as good as the best so
    // far are aimed at, the nearer one winning a tie.
    bool ChooseAttackTargetPass(AimCoverMode mode, const ActionContext& context, float range, GameObject*& target,
                                float& aimAngle, LineOfFire& lineOfFire);
    // Simulates up to AimMaxTries shots from the context position, spreading wider each try; one
    // random draw per try. Leaves the World as it was apart from the shared preview projectile.
    bool TryAimAt(const ActionContext& context, const GameObject& target, AimCoverMode mode, float& aimAngle);
    // The angle of try i of `tries`: spread (i / tries) x pi/3 either side of the base angle, placed
    // by the draw r in [0, 1); the first try is always the base angle.
    static float GetAimTryAngle(double baseAngle, std::int32_t i, std::int32_t tries, double r);
    // A recorded event naming the target after a bounce count within the bounds, or the end-of-flight
    // blast radius reaching it.
    bool PreviewHitsTarget(const ActionContext& context, const Projectile& preview, Entity::ID targetId,
                           std::int32_t minBounces, std::int32_t maxBounces);

    // ---- Exposure, cover and walking distances (TargetingTiles.cpp) ----
    // The best line of fire any hostile candidate has on the unit at the context tile; Out of range
    // when there is none.
    LineOfFire GetBestEnemyLineOfFire(const ActionContext& context, float range);
    CoverQuality EvaluateCover(const ActionContext& context);
    // Path nodes from the context tile to the tile: 0 for the same tile, kNoPath without a path.
    static std::int32_t GetPathSteps(const ActionContext& context, const iVector2& tile);
    // kNoneSteps when no hostile candidate can be reached.
    std::int32_t GetNearestHostileSteps(const ActionContext& context);
    // Steps to a free tile beside the tile (or past a cover object beside it); kNoPath when the tile
    // has no graph node, kNoneSteps when every side is closed. The planner tells the blocked tiles.
    static std::int32_t GetStepsToAttackTile(const OrderPlanner& planner, const ActionContext& context,
                                             const iVector2& tile);
    std::int32_t GetNearestHostileAttackSteps(const OrderPlanner& planner, const ActionContext& context);

    static constexpr std::int32_t kNoPath = -1;
    static constexpr std::int32_t kNoneSteps = 0x7FFFFFFF;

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
    std::vector<GameObject*> blast_;
};

} // namespace qrn
