/*
 * Keeps a bracket graphic and its button prompt together on a selected icon. PlaceAt moves the
 * bracket's rectangle, and PlacePrompt derives the prompt's place and color from the result, both
 * at once and on each Update. The sign of facing, read once in the constructor, picks the side for
 * both. The prompt is not a child item, so input, update and drawing are passed to it by hand.
 */
#include "Game/Hud/BracketIndicator.h"

#include "Framework/Code/Common/Core/Alignment.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Indicator.h"
#include "Framework/Code/Common/UI/IndicatorMenuItem.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

namespace qrn {

BracketIndicator::BracketIndicator(MenuComponents* components_, MenuItem* parent_,
                                   const MenuItemDescription& description, const SpriteRef& sprite_)
    : MenuItem(components_, parent_, description, sprite_)
{
    bracketPanel = FindChild("panel_bracket");
    if (sprite)
        facing = sprite.sprite->scale.y;
    // A mirrored bracket points the other way, so its prompt reads from its right edge.
    const Alignment side = facing < 0.0f ? Alignment::E : Alignment::W;
    // Layout names cannot hold "/" or "+"; the bracket's action spells them like prompt items do.
    const std::string action = IndicatorMenuItem::SpellAction(description.GetAttribute("action"));
    prompt = std::make_shared<Indicator>(components, action, std::string(), ToNumber(side), 0);
}

BracketIndicator::~BracketIndicator()
{
    prompt.reset();
}

bool BracketIndicator::HandleInput(UserInput& input)
{
    // A child that takes the input ends the call before the prompt is refreshed. A hidden bracket
    // skips its children but still refreshes the prompt.
    if (!hidden && ForwardInput(input))
        return false;
    if (prompt)
        prompt->RefreshIfNeeded(input);
    return false;
}

void BracketIndicator::Update(const FrameParams& params)
{
    MenuItem::Update(params);
    PlacePrompt(params.step);
}

void BracketIndicator::Draw(RenderContext& context)
{
    MenuItem::Draw(context);
    if (prompt && !hidden)
        prompt->Render(context);
}

void BracketIndicator::PlaceAt(const fpVector2& point, float scale)
{
    const float s = scale * kBracketScaleFactor;
    // facing counts with its size, not just its sign. At scale 1, s is 0.7, so a point at x 200
    // gives 222.4 for facing 1; for facing -1 it gives 177.6, less the shift of 100, so 77.6.
    float x = point.x + facing * kBracketFacingOffset * s;
    if (facing < 0.0f)
        x -= kBracketMirroredShift;
    const float y = point.y - layoutRect.height * 0.5f;
    SetRectUnanchored(fpRect(x, y, layoutRect.width, layoutRect.height));
    if (bracketPanel != nullptr && bracketPanel->sprite)
        bracketPanel->sprite.sprite->SetScale(s);
    if (prompt)
        prompt->Layout(prompt->GetScale());
    // The prompt follows at once rather than a frame late.
    PlacePrompt(0.0f);
}

void BracketIndicator::SetDimmed(bool dim)
{
    // Only the sprite is changed here; the prompt copies the sprite's color at the next
    // PlacePrompt.
    if (sprite)
        sprite.sprite->SetAlpha(dim ? kBracketDimmedAlpha : 1.0f);
    dimmed = dim;
}

fpRect BracketIndicator::GetPromptBounds() const
{
    return prompt ? prompt->GetBoundsWithText() : fpRect(0.0f, 0.0f, 0.0f, 0.0f);
}

void BracketIndicator::PlacePrompt(float seconds)
{
    if (!prompt || !sprite)
        return;
    // The offset runs from the left edge, or from the right one when mirrored. For a rectangle at
    // x 100 and 50 wide, facing 1 gives 107 and facing -1 gives 143.
    const float baseX = facing < 0.0f ? screenRect.x + screenRect.width : screenRect.x;
    prompt->position = fpVector2(baseX + facing * kBracketPromptOffset, screenRect.y + screenRect.height * 0.5f);
    prompt->color = sprite.sprite->color;
    prompt->Update(seconds);
}

} // namespace qrn
