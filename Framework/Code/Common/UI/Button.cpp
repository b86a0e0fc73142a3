/*
 * Turns pointer input, focus and flags into one visual state and runs a callback on activation.
 * HandleInput sets the pressed and hovered flags, Update clears those that no longer apply and
 * runs the timers, and UpdateVisualState maps the result to a sprite animation. Pointer and focus
 * activation both go through OnActivate. The compound variant adds a child label and passes its
 * text key on to it.
 */
#include "Framework/Code/Common/UI/Button.h"

#include "Framework/Code/Common/Audio/SoundPlayer.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/MenuComponents.h"

namespace qrn {

Button::Button(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
               const SpriteRef& sprite_)
    : Label(components_, parent_, description, sprite_, 0)
{
    if (components != nullptr)
        activateSound = components->acceptSoundName;
    // In a constructor this virtual call runs Button's own version, even for a derived class.
    UpdateVisualState();
}

Button::~Button() = default;

// The order of the tests is the priority: disabled beats active, active beats toggled, and toggled
// beats plain focus. A focused button whose sprite lacks the selected label falls through to idle
// when askSprite is set.
int32_t Button::ChooseVisualState(bool askSprite) const
{
    // The hover variant when the pointer is over the button and the sprite has it.
    const auto withHover = [this, askSprite](int32_t state, int32_t hover) {
        return hovered && (!askSprite || HasStateLabel(hover)) ? hover : state;
    };
    if (disabled && focused)
        return withHover(kFrozenSelected, kFrozenSelectedHover);
    if (disabled)
        return withHover(kFrozen, kFrozenHover);
    if (pressed || activeTimer > 0.0f)
        return kActive;
    if (toggled && focused)
        return withHover(kToggledSelected, kToggledSelectedHover);
    if (toggled)
        return withHover(kToggled, kToggledHover);
    if (focused && !unselectable && (!askSprite || HasStateLabel(kSelected)))
        return withHover(kSelected, kSelectedHover);
    return withHover(kIdle, kIdleHover);
}

bool Button::HasStateLabel(int32_t state) const
{
    if (!sprite)
        return false;
    const SpriteDefinition* definition = sprite.sprite->definition;
    if (definition == nullptr)
        return false;
    // The cache is keyed by the definition's address, so a sprite with another definition has its
    // labels read again. State 2, for example, is kept in bit 1 << 2.
    if (definition != labelsRead_) {
        labelsRead_ = definition;
        stateLabels_ = 0;
        for (size_t i = 0; i < kButtonStateNames.size(); ++i)
            if (HasAnimation(kButtonStateNames[i]))
                stateLabels_ |= 1u << i;
    }
    return (stateLabels_ >> state & 1u) != 0;
}

void Button::UpdateVisualState()
{
    if (!sprite)
        return;
    const int32_t state = ChooseVisualState(true);
    // Without this return the animation would start over at every update and draw.
    if (state == visualState)
        return;
    visualState = state;
    if (stateAsSegment)
        PlaySegment(true, kButtonStateNames[state]);
    else
        GotoAnimation(kButtonStateNames[state]);
}

bool Button::CanFocus() const
{
    return !hidden && !unselectable && (constructionFlags & kMenuItemNeverFocus) == 0 &&
           (!disabled || focusWhenDisabled);
}

bool Button::IsFocused() const
{
    return focused;
}

void Button::OnFocus()
{
    focused = true;
}

void Button::OnUnfocus()
{
    focused = false;
}

void Button::OnActivate()
{
    activeTimer = kButtonActiveSeconds;
    Activate();
}

void Button::Activate()
{
    // The callback may drop the last reference to this button (closing its menu).
    const std::shared_ptr<MenuItem> self = weak_from_this().lock();
    // The sound comes before the disabled test, so a disabled button is still heard.
    if (!activateSound.empty() && components != nullptr && components->sound != nullptr)
        components->sound->Play(activateSound, 0, fpVector3(0.0f, 0.0f, 0.0f), 1.0f, 1.0f);
    if ((!disabled || activateWhenDisabled) && onActivate) {
        // Runs a copy, because the callback may replace or clear onActivate, which would destroy
        // the function while it is executing.
        const std::function<void()> callback = onActivate;
        callback();
    }
}

void Button::Update(const FrameParams& params)
{
    // The flags are cleaned up before the state is chosen below, so a button just hidden or
    // disabled does not keep a stale look.
    if (unselectable)
        focused = false;
    if (hidden || (disabled && !focusWhenDisabled))
        focused = pressed = hovered = false;
    if (activeTimer > 0.0f)
        activeTimer -= params.step;
    if (delayedPress && pressDelay > 0.0f) {
        pressDelay -= params.step;
        if (pressed)
            pressArmed = false;
    }
    UpdateVisualState();
    Label::Update(params);
}

void Button::Draw(RenderContext& context)
{
    // Chosen again here so that flags changed since the last update show in this frame.
    UpdateVisualState();
    Label::Draw(context);
}

bool Button::HandleInput(UserInput& input)
{
    // Keeps the button alive to the end of the call: the activation callback may release it, and
    // members are still written afterwards.
    const std::shared_ptr<MenuItem> self = HoldDuringPass(*this);
    if (!hidden && ForwardInput(input))
        return true;
    if ((disabled && !focusWhenDisabled) || culled)
        return false;
    const fpRect& r = screenRect;
    const float x = input.pointerX;
    const float y = input.pointerY;
    // The margin widens the rectangle on both sides, with the far edge excluded: x 100, width 50
    // and margin 10 accept 90 up to but not including 160.
    const bool inside = x >= r.x - hitMarginX && x < r.x - hitMarginX + (r.width + 2.0f * hitMarginX) &&
                        y >= r.y - hitMarginY && y < r.y - hitMarginY + (r.height + 2.0f * hitMarginY);
    const bool held = input.pointerDown;
    // Press and release arrived in the same pass, so pressed never had a chance to be set.
    const bool tap = input.pointerPressed && input.pointerReleased;
    // A delayed press let go before its delay ran out still counts as a click.
    const bool pendingRelease = delayedPress && !pressed && pressArmed;

    if (inside && (tap || (input.pointerReleased && (pressed || pendingRelease)))) {
        OnFocus();
        OnActivate();
        // OnActivate has just started the timer; a pointer activation drops it, so only
        // focus-driven ones linger in the active state.
        activeTimer = 0.0f;
        pressArmed = false;
        return true;
    }

    bool used = false;
    // A press dragged outside stays captured while the pointer is held, so it can come back in and
    // still activate.
    if (held && pressed && !inside) {
        used = true;
    } else if (!inside) {
        pressed = false;
        hovered = false;
    } else if (!input.pointerPressed && !(held && pressed)) {
        // A pointer that slid in while already down does not start a press; one must begin inside.
        pressed = false;
        hovered = input.hover;
    } else if (delayedPress && !pressed) {
        if (!pressArmed) {
            pressDelay = kButtonPressDelaySeconds;
            pressArmed = true;
        }
        used = true;
    } else {
        pressed = true;
        used = true;
    }

    if (delayedPress) {
        if (input.dragging)
            pressArmed = false;
        // Update counts the delay down between passes. With steps of 0.05 s, 1/6 s runs out on the
        // fourth update, and the next pass turns the armed press into a real one.
        if (!pressed && pressArmed && pressDelay <= 0.0f) {
            pressArmed = false;
            pressed = true;
            used = true;
        }
    }
    return used;
}

CompoundButton::CompoundButton(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
                               const SpriteRef& sprite_)
    : Button(components_, parent_, description, sprite_)
{
    const std::shared_ptr<Label> inner = std::dynamic_pointer_cast<Label>(FindChildShared("label_inner"));
    innerLabel = inner;
    if (inner && !textKey.empty())
        inner->SetTextKey(textKey);
}

CompoundButton::~CompoundButton() = default;

Label& CompoundButton::TextLabel()
{
    // The temporary owner ends with this function, so the returned reference relies on the child
    // list keeping the inner label.
    if (const std::shared_ptr<Label> inner = innerLabel.lock())
        return *inner;
    return *this;
}

const Label& CompoundButton::TextLabel() const
{
    if (const std::shared_ptr<Label> inner = innerLabel.lock())
        return *inner;
    return *this;
}

void CompoundButton::ShowTextKey(const std::string& key)
{
    // A key left on the button would move to its inner label at the next update, over this one.
    if (innerLabel.lock() != nullptr)
        SetTextKey(std::string());
    TextLabel().SetTextKey(key);
}

void CompoundButton::Update(const FrameParams& params)
{
    const std::shared_ptr<Label> inner = innerLabel.lock();
    // Moves a key set on the button to the inner label, then clears it so that the button does not
    // show the text as well.
    if (inner && !textKey.empty() && textKey != inner->textKey) {
        inner->SetTextKey(textKey);
        SetTextKey(std::string());
    }
    Button::Update(params);
}

} // namespace qrn
