/*
 * Turns cursor, pointer and confirm input into one current target out of a list of entity ids.
 * Build fills the list and clears the selection, Update may then set a default, and HandleInput
 * moves the selection through SelectAt and raises confirmed for the owner to read. Each id is
 * looked up again when it is used, so a target that dies after Build is passed over without being
 * taken off the list.
 */
#include "Game/Actions/ActionTargetList.h"

#include <cstdlib>
#include <limits>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Actions/ActionStep.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

Entity::ID TargetId(std::int32_t id)
{
    return Entity::ID(static_cast<std::uint32_t>(id));
}

// Left and top inclusive, right and bottom exclusive.
bool TargetBoundsContain(const fpRect& rect, const fpVector2& point)
{
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height;
}

} // namespace

ActionTargetList::~ActionTargetList() = default;

GameObject* ActionTargetList::FindLive(const World& world, std::int32_t id)
{
    GameObject* object = world.registry.GetGameObject(TargetId(id));
    // An object may still be in the registry while it is being destroyed; it counts as gone here.
    return object != nullptr && object->destroyState == 0 ? object : nullptr;
}

void ActionTargetList::Build(const std::vector<std::int32_t>& ids, World& world)
{
    targets = ids;
    // Dead ids stay in targets but add no tile, so the two lists can differ in length and must not
    // be indexed together.
    targetTiles.clear();
    for (const std::int32_t id : targets) {
        if (const GameObject* object = FindLive(world, id))
            targetTiles.push_back(object->GetTargetTile());
    }
    current = {};
    confirmed = false;
    surround = false;
}

bool ActionTargetList::HandleInput(UserInput& input, ActionStep& step)
{
    TacticsCursorState& cursor = step.world->tacticsCursor;
    cursor.Show(*step.world, kCursorModeFlags);
    cursor.tileList = targetTiles;
    // Runs before clicked is read, because it can move the cursor onto a target and set clicked
    // itself.
    if (input.deviceKind == DeviceKind::MouseAndKeyboard)
        PickUnderPointer(input, step);
    if (cursor.clicked || input.ConsumePressed("activate")) {
        // A press that changes the selection only selects. A press that leaves it as it was
        // confirms the current target, so a new target takes two presses unless hovering has
        // already selected it.
        const bool changed = SelectAt(cursor.candidateTile, step);
        if (!changed && current.value != 0)
            confirmed = true;
        return true;
    }
    if (cursor.pointerMode == 0)
        SelectAt(cursor.candidateTile, step);
    return false;
}

// The first live match in list order ends the search: with ids 7 and 9 on one tile, 7 is the one
// found. False means either that it was already current or that no live target is there.
bool ActionTargetList::SelectAt(const iVector2& tile, ActionStep& step)
{
    for (const std::int32_t id : targets) {
        const GameObject* object = FindLive(*step.world, id);
        if (object == nullptr || object->GetTargetTile() != tile)
            continue;
        if (current == TargetId(id))
            return false;
        current = TargetId(id);
        return true;
    }
    return false;
}

void ActionTargetList::PickUnderPointer(UserInput& input, ActionStep& step)
{
    if (!input.pointerActive)
        return;
    World& world = *step.world;
    const fpVector2 point = world.ScreenToWorld({input.pointerX, input.pointerY});
    const GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const std::int32_t id : targets) {
        const GameObject* object = FindLive(world, id);
        if (object == nullptr)
            continue;
        const fpRect bounds = object->GetBounds();
        if (!TargetBoundsContain(bounds, point))
            continue;
        const float dx = bounds.x + bounds.width * 0.5f - point.x;
        const float dy = bounds.y + bounds.height * 0.5f - point.y;
        // Squared distance is enough, since it is only compared. On a tie the earlier id stays.
        const float distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = object;
        }
    }
    if (best == nullptr)
        return;
    world.tacticsCursor.PlaceOn(best->GetTargetTile());
    world.tacticsCursor.clicked = world.tacticsCursor.clicked || input.pointerPressed;
}

// From tile (5,3) facing right, a target at (3,4) scores 1 + 2 + 10 = 13, while one at (9,3)
// scores 4 and wins.
std::int32_t ActionTargetList::ScoreTarget(const iVector2& unitTile, float facing, const iVector2& targetTile)
{
    const std::int32_t dx = targetTile.x - unitTile.x;
    // A facing of 0 counts as right; the same column is never behind.
    const bool behind = dx != 0 && ((dx < 0) != (facing < 0.0f));
    return std::abs(targetTile.y - unitTile.y) + std::abs(dx) + (behind ? kBehindPenaltyTiles : 0);
}

void ActionTargetList::Update(ActionStep& step)
{
    const Actor& unit = *step.unit;
    const iVector2 unitTile = unit.GetTilePosition();
    const GameObject* best = nullptr;
    std::int32_t bestScore = std::numeric_limits<std::int32_t>::max();
    for (const std::int32_t id : targets) {
        const GameObject* object = FindLive(*step.world, id);
        if (object == nullptr)
            continue;
        const std::int32_t score = ScoreTarget(unitTile, unit.direction.x, object->GetTargetTile());
        if (score < bestScore) {
            bestScore = score;
            best = object;
        }
    }
    // With no live target, the selection and the cursor stay as they were.
    if (best == nullptr)
        return;
    current = best->id;
    TacticsCursorState& cursor = step.world->tacticsCursor;
    cursor.PlaceOn(best->GetTargetTile());
    // A leftover click could otherwise confirm the default pick at the next HandleInput.
    cursor.clicked = false;
}

} // namespace qrn
