// How a tile looks to the AI: the enemies' best line of fire on it, the cover it offers, and the
// walking steps from it to the enemies.
#include <algorithm>

#include "Framework/Code/Common/Core/Assert.h"
#include "Game/Actions/ActionStep.h"
#include "Game/Battle/AI/OrderPlanner.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/Targeting.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/Graph.h"

namespace qrn {

namespace {

// Cover objects count on a tile up to this level.
constexpr std::int32_t kCoverLevel = 2;
// These are the bits in which GetCoverSidesAt reports its sides, so they must agree with it; cover
// on both sides gives 3.
constexpr std::int32_t kCoverOnRight = 1;
constexpr std::int32_t kCoverOnLeft = 2;
constexpr std::int32_t kCoverBothSides = kCoverOnRight | kCoverOnLeft;
constexpr auto kCoverCategories = static_cast<std::int32_t>(ToNumber(CollisionType::Cover));

bool IsWalkOrStep(const Link& link)
{
    return link.type == TypeNumber(LinkType::Walk) || link.type == TypeNumber(LinkType::Slope);
}

bool IsCoverObject(const GameObject& object)
{
    return (static_cast<std::int32_t>(object.GetDefinition().CollisionType) & kCoverCategories) != 0;
}

// Keeps the smaller of two step counts, skipping the unreachable.
void KeepFewer(std::int32_t& best, std::int32_t steps)
{
    if (steps >= 0)
        best = std::min(best, steps);
}

} // namespace

// The roles are reversed from the target choice: each hostile shoots from the tile it stands on,
// and the unit is taken to stand on the context tile. A tile can thus be judged without moving the
// unit. The one range given is used for every shooter.
LineOfFire Targeting::GetBestEnemyLineOfFire(const ActionContext& context, float range)
{
    CollectCandidates(context);
    Actor& unit = *context.unit;
    LineOfFire best = LineOfFire::OutOfRange;
    for (GameObject* candidate : candidates_) {
        if (candidate == &unit || !candidate->IsActor() || !unit.IsHostileTarget(*candidate))
            continue;
        const LineOfFire line =
            EvaluateLineOfFire(*candidate, context, range, candidate->GetTilePosition(), unit, context.tile);
        // Compared by number, from OutOfRange 0 to Clear 3, so the result is the most dangerous
        // line on the tile.
        best = std::max(best, line, [](LineOfFire a, LineOfFire b) { return ToNumber(a) < ToNumber(b); });
    }
    return best;
}

// Cover on both sides is Full and none is None whatever the enemies do. Cover on one side is Full
// only while no candidate stands on the open side. With cover on the right, candidates 3 and 5
// tiles to the right leave the facing mask at 1 and give Full; another 2 tiles to the left clears
// it to 0 and gives Partial.
CoverQuality Targeting::EvaluateCover(const ActionContext& context)
{
    QRN_ASSERT(context.simulator != nullptr, "cover test without the battle");
    IDType<Entity> right;
    IDType<Entity> left;
    const std::int32_t sides =
        context.simulator->GetLocomotionSimulator().GetCoverSidesAt(context.tile, right, left, kCoverLevel);
    if (sides == 0)
        return CoverQuality::None;
    if (sides == kCoverBothSides)
        return CoverQuality::Full;
    // The sides facing every candidate: one to the right needs cover on the right, and so on.
    std::int32_t facing = kCoverBothSides;
    CollectCandidates(context);
    for (const GameObject* candidate : candidates_) {
        const std::int32_t dx = candidate->GetTilePosition().x - context.tile.x;
        // A candidate in the same column clears neither side, so with no candidates, or only such
        // ones, cover on one side counts as Full.
        if (dx > 0)
            facing &= ~kCoverOnLeft;
        else if (dx < 0)
            facing &= ~kCoverOnRight;
    }
    return (sides & facing) != 0 ? CoverQuality::Full : CoverQuality::Partial;
}

std::int32_t Targeting::GetPathSteps(const ActionContext& context, const iVector2& tile)
{
    QRN_ASSERT(context.simulator != nullptr, "path steps without the battle");
    return context.simulator->GetLocomotionSimulator().GetPathLength(context.tile, *context.unit, tile);
}

std::int32_t Targeting::GetNearestHostileSteps(const ActionContext& context)
{
    CollectCandidates(context);
    // Starting from the largest integer lets the first reachable hostile replace it, and leaves
    // kNoneSteps as the answer when there is none.
    std::int32_t best = kNoneSteps;
    for (const GameObject* candidate : candidates_) {
        if (candidate->IsActor() && candidate->IsHostileTarget(*context.unit))
            KeepFewer(best, GetPathSteps(context, candidate->GetTilePosition()));
    }
    return best;
}

// Works outwards from the target's graph node: its walk and slope neighbours are the tiles to
// strike from, and each is priced by the path from the context tile. A side held by something
// other than cover is closed, and a side held by cover is replaced by the free tiles beyond it.
std::int32_t Targeting::GetStepsToAttackTile(const OrderPlanner& planner, const ActionContext& context,
                                             const iVector2& tile)
{
    QRN_ASSERT(context.simulator != nullptr, "attack steps without the battle");
    Simulator& simulator = *context.simulator;
    GraphNode* node = simulator.GetTileMapSimulator().GetNode(tile);
    if (node == nullptr)
        return kNoPath;
    TacticsController& tactics = simulator.GetTacticsController();
    std::int32_t result = kNoneSteps;
    for (const Link& link : node->links) {
        if (!IsWalkOrStep(link) || link.to == nullptr)
            continue;
        const iVector2 side{link.to->tileX, link.to->tileY};
        if (planner.IsTileBlocked(side))
            continue;
        const GameObject* occupant = tactics.GetActorAtTile(side, context.unit, false);
        if (occupant == nullptr) {
            // KeepFewer drops the -1 of a side without a path, so it cannot pass for the shortest.
            KeepFewer(result, GetPathSteps(context, side));
            continue;
        }
        if (!IsCoverObject(*occupant))
            continue;
        // Past the cover: the unit strikes over it from the tile beyond.
        for (const Link& beyond : link.to->links) {
            if (!IsWalkOrStep(beyond) || beyond.to == nullptr)
                continue;
            const iVector2 far{beyond.to->tileX, beyond.to->tileY};
            // The cover tile usually links back to the target's own tile, which must not count as
            // a place to strike from.
            if (far == tile || planner.IsTileBlocked(far) ||
                tactics.GetActorAtTile(far, context.unit, false) != nullptr)
                continue;
            const std::int32_t steps = GetPathSteps(context, far);
            // The extra step makes striking over cover cost more than an equally near open side: a
            // path of 4 counts as 5. The sign is tested before adding, because kNoPath plus 1
            // would be 0 and look like the best result of all.
            if (steps >= 0)
                result = std::min(result, steps + 1);
        }
    }
    return result;
}

std::int32_t Targeting::GetNearestHostileAttackSteps(const OrderPlanner& planner, const ActionContext& context)
{
    CollectCandidates(context);
    std::int32_t best = kNoneSteps;
    for (const GameObject* candidate : candidates_) {
        // Both failure values fall away here: KeepFewer skips the kNoPath of a target without a
        // graph node, and kNoneSteps never beats the current best.
        if (candidate->IsActor() && candidate->IsHostileTarget(*context.unit))
            KeepFewer(best, GetStepsToAttackTile(planner, context, candidate->GetTilePosition()));
    }
    return best;
}

} // namespace qrn
