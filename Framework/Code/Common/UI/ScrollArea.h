#pragma once
// An item whose children may be larger than itself: they move by a damped spring that pointer
// drags, the wheel and the focus drive, draw clipped to the area, and the ones wholly outside it
// are culled. The area runs its own focus over its children.

#include <memory>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/UI/FocusNavigator.h"
#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

// Spring stiffness per second squared pulling the shown offset towards the wanted one.
inline constexpr float kScrollSpringStiffness = 140.0f;
// The share of the velocity left after one second.
inline constexpr float kScrollDampingPerSecond = 5e-7f;
// One wheel notch: the wanted offset moves this far and the velocity gets the kick.
inline constexpr float kScrollWheelDistance = 100.0f;
inline constexpr float kScrollWheelKick = 150.0f;

// The offsets the area may scroll to, both ends included.
struct ScrollRange
{
    fpVector2 minimum;
    fpVector2 maximum;
};

class ScrollArea : public MenuItem
{
public:
    ScrollArea(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
               const SpriteRef& sprite);
    // No layout sprite: the owner gives the rectangle and adds the children.
    ScrollArea(const fpRect& rect, MenuComponents* components, MenuItem* parent);
    static std::shared_ptr<ScrollArea> ScrollArea_Rect(const fpRect& rect, MenuComponents* components,
                                                       MenuItem* parent);
    ~ScrollArea() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;
    // Moves the children by the shown offset and culls those outside the area.
    virtual void ApplyScroll();
    // Sets the wanted offset so that the focused child shows whole, unless the user scrolled.
    virtual void ScrollToFocused();

    ScrollRange GetScrollRange() const;
    // Shows the focused child at once, without gliding.
    void JumpToFocused();
    FocusNavigator& GetNavigator() { return *navigator; }

    fpVector2 wantedOffset{0.0f, 0.0f};
    fpVector2 shownOffset{0.0f, 0.0f};
    fpVector2 scrollVelocity{0.0f, 0.0f};
    float scrollFactorX = 0.0f;
    float scrollFactorY = 1.0f;
    bool inputLocked = false;
    bool drawFocusedLast = false;
    bool manualScroll = false; // the user scrolled; the focus is not followed
    bool dragActive = false;
    std::unique_ptr<FocusNavigator> navigator;

protected:
    // Sets every child's culled flag.
    void CullChildren();

private:
    void ResetScrollState();
    // A child's rectangle as it would be without this area's scrolling.
    fpRect Unscrolled(const MenuItem& child) const;
};

} // namespace qrn
