#pragma once
// The value rows of the options menu: an on/off toggle, a 0..1 slider and a plain text line.
// Toggles and sliders call their getter and setter directly; there is no apply step.
#include <functional>
#include <memory>
#include <string>

#include "Game/Hud/Menus/OptionsMenuItem.h"

namespace qrn {

class Button;
class Label;
class Slider;

class OptionsToggle : public OptionsMenuItem
{
public:
    static constexpr const char* kLayout = "options_toggle";
    static constexpr const char* kButton = "button_item";

    OptionsToggle(MenuComponents* components, const std::string& textKey, const std::string& descriptionKey,
                  const std::string& layoutName, std::function<bool()> getter, std::function<void(bool)> setter);
    ~OptionsToggle() override;

    // Flips the button's selected state and stores it; a row that cannot be switched off stays
    // on when activated while on.
    void OnButton();
    void Refresh() override;

    bool canSwitchOff = true;
    std::function<bool()> getter;
    std::function<void(bool)> setter;
    Button* button = nullptr; // the inner control, typed
};

class OptionsSlider : public OptionsMenuItem
{
public:
    static constexpr const char* kLayout = "options_slider";
    static constexpr const char* kSlider = "slider_item";

    OptionsSlider(MenuComponents* components, const std::string& textKey, const std::string& descriptionKey,
                  std::function<float()> getter, std::function<void(float)> setter);
    ~OptionsSlider() override;

    // Shows the getter's value clamped into 0..1; the setter is not called.
    void Refresh() override;

    std::function<float()> getter;
    Slider* slider = nullptr; // the inner control, typed; it holds the setter
};

class OptionsLabel : public OptionsMenuItem
{
public:
    static constexpr const char* kLayout = "options_label";
    static constexpr const char* kText = "label_text";

    // text shows literally; fontName, when not empty, names a font of the current font set.
    OptionsLabel(MenuComponents* components, const std::string& textKey, const std::string& descriptionKey,
                 const std::string& text, const std::string& fontName);
    ~OptionsLabel() override;

    void Refresh() override;

    Label* text = nullptr; // the inner control, typed
};

} // namespace qrn
