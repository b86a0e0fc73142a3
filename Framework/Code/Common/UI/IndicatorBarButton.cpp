/*
 * Implements one button of the bar, which shows a prompt, an icon or both, and reacts to its
 * action as well as to the pointer. SetPrompt supplies the action and text, and HandleInput turns
 * presses into callbacks or activation. Update drives the prompt's colour and the pulse from the
 * visual state, and Draw chooses that state anew, fits the prompt to the button and paints pulse,
 * prompt and icon in that order. The state Update reads is therefore one chosen earlier, usually
 * in the last Draw.
 */
#include "Framework/Code/Common/UI/IndicatorBarButton.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Core/Alignment.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Frame.h"
#include "Framework/Code/Common/UI/Indicator.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

namespace qrn {

namespace {

constexpr const char* kBackIcon = "Textures/IndicatorBar/indicatorbar_button_back";
constexpr const char* kPauseIcon = "Textures/IndicatorBar/indicatorbar_button_pause";
constexpr const char* kPulseFrame = "Textures/IndicatorBar/button";
// The glyphs of an active button and of any other.
constexpr Color4 kActivePromptColor(1.0f, 0.82f, 0.45f, 1.0f);
constexpr Color4 kPromptColor(0.74f, 0.95f, 1.0f, 1.0f);
constexpr float kFrozenAlphaFactor = 0.4f;
// The pulse behind the button: where a press starts it, its top, how it breathes while toggled.
constexpr float kPulseStart = 0.12f;
constexpr float kPulseMax = 0.15f;
constexpr float kToggledPulsePeak = 0.1275f;
constexpr float kToggledPulseRadiansPerSecond = 4.0f;
constexpr double kToggledPulseDelaySeconds = 0.5;
constexpr float kPulseInset = 26.0f;

TextureHandler* Textures(MenuComponents* components)
{
    return components != nullptr && components->assets != nullptr ? &GetTextureHandler(*components->assets) : nullptr;
}

// Relies on the toggled states being numbered without a gap between these two.
bool IsToggledState(int32_t state)
{
    return state >= kToggled && state <= kToggledSelectedHover;
}

} // namespace

IndicatorBarButton::IndicatorBarButton(MenuComponents* components_, MenuItem* bar, IndicatorBarKind kind,
                                       const std::string& iconName, bool peekInput)
    : Button(components_, bar, MenuItemDescription(), SpriteRef()), kind(kind), peekInput(peekInput)
{
    unselectable = true;
    // Without a texture handler the button has neither a pulse frame nor an icon, which is why
    // Draw tests for both.
    if (TextureHandler* textures = Textures(components)) {
        // The rectangle is empty here because Draw sets it, along with the colour, before each
        // use.
        background = std::make_unique<Frame>(*textures, PackedColor::White(), kPulseFrame, fpRect());
        if (!iconName.empty())
            icon = textures->GetTexture(iconName);
    }
}

IndicatorBarButton::~IndicatorBarButton()
{
    onPressed = nullptr;
    onReleased = nullptr;
    indicator.reset();
    background.reset();
}

std::shared_ptr<IndicatorBarButton> IndicatorBarButton::CreateForKind(MenuComponents* components, MenuItem* bar,
                                                                      IndicatorBarKind kind, bool peekInput)
{
    const char* iconName = kind == IndicatorBarKind::Back    ? kBackIcon
                           : kind == IndicatorBarKind::Pause ? kPauseIcon
                                                             : "";
    return Create(components, bar, kind, iconName, peekInput);
}

std::shared_ptr<IndicatorBarButton> IndicatorBarButton::Create(MenuComponents* components, MenuItem* bar,
                                                               IndicatorBarKind kind, const std::string& iconName,
                                                               bool peekInput)
{
    return std::make_shared<IndicatorBarButton>(components, bar, kind, iconName, peekInput);
}

// Measures the prompt at its present scale, so a prompt that was shrunk to fit reports a smaller
// width until it is laid out at 1 again. A prompt 140 wide gives 200.
float IndicatorBarButton::GetNaturalWidth() const
{
    return indicator ? indicator->GetBoundsWithText().width + kIndicatorBarPromptMargin : 0.0f;
}

void IndicatorBarButton::SetPrompt(const std::string& action, const std::string& text, int32_t alignment)
{
    if (action.empty() || text.empty()) {
        // Only the prompt goes. The action name is still stored below, so an icon button with no
        // text keeps answering its action.
        indicator.reset();
    } else if (!indicator || indicator->action != action || indicator->text != text) {
        indicator = std::make_unique<Indicator>(components, action, text, ToNumber(Alignment::E), 0);
        indicator->color = colour;
    }
    visualState = kIdle;
    activeTimer = 0.0f;
    pulse = 0.0f;
    promptAlignment = alignment;
    actionName = action;
}

void IndicatorBarButton::PositionIndicator()
{
    if (indicator)
        PositionIndicator(indicator->GetBoundsWithText());
}

void IndicatorBarButton::PositionIndicator(const fpRect& bounds)
{
    if (!indicator)
        return;
    // The prompt's position need not be the corner of its bounds, so the offset between them is
    // kept. With the position at (100, 20) and bounds starting at (90, 15) the offset is (10, 5),
    // and bounds aligned to (300, 40) put the position at (310, 45).
    const fpVector2 anchor(indicator->position.x - bounds.x, indicator->position.y - bounds.y);
    const fpVector2 at =
        AlignInRect(screenRect, fpVector2(bounds.width, bounds.height), static_cast<Alignment>(promptAlignment));
    indicator->position = fpVector2(at.x + anchor.x, at.y + anchor.y);
    indicator->UpdateIfChanged();
}

void IndicatorBarButton::RefreshIndicator()
{
    if (!indicator)
        return;
    // The glyph positions are brought up to date first, then the sprites get an update with a zero
    // step, so they take up the change without advancing in time.
    indicator->SyncGlyphPositions();
    for (Indicator::Glyph& glyph : indicator->glyphs)
        if (glyph.sprite)
            glyph.sprite->Update(0.0f, false, true);
}

bool IndicatorBarButton::HandleInput(UserInput& input)
{
    // A callback below may lead the bar to let go of this button, so a shared pointer holds it
    // until the call ends.
    const std::shared_ptr<MenuItem> self = HoldDuringPass(*this);
    // A steady prompt needs no measuring.
    if (indicator && indicator->NeedsRefresh(input)) {
        const float width = GetNaturalWidth();
        indicator->RefreshIfNeeded(input);
        // A new layout is made only if the refresh changed the width. It goes back to full scale,
        // and Draw shrinks it again if needed.
        if (GetNaturalWidth() != width) {
            indicator->Layout(1.0f);
            RefreshIndicator();
        }
    }
    if (!actionName.empty() && !disabled) {
        const char* action = actionName.c_str();
        // With peekInput the press stays available to others; otherwise it is consumed here.
        if (peekInput ? input.IsPressed(action) : input.ConsumePressed(action)) {
            if (onPressed)
                onPressed();
            else
                Button::OnActivate();
            return true;
        }
        // The handler is tested first, so a release is not consumed when there is nothing to call.
        if (onReleased && (peekInput ? input.IsReleased(action) : input.ConsumeReleased(action))) {
            onReleased();
            return true;
        }
    }
    const bool used = Button::HandleInput(input);
    if (hovered) {
        // Nothing behind the bar reacts to a click on it.
        input.pointerPressed = false;
        input.pointerReleased = false;
        input.tapped = false;
        input.doubleTapped = false;
    }
    return used;
}

void IndicatorBarButton::UpdateVisualState()
{
    visualState = ChooseVisualState(false);
}

void IndicatorBarButton::Update(const FrameParams& params)
{
    Button::Update(params);
    const double now = params.runningTime;
    // Zero stands for "not toggled". Switching on at time 10 sets 10.5, and until then the pulse
    // only fades.
    if (!toggled)
        toggleTime = 0.0;
    else if (toggleTime == 0.0)
        toggleTime = now + kToggledPulseDelaySeconds;
    if (indicator) {
        Color4 tint = visualState == kActive ? kActivePromptColor : kPromptColor;
        if (visualState == kFrozen)
            tint.a *= kFrozenAlphaFactor;
        indicator->color = tint * colour;
        indicator->Update(params.step);
    }
    if (visualState == kActive) {
        // A press starts at 0.12 rather than 0 so that it shows at once. With a step of 0.02 it
        // goes 0.12, 0.14, then 0.15 at the limit.
        pulse = pulse == 0.0f ? kPulseStart : pulse + params.step;
    } else if (IsToggledState(visualState) && now >= toggleTime) {
        const float target =
            static_cast<float>((std::sin(kToggledPulseRadiansPerSecond * (now - toggleTime)) + 1.0) / 2.0) *
            kToggledPulsePeak;
        // Each update closes half of the distance to the sine target, which softens the entry. At
        // toggleTime the target is 0.06375, so a pulse of 0 moves to about 0.032.
        pulse += (target - pulse) / 2.0f;
    } else {
        pulse -= params.step;
    }
    // The clamp also brings a fading pulse to exactly 0, which the test for a fresh press above
    // depends on.
    pulse = std::clamp(pulse, 0.0f, kPulseMax);
}

void IndicatorBarButton::Draw(RenderContext& context)
{
    UpdateVisualState();
    // Calls Label directly, so any drawing in Button itself is passed over.
    Label::Draw(context);
    if (context.quadBatch == nullptr)
        return;
    ITextureBatch& batch = *context.quadBatch;
    const fpRect& r = screenRect;
    if (pulse > 0.0f && background) {
        const float t = pulse / kPulseMax;
        const Color4 c = colour;
        // Blends from white towards the button's colour while the alpha grows. At half the maximum
        // pulse, a red of 0.6 gives 0.8 and the alpha is half the button's own.
        background->color = Color4(1 - t + t * c.r, 1 - t + t * c.g, 1 - t + t * c.b, t * c.a).ToPremultipliedRGBA8();
        background->rect =
            fpRect(r.x + kPulseInset, r.y + kPulseInset, r.width - 2 * kPulseInset, r.height - 2 * kPulseInset);
        background->Draw(batch);
    }
    if (indicator) {
        // Measured once for both the fit and the placing unless the fit lays it out again.
        fpRect bounds = indicator->GetBoundsWithText();
        if (bounds.width + kIndicatorBarPromptMargin > layoutRect.width) {
            // Back to full scale first, so that the ratio is taken from the unshrunk width and
            // repeated draws do not shrink the prompt further. A natural width of 200 in a button
            // 150 wide gives a scale of 0.75.
            indicator->Layout(1.0f);
            indicator->Layout(layoutRect.width / GetNaturalWidth());
            bounds = indicator->GetBoundsWithText();
        }
        PositionIndicator(bounds);
        indicator->Render(context);
    }
    if (icon.physical) {
        Color4 tint = colour;
        if (visualState == kFrozen)
            tint.a *= kFrozenAlphaFactor;
        const fpVector2 at(r.x + (r.width - icon.rect.width) / 2, r.y + (r.height - icon.rect.height) / 2);
        iconQuad_.Add(*context.quadBatch, icon, at, tint.ToPremultipliedRGBA8());
    }
}

} // namespace qrn
