#pragma once
// The selection bracket ("bracketindicator"): the action bar and the crew portraits move it onto
// the selected icon; a button prompt beside it shows the input that performs its action on the
// device in use. Its sprite's vertical scale says which way it faces (negative: mirrored, the
// prompt then sits on its right).

#include <memory>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class Indicator;

// The bracket graphic scales with the icon it sits on by this much.
inline constexpr float kBracketScaleFactor = 0.7f;
// Horizontal distance of the bracket from the point, in units of facing x scale.
inline constexpr float kBracketFacingOffset = 32.0f;
// A mirrored bracket moves this much further left.
inline constexpr float kBracketMirroredShift = 100.0f;
// The prompt sits this far (times facing) from the bracket's edge.
inline constexpr float kBracketPromptOffset = 7.0f;
// The sprite's alpha while dimmed.
inline constexpr float kBracketDimmedAlpha = 0.4f;

class BracketIndicator : public MenuItem
{
public:
    // The prompt's action is the layout attribute "action" (none: the empty action).
    BracketIndicator(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
                     const SpriteRef& sprite);
    ~BracketIndicator() override;

    // Rebuilds the prompt for a new device or changed bindings; never takes the input.
    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // Moves the bracket onto a target centred vertically on the point; scale is the target's.
    void PlaceAt(const fpVector2& point, float scale);
    void SetDimmed(bool dim);
    bool IsDimmed() const { return dimmed; }
    // The prompt with its text; all zero without a prompt.
    fpRect GetPromptBounds() const;

    MenuItem* bracketPanel = nullptr; // child "panel_bracket", not owned; may be null
    std::shared_ptr<Indicator> prompt;
    float facing = 1.0f; // the sprite's vertical scale at construction
    bool dimmed = false;

private:
    // Puts the prompt beside the bracket's laid-out rectangle in the sprite's tint.
    void PlacePrompt(float seconds);
};

} // namespace qrn
