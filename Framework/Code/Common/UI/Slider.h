#pragma once
// A button with a value from 0 to 1 along the two-point shape "range" of its sprite. The pointer
// drags the value; activating the slider grabs it, and then the direction actions step it.

#include <cstdint>
#include <functional>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/UI/Button.h"

namespace qrn {

enum class SliderOrientation : int32_t
{
    Horizontal = 0,
    Vertical = 1,
    None = 2, // the direction actions do not step
};

class Slider : public Button
{
public:
    Slider(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
           const SpriteRef& sprite);
    ~Slider() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    // Leaving the focus also leaves grab mode.
    void OnUnfocus() override;
    // Enters or leaves grab mode.
    void OnActivate() override;
    // Reads the track from the sprite's "range"; a point at (0, 0) without one.
    void UpdateRange();

    SliderOrientation orientation = SliderOrientation::None;
    float stepSize = 0.1f;
    std::function<void(float)> onValueChanged;
    bool pointerMode = false; // no grab mode: focus ends when the pointer lets go
    MenuItem* knob = nullptr; // the child "knob"; the child list owns it
    fpVector2 trackStart{0.0f, 0.0f};
    fpVector2 trackEnd{0.0f, 0.0f};
    float value = 0.0f;

private:
    // Stores and reports a new value; false when it is the same.
    bool SetValue(float newValue);
    void PlaceKnob();
};

} // namespace qrn
