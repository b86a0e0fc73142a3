#pragma once
// The loot menu's row ("lootscrollarea"): wheel and drag scroll it sideways only, the item nearest
// the dragged position takes the focus, and the focused item is scrolled to the row's left edge.
// The menu shakes its content through the shake offset.
#include <cstdint>

#include "Framework/Code/Common/UI/ScrollArea.h"

namespace qrn {

class LootScrollArea : public ScrollArea
{
public:
    // Wheel and drag move the row at these factors of the input.
    static constexpr float kAcrossFactor = 1.25f;
    static constexpr float kDownFactor = 0.0f;
    static constexpr int32_t kNoIndex = -1;

    LootScrollArea(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
                   const SpriteRef& sprite);
    ~LootScrollArea() override;

    bool HandleInput(UserInput& input) override;
    void ApplyScroll() override;
    void ScrollToFocused() override;

    // The item a drag to that scroll position focuses: the nearest one, counting the items evenly
    // spread between the first and the last.
    int32_t IndexNearScroll(float scrollX) const;

    fpVector2 shakeOffset{0.0f, 0.0f};
    int32_t lastScrolledIndex = kNoIndex;
};

} // namespace qrn
