/*
 * Scrolls a container's children by drag, wheel or focus and draws them clipped to its rectangle.
 * HandleInput moves wantedOffset and gives scrollVelocity a push; Update pulls shownOffset after
 * the target like a damped spring, then ApplyScroll turns it into contentOffset, lays the children
 * out and marks those outside as culled for Draw. The flag manualScroll decides who sets the
 * target: drag and wheel raise it, and focus navigation clears it so that the focused child is
 * scrolled into view again.
 */
#include "Framework/Code/Common/UI/ScrollArea.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "Framework/Code/Common/Graphics/PixelGrid.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScissorClip.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

namespace qrn {

namespace {

// Strict comparisons: rectangles that merely touch along an edge do not overlap.
bool Overlaps(const fpRect& area, const fpRect& child)
{
    return area.x < child.x + child.width && area.y < child.y + child.height && area.x + area.width > child.x &&
           area.y + area.height > child.y;
}

// The children [begin, end) that may overlap the area along one axis.
struct ChildSpan
{
    size_t begin = 0;
    size_t end = 0;
};

// Found by binary search when the children's leading and trailing edges along the axis both run
// in list order (a list laid out top to bottom); nothing otherwise, and for non-finite edges.
std::optional<ChildSpan> SortedSpan(const std::vector<std::shared_ptr<MenuItem>>& children, const fpRect& area,
                                    float fpRect::*start, float fpRect::*size)
{
    constexpr float kLowest = -std::numeric_limits<float>::infinity();
    float lastStart = kLowest;
    float lastEnd = kLowest;
    for (const std::shared_ptr<MenuItem>& child : children) {
        const float from = child->screenRect.*start;
        const float to = from + child->screenRect.*size;
        // Written so that NaN fails too.
        if (!(from >= lastStart && to >= lastEnd))
            return std::nullopt;
        lastStart = from;
        lastEnd = to;
    }
    // The same sums and strict comparisons as Overlaps.
    const float low = area.*start;
    const float high = low + area.*size;
    // With an area from 30 to 60 and children 20 high at 0, 20, 40, 60 and 80, the first whose end
    // passes 30 is child 1, and child 3 at 60 is the first not to start before 60: the span is [1,
    // 3). The searches are valid because the loop above proved both edges sorted.
    const auto first = std::partition_point(children.begin(), children.end(), [&](const auto& child) {
        return !(low < child->screenRect.*start + child->screenRect.*size);
    });
    const auto last =
        std::partition_point(first, children.end(), [&](const auto& child) { return high > child->screenRect.*start; });
    return ChildSpan{static_cast<size_t>(first - children.begin()), static_cast<size_t>(last - children.begin())};
}

bool Contains(const fpRect& r, float x, float y)
{
    // Right and bottom edges are excluded, so a point on the border of two adjoining rectangles
    // belongs to one of them.
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// Keeps the gestures of a drag from pressing the children under the pointer.
void ClearPointerButtons(UserInput& input)
{
    // Position and wheel stay as they are, since HandleInput still reads them after this call.
    input.pointerActive = false;
    input.held = false;
    input.pointerDown = false;
    input.pointerPressed = false;
    input.pointerReleased = false;
    input.tapped = false;
    input.doubleTapped = false;
}

} // namespace

ScrollArea::ScrollArea(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
                       const SpriteRef& sprite_)
    : MenuItem(components_, parent_, description, sprite_, 0)
{
    ResetScrollState();
}

ScrollArea::ScrollArea(const fpRect& rect, MenuComponents* components_, MenuItem* parent_)
    : MenuItem(rect, components_, parent_, MenuItemDescription(), SpriteRef())
{
    ResetScrollState();
}

std::shared_ptr<ScrollArea> ScrollArea::ScrollArea_Rect(const fpRect& rect, MenuComponents* components,
                                                        MenuItem* parent)
{
    // Made as a shared object so that weak_from_this in HandleInput and Update can lock it.
    return std::make_shared<ScrollArea>(rect, components, parent);
}

ScrollArea::~ScrollArea()
{
    // The navigator was given a pointer to this area, so it goes first, while the area's members
    // still exist.
    navigator.reset();
}

void ScrollArea::ResetScrollState()
{
    // Both constructors end here. The factors let drag and wheel scroll vertically and not
    // horizontally until they are changed, and the new navigator replaces any earlier one along
    // with its focus.
    wantedOffset = shownOffset = scrollVelocity = fpVector2(0.0f, 0.0f);
    scrollFactorX = 0.0f;
    scrollFactorY = 1.0f;
    inputLocked = drawFocusedLast = manualScroll = dragActive = false;
    navigator = std::make_unique<FocusNavigator>(this, FocusNavigator::kMenuFlags);
}

bool ScrollArea::HandleInput(UserInput& input)
{
    // Holds the area alive until the method returns, even if a child's handler drops the last
    // other owner. Empty if no shared pointer owns the area.
    const std::shared_ptr<MenuItem> self = weak_from_this().lock();
    if (inputLocked || !input.dragging) {
        dragActive = false;
    } else if (dragActive) {
        manualScroll = true;
        const float dx = scrollFactorX * input.pointerDeltaX;
        const float dy = scrollFactorY * input.pointerDeltaY;
        // The offset runs against the pointer: dragging down by 10 at factor 1 lowers the target
        // by 10, so the content moves down with the finger. The velocity gets a push of -20 on
        // top.
        wantedOffset.x -= dx;
        wantedOffset.y -= dy;
        scrollVelocity.x -= 2.0f * dx;
        scrollVelocity.y -= 2.0f * dy;
        ClearPointerButtons(input);
    }
    const float wheel = input.wheel;
    if (!inputLocked && wheel != 0.0f && Contains(screenRect, input.pointerX, input.pointerY)) {
        manualScroll = true;
        scrollVelocity.x -= kScrollWheelKick * scrollFactorX * wheel;
        scrollVelocity.y -= kScrollWheelKick * scrollFactorY * wheel;
        wantedOffset.x -= kScrollWheelDistance * scrollFactorX * wheel;
        wantedOffset.y -= kScrollWheelDistance * scrollFactorY * wheel;
    }

    bool used = false;
    // The focused child gets the input first, then the navigator, then the remaining children; the
    // first to use it ends the chain. When the navigator uses it, the view follows the focus
    // again.
    if (const std::shared_ptr<MenuItem> focused = navigator->GetFocused(); focused && focused->HandleInput(input)) {
        used = true;
    } else if (navigator->HandleInput(input)) {
        manualScroll = false;
        used = true;
    } else if (!hidden) {
        used = ForwardInput(input);
    }

    // The drag scrolls from the next event on.
    if (!inputLocked && !dragActive && input.dragging && Contains(screenRect, input.dragStartX, input.dragStartY))
        dragActive = true;
    return used;
}

void ScrollArea::Update(const FrameParams& params)
{
    if (hidden)
        return;
    const std::shared_ptr<MenuItem> self = weak_from_this().lock();
    // The navigator goes first, so that the target is computed from the current focus and the
    // spring then works with this frame's target.
    navigator->Update();
    ScrollToFocused();

    const float dt = params.step;
    const fpVector2 d(wantedOffset.x - shownOffset.x, wantedOffset.y - shownOffset.y);
    scrollVelocity.x += d.x * dt * kScrollSpringStiffness;
    scrollVelocity.y += d.y * dt * kScrollSpringStiffness;
    // Raising the factor to dt makes the damping independent of the frame rate: two half steps
    // multiply to the same factor as one whole step.
    const float damping = std::pow(kScrollDampingPerSecond, dt);
    scrollVelocity.x *= damping;
    scrollVelocity.y *= damping;
    // Close and slow enough: settle on the target rather than creep towards it.
    const float m = kPixelGridScale > 1.0f ? kPixelGridScale : 1.0f;
    const float distance2 = d.x * d.x + d.y * d.y;
    const float speed2 = scrollVelocity.x * scrollVelocity.x + scrollVelocity.y * scrollVelocity.y;
    // Compared as squares to save the roots: with m = 1 the area settles within 1 unit of the
    // target at a speed of at most 3 units per second. Both must hold, or a fast pass over the
    // target would stop dead.
    if (distance2 <= m * m && speed2 <= 9.0f * m * m) {
        shownOffset = wantedOffset;
        scrollVelocity = fpVector2(0.0f, 0.0f);
    } else {
        shownOffset.x += scrollVelocity.x * dt;
        shownOffset.y += scrollVelocity.y * dt;
    }
    ApplyScroll();
    MenuItem::Update(params);
}

void ScrollArea::ApplyScroll()
{
    // Just the applied offset is snapped. shownOffset keeps its fraction, so slow movement adds up
    // over frames instead of being rounded away.
    const fpVector2 snapped = SnapToPixel(shownOffset);
    contentOffset = fpVector2(-snapped.x, -snapped.y);
    LayoutSubtree();
    // Comes after the layout because culling reads the children's screen rectangles.
    CullChildren();
}

void ScrollArea::CullChildren()
{
    const size_t n = children.size();
    // Tries a vertical list, then a horizontal one; when neither is sorted, the span is all
    // children. The span covers a single axis, so Overlaps still decides for each child inside it.
    std::optional<ChildSpan> sorted = SortedSpan(children, screenRect, &fpRect::y, &fpRect::height);
    if (!sorted)
        sorted = SortedSpan(children, screenRect, &fpRect::x, &fpRect::width);
    const ChildSpan span = sorted.value_or(ChildSpan{0, n});
    for (size_t i = 0; i < n; ++i) {
        MenuItem& child = *children[i];
        child.culled = i < span.begin || i >= span.end || !Overlaps(screenRect, child.screenRect);
    }
}

fpRect ScrollArea::Unscrolled(const MenuItem& child) const
{
    // Gives the place the child would have at offset zero: at screen y -30 with contentOffset.y
    // -40 it is 10. Targets and range computed from it do not shift while the scroll is moving.
    return fpRect(child.screenRect.x - contentOffset.x, child.screenRect.y - contentOffset.y, child.screenRect.width,
                  child.screenRect.height);
}

void ScrollArea::ScrollToFocused()
{
    if (!manualScroll) {
        if (const std::shared_ptr<MenuItem> focused = navigator->GetFocused()) {
            // Visibility is judged at the current screen position, the target from the unscrolled
            // one. For an area from 100 to 300 and a child from 350 to 390 at offset 0, the target
            // becomes 390 - 300 = 90. A child already in view leaves the target alone.
            const fpRect& c = focused->screenRect;
            const fpRect u = Unscrolled(*focused);
            const fpRect& a = screenRect;
            // A child larger than the area shows its bottom or right edge.
            if (c.y < a.y)
                wantedOffset.y = u.y - a.y;
            if (c.y + c.height > a.y + a.height)
                wantedOffset.y = u.y + c.height - (a.y + a.height);
            if (c.x < a.x)
                wantedOffset.x = u.x - a.x;
            if (c.x + c.width > a.x + a.width)
                wantedOffset.x = u.x + c.width - (a.x + a.width);
        }
    }
    // Clamped in manual mode too, so neither drag nor wheel can leave the target outside the
    // content, also after children were removed.
    const ScrollRange range = GetScrollRange();
    wantedOffset.x = std::min(std::max(wantedOffset.x, range.minimum.x), range.maximum.x);
    wantedOffset.y = std::min(std::max(wantedOffset.y, range.minimum.y), range.maximum.y);
}

ScrollRange ScrollArea::GetScrollRange() const
{
    ScrollRange range;
    if (children.empty())
        return range;
    constexpr float kLargest = std::numeric_limits<float>::max();
    float left = kLargest;
    float top = kLargest;
    float right = -kLargest;
    float bottom = -kLargest;
    for (const std::shared_ptr<MenuItem>& child : children) {
        const fpRect u = Unscrolled(*child);
        left = std::min(left, u.x);
        top = std::min(top, u.y);
        right = std::max(right, u.x + u.width);
        bottom = std::max(bottom, u.y + u.height);
    }
    const fpRect& a = screenRect;
    // For an area from 100 to 300 and content from 80 to 400, the minimum is -20 and the maximum
    // -20 + (320 - 200) = 100. Content no larger than the area gives equal limits, which pins the
    // offset.
    range.minimum = fpVector2(std::min(left - a.x, 0.0f), std::min(top - a.y, 0.0f));
    range.maximum = fpVector2(range.minimum.x + std::max(0.0f, (right - left) - a.width),
                              range.minimum.y + std::max(0.0f, (bottom - top) - a.height));
    return range;
}

void ScrollArea::JumpToFocused()
{
    // Cleared first, since ScrollToFocused ignores the focus in manual mode. The children move
    // when ApplyScroll next runs, in Update.
    manualScroll = false;
    ScrollToFocused();
    shownOffset = wantedOffset;
    scrollVelocity = fpVector2(0.0f, 0.0f);
}

void ScrollArea::Draw(RenderContext& context)
{
    if (hidden || culled)
        return;
    QuadBatch* quads = context.quadBatch;
    const std::vector<ScreenView>& views = GetScreenViews();
    if (quads == nullptr || context.viewIndex < 0 || static_cast<size_t>(context.viewIndex) >= views.size())
        return;
    // Earlier quads must not be clipped.
    quads->Flush();
    std::shared_ptr<MenuItem> last;
    if (drawFocusedLast) {
        last = navigator->GetFocused();
        if (last && last->hidden)
            last.reset();
        if (last)
            last->hidden = true;
    }
    {
        const ScissorClip clip(ToScissorRect(views[static_cast<size_t>(context.viewIndex)], screenRect));
        quads->Begin(Matrix4::Identity(), quads->blendMode);
        DrawOwnSprite(context);
        // A culled child lies wholly outside the clip: it costs a flag test, not a call.
        for (const std::shared_ptr<MenuItem>& child : children)
            if (!child->hidden && !child->culled)
                child->Draw(context);
        if (last) {
            last->hidden = false;
            last->Draw(context);
        }
        // Must happen before the clip's scope ends, or the collected quads would be drawn without
        // it.
        quads->Flush();
    }
    quads->Begin(Matrix4::Identity(), quads->blendMode);
}

} // namespace qrn
