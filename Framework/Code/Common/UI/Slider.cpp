/*
 * Turns pointer drags and direction actions into a value from 0 to 1 and keeps the knob child at
 * the matching point of the track. HandleInput picks the new value, by steps while grabbed or by
 * projecting the pointer while pressed, and passes it to SetValue, which stores and reports real
 * changes. Update then re-reads the track from the sprite and derives the knob's place from the
 * value, so the knob itself holds no state.
 */
#include "Framework/Code/Common/UI/Slider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Framework/Code/Common/Audio/SoundPlayer.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/MenuActions.h"
#include "Framework/Code/Common/UI/MenuComponents.h"

namespace qrn {

namespace {

// A track whose direction is this close to an axis runs along it.
constexpr float kAxisAlignedComponent = 0.9f;

} // namespace

Slider::Slider(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
               const SpriteRef& sprite_)
    : Button(components_, parent_, description, sprite_)
{
    knob = FindChild("knob");
    UpdateRange();
    const float dx = trackEnd.x - trackStart.x;
    const float dy = trackEnd.y - trackStart.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0.0f) {
        // The direction is normalised first, so the test depends on slope and not on track length.
        // A track along (100, 20) gives 0.98 and is horizontal; a diagonal gives 0.71 on both axes
        // and stays None.
        if (std::fabs(dx / length) > kAxisAlignedComponent)
            orientation = SliderOrientation::Horizontal;
        else if (std::fabs(dy / length) > kAxisAlignedComponent)
            orientation = SliderOrientation::Vertical;
    }
}

Slider::~Slider()
{
    onValueChanged = nullptr;
}

void Slider::UpdateRange()
{
    std::vector<fpVector2> points;
    if (sprite && sprite.sprite->GetShapePoints("range", points, true, true) && points.size() == 2) {
        trackStart = points[0];
        trackEnd = points[1];
        return;
    }
    trackStart = trackEnd = fpVector2(0.0f, 0.0f);
}

void Slider::OnUnfocus()
{
    focused = false;
    toggled = false;
}

void Slider::OnActivate()
{
    toggled = !toggled;
    if (!activateSound.empty() && components != nullptr && components->sound != nullptr)
        components->sound->Play(activateSound, 0, fpVector3(0.0f, 0.0f, 0.0f), 1.0f, 1.0f);
}

bool Slider::SetValue(float newValue)
{
    if (newValue == value)
        return false;
    value = newValue;
    if (onValueChanged) {
        // The callback runs from a copy, so it may replace or clear onValueChanged without
        // destroying the function being executed.
        const std::function<void(float)> callback = onValueChanged;
        callback(newValue);
    }
    return true;
}

bool Slider::HandleInput(UserInput& input)
{
    // Holds a reference for the whole call, since the value callback may drop the slider from its
    // parent while members are still read below.
    const std::shared_ptr<MenuItem> self = weak_from_this().lock();
    if (toggled) {
        if (IsMenuCancel(input)) {
            OnActivate();
            return true;
        }
        float step = 0.0f;
        if (orientation == SliderOrientation::Horizontal)
            step = IsMenuLeft(input) ? -stepSize : IsMenuRight(input) ? stepSize : 0.0f;
        else if (orientation == SliderOrientation::Vertical)
            step = IsMenuUp(input) ? -stepSize : IsMenuDown(input) ? stepSize : 0.0f;
        if (step != 0.0f) {
            // Clamping makes the last step shorter: 0.95 plus 0.1 becomes 1. A further step
            // changes nothing and plays no sound, yet the input still counts as used.
            const bool changed = SetValue(std::clamp(value + step, 0.0f, 1.0f));
            if (changed && !activateSound.empty() && components != nullptr && components->sound != nullptr)
                components->sound->Play(activateSound, 0, fpVector3(0.0f, 0.0f, 0.0f), 1.0f, 1.0f);
            return true;
        }
    }
    const bool used = Button::HandleInput(input);
    if (pressed) {
        // Projects the pointer onto the track and divides by the squared length. With a track from
        // (100, 50) to (300, 50), a pointer at x 150 gives 50 * 200 / 40000 = 0.25, whatever its
        // y. A track of zero length gives 0.
        const float tx = trackEnd.x - trackStart.x;
        const float ty = trackEnd.y - trackStart.y;
        const float length2 = tx * tx + ty * ty;
        float t = 0.0f;
        if (length2 > 0.0f)
            t = std::clamp(((input.pointerX - trackStart.x) * tx + (input.pointerY - trackStart.y) * ty) / length2,
                           0.0f, 1.0f);
        SetValue(t);
        // An enclosing scroll area must not scroll with the knob.
        input.dragging = false;
    } else if (pointerMode) {
        OnUnfocus();
    }
    return used;
}

void Slider::PlaceKnob()
{
    const fpVector2 centre(trackStart.x + (trackEnd.x - trackStart.x) * value,
                           trackStart.y + (trackEnd.y - trackStart.y) * value);
    const fpRect& current = knob->screenRect;
    knob->PlaceOnScreen(
        fpRect(centre.x - current.width * 0.5f, centre.y - current.height * 0.5f, current.width, current.height));
}

void Slider::Update(const FrameParams& params)
{
    // The first base update has a zero step, so the frame's time is counted just once, by the
    // second one. The range is read between them, and the knob is placed and given its state
    // before the full update.
    FrameParams still = params;
    still.step = 0.0f;
    Button::Update(still);
    UpdateRange();
    if (knob != nullptr) {
        PlaceKnob();
        const char* state = "idle";
        if (disabled)
            state = "frozen";
        else if (pointerMode ? pressed : (toggled || hovered))
            state = "active";
        knob->GotoAnimation(state);
    }
    Button::Update(params);
}

} // namespace qrn
