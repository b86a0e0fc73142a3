// The overlay's step: the roam marker in free mode; in battle the path strips routed through the
// range tiles' anchor graphs, the goal marker chosen from the goal's move-range entry and the
// no-shoot icon with its pop.
#include <algorithm>
#include <array>
#include <cstdint>

#include "Framework/Code/Common/Core/PropertyMap.h"
#include "Framework/Code/Common/Graphics/PixelGrid.h"
#include "Game/Actions/ActionRoam.h"
#include "Game/Actions/ActionWalk.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/Navigation/PathTree.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Presentation/Visualizer/TacticsOverlay.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The goal marker stands a tile above the goal tile's floor, the no-shoot icon higher still.
constexpr float kGoalMarkerLift = 60.0f;
// Measured up from the goal marker when there is one, otherwise from the goal tile's top edge.
constexpr float kNoShootLift = 81.0f;
// The no-shoot icon grows to the pop scale and shrinks back to 1, by this much a second.
constexpr float kNoShootPopScale = 1.8f;
// Going from 1 to 1.8 takes 0.08 seconds, and so does the way back.
constexpr float kNoShootScaleRate = 10.0f;

std::int32_t Sign(std::int32_t value)
{
    // Callers add 1 to get an anchor column: 0 for left, 1 for the middle, 2 for right.
    return (value > 0) - (value < 0);
}

iVector2 NodeTile(const GraphNode& node)
{
    return {node.tileX, node.tileY};
}

bool IsRun(const PathTreeEntry& entry)
{
    return (entry.flags & PathTreeEntry::kRun) != 0;
}

// The floor row of the side cell gx: flat floors at the bottom, a falling floor climbs to the
// left, any other (rising) to the right.
std::int32_t SideFloorRow(const RangeTile& tile, std::int32_t gx)
{
    // On a falling floor column 0 gives row 0 and column 2 gives row 2; on a rising one the two
    // rows are swapped.
    if (tile.IsFlat())
        return 2;
    if (tile.IsFalling())
        return gx;
    return gx == 2 ? 0 : 2;
}

// The same, looked at from below: a slope is entered where it is low, anything else at the floor.
std::int32_t SideRowFromBelow(const RangeTile& tile, std::int32_t gx)
{
    // The result differs from SideFloorRow only for a tile that is neither flat, falling nor
    // rising: column 2 gives row 2 here and row 0 there.
    if (tile.IsFalling())
        return gx;
    if (tile.IsRising())
        return gx == 2 ? 0 : 2;
    return 2;
}

// The middle anchor a vertical link meets: on the floor, or the slope's middle.
iVector2 MiddleAnchor(const RangeTile& tile)
{
    return {1, tile.IsFlat() ? 2 : 1};
}

bool IsLinkType(const RangeTile& tile, LinkType type)
{
    return tile.linkType == TypeNumber(type);
}

void AppendPoint(std::vector<LinePoint>& line, const fpVector2& point)
{
    // Only the last point is compared, since a repeat would add a segment of no length. A point
    // met again later in the line is kept.
    if (!line.empty() && line.back().x == point.x && line.back().y == point.y)
        return;
    line.push_back({point.x, point.y, PackedColor::White()});
}

bool SameSteps(const MovePath& a, const MovePath& b)
{
    // Steps are compared by node identity and paths of different length are unequal; two empty
    // paths count as the same, so nothing is rebuilt for them.
    return std::equal(a.points.begin(), a.points.end(), b.points.begin(), b.points.end(),
                      [](const PathPoint& x, const PathPoint& y) { return x.node == y.node; });
}

// A modifier of the unit gives back actions once it has moved or acted.
bool RestoresActions(const Actor& unit)
{
    // One matching event is enough. A property that is not set reads as 0 and does not count.
    for (const auto& [name, instances] : unit.modifiers) {
        for (const ModifierInstance& instance : instances) {
            if (instance.definition == nullptr)
                continue;
            for (const ModifierEvent event : {ModifierEvent::ActorDone, ModifierEvent::MoveDone}) {
                const auto found = instance.definition->EventProperties.find(event);
                if (found != instance.definition->EventProperties.end() &&
                    found->second.GetInt("AddRemainingActions", 0) >= 1)
                    return true;
            }
        }
    }
    return false;
}

bool MayShootAfterMoving(const Actor& unit)
{
    // An unarmed unit passes, so the icon is never shown on account of a missing weapon.
    const WeaponDefinition* weapon = unit.GetWeaponDefinition();
    return weapon == nullptr || weapon->MoveAndShoot;
}

bool ShowsMeleeOnRun()
{
    const Constants* constants = TableOf<Constants>().Find("default");
    return constants != nullptr && constants->ShowMeleeMarkerOnRunDistance;
}

} // namespace

fpVector2 TacticsOverlay::GoalMarkerPoint(const iVector2& goal)
{
    // Centred across the tile and lifted from its top edge, so a goal in row 0 gives a y of -60.
    return fpVector2(static_cast<float>(goal.x) * kTileWidth + kTileWidth / 2.0f,
                     static_cast<float>(goal.y) * kTileHeight - kGoalMarkerLift);
}

// Steps the zone markers and gizmo first, as they need no path, then takes one of three ways: the
// roam marker, nothing outside the player's turn, or the battle path. The strips are rebuilt only
// when the range, the target or the steps have changed, while the marker animations run on every
// battle step.
void TacticsOverlay::Update(const FrameTime& timing)
{
    const float dt = timing.dt;
    if (dt <= 0.0f)
        return;
    // Draw scrolls the glow texture by this clock, so it stands still whenever the step has no
    // length.
    time += dt;
    UpdateZoneMarkers(dt);
    UpdateAimGizmo(dt);

    const Actor* unit = world->GetActiveActor();
    if (unit == nullptr || unit->locomotion.node == nullptr)
        return;
    const GameSession* session = world->gameSession;
    if (session != nullptr && session->GetGameState() == GameState::Roaming) {
        UpdateRoamMarker(*unit, dt);
        return;
    }
    // The dirty flag is left alone here, so a range change during another side's turn is picked up
    // on the first step of the player's.
    if (world->pathTree == nullptr || !world->IsPlayerFactionActive()) {
        startRun = false;
        goalRun = false;
        return;
    }

    // Any action other than a walk counts as an empty path, which differs from a shown one and so
    // clears the strips.
    static const MovePath kNoPath;
    const auto* walk = dynamic_cast<const ActionWalk*>(unit->currentAction.get());
    const MovePath& path = walk != nullptr ? walk->path : kNoPath;
    const std::uint32_t target = walk != nullptr ? walk->interactionTarget.value : 0;

    // The range must be rebuilt before the path, because the strips are routed through its tile
    // records. The flag stays set until RebuildPathDisplay clears it, which forces the rebuild
    // below even for the same steps.
    if (rangeDirty) {
        shownPath.Clear();
        RebuildRange();
        PathTreeEntry start;
        // A start tile without an entry in the tree counts as walking.
        startRun = world->pathTree->GetEntryAt(world->pathTree->GetRequest().start, start) && IsRun(start);
    }
    if (rangeDirty || target != shownTarget || !SameSteps(path, shownPath))
        RebuildPathDisplay(*unit, path, target);
    AnimatePathMarkers(dt);
}

void TacticsOverlay::UpdateRoamMarker(const Actor& unit, float dt)
{
    const auto* roam = dynamic_cast<const ActionRoam*>(unit.currentAction.get());
    // The goal is the first point of the path, so only that one matters here.
    if (roam == nullptr || roam->path.points.empty() || roam->path.points.front().node == nullptr) {
        endMarker.reset();
        return;
    }
    // The sprite is chosen and sent to its label only when there is none yet; doing it every step
    // would disturb its animation.
    if (!endMarker) {
        const auto found = markerSprites.find(static_cast<std::int32_t>(MarkerKind::Move));
        if (found != markerSprites.end())
            endMarker = found->second;
        if (!endMarker)
            return;
        endMarker->GotoLabel("active");
    }
    const fpVector2 point = GoalMarkerPoint(NodeTile(*roam->path.points.front().node));
    endMarker->SetPosition(point.x, point.y);
    endMarker->Update(dt, false, true);
}

void TacticsOverlay::RebuildPathDisplay(const Actor& unit, const MovePath& path, std::uint32_t target)
{
    // What is about to be shown is recorded first, even when it turns out empty, so the next
    // Update sees no difference and does not build it again.
    rangeDirty = false;
    shownTarget = target;
    shownPath = path;

    walkLine.clear();
    runLine.clear();
    startEdgeLine.clear();
    endEdgeLine.clear();
    const bool pathNonEmpty = !path.points.empty();
    if (pathNonEmpty) {
        // The steps are kept goal first: the tiles from the unit's on.
        std::vector<iVector2> tiles{world->pathTree->GetRequest().start};
        // With the unit on A and the points kept as C, B, the tiles become A, B, C. Steps without
        // a node are left out.
        for (auto step = path.points.rbegin(); step != path.points.rend(); ++step) {
            if (step->node != nullptr)
                tiles.push_back(NodeTile(*step->node));
        }
        BuildPathLines(tiles);
    }

    PathTreeEntry goalEntry;
    bool hasGoalEntry = false;
    // Without an entry for the goal, as with an empty path, the goal takes the run state of the
    // unit's own tile.
    goalRun = startRun;
    if (pathNonEmpty && path.points.front().node != nullptr) {
        hasGoalEntry = world->pathTree->GetEntry(path.points.front().node, goalEntry);
        if (hasGoalEntry)
            goalRun = IsRun(goalEntry);
    }

    // A target alone is enough for a marker, so an interaction that needs no move still shows one.
    if (!hasGoalEntry && target == 0) {
        endMarker.reset();
    } else {
        MarkerKind kind = MarkerKind::Forbidden;
        // An unset walkConfirm outranks the target and the tile. ChooseMarkerKind is reached only
        // with no target, and the test above then guarantees that the goal entry was found.
        if (!world->tacticsCursor.walkConfirm)
            kind = MarkerKind::Forbidden;
        else if (target != 0)
            kind = WithRun(MarkerKind::Interact, goalRun);
        else
            kind = ChooseMarkerKind(goalEntry);
        // The marker is shared with the map, not copied; a kind without a sprite leaves the goal
        // unmarked.
        const auto found = markerSprites.find(static_cast<std::int32_t>(kind));
        endMarker = found != markerSprites.end() ? found->second : SpritePtr();
    }
    if (endMarker) {
        endMarker->GotoLabel("active");
        if (target != 0) {
            // A target that has gone leaves the marker where it was.
            if (const GameObject* object = world->registry.GetGameObject(Entity::ID(target))) {
                const fpVector2 centre = object->GetCenter();
                endMarker->SetPosition(centre.x, centre.y);
            }
        } else {
            // With no target there must be a goal entry, or the marker would have been reset
            // above, so the node can be read.
            const fpVector2 point = GoalMarkerPoint(NodeTile(*goalEntry.node));
            endMarker->SetPosition(point.x, point.y);
        }
    }
    // This comes last because the icon takes its place from the goal marker just positioned and
    // reads goalRun.
    UpdateNoShootIcon(unit, hasGoalEntry ? &goalEntry : nullptr, pathNonEmpty, target);
}

void TacticsOverlay::UpdateNoShootIcon(const Actor& unit, const PathTreeEntry* goalEntry, bool pathNonEmpty,
                                       std::uint32_t target)
{
    if (!noShootIcon)
        return;
    // There are two reasons to show it: a weapon that cannot fire after moving, or a goal within
    // run distance with no modifier that gives actions back. Either one also needs a path and a
    // known goal entry.
    const bool shows =
        (!MayShootAfterMoving(unit) || (goalRun && !RestoresActions(unit))) && pathNonEmpty && goalEntry != nullptr;
    if (shows) {
        // The sound and the pop belong to the change from hidden to shown; moving the goal while
        // the icon is up only moves it.
        if (!noShootShown) {
            noShootShown = true;
            noShootPop = true;
            world->PlaySound(mapped_const_string_ref::Intern("show_disable_shoot_icon"), 1.0f, 1.0f);
        }
        noShootIcon->SetAlpha(1.0f);
        fpVector2 point;
        // A marker at y 200 puts the icon at 119. Following the marker also keeps it over an
        // interaction target, which may stand away from the goal tile.
        if (endMarker) {
            point = fpVector2(endMarker->position.x, endMarker->position.y - kNoShootLift);
        } else {
            const iVector2 goal = NodeTile(*goalEntry->node);
            point = fpVector2(GoalMarkerPoint(goal).x, static_cast<float>(goal.y) * kTileHeight - kNoShootLift);
        }
        point = SnapToPixel(point);
        noShootIcon->SetPosition(point.x, point.y);
    } else {
        noShootShown = false;
        noShootIcon->SetAlpha(0.0f);
    }
    // With neither path nor target the icon is already at alpha 0; it is only parked above the
    // cursor.
    if (!pathNonEmpty && target == 0) {
        const fpVector2& cursor = world->tacticsCursor.point;
        const fpVector2 point = SnapToPixel(fpVector2(cursor.x, cursor.y - kNoShootLift));
        noShootIcon->SetPosition(point.x, point.y);
    }
}

void TacticsOverlay::AnimatePathMarkers(float dt)
{
    if (endMarker)
        endMarker->Update(dt, false, true);
    if (!noShootIcon)
        return;
    float scale = noShootIcon->scale.x;
    if (noShootPop) {
        // The icon's own scale holds the progress. Steps of 0.03 seconds give 1.3, 1.6 and 1.8,
        // where the flag clears, and then 1.5, 1.2 and 1.
        scale = std::min(scale + kNoShootScaleRate * dt, kNoShootPopScale);
        if (scale >= kNoShootPopScale)
            noShootPop = false;
    } else if (scale > 1.0f) {
        scale = std::max(scale - kNoShootScaleRate * dt, 1.0f);
    }
    noShootIcon->SetScale(scale);
    noShootIcon->Update(dt, false, true);
}

// Builds the strips from the goal back to the unit. Each tile is crossed from the anchor where the
// later part of the path begins to the anchor where it is entered, and the exit anchor of the tile
// before it becomes the next starting cell.
void TacticsOverlay::BuildPathLines(const std::vector<iVector2>& tiles)
{
    const std::size_t n = tiles.size();
    // A path needs two tiles to have a direction; the code below reads the tile before the goal.
    if (n < 2)
        return;
    const iVector2& goal = tiles[n - 1];
    RangeTile& goalTile = RangeTileAt(goal);
    iVector2 cur;
    // Such a goal is reached at its middle, so the strip ends there and a separate edge piece
    // draws the floor across the tile.
    if (IsLinkType(goalTile, LinkType::Drop) || IsLinkType(goalTile, LinkType::Ladder)) {
        cur = MiddleAnchor(goalTile);
        AddEdgePiece(endEdgeLine, goal);
    } else {
        // The strip runs on to the far side of the goal tile: coming from x 4 to x 5 gives column
        // 2, and coming from the right gives column 0.
        const std::int32_t gx = Sign(goal.x - tiles[n - 2].x) + 1;
        cur = {gx, SideFloorRow(goalTile, gx)};
    }

    bool prevRun = false;
    // Tile 0 is handled after the loop because it has no tile before it to be entered from.
    for (std::size_t i = n - 1; i >= 1; --i) {
        RangeTile& here = RangeTileAt(tiles[i]);
        const iVector2 entry = EntryAnchor(here, tiles[i - 1], tiles[i]);
        AddTileRoute(tiles[i], here, cur, entry, prevRun);
        // Remembered for the next tile towards the unit, so AddTileRoute can see where the run
        // part gives way to the walk part.
        prevRun = here.run;
        cur = ExitAnchor(RangeTileAt(tiles[i - 1]), here, tiles[i - 1], tiles[i]);
    }

    RangeTile& first = RangeTileAt(tiles[0]);
    // The arguments are turned round to point away from the next tile: with the unit at x 4 and
    // the next tile at x 5 the column is 0, so the strip covers the unit's tile to its far edge.
    AddTileRoute(tiles[0], first, cur, EntryAnchor(first, tiles[0], tiles[1]), prevRun);
    const RangeTile& second = RangeTileAt(tiles[1]);
    // A climb leaves the unit's tile from its middle, so the floor there gets its own piece, as at
    // the goal.
    if (IsLinkType(second, LinkType::Ladder) || IsLinkType(second, LinkType::JumpUp))
        AddEdgePiece(startEdgeLine, tiles[0]);
}

iVector2 TacticsOverlay::EntryAnchor(const RangeTile& tile, const iVector2& from, const iVector2& at) const
{
    if (IsLinkType(tile, LinkType::Drop))
        return {1, tile.IsRising() || tile.IsFalling() ? 1 : 2};
    if (IsLinkType(tile, LinkType::Ladder))
        return MiddleAnchor(tile);
    // The column faces the tile that is left: entering x 4 from x 3 gives column 0, the left side.
    const std::int32_t gx = Sign(from.x - at.x) + 1;
    // Of two tiles at different heights the one with the larger y takes the from-below row;
    // ExitAnchor makes the matching choice for the other side.
    if (at.y > from.y)
        return {gx, SideRowFromBelow(tile, gx)};
    return {gx, SideFloorRow(tile, gx)};
}

iVector2 TacticsOverlay::ExitAnchor(const RangeTile& a, const RangeTile& b, const iVector2& from,
                                    const iVector2& to) const
{
    // The jump belongs to the tile being entered, so its record decides how this one is left.
    if (IsLinkType(b, LinkType::JumpUp))
        return MiddleAnchor(a);
    // The column faces the tile ahead: leaving x 3 for x 4 gives column 2, opposite the column 0
    // that EntryAnchor picks there.
    const std::int32_t gx = Sign(to.x - from.x) + 1;
    if (to.y >= from.y)
        return {gx, SideFloorRow(a, gx)};
    return {gx, SideRowFromBelow(a, gx)};
}

void TacticsOverlay::AddTileRoute(const iVector2& tile, RangeTile& record, const iVector2& fromCell,
                                  const iVector2& toCell, bool prevRun)
{
    const std::vector<PathAnchor*> route = FindAnchorRoute(record, fromCell, toCell);
    // Cells that do not join add nothing, and the strip goes straight on to the next tile's
    // points.
    if (route.empty())
        return;
    // The tile's own run flag decides the strip, so a path with both parts fills both lines.
    std::vector<LinePoint>& line = record.run ? runLine : walkLine;
    // The route runs from its goal back: walk it from the from-cell on.
    for (auto anchor = route.rbegin(); anchor != route.rend(); ++anchor)
        AppendPoint(line, AnchorPoint(tile, (*anchor)->cell));
    // The run strip reaches on to where the walk part begins.
    if (prevRun && !record.run)
        AppendPoint(runLine, AnchorPoint(tile, route.back()->cell));
}

std::vector<PathAnchor*> TacticsOverlay::FindAnchorRoute(RangeTile& record, const iVector2& start, const iVector2& goal)
{
    // The visited marks and parents are stored in the anchors themselves, so those of an earlier
    // search over this tile must go first.
    record.anchors.ResetSearch();
    anchorOpenSet.clear();
    // The route points into the record's anchors, so it must be used before they change;
    // AddTileRoute reads it straight away.
    PathAnchor* first = record.anchors.Find(start);
    if (first == nullptr)
        return {};
    anchorOpenSet.push_back(first);
    while (!anchorOpenSet.empty()) {
        PathAnchor* anchor = anchorOpenSet.front();
        anchorOpenSet.erase(anchorOpenSet.begin());
        // When start and goal are the same cell, the route is that one anchor and adds a single
        // point.
        if (anchor->cell == goal) {
            std::vector<PathAnchor*> route;
            // The starting anchor has no parent, which ends the chain.
            for (PathAnchor* step = anchor; step != nullptr; step = step->parent)
                route.push_back(step);
            return route;
        }
        anchor->visited = true;
        for (const iVector2& cell : anchor->neighbours) {
            PathAnchor& next = record.Anchor(cell);
            // An anchor joins the queue once, so its parent is the first one to reach it and the
            // route has the fewest steps.
            if (next.visited || std::find(anchorOpenSet.begin(), anchorOpenSet.end(), &next) != anchorOpenSet.end())
                continue;
            next.parent = anchor;
            anchorOpenSet.push_back(&next);
        }
    }
    return {};
}

void TacticsOverlay::AddEdgePiece(std::vector<LinePoint>& line, const iVector2& tile)
{
    RangeTile& record = RangeTileAt(tile);
    // These cells are the rising floor, which also serves a tile that is neither flat nor falling.
    // All three run from left to right.
    std::array<iVector2, 3> cells{iVector2{0, 2}, iVector2{1, 1}, iVector2{2, 0}};
    if (record.IsFlat())
        cells = {iVector2{0, 2}, iVector2{1, 2}, iVector2{2, 2}};
    else if (record.IsFalling())
        cells = {iVector2{0, 0}, iVector2{1, 1}, iVector2{2, 2}};
    for (const iVector2& cell : cells) {
        const fpVector2 point = AnchorPoint(tile, record.Anchor(cell).cell);
        line.push_back({point.x, point.y, PackedColor::White()});
    }
}

// The tests run from strongest to weakest and the first match wins: an occupied tile, an object to
// use, an enemy beside it, cover, then a plain move.
MarkerKind TacticsOverlay::ChooseMarkerKind(const PathTreeEntry& entry) const
{
    const bool run = IsRun(entry);
    if ((entry.flags & PathTreeEntry::kOccupied) != 0)
        return MarkerKind::Forbidden;
    for (const TileInteraction& listed : entry.interactables) {
        const GameObject* object = world->registry.GetGameObject(Entity::ID(listed.objectId));
        // Doors do not count, so a tile with only a door to use goes on to the tests below; an
        // object that has gone is passed over too.
        if (object != nullptr && object->GetDefinition().InteractionFunction != InteractionFunction::Door)
            return WithRun(MarkerKind::Interact, run);
    }
    // A run goal beside an enemy shows the melee marker only if the constants allow it; otherwise
    // it falls through to cover or move.
    if ((entry.flags & PathTreeEntry::kBesideEnemy) != 0 && (!run || ShowsMeleeOnRun()))
        return WithRun(MarkerKind::Melee, run);
    if (entry.coverSides != 0)
        return WithRun(MarkerKind::Cover, run);
    return WithRun(MarkerKind::Move, run);
}

} // namespace qrn
