/*
 * Creates buttons from a sprite in the menu's own layout and keeps them in a centred vertical
 * stack. AddButton only appends to the stack; Relayout gives the positions, measuring the free
 * space anew each time. It runs in both Update and Draw, so an added button or a changed bar
 * height takes effect at the next of either.
 */
#include "Framework/Code/Common/UI/DynamicMenu.h"

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

namespace qrn {

namespace {

constexpr const char* kButtonSpriteName = "button_big";

} // namespace

DynamicMenu::DynamicMenu(MenuComponents* components_, std::string_view layoutName, std::string_view rootSpriteName)
    : Menu(components_, layoutName, rootSpriteName)
{
    if (components != nullptr)
        buttonSpacing = components->options.buttonPadding;
}

DynamicMenu::~DynamicMenu()
{
    buttons.clear();
}

std::shared_ptr<CompoundButton> DynamicMenu::AddButton(const std::string& key, std::function<void()> onActivate)
{
    // The button must come from the manager of the menu's own sprite; a menu without a sprite has
    // no manager and ends in the error below.
    SpriteManager* manager = nullptr;
    if (sprite)
        manager = sprite.sprite->manager ? sprite.sprite->manager.get() : sprite.sprite->managerRef;
    SpritePtr tree = manager != nullptr ? manager->CreateSprite(kButtonSpriteName) : nullptr;
    if (!tree) {
        const std::string layout =
            manager != nullptr ? std::string(manager->GetName().c_str()) + "/spriteset.dat" : std::string("(none)");
        ThrowAssertReleaseError("Dynamic menu '" + name + "': its layout " + layout + " has no sprite '" +
                                kButtonSpriteName + "'");
    }
    auto button = std::make_shared<CompoundButton>(components, this, MenuItemDescription(), SpriteRef(std::move(tree)));
    button->SetTextKey(key);
    button->onActivate = std::move(onActivate);
    AddChild(button);
    // The list here is what Relayout stacks, so taking a button out of the children alone leaves
    // it counted in the stack.
    buttons.push_back(button);
    return button;
}

fpRect DynamicMenu::GetStackBounds() const
{
    fpRect bounds;
    if (sprite && sprite.sprite->GetShapeBounds("dynamic_bounds", bounds))
        return bounds;
    bounds = screenRect;
    // The top bar moves the area down and shortens it, the bottom bar only shortens it: a screen
    // 600 high with bars of 50 and 30 leaves 520, starting 50 down.
    if (const MenuItem* top = FindChild("statusbar_top")) {
        bounds.y += top->screenRect.height;
        bounds.height -= top->screenRect.height;
    }
    if (const MenuItem* bottom = FindChild("indicatorbar_bot"))
        bounds.height -= bottom->screenRect.height;
    return bounds;
}

void DynamicMenu::Relayout()
{
    if (buttons.empty())
        return;
    const fpRect bounds = GetStackBounds();
    // The middle index may fall between two buttons: two buttons 40 high with spacing 10 sit 25
    // above and 25 below the centre.
    const float mid = static_cast<float>(buttons.size() - 1) * 0.5f;
    for (size_t i = 0; i < buttons.size(); ++i) {
        CompoundButton& button = *buttons[i];
        const float w = button.screenRect.width;
        const float h = button.screenRect.height;
        const float x = bounds.x + (bounds.width - w) * 0.5f;
        const float y = bounds.y + (bounds.height - h) * 0.5f + verticalOffset +
                        (static_cast<float>(buttonSpacing) + h) * (static_cast<float>(i) - mid);
        button.PlaceOnScreen(fpRect(x, y, w, h));
    }
}

void DynamicMenu::Update(const FrameParams& params)
{
    // Keeps the menu alive if something run by the update drops its last owner; the menu must
    // therefore be owned by a shared_ptr.
    const std::shared_ptr<MenuItem> self = shared_from_this();
    Relayout();
    Menu::Update(params);
}

void DynamicMenu::Draw(RenderContext& context)
{
    // The stack follows every pass, also those of other views; the menu itself draws in its own.
    Relayout();
    if (context.viewIndex != viewIndex)
        return;
    LayoutToView();
    MenuItem::Draw(context);
}

} // namespace qrn
