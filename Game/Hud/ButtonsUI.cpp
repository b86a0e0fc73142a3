/*
 * Shows a list of button prompts that callers must keep sending, and fades it in, swaps it or
 * drops it. SetPrompts stores a changed list and marks it dirty; FadeStep later builds the
 * indicators from it, so for a while hints can hold the new list while indicators still show the
 * old one. The layout mode changes only with that rebuild. Each Update arranges, then fades, and
 * Draw arranges again before rendering, either on the screen or projected into the world.
 */
#include "Game/Hud/ButtonsUI.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Indicator.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr const char* kLayoutName = "UI/ui";
constexpr const char* kRootSprite = "ui_buttons";
constexpr const char* kPanelName = "panel_buttons";

bool Near(float a, float b)
{
    // A list that moves by less than the tolerance counts as unchanged and starts no swap. The
    // comparison is with the stored hints, which a matching list does not replace, so slow drift
    // adds up until it passes the tolerance.
    return std::fabs(a - b) < ButtonsUI::kPointTolerance;
}

bool SameHint(const ButtonHint& a, const ButtonHint& b)
{
    return a.text == b.text && a.actions == b.actions && a.alignment == b.alignment && a.scale == b.scale &&
           Near(a.position.x, b.position.x) && Near(a.position.y, b.position.y);
}

// Moves the indicator so the box of its glyphs and text is centred on the point.
void CentreOn(Indicator& indicator, const fpRect& box, fpVector2 point)
{
    // The position is the indicator's own origin, not the box corner, so their offset is kept.
    // With position x 100, a box at x 90 that is 60 wide and a target of 200, the result is 200 -
    // 30 + 10 = 180, which puts the box from 170 to 230.
    indicator.position.x = point.x - box.width / 2 + (indicator.position.x - box.x);
    indicator.position.y = point.y - box.height / 2 + (indicator.position.y - box.y);
}

void ProjectOnto(QuadBatch& quads, const fpRect& area)
{
    ViewProjection::SetOrthographic(area, quads.viewProjection, Matrix4::Identity(), -kScreenDepthUnits,
                                    kScreenDepthUnits, true);
}

} // namespace

ButtonsUI::ButtonsUI(GameUIComponents* components)
    : Menu(components, kLayoutName, kRootSprite), world(components != nullptr ? components->world : nullptr),
      panel(FindChild(kPanelName))
{}

ButtonsUI::~ButtonsUI()
{
    indicators.clear();
    hints.clear();
}

bool ButtonsUI::SameHints(const std::vector<ButtonHint>& other) const
{
    // The indicator count matters as well: DropIndicators leaves hints filled, so without this
    // test the same list sent again later would count as shown and never be rebuilt.
    if (other.size() != hints.size() || other.size() != indicators.size())
        return false;
    return std::equal(other.begin(), other.end(), hints.begin(), SameHint);
}

void ButtonsUI::SetPrompts(const std::vector<ButtonHint>& newHints, int32_t mode)
{
    if (panel == nullptr)
        return;
    if (!SameHints(newHints)) {
        hints = newHints;
        pendingMode = mode;
        dirty = true;
    }
    // Every call renews the hold, even with an unchanged list. Once the calls stop, FadeStep runs
    // the hold down and removes the prompts.
    holdTimer = kHoldSeconds;
}

bool ButtonsUI::InWorldSpace() const
{
    // Callers read world->gameSession without a test of their own after a true result, so these
    // null checks must stay.
    if (world == nullptr || world->gameSession == nullptr)
        return false;
    const MenuDefinition* menu = TableOf<MenuDefinition>().Find("default");
    return menu != nullptr && menu->ActionIndicatorWorldSpace;
}

bool ButtonsUI::HandleInput(UserInput& input)
{
    for (const std::shared_ptr<Indicator>& indicator : indicators)
        indicator->RefreshIfNeeded(input);
    return Menu::HandleInput(input);
}

void ButtonsUI::Update(const FrameParams& params)
{
    ArrangeIndicators();
    FadeStep(params.step);
    Menu::Update(params);
}

void ButtonsUI::StackFrom(fpVector2 cursor)
{
    for (const std::shared_ptr<Indicator>& indicator : indicators) {
        const fpRect box = indicator->GetBoundsWithText();
        CentreOn(*indicator, box, cursor);
        // The next prompt is centred higher by the height of the one just placed: three of height
        // 20 from y 300 land at 300, 280 and 260.
        cursor.y -= box.height;
    }
}

void ButtonsUI::ArrangeColumn(const fpRect& area)
{
    // An empty list would wrap the unsigned size() - 1 below and divide by a count of zero.
    if (indicators.empty())
        return;
    float widestText = 0.0f;
    float total = kColumnGap * static_cast<float>(indicators.size() - 1);
    for (const std::shared_ptr<Indicator>& indicator : indicators) {
        if (indicator->textLayout)
            widestText = std::max(widestText, indicator->textLayout->bounds.width * indicator->scale);
        total += indicator->GetBoundsWithText().height;
    }
    const float count = static_cast<float>(indicators.size());
    // The column is centred vertically and its total height is shared out evenly. With a gap of 6,
    // two prompts of height 20 make a total of 46; in an area from y 100 with height 200 they
    // start at 177 and 200. All share one x, the right edge less the widest text.
    const float top = area.y + area.height / 2 - total / 2;
    for (size_t i = 0; i < indicators.size(); ++i)
        indicators[i]->position =
            fpVector2(area.x + area.width - widestText, top + static_cast<float>(i) * total / count);
}

void ButtonsUI::ArrangeIndicators()
{
    fpRect area = panel != nullptr ? panel->screenRect : screenRect;
    switch (layoutMode) {
    case kStackMode:
        // The anchor becomes an area of no size, so the centre taken below is the anchor point
        // itself.
        if (InWorldSpace())
            area = fpRect(world->gameSession->anchorPoint.x, world->gameSession->anchorPoint.y, 0.0f, 0.0f);
        StackFrom(fpVector2(area.x + area.width / 2, area.y + area.height / 2));
        break;
    case kColumnMode:
        ArrangeColumn(area);
        break;
    case kAtHintsMode:
        // While dirty, hints already belong to the next list, and pairing them by index would move
        // the old prompts to the new places during their fade.
        if (dirty || indicators.size() != hints.size())
            break;
        for (size_t i = 0; i < indicators.size(); ++i)
            CentreOn(*indicators[i], indicators[i]->GetBoundsWithText(), hints[i].position);
        break;
    case kAtAnchorMode:
        // The old prompts stay where they are while they fade out for a swap.
        if (!dirty)
            StackFrom(anchor);
        break;
    default:
        break;
    }
}

void ButtonsUI::FadeStep(float dt)
{
    if (animated) {
        if (dirty) {
            // A swap first fades out the old prompts, rebuilds at zero, and rises again from the
            // next update on. If nothing was visible, alpha is already zero and the rebuild comes
            // in the first step. The hold does not run down meanwhile.
            alpha -= kSwapFadeRate * dt;
            if (alpha <= 0.0f) {
                alpha = 0.0f;
                RebuildIndicators();
            }
        } else {
            // A list sent again during the fade-out renews the hold, so alpha climbs back from
            // where it stands.
            if (holdTimer > 0.0f) {
                alpha = std::min(1.0f, alpha + kFadeRate * dt);
            } else {
                alpha -= kFadeRate * dt;
                if (alpha <= 0.0f) {
                    alpha = 0.0f;
                    DropIndicators();
                }
            }
            holdTimer -= dt;
        }
    } else if (dirty) {
        RebuildIndicators();
        alpha = 1.0f;
    } else {
        // Without the fade a list that is no longer sent goes at once when its hold runs out,
        // instead of staying up for good.
        if (holdTimer <= 0.0f && !indicators.empty()) {
            alpha = 0.0f;
            DropIndicators();
        }
        holdTimer -= dt;
    }
    // This runs after the branches above so that indicators built in this very step also get the
    // current alpha.
    for (const std::shared_ptr<Indicator>& indicator : indicators) {
        indicator->color.a = alpha;
        indicator->Update(dt);
    }
}

void ButtonsUI::RebuildIndicators()
{
    dirty = false;
    // The mode is taken over only now, so the outgoing prompts kept their own layout until they
    // were gone.
    layoutMode = pendingMode;
    indicators.clear();
    indicators.reserve(hints.size());
    for (const ButtonHint& hint : hints) {
        auto indicator = std::make_shared<Indicator>(components, hint.actions, hint.text, hint.alignment, 0);
        indicator->Layout(hint.scale);
        indicators.push_back(std::move(indicator));
    }
}

void ButtonsUI::DropIndicators()
{
    indicators.clear();
}

void ButtonsUI::DrawPrompts(RenderContext& context)
{
    QuadBatch* quads = context.quadBatch;
    const ScreenView* view = FindScreenView(context.viewIndex);
    // Column prompts stay on the screen even when the menu definition asks for world space.
    const bool inWorld = quads != nullptr && view != nullptr && layoutMode != kColumnMode && InWorldSpace();
    if (!inWorld) {
        for (const std::shared_ptr<Indicator>& indicator : indicators)
            indicator->Render(context);
        return;
    }
    const float* shown = world->gameSession->anchorRectangle;
    const fpRect worldView(shown[0], shown[1], shown[2], shown[3]);
    // Before the camera has shown anything there is no world to place the prompts in.
    if (worldView.width <= 0.0f || worldView.height <= 0.0f)
        return;
    // Quads batched so far must go out under the old projection before it is replaced. The second
    // flush does the same for the prompts before the view's own projection is put back for
    // whatever is drawn next.
    quads->FlushKeepingState();
    ProjectOnto(*quads, worldView);
    for (const std::shared_ptr<Indicator>& indicator : indicators)
        indicator->Render(context);
    quads->FlushKeepingState();
    ProjectOnto(*quads, view->visibleArea);
}

void ButtonsUI::Draw(RenderContext& context)
{
    if (context.viewIndex != viewIndex)
        return;
    LayoutToView();
    // Indicators rebuilt by FadeStep have not been placed yet, since Update arranges before it
    // fades. Without this call they would be drawn once at their initial position.
    ArrangeIndicators();
    DrawPrompts(context);
    Menu::Draw(context);
}

} // namespace qrn
