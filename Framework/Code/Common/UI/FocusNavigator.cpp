/*
 * Tracks a container's focused child by its index and moves the focus by geometry. Input goes from
 * HandleInput through Move to FindNearest, and the chosen sibling to SetFocus, which unfocuses the
 * old child before it focuses the new one. Update repairs the state between inputs, when children
 * claim the focus themselves or lose the ability to hold it. Item callbacks may change the child
 * list, so an item is held by a shared_ptr while its callback runs.
 */
#include "Framework/Code/Common/UI/FocusNavigator.h"

#include <cmath>
#include <limits>

#include "Framework/Code/Common/UI/MenuActions.h"
#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

namespace {

// Long enough to cross any layout.
constexpr float kRayLength = 10000.0f;
// How far ahead a centre beside the ray must lie to count.
constexpr float kConeMinimumAhead = 0.5f;

fpVector2 CentreOf(const fpRect& rect)
{
    return fpVector2(rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f);
}

float Distance(const fpVector2& a, const fpVector2& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The child at the focused place, when it still takes the focus; no reference is taken, so the
// caller must run no callback while it uses the answer.
MenuItem* FocusedAt(const MenuItem& container, int32_t index)
{
    const auto& children = container.children;
    if (index < 0 || static_cast<size_t>(index) >= children.size())
        return nullptr;
    MenuItem* child = children[static_cast<size_t>(index)].get();
    return child != nullptr && child->CanFocus() ? child : nullptr;
}

} // namespace

FocusNavigator::FocusNavigator(MenuItem* container, int32_t flags) : flags_(flags), container_(container) {}

std::shared_ptr<MenuItem> FocusNavigator::GetFocused() const
{
    if (FocusedAt(*container_, focusedIndex_) == nullptr)
        return {};
    return container_->children[static_cast<size_t>(focusedIndex_)];
}

bool FocusNavigator::SetFocus(const std::shared_ptr<MenuItem>& child)
{
    // Cleared before the search, so an unknown or empty item leaves nothing focused, and focusing
    // the current child again sends it OnUnfocus and then OnFocus.
    ClearFocus();
    const auto& children = container_->children;
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i] == child && child) {
            focusedIndex_ = static_cast<int32_t>(i);
            // Held: the callback may change the child list.
            const std::shared_ptr<MenuItem> focused = child;
            focused->OnFocus();
            return true;
        }
    }
    return false;
}

void FocusNavigator::ClearFocus()
{
    const std::shared_ptr<MenuItem> focused = GetFocused();
    // Reset before the callback, so code run by OnUnfocus already sees nothing focused. A child
    // that can no longer take the focus is not returned by GetFocused and gets no OnUnfocus here;
    // Update sends it instead.
    focusedIndex_ = -1;
    if (focused)
        focused->OnUnfocus();
}

bool FocusNavigator::FocusFirst()
{
    const auto& children = container_->children;
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i] && children[i]->CanFocus()) {
            // A candidate is found before the old focus is cleared, which is why a failed search
            // changes nothing. The reference keeps it alive through the old child's OnUnfocus.
            const std::shared_ptr<MenuItem> first = children[i];
            ClearFocus();
            focusedIndex_ = static_cast<int32_t>(i);
            first->OnFocus();
            return true;
        }
    }
    return false;
}

void FocusNavigator::Update()
{
    // Indexed walk: a focus callback may add or remove children. Each frame asks every child,
    // so only a child that takes the focus is held, through the callbacks.
    for (size_t i = 0; i < container_->children.size(); ++i) {
        // The current child is skipped, as adopting it again would repeat its callbacks. The walk
        // goes on after an adoption, so a later claimant takes over from an earlier one.
        if (static_cast<int32_t>(i) == focusedIndex_)
            continue;
        const MenuItem* child = container_->children[i].get();
        if (child != nullptr && child->CanFocus() && child->IsFocused()) {
            const std::shared_ptr<MenuItem> held = container_->children[i];
            SetFocus(held);
        }
    }

    const auto& children = container_->children;
    // True when the index still points into the list but its child is gone or refuses the focus.
    // The focus then goes to the nearest sibling to the right of the old place, or failing that to
    // the first that accepts it.
    if (FocusedAt(*container_, focusedIndex_) == nullptr && focusedIndex_ >= 0 &&
        static_cast<size_t>(focusedIndex_) < children.size()) {
        const std::shared_ptr<MenuItem> stale = children[static_cast<size_t>(focusedIndex_)];
        if (stale) {
            stale->OnUnfocus();
            const std::shared_ptr<MenuItem> next = FindNearest(*stale, fpVector2(1.0f, 0.0f), flags_);
            if (!next || !SetFocus(next))
                FocusFirst();
        } else {
            FocusFirst();
        }
    }

    // Covers a focus never set and an index past the end of a shortened list; without kAutoFocus
    // both stay unfocused until a move or a claim.
    if (FocusedAt(*container_, focusedIndex_) == nullptr && (flags_ & kAutoFocus) != 0)
        FocusFirst();
}

bool FocusNavigator::HandleInput(const UserInput& input)
{
    if (IsMenuAccept(input)) {
        // Accept with nothing focused is not consumed here and falls through to the direction
        // tests.
        if (const std::shared_ptr<MenuItem> focused = GetFocused()) {
            focused->OnActivate();
            return true;
        }
    }
    if (IsMenuUp(input))
        return Move(0, -1);
    if (IsMenuDown(input))
        return Move(0, 1);
    if (IsMenuLeft(input))
        return Move(-1, 0);
    if (IsMenuRight(input))
        return Move(1, 0);
    return false;
}

bool FocusNavigator::Move(int32_t dx, int32_t dy)
{
    const std::shared_ptr<MenuItem> focused = GetFocused();
    // With nothing focused there is no place to start from, so a move in whatever direction
    // focuses the first child that accepts it.
    if (!focused)
        return FocusFirst();
    const std::shared_ptr<MenuItem> next =
        FindNearest(*focused, fpVector2(static_cast<float>(dx), static_cast<float>(dy)), flags_);
    if (!next)
        return false;
    SetFocus(next);
    return true;
}

// Sorts each focusable sibling into one of three groups by rays from the centre of `from`: hit
// ahead, hit only behind, or missed by both. The nearest ahead wins; the flags of the axis decide
// between the other two groups.
std::shared_ptr<MenuItem> FocusNavigator::FindNearest(const MenuItem& from, const fpVector2& direction,
                                                      int32_t flags) const
{
    constexpr float kLargest = std::numeric_limits<float>::max();
    const fpVector2 c = CentreOf(from.layoutRect);
    const fpVector2 ahead(c.x + direction.x * kRayLength, c.y + direction.y * kRayLength);
    const fpVector2 behind(c.x - direction.x * kRayLength, c.y - direction.y * kRayLength);

    std::shared_ptr<MenuItem> forward;
    float forwardDistance = kLargest;
    std::shared_ptr<MenuItem> wrap;
    // Starts at the lowest value because the farthest sibling behind wins: moving right from the
    // end of a row goes back to its beginning, not to the neighbour.
    float wrapDistance = -kLargest;
    std::shared_ptr<MenuItem> cone;
    float coneDistance = kLargest;

    for (const std::shared_ptr<MenuItem>& child : container_->children) {
        if (!child || child.get() == &from || !child->CanFocus())
            continue;
        const fpRect& r = child->layoutRect;
        fpVector2 hit;
        if (IntersectSegmentRect(c.x, c.y, ahead.x, ahead.y, hit, r)) {
            const float distance = Distance(c, hit);
            if (distance < forwardDistance) {
                forwardDistance = distance;
                forward = child;
            }
        } else if (IntersectSegmentRect(c.x, c.y, behind.x, behind.y, hit, r)) {
            const float distance = Distance(c, hit);
            if (distance > wrapDistance) {
                wrapDistance = distance;
                wrap = child;
            }
        } else {
            const fpVector2 centre = CentreOf(r);
            const fpVector2 v(centre.x - c.x, centre.y - c.y);
            // The dot product is the distance ahead along the direction, so this accepts the whole
            // half-plane in front. Moving right from (100, 100), a centre at (225, 170) is 125
            // ahead and competes with its straight distance of about 143.
            if (v.x * direction.x + v.y * direction.y > kConeMinimumAhead) {
                const float distance = std::sqrt(v.x * v.x + v.y * v.y);
                if (distance < coneDistance) {
                    coneDistance = distance;
                    cone = child;
                }
            }
        }
    }

    const bool horizontal = std::fabs(direction.x) > 0.5f;
    const bool wrapAllowed = (flags & (horizontal ? kWrapHorizontal : kWrapVertical)) != 0;
    const bool lineFirst = (flags & (horizontal ? kLineFirstHorizontal : kLineFirstVertical)) != 0;
    if (forward)
        return forward;
    // Line-first tries the wrap before a sibling off the line; otherwise the order is reversed, so
    // under kMenuFlags a wrap happens only when nothing lies ahead.
    if (lineFirst) {
        if (wrapAllowed && wrap)
            return wrap;
        return cone;
    }
    if (cone)
        return cone;
    return wrapAllowed ? wrap : nullptr;
}

} // namespace qrn
