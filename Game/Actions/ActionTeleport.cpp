/*
 * Picks a free tile for a unit, posts the move to the sequence queue and waits for it to play.
 * Confirm and Trigger both lead to TeleportNow, which runs one of two tile pickers and posts the
 * step; the outcome is kept in failed. UpdatePerform then watches the front of the queue to learn
 * when the unit's own step has passed. Both pickers search outward from a floor node, score every
 * free tile as if the unit stood there, and draw at random among the best.
 */
#include "Game/Actions/ActionTeleport.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Actions/TeleportActionPort.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/Entity.h"
#include "Game/World/GameObject.h"

namespace qrn {
namespace {

// Link kinds no teleport search crosses: closed and locked doors, kind 4 and fog; the air kind
// (128) makes every link cost 1. Near an enemy, falls are closed too.
constexpr std::uint32_t kNearBlockedKinds = 207;
// This is 207 without 64, the bit that closes falls.
constexpr std::uint32_t kAwayBlockedKinds = 143;
// As every link costs 1 under these masks, the budgets count links: up to 8 from the enemy's floor
// tile, up to 40 from the unit's own.
constexpr float kNearSearchCost = 8.0f;
constexpr float kAwaySearchCost = 40.0f;
constexpr std::int32_t kNearDropRows = 0;
constexpr std::int32_t kAwayDropRows = 20;
// Around a tile near an enemy, a hostile inside this half size costs the tile 2.
constexpr fpVector2 kCrowdHalfSizeUnits{240.0f, 120.0f};
// World units: a tile this close to the start is "near"; hostiles count per this much distance.
constexpr float kAwayNearUnits = 600.0f;
constexpr float kAwayDistanceStepUnits = 600.0f;

// The value that spreads a draw over n choices: (r x n) >> 32.
std::size_t Draw(std::size_t n)
{
    Random* random = GetGlobalRandom();
    QRN_ASSERT(random != nullptr, "no global random generator");
    // Held in 64 bits so that the product keeps its upper half: r = 0x80000000 and n = 3 give
    // 0x180000000, which shifts down to 1. A 32-bit r keeps the result below n, provided n is not
    // 0; the pickers return early when they have no candidates.
    const std::uint64_t r = random->NextUInt();
    return static_cast<std::size_t>((r * n) >> 32);
}

void SortBest(std::vector<Teleport::Candidate>& candidates)
{
    // Both pickers count the eligible tiles and index from the front, so the highest score has to
    // come first. Stability keeps equal tiles in search order, which makes the same draw give the
    // same tile.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Teleport::Candidate& a, const Teleport::Candidate& b) { return a.score > b.score; });
}

fpVector2 TileCentre(const iVector2& tile)
{
    return {(static_cast<float>(tile.x) + 0.5f) * kTileWidthUnits,
            (static_cast<float>(tile.y) + 0.5f) * kTileHeightUnits};
}

// The tiles nothing stands on among those a search from the start reaches.
std::vector<iVector2> FreeTilesFrom(TeleportActionPort& port, const iVector2& start, float cost,
                                    std::uint32_t blockedKinds, std::int32_t dropRows)
{
    PathRequest request;
    request.start = start;
    request.costBudget = cost;
    request.blockedKinds = blockedKinds;
    request.jumpHeight = dropRows;
    std::vector<iVector2> tiles = port.GetReachableTiles(request);
    tiles.erase(
        std::remove_if(tiles.begin(), tiles.end(), [&](const iVector2& tile) { return port.IsTileTaken(tile); }),
        tiles.end());
    return tiles;
}

} // namespace

// The cooldown is tested first, so its reason is the one given when both tests fail.
bool ActionTeleport::CanPerform(const ActionContext& context)
{
    // No action point is needed: a unit can teleport away at the end of its turn.
    if (IsOnCooldown(*context.unit)) {
        SetReason("action_disabled_cooldown_feedback");
        return false;
    }
    if (!IsAllowedNow(context)) {
        SetReason("action_disabled_generic_feedback");
        return false;
    }
    reason.clear();
    return true;
}

void ActionTeleport::OnSelected(ActionStep& /*step*/)
{
    // Cleared for each use: a started flag left from the last teleport would let UpdatePerform
    // take an unrelated step at the front as the end of this one.
    failed = false;
    started = false;
}

// Leaves all input unused, because the player has no say in the tile.
bool ActionTeleport::HandleInput(UserInput& /*input*/, ActionStep& /*step*/)
{
    return false;
}

void ActionTeleport::Confirm(ActionStep& step)
{
    // Set even when no tile is found; UpdatePerform then finishes at once because of failed.
    ready = true;
    failed = !TeleportNow(GetDefinition(), step);
}

void ActionTeleport::Trigger(ActionStep& step)
{
    Confirm(step);
}

void ActionTeleport::UpdatePerform(float /*dt*/, ActionStep& step)
{
    if (failed || step.teleport == nullptr) {
        step.done = true;
        return;
    }
    // While any unit's teleport is at the front the action waits, and it notes when that unit is
    // its own. A step of another kind at the front means "not yet" before started and "over" after
    // it. An empty queue ends the action either way, so it cannot hang if its step came and went
    // between two updates.
    const TeleportQueueFront front = step.teleport->GetQueueFront();
    if (front.any && front.teleport) {
        if (front.unit == step.unit->id)
            started = true;
        return;
    }
    if (front.any && !started)
        return;
    step.done = true;
}

bool TeleportNow(const ActionDefinition& definition, ActionStep& step)
{
    if (step.teleport == nullptr || step.unit == nullptr)
        return false;
    const PropertyMap& properties = definition.Properties;
    // Only the exact text selects the far mode.
    const bool away = properties.GetString("TeleportMode", std::string()) == Teleport::kFarMode;
    iVector2 tile;
    if (!(away ? Teleport::PickTileAway(step, tile) : Teleport::PickTileNearEnemy(step, tile)))
        return false;
    // Reached only with a tile in hand, so a failed pick leaves the unit untouched.
    step.unit->teleporting = true;
    step.teleport->PostTeleport(*step.unit, tile, properties.GetString("VanishEffect", std::string()),
                                properties.GetString("AppearEffect", std::string()));
    return true;
}

namespace Teleport {

bool PickTileNearEnemy(ActionStep& step, iVector2& tile)
{
    TeleportActionPort& port = *step.teleport;
    const ActionContext context(step.simulator, step.world, step.unit);
    const GameObject* target = port.PickRandomHostile(context);
    if (target == nullptr)
        return false;
    // The search needs a floor node to start from, and the hostile may be above the floor. Without
    // one the pick fails, and no second hostile is tried.
    const std::optional<iVector2> floor = port.FindFloorNodeBelow(target->GetTilePosition());
    if (!floor)
        return false;
    const float range = step.unit->GetAIDefinition().MaxTargetRange;
    std::vector<Candidate> candidates;
    for (const iVector2& reached : FreeTilesFrom(port, *floor, kNearSearchCost, kNearBlockedKinds, kNearDropRows)) {
        const ActionContext at = ActionContext::AtTile(context, reached);
        // A tile with cover 3 that is in a line of fire and has a hostile close by gets 3 - 1 - 2
        // = 0, and loses to a hidden, quiet tile with cover 1.
        const std::int32_t score = port.EvaluateCover(at) - (port.IsInClearLineOfFire(at, range) ? 1 : 0) -
                                   2 * (port.AnyHostileInRect(kCrowdHalfSizeUnits, at) ? 1 : 0);
        candidates.push_back({reached, score});
    }
    if (candidates.empty())
        return false;
    SortBest(candidates);
    // After the sort the tiles sharing the top score form the start of the list, so their count is
    // also the range of the draw.
    const auto best = static_cast<std::size_t>(std::count_if(
        candidates.begin(), candidates.end(), [&](const Candidate& c) { return c.score == candidates.front().score; }));
    tile = candidates[Draw(best)].tile;
    return true;
}

bool PickTileAway(ActionStep& step, iVector2& tile)
{
    TeleportActionPort& port = *step.teleport;
    const ActionContext context(step.simulator, step.world, step.unit);
    // Unlike the near mode, the search begins under the unit itself.
    const std::optional<iVector2> start = port.FindFloorNodeBelow(step.unit->GetTilePosition());
    if (!start)
        return false;
    const float range = step.unit->GetAIDefinition().MaxTargetRange;
    const fpVector2 startCentre = TileCentre(*start);
    std::vector<Candidate> candidates;
    for (const iVector2& reached : FreeTilesFrom(port, *start, kAwaySearchCost, kAwayBlockedKinds, kAwayDropRows)) {
        const ActionContext at = ActionContext::AtTile(context, reached);
        const std::int32_t exposed = port.IsInClearLineOfFire(at, range) ? 1 : 0;
        const std::int32_t cover = port.EvaluateCover(at);
        const float hostile = port.GetNearestHostileDistance(at, range);
        const fpVector2 offset = TileCentre(reached) - startCentre;
        const std::int32_t near = std::hypot(offset.x, offset.y) < kAwayNearUnits ? 1 : 0;
        // With cover 2, a line of fire, 300 units from the start and the nearest hostile at 1500,
        // the score is 6 - 2 - 2 + 2 = 4; 1500 / 600 is cut down to 2.
        const std::int32_t score = 3 * cover - 2 * exposed - 2 * near +
                                   static_cast<std::int32_t>(std::trunc(hostile / kAwayDistanceStepUnits));
        candidates.push_back({reached, score});
    }
    if (candidates.empty())
        return false;
    SortBest(candidates);
    // Tiles one point below the best also take part: if the top score is 7, those with 6 and 7 are
    // drawn from.
    const std::int32_t floorScore = candidates.front().score - 1;
    const auto eligible = static_cast<std::size_t>(
        std::count_if(candidates.begin(), candidates.end(), [&](const Candidate& c) { return c.score >= floorScore; }));
    tile = candidates[std::min(Draw(eligible), candidates.size() - 1)].tile;
    return true;
}

} // namespace Teleport

} // namespace qrn
