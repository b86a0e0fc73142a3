/*
 * Turns move keys or the pointer into a candidate tile held in the World's cursor state, which
 * actions must mark as shown before each Update. A key step goes through Move to FindNextTile,
 * which first follows the move range's links with PathStep and then lets listed tiles compete on
 * the same ScoreOffset scale, lower being better. Without a key step, the pointer's world position
 * picks the tile directly. FindStandableTile and GetTarget then read that candidate to find its
 * floor and the column of tiles around it. Rows grow downward, so a step up is (0, -1).
 */
#include "Game/Presentation/Camera/TacticsCursor.h"

#include <cmath>
#include <deque>
#include <limits>
#include <unordered_set>
#include <vector>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Actions/ActionWalk.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/MovePath.h"
#include "Game/Navigation/PathTree.h"
#include "Game/World/Actor.h"
#include "Game/World/Graph.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Node flag of a move-range entry another unit stands on.
constexpr std::int32_t kOccupiedEntry = 0x2;
// A floor of any shape.
constexpr std::int32_t kFloorFlags = GraphNode::kStandableFlags;
// PathStep drops links of these kinds, so a key step does not lead through a shut door.
constexpr std::uint32_t kDoorShutKinds = KindBits(LinkKind::DoorClosed) | KindBits(LinkKind::DoorLocked);
// The breadth-first walk along the range's links gives up after this many.
constexpr int kPathStepMaxLinks = 50;
// One column weighs as much as one and a half rows, so sideways distance costs more than the same
// number of rows.
constexpr float kTileWeightX = 90.0f;
constexpr float kTileWeightY = 60.0f;

// One filter over the listed tiles: a tile passes when its cosine to the step is strictly above
// the cone and its offset is within both limits.
struct SearchPass
{
    float cone = 0.5f;
    // Negative: no limit.
    std::int32_t maxDx = -1;
    std::int32_t maxDy = -1;
};

iVector2 NodeTile(const GraphNode& node)
{
    return {node.tileX, node.tileY};
}

// The tile under a world point (a far or broken point stays outside every grid).
iVector2 TileUnder(const fpVector2& point)
{
    return TileOfPoint(point, fpVector2(0.5f, 0.5f));
}

// The tile of the unit's node; off the graph, the tile under its position.
iVector2 UnitTile(const Actor& unit)
{
    return unit.locomotion.node != nullptr ? NodeTile(*unit.locomotion.node) : TileUnder(unit.GetPosition());
}

bool IsZero(const iVector2& v)
{
    return v.x == 0 && v.y == 0;
}

int Sign(std::int32_t v)
{
    return (v > 0) - (v < 0);
}

bool Held(UserInput& input, const char* name, TacticsCursor::AxisQuery query)
{
    switch (query) {
    case TacticsCursor::AxisQuery::IsDown:
        return input.IsDown(name);
    case TacticsCursor::AxisQuery::ConsumeDown:
        return input.ConsumeDown(name);
    case TacticsCursor::AxisQuery::IsPressed:
        return input.IsPressed(name);
    case TacticsCursor::AxisQuery::ConsumeRepeated:
        return input.ConsumeRepeated(name);
    }
    return false;
}

// A diagonal counts as its horizontal part.
iVector2 Horizontal(iVector2 axis)
{
    // Later code takes step.x == 0 to mean a vertical step, so x and y must not both be set.
    if (axis.x != 0)
        axis.y = 0;
    return axis;
}

bool MouseControlOn()
{
    // Without a settings handler the mouse stays enabled.
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    return settings == nullptr || settings->GetBool("TacticsCursor.MouseControl");
}

bool TapToConfirm()
{
    const MenuDefinition* menu = TableOf<MenuDefinition>().Find("default");
    return menu != nullptr && menu->TapToConfirmMove;
}

// Cosine between the offset and the step.
float Cosine(const iVector2& offset, const iVector2& step)
{
    // A zero offset or step gives 0 instead of dividing by zero, and 0 fails even a cone of 0.0
    // because that test is strict.
    const float lengths = std::hypot(static_cast<float>(offset.x), static_cast<float>(offset.y)) *
                          std::hypot(static_cast<float>(step.x), static_cast<float>(step.y));
    if (lengths == 0.0f)
        return 0.0f;
    return static_cast<float>(offset.x * step.x + offset.y * step.y) / lengths;
}

bool AllowsAirLinks(const Actor& unit)
{
    return (unit.GetActorDefinition().PathBlock & PathBlock::Air) == PathBlock::None;
}

// The walk the unit performs still has ground to cover.
bool IsWalking(const Actor& unit)
{
    return dynamic_cast<const ActionWalk*>(unit.currentAction.get()) != nullptr &&
           (!unit.locomotion.path.points.empty() || unit.locomotion.IsOnLink());
}

bool SameEnds(const Link* link, const GraphNode* from, const GraphNode* to)
{
    // Links are matched by their end nodes, not by address, so IsTreeLink can swap the ends to
    // test the way back.
    return link != nullptr && link->from == from && link->to == to;
}

// A drop or jump counts only where the tree itself went that way (or came back along it).
bool IsTreeLink(const PathTree& tree, const Link& link)
{
    const PathTreeEntry* toEntry = tree.FindEntry(link.to);
    const PathTreeEntry* fromEntry = tree.FindEntry(link.from);
    return (toEntry != nullptr && SameEnds(toEntry->parent.Get(), link.from, link.to)) ||
           (fromEntry != nullptr && SameEnds(fromEntry->parent.Get(), link.to, link.from));
}

} // namespace

TacticsCursor::TacticsCursor(World& world) : world_(&world) {}

// The state lives in the World, so even const methods get a mutable reference to it.
TacticsCursorState& TacticsCursor::State() const
{
    return world_->tacticsCursor;
}

bool TacticsCursor::Update(UserInput& input)
{
    TacticsCursorState& cursor = State();
    // The shown mark lasts one step: it is cleared below, so an action that stops setting it lets
    // the cursor go inactive on the next Update.
    if (!cursor.shownThisStep)
        cursor.active = false;
    cursor.shownThisStep = false;
    cursor.clicked = false;
    if (!cursor.active)
        return false;

    // Letting go of the move keys ends the delay, so the next press moves at once.
    if (IsZero(GetMoveAxis(input, AxisQuery::IsDown)))
        cursor.keyMoveDelay = 0.0f;
    // Pressed is read before the repeat is consumed, which clears the action's bits.
    const iVector2 pressed = Horizontal(GetMoveAxis(input, AxisQuery::IsPressed));
    const iVector2 step = Horizontal(GetMoveAxis(input, AxisQuery::ConsumeRepeated));
    // A step that differs from this step's fresh press comes from a held key and counts as a
    // repeat. During the delay the input is still consumed but nothing moves. Returning here lets
    // keys win over the pointer.
    if (!IsZero(step)) {
        if (cursor.keyMoveDelay <= 0.0f)
            Move(step, step != pressed);
        cursor.pointerMode = 0;
        return false;
    }

    if (cursor.mouseBlocked || (cursor.mode & TacticsCursorState::kNoPointer) != 0 || !MouseControlOn())
        return false;
    bool activity = input.pointerActive;
    // With tap to confirm, mere pointer movement is not enough; it takes a press or a tap to move
    // the candidate.
    if (TapToConfirm())
        activity = activity && (input.pointerPressed || input.tapped);
    if (activity)
        cursor.pointerMode = 1;
    if (cursor.pointerMode == 1 && activity) {
        cursor.point = world_->camera.inverseView.TransformPoint(fpVector2(input.pointerX, input.pointerY));
        cursor.candidateTile = TileUnder(cursor.point);
        cursor.clicked = input.pointerPressed;
    }
    return false;
}

iVector2 TacticsCursor::GetMoveAxis(UserInput& input, AxisQuery query)
{
    const auto held = [&](const char* name) { return Held(input, name, query) ? 1 : 0; };
    // All four actions are queried before subtracting, so a consuming query reaches each of them
    // even when opposite keys cancel to 0.
    const std::int32_t right = held("move_right");
    const std::int32_t left = held("move_left");
    const std::int32_t down = held("move_down");
    const std::int32_t up = held("move_up");
    return {right - left, down - up};
}

void TacticsCursor::Move(const iVector2& step, bool repeat)
{
    TacticsCursorState& cursor = State();
    // The automatic camera frames the cursor again.
    world_->camera.zoom = world_->cameraState.defaultZoom;
    world_->cameraState.userControl = false;
    const iVector2 next = cursor.freeMove ? cursor.candidateTile + step : FindNextTile(step, repeat);
    cursor.PlaceOn(next);
}

float TacticsCursor::ScoreOffset(const iVector2& offset, const iVector2& step)
{
    const float wx = kTileWeightX * static_cast<float>(offset.x);
    const float wy = kTileWeightY * static_cast<float>(offset.y);
    // The second term is the part across the step. For a step right, (1, 0) scores 90, (2, 0)
    // scores 180, and (1, 1) scores about 108 + 60 = 168, so a near diagonal beats a tile two
    // columns ahead.
    return std::hypot(wx, wy) + std::hypot(-static_cast<float>(step.y) * wx, static_cast<float>(step.x) * wy);
}

iVector2 TacticsCursor::FindNextTile(const iVector2& step, bool repeat) const
{
    const TacticsCursorState& cursor = State();
    iVector2 candidate = cursor.candidateTile;
    const Actor* unit = world_->GetActiveActor();
    if (unit == nullptr)
        return candidate;
    const iVector2 unitTile = UnitTile(*unit);
    const PathTree* tree = world_->pathTree.get();
    float best = std::numeric_limits<float>::max();
    iVector2 result = candidate;
    bool pathFound = false;

    if (!cursor.useTileList && tree != nullptr) {
        // From inside the range the links decide. From outside, a unit that is not walking pulls
        // the cursor back to its own tile, and the offsets below are then measured from there.
        if (tree->Contains(candidate)) {
            if (const std::optional<ScoredTile> next = PathStep(step)) {
                result = next->tile;
                best = next->score;
                pathFound = true;
            }
        } else if (!IsWalking(*unit)) {
            candidate = unitTile;
            result = unitTile;
        }
        // A held key stops where the links end rather than jumping to a tile elsewhere in the
        // range or list.
        if (repeat)
            return result;
    }

    std::vector<iVector2> listed;
    // Range tiles join the search only when no link led on. The action's own tiles always join,
    // and since best keeps the path's score, one of them replaces the path result only by scoring
    // lower.
    if (!cursor.useTileList && tree != nullptr && !pathFound)
        tree->AppendTiles(listed);
    listed.insert(listed.end(), cursor.tileList.begin(), cursor.tileList.end());
    if (listed.empty())
        return result;

    std::vector<SearchPass> passes;
    // Later passes run only if the earlier ones find nothing. For a step up, (1, -2) has cosine
    // 0.89 and passes the first cone of 0.8, while (2, -2) with 0.71 has to wait for the second.
    // Sideways, the first pass takes anything ahead within five tiles, and the second reaches
    // seven columns but in a narrower cone.
    if ((cursor.mode & TacticsCursorState::kWideSearch) != 0) {
        if (step.x == 0) {
            passes.push_back({0.8f, 2, -1});
            passes.push_back({0.6f, 7, -1});
        } else {
            passes.push_back({0.0f, 5, 5});
            passes.push_back({0.5f, 7, 5});
        }
    } else {
        // A cone of 0.5 admits directions less than 60 degrees off the step, at any distance.
        passes.push_back({0.5f, -1, -1});
    }

    const bool skipOccupied = (cursor.mode & TacticsCursorState::kPassOccupied) != 0;
    for (const SearchPass& pass : passes) {
        bool found = false;
        for (const iVector2& tile : listed) {
            if (tile == candidate)
                continue;
            const iVector2 offset = tile - candidate;
            if (Cosine(offset, step) <= pass.cone)
                continue;
            if ((pass.maxDx >= 0 && std::abs(offset.x) > pass.maxDx) ||
                (pass.maxDy >= 0 && std::abs(offset.y) > pass.maxDy))
                continue;
            // The unit's own tile is exempt, so the cursor can always be brought back to it.
            if (skipOccupied && tree != nullptr && tile != unitTile) {
                const PathTreeEntry* entry = tree->FindEntryAt(tile);
                if (entry != nullptr && (entry->flags & kOccupiedEntry) != 0)
                    continue;
            }
            const float score = ScoreOffset(offset, step);
            // On equal scores the earlier tile stays, which puts range tiles ahead of the action's
            // tiles.
            if (score < best) {
                best = score;
                result = tile;
                found = true;
            }
        }
        // A path result needs no wider search, so one pass is enough to look for something better.
        if (found || pathFound)
            break;
    }
    return result;
}

std::optional<TacticsCursor::ScoredTile> TacticsCursor::PathStep(const iVector2& step) const
{
    const TacticsCursorState& cursor = State();
    const PathTree* tree = world_->pathTree.get();
    const Actor* unit = world_->GetActiveActor();
    if (tree == nullptr || unit == nullptr)
        return std::nullopt;
    const PathTreeEntry* startEntry = tree->FindEntryAt(cursor.candidateTile);
    if (startEntry == nullptr || startEntry->node == nullptr)
        return std::nullopt;
    const GraphNode* start = startEntry->node;
    const iVector2 origin = cursor.candidateTile;
    const iVector2 unitTile = UnitTile(*unit);
    const bool airAllowed = AllowsAirLinks(*unit);
    const bool passOccupied = (cursor.mode & TacticsCursorState::kPassOccupied) != 0;
    const bool vertical = step.x == 0;

    // A queued link, with a mark telling whether the way to it already left the direct route.
    struct Pending
    {
        const Link* link;
        bool fromDetour;
    };
    std::deque<Pending> open;
    const auto appendLinks = [&](const GraphNode& node, bool fromDetour) {
        for (const Link& link : node.links) {
            if (link.type == TypeNumber(LinkType::Air) && !airAllowed)
                continue;
            open.push_back({&link, fromDetour});
        }
    };
    // The start's links are queued unfiltered; the checks on link.from == start below sort them
    // out.
    for (const Link& link : start->links)
        open.push_back({&link, false});

    // Each node's links are queued at most once, so loops in the graph cannot refill the queue.
    std::unordered_set<const GraphNode*> expanded{start};
    std::optional<ScoredTile> result;
    bool resultIsDetour = false;
    bool directTaken = false;
    int examined = 0;
    while (!open.empty() && examined < kPathStepMaxLinks) {
        const Pending pending = open.front();
        open.pop_front();
        ++examined;
        const Link& link = *pending.link;
        if (link.from == nullptr || link.to == nullptr)
            continue;
        const iVector2 to = NodeTile(*link.to);
        // For a sideways step every link followed, not just the first, must change column in the
        // step's direction.
        if (step.x != 0 && Sign(link.to->tileX - link.from->tileX) != step.x)
            continue;
        if ((link.kind & kDoorShutKinds) != 0)
            continue;
        // The first link must suit the step: no walks or slopes for a vertical step, no ladders
        // for a sideways one, and a direction pointing at least partly along it.
        if (link.from == start) {
            if (link.type == TypeNumber(LinkType::Air) && !airAllowed)
                continue;
            if (vertical && (link.type == TypeNumber(LinkType::Walk) || link.type == TypeNumber(LinkType::Slope)))
                continue;
            if (!vertical && link.type == TypeNumber(LinkType::Ladder))
                continue;
            const iVector2 direction = Path::GetLinkDirection(link);
            if (direction.x * step.x + direction.y * step.y <= 0)
                continue;
        }
        // A vertical step must not end on the opposite side of the origin. Stepping up from row 5,
        // a node in row 6 gives sign 1, equal to -step.y, and becomes a detour; one in row 5 gives
        // 0 and does not.
        const bool wrongSide = vertical && Sign(to.y - origin.y) == -step.y;
        const bool jump = link.type == TypeNumber(LinkType::Drop) || link.type == TypeNumber(LinkType::JumpUp);
        const bool detour = pending.fromDetour || wrongSide || (jump && !IsTreeLink(*tree, link));
        // Once a direct tile is found, detours can no longer win, so they are dropped unexplored.
        if (detour && directTaken)
            continue;
        const PathTreeEntry* entry = tree->FindEntry(link.to);
        if (entry == nullptr)
            continue;
        if (passOccupied && (entry->flags & kOccupiedEntry) != 0 && to != unitTile) {
            // Walk on through the unit standing there.
            if (expanded.insert(link.to).second)
                appendLinks(*link.to, detour);
            continue;
        }
        // Detours are searched beyond their end node, whereas a direct tile ends its branch. This
        // comes before the origin test so that a way leading back through the origin's tile is
        // still followed.
        if (detour && expanded.insert(link.to).second)
            appendLinks(*link.to, true);
        if (to == origin)
            continue;
        const float score = ScoreOffset(to - origin, step);
        // The first direct tile replaces a detour whatever their scores; after that, the lower
        // score wins among direct tiles.
        if (!detour) {
            if (!result.has_value() || resultIsDetour || score < result->score)
                result = ScoredTile{to, score};
            resultIsDetour = false;
            directTaken = true;
        } else if (!directTaken && (!result.has_value() || score < result->score)) {
            result = ScoredTile{to, score};
            resultIsDetour = true;
        }
    }
    return result;
}

const GraphNode* TacticsCursor::FindStandableTile(const iVector2& tile, std::int32_t mask) const
{
    TileMap* map = world_->GetTileMapAt(tile);
    if (map == nullptr)
        return nullptr;
    const TacticsCursorState& cursor = State();
    const GraphNode* node = map->GetNode(tile);
    if (node != nullptr && (node->flags & kFloorFlags) != 0)
        return node;
    // A floor at the tile itself has already won. The rows above are tried nearest first, but
    // skipped when the tile's node carries a mask flag, which leaves only the search below.
    if (node == nullptr || (node->flags & mask) == 0) {
        for (std::int32_t row = 1; row <= cursor.searchUp; ++row) {
            const GraphNode* above = map->GetNode({tile.x, tile.y - row});
            if (above != nullptr && (above->flags & (kFloorFlags | mask)) != 0)
                return above;
        }
    }
    if (cursor.searchDown <= 0)
        return nullptr;
    return map->FindFloorNodeBelow(tile, cursor.searchDown);
}

iRect TacticsCursor::GetTarget() const
{
    const TacticsCursorState& cursor = State();
    const iVector2 candidate = cursor.candidateTile;
    if (world_->GetTileMapAt(candidate) != nullptr) {
        // The column covers the rows from which this floor is within search reach: searchDown rows
        // above it and searchUp rows below. With the floor in row 10, searchDown 3 and searchUp 1,
        // it starts at row 7 and is 5 high, ending at row 11.
        if (const GraphNode* node = FindStandableTile(candidate, 1))
            return {node->tileX, node->tileY - cursor.searchDown, 1, cursor.searchUp + cursor.searchDown + 1};
    }
    return {candidate.x, candidate.y, 1, 1};
}

} // namespace qrn
