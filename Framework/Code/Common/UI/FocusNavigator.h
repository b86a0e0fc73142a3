#pragma once

#include <cstdint>
#include <memory>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class MenuItem;
struct UserInput;

// Which child of a container has the focus, and how the menu directions move it to the
// geometrically nearest focusable sibling. Only the index is kept, never the child: a child that
// is removed or can no longer take the focus simply counts as nothing focused.
class FocusNavigator
{
public:
    enum Flags : int32_t
    {
        kAutoFocus = 1,           // Update focuses the first focusable child when nothing is focused
        kWrapHorizontal = 2,      // left/right may jump to the farthest child behind on the same row
        kWrapVertical = 4,        // up/down likewise on the same column
        kLineFirstHorizontal = 8, // left/right prefer that wrap to a child off the row
        kLineFirstVertical = 16,  // up/down likewise
        kMenuFlags = kAutoFocus | kWrapHorizontal | kWrapVertical,
    };

    // The container owns the navigator and outlives it.
    FocusNavigator(MenuItem* container, int32_t flags);

    std::shared_ptr<MenuItem> GetFocused() const;
    // False, with nothing focused, when the item is not a direct child.
    bool SetFocus(const std::shared_ptr<MenuItem>& child);
    void ClearFocus();
    // False, changing nothing, when no child can take the focus.
    bool FocusFirst();
    // Adopts a child that took the focus by itself and passes on a focus that went stale.
    void Update();
    // "menu_accept" activates the focused child; the four directions move the focus.
    bool HandleInput(const UserInput& input);
    // Direction in whole steps; up is towards smaller y.
    bool Move(int32_t dx, int32_t dy);
    // The sibling the focus goes to from `from` in that direction, or empty.
    std::shared_ptr<MenuItem> FindNearest(const MenuItem& from, const fpVector2& direction, int32_t flags) const;

    int32_t GetFlags() const { return flags_; }
    int32_t GetFocusedIndex() const { return focusedIndex_; }

private:
    int32_t flags_;
    MenuItem* container_;
    int32_t focusedIndex_ = -1;
};

} // namespace qrn
