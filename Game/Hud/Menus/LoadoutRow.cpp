/*
 * Builds one crew row from its sprite layout and keeps its five slot buttons in slot order, so
 * that the menu can reach a button by slot number. Input goes to the focused button first, then to
 * the row's navigator, then to the other children. The menu sets the selected flag from outside,
 * and Update turns a change of it into an animation.
 */
#include "Game/Hud/Menus/LoadoutRow.h"

#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/Menus/LoadoutButton.h"

namespace qrn {

namespace {

SpriteRef RowSprite(SpriteManager* set)
{
    // Without a sprite set the row gets an empty sprite, which leads the constructor to its
    // fallback buttons.
    return SpriteRef(set != nullptr ? set->CreateSprite(LoadoutRow::kLayout) : boost::intrusive_ptr<Sprite>());
}

} // namespace

LoadoutRow::LoadoutRow(SpriteManager* set, MenuItem* parent_, MenuComponents* components_, IngameEffects* effects)
    : MenuItem(components_, parent_, MenuItemDescription(), RowSprite(set))
{
    std::array<std::shared_ptr<LoadoutButton>, kLoadoutSlots> found;
    bool complete = true;
    for (int32_t slot = 0; slot < kLoadoutSlots; ++slot) {
        found[slot] = std::dynamic_pointer_cast<LoadoutButton>(FindChildShared(kButtonNames[slot]));
        complete = complete && found[slot] != nullptr;
    }
    // All or nothing: one missing button, or one of another type, makes the row create all five
    // itself.
    if (complete) {
        for (const std::shared_ptr<LoadoutButton>& button : found)
            button->effects = effects;
        found[kLoadoutSlotCrew]->newMarkerOffset = MenuDefinition::FindDefault().LoadoutCrewNewIconOffset;
        buttons = found;
    } else {
        // A layout without the five slots still gets them, spread across the row.
        const fpRect own = layoutRect;
        for (int32_t slot = 0; slot < kLoadoutSlots; ++slot) {
            // The positions run from the left edge to the right edge in quarters: at a width of
            // 400 the slots stand at 0, 100, 200, 300 and 400, halfway down.
            const fpVector2 position(static_cast<float>(slot) * own.width * 0.25f, own.height * 0.5f);
            buttons[slot] = LoadoutButton::LoadoutButton_Kind(components, set, this, 0, position, effects);
            if (buttons[slot] != nullptr)
                AddChild(buttons[slot]);
        }
    }
    // Auto focus is taken out of the usual menu flags, so a row does not claim the focus by
    // itself.
    navigator = std::make_unique<FocusNavigator>(this, FocusNavigator::kMenuFlags & ~FocusNavigator::kAutoFocus);
}

LoadoutRow::~LoadoutRow() = default;

bool LoadoutRow::HandleInput(UserInput& input)
{
    if (const std::shared_ptr<MenuItem> focusedButton = navigator->GetFocused())
        if (focusedButton->HandleInput(input))
            return true;
    if (navigator->HandleInput(input))
        return true;
    return !hidden && ForwardInput(input);
}

void LoadoutRow::Update(const FrameParams& params)
{
    // Compared with the last state so the animation starts once per change, not on every step.
    if (selected != wasSelected) {
        wasSelected = selected;
        if (HasAnimation(selected ? "active" : "idle"))
            PlaySegment(!selected, selected ? "active" : "idle");
    }
    navigator->Update();
    MenuItem::Update(params);
}

} // namespace qrn
