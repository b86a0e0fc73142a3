#pragma once
// The geometric part of a UI item: a rectangle placed inside its parent by an anchor and
// edge-stretch rules, and the list of children it owns.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <boost/core/noncopyable.hpp>

#include "Framework/Code/Common/Core/Alignment.h"
#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

// Edges that follow the parent's growth (each by half of it); combine with |.
enum SurfaceStretch : int32_t
{
    kStretchNone = 0,
    kStretchWest = 1,
    kStretchNorth = 2,
    kStretchEast = 4,
    kStretchSouth = 8,
    kStretchAll = 15,
};

// Rectangle components closer than this count as unchanged.
constexpr float kSurfaceRectEpsilon = 1e-5f;

inline bool NearlyEqualRects(const fpRect& a, const fpRect& b)
{
#if defined(__SSE__)
    // All four components in one compare: every item a layout pass visits asks this first, and
    // most rectangles did not change.
    static_assert(sizeof(fpRect) == 4 * sizeof(float));
    const __m128 difference = _mm_sub_ps(_mm_loadu_ps(&a.x), _mm_loadu_ps(&b.x));
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), difference);
    return _mm_movemask_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(kSurfaceRectEpsilon))) == 0xF;
#else
    return std::fabs(a.x - b.x) < kSurfaceRectEpsilon && std::fabs(a.y - b.y) < kSurfaceRectEpsilon &&
           std::fabs(a.width - b.width) < kSurfaceRectEpsilon && std::fabs(a.height - b.height) < kSurfaceRectEpsilon;
#endif
}

// Where the parent puts an item: the origin its layout rectangle is relative to and how much
// the stretched edges add to its size.
struct SurfacePlacement
{
    fpVector2 origin;
    float dw = 0.0f;
    float dh = 0.0f;
};

template <class T>
class Surface;

// A walk over an item's children that may run callbacks, which may change the list or drop
// items. It reads the live list until the first change made through AddChild,
// RemoveFromParent or RemoveAllChildren; that change first copies the list into every walk over
// it, and the walk goes on over the copy, which keeps the items alive to its end. A pass that
// changes nothing so copies nothing and counts no references.
template <class T>
class SurfaceChildWalk : private boost::noncopyable
{
public:
    explicit SurfaceChildWalk(Surface<T>& owner) : owner_(owner), outer_(owner.activeWalk_)
    {
        owner.activeWalk_ = this;
    }
    ~SurfaceChildWalk() { owner_.activeWalk_ = outer_; }

    // The children as they were when the walk began.
    size_t Size() const { return saved_ ? saved_->size() : owner_.children.size(); }
    T& At(size_t index) const { return saved_ ? *(*saved_)[index] : *owner_.children[index]; }

private:
    friend class Surface<T>;

    Surface<T>& owner_;
    SurfaceChildWalk* outer_;
    std::optional<std::vector<std::shared_ptr<T>>> saved_;
};

template <class T>
class Surface : public std::enable_shared_from_this<T>, private boost::noncopyable
{
public:
    explicit Surface(const fpRect& rect) : designRect(rect), layoutRect(rect) { LayoutSubtree(); }
    virtual ~Surface() = default;

    // The overridable layout step; T runs LayoutSubtree from it.
    virtual void Layout() {}

    void AddChild(const std::shared_ptr<T>& child);
    // Leaves the parent's list (the item must live in a shared reference).
    void RemoveFromParent();
    // Places the item so that its screen rectangle becomes exactly the one given. The test
    // stays inline: most calls find the rectangle unchanged.
    void SetRect(const fpRect& rect)
    {
        if (!NearlyEqualRects(rect, screenRect))
            PlaceExactly(rect);
    }
    // A new authored rectangle, still relative to the anchor origin.
    void SetRectUnanchored(const fpRect& rect);
    void SetPositionUnanchored(const fpVector2& position);

    // A SurfaceChildWalk over the children is under way; it keeps the children alive through
    // any change of the list.
    bool IsWalkingChildren() const { return activeWalk_ != nullptr; }
    // Called before the list of children changes: the walks keep their copy and the item and its
    // ancestors count a new subtree revision.
    void KeepChildrenForWalks();
    // Counts the changes of the children lists in this item's subtree; a plan derived from the
    // subtree's shape holds while it is unchanged. Starts at 1.
    uint64_t SubtreeRevision() const { return subtreeRevision_; }

    // The origin and stretch the parent gives this item now.
    SurfacePlacement ComputePlacement() const;
    // Places this item and then its whole subtree from the current rectangles.
    void LayoutSubtree();

    std::vector<std::shared_ptr<T>> children; // draw order
    T* parent = nullptr;                      // not owning; null for a root
    int32_t stretch = kStretchNone;           // SurfaceStretch bits
    int32_t anchor = 0;                       // Alignment value; outside 0..7 acts as nw
    fpRect designRect;                        // as authored; children measure growth against it
    fpRect layoutRect;                        // relative to the anchor origin, before stretching
    fpVector2 contentOffset{0.0f, 0.0f};      // moves every child (scrolling)
    fpVector2 accumulatedOffset{0.0f, 0.0f};  // own content offset plus the parent's accumulated one

private:
    friend class SurfaceChildWalk<T>;

    T& Self() { return static_cast<T&>(*this); }
    void PlaceExactly(const fpRect& rect);

    SurfaceChildWalk<T>* activeWalk_ = nullptr; // the innermost walk over the children
    uint64_t subtreeRevision_ = 1;

public:
    // Absolute, the output of the layout. Declared last, beside the fields of the derived item
    // that every walk over the tree reads with it: the walks are bound by the lines they touch.
    fpRect screenRect;
};

template <class T>
void Surface<T>::KeepChildrenForWalks()
{
    for (SurfaceChildWalk<T>* walk = activeWalk_; walk != nullptr; walk = walk->outer_)
        if (!walk->saved_)
            walk->saved_.emplace(children);
    for (Surface* item = this; item != nullptr; item = item->parent)
        ++item->subtreeRevision_;
}

template <class T>
void Surface<T>::AddChild(const std::shared_ptr<T>& child)
{
    if (!child)
        return;
    KeepChildrenForWalks();
    children.push_back(child);
    if (child->parent != &Self()) {
        child->parent = &Self();
        child->Layout();
    }
}

template <class T>
void Surface<T>::RemoveFromParent()
{
    if (parent == nullptr)
        return;
    // Keeps the item alive until it has laid itself out as a root.
    const std::shared_ptr<T> self = this->shared_from_this();
    std::vector<std::shared_ptr<T>>& list = parent->children;
    parent->KeepChildrenForWalks();
    const auto it = std::find(list.begin(), list.end(), self);
    if (it != list.end())
        list.erase(it);
    parent = nullptr;
    self->Layout();
}

template <class T>
SurfacePlacement Surface<T>::ComputePlacement() const
{
    SurfacePlacement placement;
    if (parent == nullptr)
        return placement;
    const fpRect& parentScreen = parent->screenRect;
    const fpRect& parentDesign = parent->designRect;
    const float dW = static_cast<float>(double(parentScreen.width) - double(parentDesign.width));
    const float dH = static_cast<float>(double(parentScreen.height) - double(parentDesign.height));
    float ax = 0.0f;
    float ay = 0.0f;
    switch (anchor) {
    case 0:
        ax = dW / 2;
        ay = dH / 2;
        break;
    case 1:
        ax = dW / 2;
        break;
    case 2:
        ax = dW;
        break;
    case 3:
        ax = dW;
        ay = dH / 2;
        break;
    case 4:
        ax = dW;
        ay = dH;
        break;
    case 5:
        ax = dW / 2;
        ay = dH;
        break;
    case 6:
        ay = dH;
        break;
    case 7:
        ay = dH / 2;
        break;
    default:
        break;
    }
    float dw = 0.0f;
    float dh = 0.0f;
    if (stretch & kStretchEast) {
        const float right = static_cast<float>(double(static_cast<float>(double(ax) + dw)) + double(dW) / 2);
        dw = right - ax;
    }
    if (stretch & kStretchNorth) {
        const float top = static_cast<float>(double(ay) - double(dH) / 2);
        dh = static_cast<float>(double(ay) - top + dh);
        ay = top;
    }
    if (stretch & kStretchWest) {
        const float left = static_cast<float>(double(ax) - double(dW) / 2);
        dw = static_cast<float>(double(ax) - left + dw);
        ax = left;
    }
    if (stretch & kStretchSouth) {
        const float bottom = static_cast<float>(double(static_cast<float>(double(ay) + dh)) + double(dH) / 2);
        dh = bottom - ay;
    }
    placement.origin.x =
        static_cast<float>(double(parent->contentOffset.x) + static_cast<float>(double(parentScreen.x) + ax));
    placement.origin.y =
        static_cast<float>(double(parent->contentOffset.y) + static_cast<float>(double(parentScreen.y) + ay));
    placement.dw = dw;
    placement.dh = dh;
    return placement;
}

template <class T>
void Surface<T>::LayoutSubtree()
{
    const SurfacePlacement placement = ComputePlacement();
    screenRect = fpRect(static_cast<float>(double(layoutRect.x) + placement.origin.x),
                        static_cast<float>(double(layoutRect.y) + placement.origin.y),
                        static_cast<float>(double(layoutRect.width) + placement.dw),
                        static_cast<float>(double(layoutRect.height) + placement.dh));
    accumulatedOffset = contentOffset;
    if (parent != nullptr) {
        accumulatedOffset.x += parent->accumulatedOffset.x;
        accumulatedOffset.y += parent->accumulatedOffset.y;
    }
    for (const std::shared_ptr<T>& child : children)
        child->LayoutSubtree();
}

template <class T>
void Surface<T>::PlaceExactly(const fpRect& rect)
{
    const SurfacePlacement placement = ComputePlacement();
    layoutRect = fpRect(static_cast<float>(double(rect.x) - placement.origin.x),
                        static_cast<float>(double(rect.y) - placement.origin.y),
                        static_cast<float>(double(rect.width) - placement.dw),
                        static_cast<float>(double(rect.height) - placement.dh));
    LayoutSubtree();
    if (screenRect != rect) {
        // Float rounding on the way back left it a hair off; the children follow the exact one.
        screenRect = rect;
        for (const std::shared_ptr<T>& child : children)
            child->LayoutSubtree();
    }
}

template <class T>
void Surface<T>::SetRectUnanchored(const fpRect& rect)
{
    if (NearlyEqualRects(rect, layoutRect))
        return;
    designRect = rect;
    layoutRect = rect;
    LayoutSubtree();
}

template <class T>
void Surface<T>::SetPositionUnanchored(const fpVector2& position)
{
    SetRectUnanchored(fpRect(position.x, position.y, layoutRect.width, layoutRect.height));
}

} // namespace qrn
