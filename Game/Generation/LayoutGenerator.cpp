/*
 * Grows a tree of rooms on a grid of blocks. MakeCandidate prepares a room that is not yet in the
 * list, CollectPlacements finds spots where one of its portals meets a free portal of a parent,
 * and Commit stamps the chosen spot into grid_ and appends a copy of the room. Grid cells hold
 * positions in the room list, so the two must change together and rooms are never removed or
 * reordered. The placement methods work on the list behind rooms_, which Generate sets for the
 * length of one call. Generate fixes the sequence of phases, and with it the order in which
 * random_ is used.
 */
#include "Game/Generation/LayoutGenerator.h"

#include <algorithm>
#include <numeric>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Generation/ShuffleDeck.h"

namespace qrn {

namespace {

constexpr const char* kPlayerShipTemplate = "player_ship";
constexpr const char* kFillerTemplate = "filler";
constexpr const char* kStartFailed = "Could not fit starting template into tile map.";

// Connect is tested as a set of bits, so one portal can serve both as Out on a parent and as In on
// a child.
bool HasConnect(const RoomTemplatePortal& portal, PortalConnect flag)
{
    return (ToNumber(portal.Connect) & ToNumber(flag)) != 0;
}

// Every bit of inner is in outer and the two differ.
bool StrictSuperset(PortalMask outer, PortalMask inner)
{
    // The inequality is what lets the ordering loop in MakeCandidate end: two equal masks would
    // otherwise swap places forever.
    return outer != inner && (outer & inner) == inner;
}

// The block across a portal's edge: portals lie on block edges, so the block beyond a left or upper
// edge is one step along the normal and the block beyond a right or lower edge is the edge itself.
iVector2 AcrossEdge(const RoomTemplatePortal& portal, std::int32_t x, std::int32_t y)
{
    // For a room at x = 5 that is 2 blocks wide, a right-hand portal (Start.x 2, Normal.x 1) gives
    // 5 + 2 + 0 = 7, the first column past the room; a left-hand one (Start.x 0, Normal.x -1)
    // gives 5 + 0 - 1 = 4.
    return {x + portal.Start.x + std::min(portal.Normal.x, 0), y + portal.Start.y + std::min(portal.Normal.y, 0)};
}

template <class T>
ShuffleDeck<T> MakeDeck(const std::vector<T>& items, Random& random)
{
    return ShuffleDeck<T>(items, random);
}

} // namespace

// The settings are kept by reference and read again in Generate, so they must outlive the
// generator.
LayoutGenerator::LayoutGenerator(const LevelGenerationSettings& settings, Random& random)
    : settings_(settings), random_(random)
{
    outer_ = {0, 0, settings.OuterSize.x, settings.OuterSize.y};
    // The alignment shares out the slack between the two areas: outer 20, inner 10 and alignment
    // 0.25 give 10 * 0.25 = 2.5, cut to 2. The result is in grid coordinates.
    inner_.x = static_cast<std::int32_t>(static_cast<float>(settings.OuterSize.x - settings.InnerSize.x) *
                                         settings.InnerAreaAlignment.x);
    inner_.y = static_cast<std::int32_t>(static_cast<float>(settings.OuterSize.y - settings.InnerSize.y) *
                                         settings.InnerAreaAlignment.y);
    inner_.width = settings.InnerSize.x;
    inner_.height = settings.InnerSize.y;
    // A negative size becomes 0 here, since the cast to size_t would turn it into a huge
    // allocation. The grid is then empty and Inside rejects every cell.
    grid_.assign(static_cast<std::size_t>(std::max(outer_.width, 0)) *
                     static_cast<std::size_t>(std::max(outer_.height, 0)),
                 kEmpty);
}

bool LayoutGenerator::Inside(std::int32_t x, std::int32_t y) const
{
    return x >= 0 && y >= 0 && x < outer_.width && y < outer_.height;
}

std::int32_t LayoutGenerator::CellAt(std::int32_t x, std::int32_t y) const
{
    // Off the grid reads as empty, which suits neighbour lookups at the border but means that a
    // caller who wants to place something must ask Inside as well.
    if (!Inside(x, y))
        return kEmpty;
    return grid_[static_cast<std::size_t>(x) + static_cast<std::size_t>(outer_.width) * static_cast<std::size_t>(y)];
}

bool LayoutGenerator::IsRoomCell(std::int32_t x, std::int32_t y) const
{
    // Reserved blocks and the player ship's footprint carry the same value, so both are ruled out
    // here. What passes can be used as an index into rooms_.
    const std::int32_t value = CellAt(x, y);
    return value != kEmpty && value != kReserved;
}

const PlacedRoom* LayoutGenerator::RoomAcross(const RoomTemplatePortal& portal, std::int32_t x, std::int32_t y) const
{
    const iVector2 block = AcrossEdge(portal, x, y);
    if (!IsRoomCell(block.x, block.y))
        return nullptr;
    // Points into the room vector, so the result must not be kept across a push_back.
    return &(*rooms_)[static_cast<std::size_t>(CellAt(block.x, block.y))];
}

PlacedRoom* LayoutGenerator::RoomAcross(const RoomTemplatePortal& portal, std::int32_t x, std::int32_t y)
{
    return const_cast<PlacedRoom*>(static_cast<const LayoutGenerator*>(this)->RoomAcross(portal, x, y));
}

// Rebuilds the candidate from scratch but neither stores it nor touches the grid. An unknown
// template name returns false before the candidate is changed. The portal order holds pointers
// into the template, not copies.
bool LayoutGenerator::MakeCandidate(mapped_const_string_ref name, RoomType type, PlacedRoom& candidate)
{
    const RoomTemplate* templ = TableOf<RoomTemplate>().Find(name.c_str());
    if (templ == nullptr)
        return false;
    candidate = PlacedRoom();
    // The index is the position the room will have if it is the next one appended, so nothing else
    // may be appended between this call and Commit. The ship is never appended and gets the
    // reserved value instead.
    candidate.index =
        type == RoomType::PlayerShip ? PlacedRoom::kPlayerShipIndex : static_cast<std::int32_t>(rooms_->size());
    candidate.templ = templ;
    candidate.type = type;
    std::vector<const RoomTemplatePortal*>& order = candidate.portalOrder;
    for (const RoomTemplatePortal& portal : templ->Portals)
        order.push_back(&portal);
    Random::Shuffle(order, random_);
    // No portal may be followed by one whose id strictly contains its own.
    for (std::size_t c = 0; c < order.size();) {
        // After a swap the same position is checked again, because the portal moved in may itself
        // be contained in a later one. Masks 1, 3, 7 become 3, 1, 7, then 7, 1, 3, and at the next
        // position 7, 3, 1. Each swap brings in a strictly larger mask, so the loop ends.
        // CollectPlacements walks a parent's portals in this order, so a containing portal is
        // tried before the ones it contains.
        bool swapped = false;
        for (std::size_t q = c + 1; q < order.size(); ++q) {
            if (StrictSuperset(order[q]->Mask, order[c]->Mask)) {
                std::swap(order[c], order[q]);
                swapped = true;
                break;
            }
        }
        if (!swapped)
            ++c;
    }
    return true;
}

bool LayoutGenerator::Fits(const RoomTemplate& templ, std::int32_t x, std::int32_t y, const CellRect& rect) const
{
    // The whole bounding box must lie in the rectangle, but below only the blocks the template
    // really occupies must be empty, so rooms of irregular shape can interlock.
    if (x < rect.x || y < rect.y || x + templ.Width > rect.x + rect.width || y + templ.Height > rect.y + rect.height)
        return false;
    for (std::int32_t by = 0; by < templ.Height; ++by) {
        for (std::int32_t bx = 0; bx < templ.Width; ++bx) {
            if (templ.IsCell(bx, by) && (!Inside(x + bx, y + by) || CellAt(x + bx, y + by) != kEmpty))
                return false;
        }
    }
    return true;
}

void LayoutGenerator::MarkRoom(std::int32_t value, const RoomTemplate& templ, std::int32_t x, std::int32_t y)
{
    for (std::int32_t by = 0; by < templ.Height; ++by) {
        for (std::int32_t bx = 0; bx < templ.Width; ++bx) {
            // Overwrites whatever the block held; checking is left to the caller. Blocks off the
            // grid are skipped, which matters for the ship, whose position never goes through
            // Fits.
            if (templ.IsCell(bx, by) && Inside(x + bx, y + by))
                grid_[static_cast<std::size_t>(x + bx) +
                      static_cast<std::size_t>(outer_.width) * static_cast<std::size_t>(y + by)] = value;
        }
    }
}

void LayoutGenerator::MarkReserved(const CellRect& rect)
{
    for (std::int32_t y = rect.y; y < rect.y + rect.height; ++y) {
        for (std::int32_t x = rect.x; x < rect.x + rect.width; ++x) {
            if (Inside(x, y))
                grid_[static_cast<std::size_t>(x) +
                      static_cast<std::size_t>(outer_.width) * static_cast<std::size_t>(y)] = kReserved;
        }
    }
}

// Appends to out without clearing it, so PlaceInstance can gather the spots of several parents in
// one list. A limit of 0 means no limit, because the counter is raised before it is compared and
// so never equals 0. A candidate without a parent yields nothing.
void LayoutGenerator::CollectPlacements(const PlacedRoom& candidate, std::int32_t minNeighbours, bool useInner,
                                        std::size_t limit, std::vector<RoomPlacement>& out) const
{
    if (candidate.parent < 0)
        return;
    const PlacedRoom& parent = (*rooms_)[static_cast<std::size_t>(candidate.parent)];
    const CellRect& rect = useInner ? inner_ : outer_;
    std::size_t appended = 0;
    for (const RoomTemplatePortal* p : parent.portalOrder) {
        if (!HasConnect(*p, PortalConnect::Out) || !parent.IsFree(*p))
            continue;
        // The child's portals are tried in template order; only the parent's side is shuffled.
        for (const RoomTemplatePortal& c : candidate.templ->Portals) {
            if (c.Name != p->Name || !HasConnect(c, PortalConnect::In))
                continue;
            // Chosen so that both portals start at the same grid point: a parent at x = 4 with its
            // portal at 3 and a child portal at 1 put the child at 4 + 3 - 1 = 6.
            const std::int32_t x = parent.x + p->Start.x - c.Start.x;
            const std::int32_t y = parent.y + p->Start.y - c.Start.y;
            // The ship takes the first matching pair of portals, with no test for bounds or
            // occupied blocks.
            if (candidate.type != RoomType::PlayerShip) {
                if (!Fits(*candidate.templ, x, y, rect))
                    continue;
                // The count is of distinct rooms and can include the parent itself.
                if (minNeighbours > 0 && CountNeighbours(candidate, x, y) < minNeighbours)
                    continue;
            }
            out.push_back({x, y, c.Mask, p->Mask, candidate.parent});
            if (++appended == limit)
                return;
        }
    }
}

// Takes the first spot found for the parent the caller has set. On failure neither the candidate
// nor the rooms have changed, so callers can retry the same candidate with another parent.
bool LayoutGenerator::Attach(PlacedRoom& candidate, std::int32_t minNeighbours, bool useInner)
{
    std::vector<RoomPlacement> placements;
    CollectPlacements(candidate, minNeighbours, useInner, 1, placements);
    if (placements.empty())
        return false;
    (*rooms_)[static_cast<std::size_t>(candidate.parent)].MarkPortalUsed(placements.front().parentPortal);
    Commit(candidate, placements.front());
    return true;
}

void LayoutGenerator::Commit(PlacedRoom& candidate, const RoomPlacement& placement)
{
    // The stored room is a copy, so position, depth and used portal must all be set before the
    // push_back below. The ship is only stamped into the grid: its blocks stay occupied for later
    // rooms, yet it has no entry in the list and can't become a parent.
    MarkRoom(candidate.index, *candidate.templ, placement.x, placement.y);
    if (placement.childPortal != 0)
        candidate.MarkPortalUsed(placement.childPortal);
    if (candidate.parent >= 0)
        candidate.depth = (*rooms_)[static_cast<std::size_t>(candidate.parent)].depth + 1;
    candidate.x = placement.x;
    candidate.y = placement.y;
    if (candidate.type != RoomType::PlayerShip)
        rooms_->push_back(candidate);
}

bool LayoutGenerator::PlaceStart(PlacedRoom& candidate)
{
    const RoomTemplate& templ = *candidate.templ;
    std::int32_t x = static_cast<std::int32_t>(
        static_cast<float>(inner_.width - templ.Width) * settings_.StartAlignment.x + static_cast<float>(inner_.x));
    std::int32_t y = static_cast<std::int32_t>(
        static_cast<float>(inner_.height - templ.Height) * settings_.StartAlignment.y + static_cast<float>(inner_.y));
    // With a template larger than the inner area the upper limit wins and lands before inner_:
    // origin 5, width 3 and a template of 4 give max 5, then min(5, 4) = 4, which Fits rejects.
    x = std::min(std::max(x, inner_.x), inner_.x + inner_.width - templ.Width);
    y = std::min(std::max(y, inner_.y), inner_.y + inner_.height - templ.Height);
    if (!Fits(templ, x, y, inner_))
        return false;
    MarkRoom(candidate.index, templ, x, y);
    candidate.x = x;
    candidate.y = y;
    candidate.depth = 0;
    candidate.parent = -1;
    rooms_->push_back(candidate);

    // Attached right after the start room, so its blocks are taken before any route room looks for
    // space. The start room is entry 0, hence the parent. The layout goes on whether or not the
    // ship found a portal.
    PlacedRoom ship;
    if (MakeCandidate(mapped_const_string_ref::Intern(kPlayerShipTemplate), RoomType::PlayerShip, ship)) {
        ship.parent = 0;
        Attach(ship, 0, false);
    }
    return true;
}

// The first call on an empty list places the start room. Later calls try the newest room first and
// go back towards the start, so the route grows from its end and branches off earlier only when
// the end has no spot. Route rooms must stay in the inner area.
bool LayoutGenerator::PlaceRouteRoom(mapped_const_string_ref name)
{
    PlacedRoom candidate;
    if (!MakeCandidate(name, RoomType::MainRoute, candidate))
        return false;
    if (rooms_->empty())
        return PlaceStart(candidate);
    for (std::int32_t parent = static_cast<std::int32_t>(rooms_->size()) - 1; parent >= 0; --parent) {
        candidate.parent = parent;
        if (Attach(candidate, 0, true))
            return true;
    }
    return false;
}

// Gathers the spots at up to maxParents rooms, newest first, and commits the one with the lowest
// score; on a tie the earlier one stays, which favours newer parents. Instance rooms may reach
// into the outer area.
bool LayoutGenerator::PlaceInstance(const InstanceRoom& entry, std::int32_t maxParents, std::int32_t maxScore,
                                    bool ignoreDepth)
{
    PlacedRoom candidate;
    if (!MakeCandidate(entry.Name, RoomType::Instance, candidate))
        return false;
    std::vector<RoomPlacement> placements;
    std::int32_t parents = 0;
    for (std::int32_t parent = static_cast<std::int32_t>(rooms_->size()) - 1; parent >= 0; --parent) {
        // A child lies one deeper than its parent, so for a minimum depth of 3 a parent needs at
        // least 2. Rooms skipped here don't count towards maxParents.
        if (!ignoreDepth && (*rooms_)[static_cast<std::size_t>(parent)].depth < entry.PlacementDepthMin - 1)
            continue;
        candidate.parent = parent;
        CollectPlacements(candidate, 0, false, 0, placements);
        if (++parents >= maxParents)
            break;
    }
    const RoomPlacement* pick = nullptr;
    float best = 0.0f;
    for (const RoomPlacement& placement : placements) {
        const float score = ScoreInstance(entry, candidate, placement);
        if (score > static_cast<float>(maxScore))
            continue;
        if (pick == nullptr || score < best) {
            pick = &placement;
            best = score;
        }
    }
    if (pick == nullptr)
        return false;
    (*rooms_)[static_cast<std::size_t>(pick->parentIndex)].MarkPortalUsed(pick->parentPortal);
    candidate.parent = pick->parentIndex;
    Commit(candidate, *pick);
    return true;
}

// Lower is better and 0 is a perfect spot. The score adds up, for each axis, the distance in
// blocks between the room's span and the wanted point, plus a penalty for lying too shallow.
float LayoutGenerator::ScoreInstance(const InstanceRoom& entry, const PlacedRoom& candidate,
                                     const RoomPlacement& placement) const
{
    float score = 0.0f;
    auto axis = [&score](float bias, std::int32_t size, std::int32_t origin, std::int32_t extent, std::int32_t at) {
        // A bias outside 0 to 1 switches the axis off.
        if (bias < 0.0f || bias > 1.0f)
            return;
        // Size 10, origin 5 and bias 0.5 give the target 10. A room 3 wide at 12 scores 2, at 4 it
        // scores 10 - 3 - 4 = 3, and at 8 it covers the target and scores 0.
        const std::int32_t target =
            static_cast<std::int32_t>(static_cast<float>(size) * bias + static_cast<float>(origin));
        if (at > target)
            score += static_cast<float>(at - target);
        if (at + extent < target)
            score += static_cast<float>(target - extent - at);
    };
    axis(entry.PlacementBias.x, inner_.width, inner_.x, candidate.templ->Width, placement.x);
    axis(entry.PlacementBias.y, inner_.height, inner_.y, candidate.templ->Height, placement.y);
    const std::int32_t depth = (*rooms_)[static_cast<std::size_t>(placement.parentIndex)].depth;
    // Minimum depth 5 under a parent of depth 2 gives 5 - 2 - 1 = 2, so 102 is added. This only
    // happens when PlaceInstance ignores depth, as its filter drops such parents otherwise.
    const std::int32_t d = entry.PlacementDepthMin - depth - 1;
    if (d > 0)
        score += static_cast<float>(d + 100);
    return score;
}

bool LayoutGenerator::PlaceConnector(mapped_const_string_ref name)
{
    if (rooms_->empty())
        return false;
    PlacedRoom candidate;
    if (!MakeCandidate(name, RoomType::Connector, candidate))
        return false;
    std::vector<std::int32_t> parents(rooms_->size());
    std::iota(parents.begin(), parents.end(), 0);
    Random::Shuffle(parents, random_);
    // All parents are tried within the inner area before any spot that needs the outer one is
    // considered.
    for (const bool useInner : {true, false}) {
        for (const std::int32_t parent : parents) {
            candidate.parent = parent;
            if (Attach(candidate, 2, useInner)) {
                // The new room is the last entry. The candidate is only the source of that copy,
                // so further portals must be opened on the stored room.
                AddSideConnections(rooms_->size() - 1, 1.0f);
                return true;
            }
        }
    }
    return false;
}

// Counts the different rooms that would share a portal with the candidate at (x, y): both portals
// free, at the same grid point and of the same name. A room touching through two portals counts
// once. The In and Out flags play no part.
std::int32_t LayoutGenerator::CountNeighbours(const PlacedRoom& candidate, std::int32_t x, std::int32_t y) const
{
    std::vector<const PlacedRoom*> found;
    for (const RoomTemplatePortal& r : candidate.templ->Portals) {
        if (!candidate.IsFree(r))
            continue;
        const PlacedRoom* neighbour = RoomAcross(r, x, y);
        if (neighbour == nullptr || std::find(found.begin(), found.end(), neighbour) != found.end())
            continue;
        for (const RoomTemplatePortal* q : neighbour->portalOrder) {
            if (neighbour->IsFree(*q) && neighbour->x + q->Start.x == x + r.Start.x &&
                neighbour->y + q->Start.y == y + r.Start.y && q->Name == r.Name) {
                found.push_back(neighbour);
                break;
            }
        }
    }
    return static_cast<std::int32_t>(found.size());
}

bool LayoutGenerator::PlaceAnnex(mapped_const_string_ref name)
{
    if (rooms_->empty())
        return false;
    PlacedRoom candidate;
    if (!MakeCandidate(name, RoomType::Annex, candidate))
        return false;
    std::vector<std::int32_t> parents;
    for (const PlacedRoom& room : *rooms_) {
        // Annexes are left out as parents, so no annex hangs on another.
        if (room.type != RoomType::Annex)
            parents.push_back(room.index);
    }
    Random::Shuffle(parents, random_);
    for (const std::int32_t parent : parents) {
        candidate.parent = parent;
        if (Attach(candidate, 0, false))
            return true;
    }
    return false;
}

void LayoutGenerator::AddSideConnections(std::size_t roomIndex, float chance)
{
    // Leaves before any random number is drawn, so a chance of 0 has no effect on the draws that
    // follow.
    if (chance <= 0.0f)
        return;
    const std::vector<const RoomTemplatePortal*> order = (*rooms_)[roomIndex].portalOrder;
    for (const RoomTemplatePortal* p : order) {
        PlacedRoom& room = (*rooms_)[roomIndex];
        if (!room.IsFree(*p))
            continue;
        PlacedRoom* neighbour = RoomAcross(*p, room.x, room.y);
        if (neighbour == nullptr)
            continue;
        for (const RoomTemplatePortal* q : neighbour->portalOrder) {
            if (!neighbour->IsFree(*q) || neighbour->x + q->Start.x != room.x + p->Start.x ||
                neighbour->y + q->Start.y != room.y + p->Start.y || q->Name != p->Name)
                continue;
            // Drawn once per matching pair, not per room. A pair left closed can be drawn again
            // when Generate reaches the neighbour, since both portals are still free.
            if (chance > random_.NextFloat()) {
                neighbour->MarkPortalUsed(q->Mask);
                room.MarkPortalUsed(p->Mask);
                break;
            }
        }
    }
}

bool LayoutGenerator::PlaceFiller(std::int32_t x, std::int32_t y)
{
    if (rooms_->empty())
        return false;
    PlacedRoom filler;
    if (!MakeCandidate(mapped_const_string_ref::Intern(kFillerTemplate), RoomType::Filler, filler))
        return false;
    // Stamped without Fits and without a parent, so a filler takes up no portal of the rooms
    // beside it.
    MarkRoom(filler.index, *filler.templ, x, y);
    filler.x = x;
    filler.y = y;
    rooms_->push_back(filler);
    return true;
}

void LayoutGenerator::Generate(std::vector<PlacedRoom>& rooms)
{
    rooms_ = &rooms;
    rooms.clear();
    // Resetting the grid along with the list keeps the two in step when the same generator runs
    // again.
    std::fill(grid_.begin(), grid_.end(), kEmpty);
    // Reserved areas are given relative to the inner area, as x, y, width and height.
    for (const std::array<std::int32_t, 4>& area : settings_.ReservedAreas)
        MarkReserved({area[0] + inner_.x, area[1] + inner_.y, area[2], area[3]});

    // Without main route rooms not even a start room is placed. The later phases then add nothing,
    // because each needs at least one room to build on.
    if (!settings_.MainRouteRooms.empty()) {
        // All three are handed random_, so changing their order can change the layout that a given
        // seed produces.
        ShuffleDeck<mapped_const_string_ref> startDeck = MakeDeck(settings_.StartRooms, random_);
        ShuffleDeck<mapped_const_string_ref> mainDeck = MakeDeck(settings_.MainRouteRooms, random_);
        std::vector<InstanceRoom> instances = settings_.InstanceRooms;
        Random::Shuffle(instances, random_);

        if (startDeck.Empty() || !PlaceRouteRoom(startDeck.Draw(random_)))
            ThrowAssertReleaseError(kStartFailed);

        std::size_t i = 0;
        if (settings_.MainRouteCount > 0) {
            std::int32_t placed = 0;
            std::int32_t failures = 0;
            for (;;) {
                // Each pass first offers the next instance room the newest room that is deep
                // enough, and accepts only a score of 0; otherwise a route room is tried.
                // Instances don't count as route rooms. An instance that fails stays next in line,
                // and those after it wait. Failures add up over the whole loop and aren't reset by
                // a success.
                if (i < instances.size() && PlaceInstance(instances[i], 1, 0, false)) {
                    ++i;
                } else if (PlaceRouteRoom(mainDeck.Draw(random_))) {
                    ++placed;
                } else if (++failures == kMaxFailures) {
                    break;
                }
                if (placed >= settings_.MainRouteCount)
                    break;
            }
        }
        // Instances the route had no perfect spot for now get every room as a parent and no depth
        // filter. kReserved serves here only as a score ceiling, not as a cell value. One that
        // still finds no spot is left out.
        for (; i < instances.size(); ++i)
            PlaceInstance(instances[i], static_cast<std::int32_t>(rooms.size()), kReserved, true);
    }

    auto placeMany = [this](const std::vector<mapped_const_string_ref>& names, std::int32_t count,
                            bool (LayoutGenerator::*place)(mapped_const_string_ref)) {
        if (names.empty())
            return;
        ShuffleDeck<mapped_const_string_ref> deck = MakeDeck(names, random_);
        std::int32_t placed = 0;
        std::int32_t failures = 0;
        // As on the route, failures are counted in total, so a few successes in between don't
        // extend the loop.
        while (count > 0 && placed < count && failures < kMaxFailures) {
            if ((this->*place)(deck.Draw(random_)))
                ++placed;
            else
                ++failures;
        }
    };
    placeMany(settings_.ConnectorRooms, settings_.ConnectorsCount, &LayoutGenerator::PlaceConnector);
    placeMany(settings_.AnnexRooms, settings_.AnnexesCount, &LayoutGenerator::PlaceAnnex);

    // Runs after connectors and annexes so that their free portals can be joined too.
    for (std::size_t room = 0; room < rooms.size(); ++room)
        AddSideConnections(room, settings_.SideConnectionChance);

    for (std::int32_t y = 0; y < outer_.height; ++y) {
        for (std::int32_t x = 0; x < outer_.width; ++x) {
            if (IsRoomCell(x, y))
                continue;
            // Fills a block with rooms on two opposite sides. Fillers count as rooms at once, so
            // they can spread along the scan: with a filler just placed at x = 3 and a room at 5,
            // block 4 is filled next.
            if ((IsRoomCell(x - 1, y) && IsRoomCell(x + 1, y)) || (IsRoomCell(x, y - 1) && IsRoomCell(x, y + 1)))
                PlaceFiller(x, y);
        }
    }
    // The list belongs to the caller, so the pointer is dropped once the layout is done.
    rooms_ = nullptr;
}

} // namespace qrn
