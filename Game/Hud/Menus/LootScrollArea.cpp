/*
 * Scrolls the loot row and keeps scroll position and focus in step. During a drag the position
 * chooses the focused item; otherwise ScrollToFocused lets the focused item choose the position.
 * lastScrolledIndex remembers the item the row last moved for, so an unchanged focus does not move
 * it again.
 */
#include "Game/Hud/Menus/LootScrollArea.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Input/UserInput.h"

namespace qrn {

LootScrollArea::LootScrollArea(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
                               const SpriteRef& sprite_)
    : ScrollArea(components_, parent_, description, sprite_)
{
    scrollFactorX = kAcrossFactor;
    scrollFactorY = kDownFactor;
}

LootScrollArea::~LootScrollArea() = default;

int32_t LootScrollArea::IndexNearScroll(float scrollX) const
{
    const auto n = static_cast<int32_t>(children.size());
    // One item has no spacing to divide by: it is the nearest.
    if (n < 2)
        return 0;
    const float span = children.back()->layoutRect.x - children.front()->layoutRect.x;
    // Half the average spacing. With three items 400 apart it is 200: a scroll of 500 is 2 whole
    // steps and gives item 1, while 600 is 3 steps and gives item 2.
    const float half = span / (2.0f * static_cast<float>(n - 1));
    if (!(half > 0.0f))
        return 0;
    const float steps = std::trunc(scrollX / half);
    // Far outside the row (or not a number): the nearest end.
    if (!(steps > -1.0f))
        return 0;
    if (steps >= static_cast<float>(2 * n))
        return n - 1;
    return std::clamp((static_cast<int32_t>(steps) + 1) / 2, 0, n - 1);
}

bool LootScrollArea::HandleInput(UserInput& input)
{
    const std::shared_ptr<MenuItem> self = weak_from_this().lock();
    // Read before the base class handles the input, which may change the flag.
    const bool wasDragging = dragActive;
    const bool used = ScrollArea::HandleInput(input);
    if (children.empty() || !wasDragging)
        return used;
    if (input.pointerReleased || !input.dragging) {
        dragActive = false;
        // Forgetting the index lets the next call scroll although the focus is unchanged, so the
        // row settles on the focused item.
        lastScrolledIndex = kNoIndex;
        ScrollToFocused();
        return used;
    }
    const int32_t index = IndexNearScroll(wantedOffset.x);
    lastScrolledIndex = index;
    navigator->SetFocus(children[static_cast<size_t>(index)]);
    return used;
}

void LootScrollArea::ScrollToFocused()
{
    if (children.empty())
        return;
    const float first = children.front()->layoutRect.x;
    const float last = children.back()->layoutRect.x;
    const int32_t index = navigator->GetFocusedIndex();
    if (index >= 0 && static_cast<size_t>(index) < children.size() && index != lastScrolledIndex && !dragActive) {
        lastScrolledIndex = index;
        wantedOffset.x = children[static_cast<size_t>(index)]->layoutRect.x - first;
        wantedOffset.y = 0.0f;
        shownOffset.y = 0.0f;
        scrollVelocity.y = 0.0f;
    }
    // Also limits a dragged position to the row; the inner max keeps the upper bound from falling
    // below 0, which clamp requires.
    wantedOffset.x = std::clamp(wantedOffset.x, 0.0f, std::max(last - first, 0.0f));
}

void LootScrollArea::ApplyScroll()
{
    // The content moves against the scroll, with the shake added on top.
    contentOffset = fpVector2(shakeOffset.x - shownOffset.x, shakeOffset.y - shownOffset.y);
    LayoutSubtree();
    CullChildren();
}

} // namespace qrn
