#pragma once
// The HUD's prompt strip: the button prompts that do something right now. Game code hands it the
// whole list every frame; the strip rebuilds its prompts only when the list really changed,
// arranges them by a layout mode and fades in and out, vanishing shortly after the calls stop.

#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/UI/Menu.h"
#include "Game/Battle/ButtonHint.h"

namespace qrn {

class GameUIComponents;
class Indicator;
class World;

class ButtonsUI : public Menu
{
public:
    // Layout modes: stacked upwards from the panel's centre (or from the world prompt anchor),
    // a right-aligned column, each hint at its own point, stacked from `anchor`.
    static constexpr int32_t kStackMode = 0;
    static constexpr int32_t kColumnMode = 2;
    static constexpr int32_t kAtHintsMode = 3;
    static constexpr int32_t kAtAnchorMode = 4;
    // How long one SetPrompts keeps the strip up: a little more than a frame.
    static constexpr float kHoldSeconds = 0.1f;
    // Hint points closer than this are the same point.
    static constexpr float kPointTolerance = 1e-5f;
    // Alpha per second: fading in or out, and fading out a list that is being replaced.
    static constexpr float kFadeRate = 5.0f;
    static constexpr float kSwapFadeRate = 10.0f;
    // Extra space between the rows of the column mode.
    static constexpr float kColumnGap = 75.0f;

    explicit ButtonsUI(GameUIComponents* components);
    ~ButtonsUI() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // The prompts that apply this frame, in a layout mode; keeps the strip up for kHoldSeconds.
    // Ignored without the panel.
    void SetPrompts(const std::vector<ButtonHint>& newHints, int32_t mode);
    // Places the prompts by the mode in use.
    void ArrangeIndicators();
    void FadeStep(float dt);
    // New prompts for the hints, in the pending mode.
    void RebuildIndicators();
    // The prompts go at once; the hints stay, so the same list comes back as a new one.
    void DropIndicators();

    World* world = nullptr; // not owned
    std::vector<ButtonHint> hints;
    bool dirty = false;
    // Fades in and out; the callers set it after each SetPrompts.
    bool animated = true;
    std::vector<std::shared_ptr<Indicator>> indicators;
    float holdTimer = 0.0f;
    float alpha = 0.0f;
    int32_t layoutMode = kStackMode;
    int32_t pendingMode = kStackMode;
    fpVector2 anchor{0.0f, 0.0f};
    // The reference rectangle; without it the strip shows nothing.
    MenuItem* panel = nullptr;

private:
    bool SameHints(const std::vector<ButtonHint>& other) const;
    // The prompts are placed in world units at the session's prompt anchor.
    bool InWorldSpace() const;
    void StackFrom(fpVector2 cursor);
    void ArrangeColumn(const fpRect& area);
    void DrawPrompts(RenderContext& context);
};

} // namespace qrn
