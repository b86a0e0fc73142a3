#pragma once
// A button of an indicator bar: a prompt (glyphs of its action with a text) or a small icon
// button. It answers its action, the pointer and focus activation.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/PlacedQuadCache.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/IndicatorBarEntry.h"

namespace qrn {

class Frame;
class Indicator;

// Prompts are this much wider than their glyphs and text.
inline constexpr float kIndicatorBarPromptMargin = 60.0f;

class IndicatorBarButton : public Button
{
public:
    IndicatorBarButton(MenuComponents* components, MenuItem* bar, IndicatorBarKind kind, const std::string& iconName,
                       bool peekInput);
    ~IndicatorBarButton() override;

    // The back and pause kinds get their icons.
    static std::shared_ptr<IndicatorBarButton> CreateForKind(MenuComponents* components, MenuItem* bar,
                                                             IndicatorBarKind kind, bool peekInput);
    static std::shared_ptr<IndicatorBarButton> Create(MenuComponents* components, MenuItem* bar, IndicatorBarKind kind,
                                                      const std::string& iconName, bool peekInput);

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;
    void UpdateVisualState() override;

    // An empty action or text drops the prompt; a changed one makes a new one.
    void SetPrompt(const std::string& action, const std::string& text, int32_t alignment);
    // The glyphs and text inside the button by the prompt alignment.
    void PositionIndicator();
    // The same, given the prompt's bounds with text where it stands now.
    void PositionIndicator(const fpRect& bounds);
    void RefreshIndicator();
    // Glyphs and text plus the margin; 0 without a prompt.
    float GetNaturalWidth() const;

    IndicatorBarKind kind;
    bool peekInput;
    std::function<void()> onPressed;
    std::function<void()> onReleased;
    std::unique_ptr<Frame> background;
    std::unique_ptr<Indicator> indicator;
    std::string actionName;
    int32_t promptAlignment = 0;
    Texture icon;
    float pulse = 0.0f;
    double toggleTime = 0.0;

private:
    // The icon's quad as Draw last placed it.
    PlacedQuadCache iconQuad_;
};

} // namespace qrn
