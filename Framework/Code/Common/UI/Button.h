#pragma once
// A label that takes the focus, answers the pointer and runs a callback when activated. It shows
// its condition by jumping its sprite to one of 13 named states.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Framework/Code/Common/Graphics/ButtonStateNames.h"
#include "Framework/Code/Common/UI/Label.h"

namespace qrn {

// How long a focus-driven activation shows "active".
inline constexpr float kButtonActiveSeconds = 0.1f;
// How long a delayed press must be held without dragging.
inline constexpr float kButtonPressDelaySeconds = 1.0f / 6.0f;

// Visual states, indices into kButtonStateNames.
enum ButtonState : int32_t
{
    kIdle = 0,
    kIdleHover,
    kSelected,
    kSelectedHover,
    kToggled,
    kToggledHover,
    kToggledSelected,
    kToggledSelectedHover,
    kActive,
    kFrozen,
    kFrozenHover,
    kFrozenSelected,
    kFrozenSelectedHover,
};

class Button : public Label
{
public:
    Button(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
           const SpriteRef& sprite);
    ~Button() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;
    bool CanFocus() const override;
    bool IsFocused() const override;
    void OnFocus() override;
    void OnUnfocus() override;
    // Shows "active" for a moment, then Activate.
    void OnActivate() override;
    // Plays the activation sound; runs onActivate unless disabled (or activateWhenDisabled).
    void Activate();
    // Picks the visual state from the flags and applies it when it changed.
    virtual void UpdateVisualState();

    bool pressed = false;
    bool hovered = false;
    bool focused = false;
    bool toggled = false;
    bool stateAsSegment = false; // states play as looping segments instead of jumps
    bool focusWhenDisabled = false;
    bool activateWhenDisabled = false;
    bool delayedPress = false; // a pointer press counts after kButtonPressDelaySeconds without dragging
    std::string activateSound;
    float hitMarginX = 0.0f;
    float hitMarginY = 0.0f;
    std::function<void()> onActivate;
    float activeTimer = 0.0f;
    float pressDelay = 0.0f;
    bool pressArmed = false;
    int32_t visualState = 0;

protected:
    // From the flags; with askSprite the hover and selected variants need the sprite's labels.
    int32_t ChooseVisualState(bool askSprite) const;

private:
    // Whether the sprite's definition has the state's label. The choice runs every update and
    // draw, so the answers are read once per definition.
    bool HasStateLabel(int32_t state) const;

    mutable const SpriteDefinition* labelsRead_ = nullptr;
    mutable uint32_t stateLabels_ = 0; // bit per ButtonState
};

// A button whose text shows on its child label "label_inner": keys set on the button move there.
class CompoundButton : public Button
{
public:
    CompoundButton(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
                   const SpriteRef& sprite);
    ~CompoundButton() override;

    void Update(const FrameParams& params) override;

    // The label the text shows on: the inner label, else the button itself.
    Label& TextLabel();
    const Label& TextLabel() const;
    // Shows the key's text now, dropping any text or key shown before.
    void ShowTextKey(const std::string& key);

    // Not owned: the child list holds it.
    std::weak_ptr<Label> innerLabel;
};

} // namespace qrn
