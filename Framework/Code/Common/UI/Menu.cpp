/*
 * Runs the root item of a screen from loading to closing. A layout is resolved to a sprite, a view
 * and a rectangle before the base item builds the tree; Setup then sizes it, creates the navigator
 * and starts the intro. Each frame refits the menu to its view before its children are updated or
 * drawn. Finished animation segments come back through OnAction, which moves the menu from intro
 * to idle and from outro to Close.
 */
#include "Framework/Code/Common/UI/Menu.h"

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Input/PointerGestures.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

namespace qrn {

namespace {

constexpr const char* kSafeAreaSetting = "Screen.SafeAreaScale";
// The platform has one screen, so layouts marked "bottom_screen" go to the first view too.
constexpr int32_t kBottomScreenViewIndex = 0;

// The whole virtual screen of the view; empty when there is no such view.
fpRect VirtualRect(int32_t index)
{
    const ScreenView* view = FindScreenView(index);
    return view != nullptr ? fpRect(0.0f, 0.0f, view->virtualWidth, view->virtualHeight) : fpRect();
}

} // namespace

void InputLayerGuard::Begin(UserInput& input, const Menu& menu)
{
    // There is room for one saved set, so an earlier mask is given back before it could be
    // overwritten.
    End();
    if (input.pointerViewIndex == menu.viewIndex)
        return;
    saved_ = {input.pointerActive, input.pointerPressed, input.pointerReleased,
              input.tapped,        input.doubleTapped,   input.dragging};
    // Must follow the save above, or the cleared flags would be what End restores.
    ClearPointerGestures(input);
    masked_ = &input;
}

void InputLayerGuard::End()
{
    if (masked_ == nullptr)
        return;
    masked_->pointerActive = saved_.present;
    masked_->pointerPressed = saved_.pressed;
    masked_->pointerReleased = saved_.released;
    masked_->tapped = saved_.tapped;
    masked_->doubleTapped = saved_.doubleTapped;
    masked_->dragging = saved_.dragging;
    // Forgetting the input makes a second End, such as the one in the destructor, do nothing.
    masked_ = nullptr;
}

Menu::LayoutSource Menu::LoadLayout(MenuComponents* components, std::string_view layoutName,
                                    std::string_view rootSpriteName)
{
    const std::string layout(layoutName);
    std::shared_ptr<SpriteManager> manager;
    if (components != nullptr && components->assets != nullptr)
        manager = components->assets->Get<SpriteManager>(mapped_const_string_ref::Intern(layout.c_str()));
    // A missing layout is fatal here, so the code below can rely on the manager.
    if (!manager || !manager->GetSet())
        ThrowAssertReleaseError(("Menu layout not found: '" + layout + "'").c_str());
    LayoutSource source;
    source.viewIndex = manager->HasBottomScreenLabel(rootSpriteName) ? kBottomScreenViewIndex : 0;
    source.root = manager->CreateSprite(rootSpriteName);
    source.rect = VirtualRect(source.viewIndex);
    return source;
}

Menu::Menu(MenuComponents* components, std::string_view layoutName, std::string_view rootSpriteName)
    : Menu(components, LoadLayout(components, layoutName, rootSpriteName))
{}

Menu::Menu(MenuComponents* components, LayoutSource source)
    : MenuItem(source.rect, components, nullptr, MenuItemDescription(), SpriteRef(source.root)),
      viewIndex(source.viewIndex)
{
    Setup();
}

Menu::Menu(MenuComponents* components, int32_t viewIndex)
    : MenuItem(components, nullptr, MenuItemDescription(), SpriteRef(), 0), viewIndex(viewIndex)
{
    Setup();
}

std::shared_ptr<Menu> Menu::Menu_Empty(MenuComponents* components, int32_t viewIndex)
{
    return std::make_shared<Menu>(components, viewIndex);
}

Menu::~Menu() = default;

void Menu::Setup()
{
    // Holds when there is no settings handler: the menu then fills the visible area.
    safeAreaScale = 0.0f;
    if (SettingsHandler* settings = SettingsHandler::GetInstance()) {
        // The handler just stores the value; the next LayoutToView applies it.
        connections.push_back(settings->GetChangeEvent(kSafeAreaSetting).Connect([this](const Variant& value) {
            safeAreaScale = value.ToFloat();
        }));
        safeAreaScale = settings->GetFloat(kSafeAreaSetting);
    }
    closed = false;
    // Starts on the whole virtual screen; the first LayoutToView narrows this to the visible area.
    designRect = VirtualRect(viewIndex);
    layoutRect = designRect;
    LayoutSubtree();
    // The base constructor has built the layout's children by now, so the first focus has items to
    // choose from.
    navigator = std::make_unique<FocusNavigator>(this, FocusNavigator::kMenuFlags);
    navigator->FocusFirst();
    if (HasAnimation("intro"))
        PlaySegment(false, "intro");
}

void Menu::LayoutToView()
{
    const ScreenView* view = FindScreenView(viewIndex);
    if (view == nullptr)
        return;
    const fpRect& visible = view->visibleArea;
    const float s = safeAreaScale;
    // The margins are negative here. With a scale of 0.1 and a visible width of 1280, h is -64:
    // the left edge moves in by 64 and the width shrinks to 1152.
    const float h = static_cast<float>(s * -visible.width) * 0.5f;
    const float v = static_cast<float>(s * -visible.height) * 0.5f;
    SetRect(fpRect(visible.x - h, visible.y - v, h * 2.0f + visible.width, v * 2.0f + visible.height));
}

bool Menu::HandleInput(UserInput& input)
{
    // Input is swallowed during the outro, so nothing behind a closing menu reacts to it.
    if (IsClosing())
        return true;
    // A callback below may make the owner drop this menu; it lives until the pass is over.
    const std::shared_ptr<MenuItem> self = shared_from_this();
    InputLayerGuard guard;
    guard.Begin(input, *this);
    bool handled = false;
    // The focused item goes first, then focus movement, then the children at large. That last step
    // may offer the input to the focused item again.
    if (const std::shared_ptr<MenuItem> focused = navigator->GetFocused(); focused && focused->HandleInput(input))
        handled = true;
    else if (navigator->HandleInput(input))
        handled = true;
    else if (!hidden)
        handled = ForwardInput(input);
    guard.End();
    return handled;
}

void Menu::Update(const FrameParams& params)
{
    const std::shared_ptr<MenuItem> self = shared_from_this();
    // Comes before the children's update, so they work with this frame's rectangle.
    LayoutToView();
    navigator->Update();
    MenuItem::Update(params);
}

void Menu::Draw(RenderContext& context)
{
    // Draws in the pass of its own view and stays out of the others.
    if (context.viewIndex != viewIndex)
        return;
    LayoutToView();
    MenuItem::Draw(context);
}

bool Menu::IsFocused() const
{
    return false;
}

void Menu::OnFocus() {}

void Menu::OnUnfocus() {}

void Menu::OnActivate() {}

void Menu::OnAction(const std::string& name)
{
    // The action callback hears the name before the menu reacts to it.
    MenuItem::OnAction(name);
    if (name == "intro")
        PlaySegment(true, "idle");
    else if (name == "outro")
        Close();
}

void Menu::RequestClose()
{
    // Also stops a second request from restarting a running outro.
    if (closed || GetAnimationName() == "outro")
        return;
    if (HasAnimation("outro"))
        PlaySegment(false, "outro");
    else
        Close();
}

bool Menu::IsClosing() const
{
    // The name comes from the segment's start, which stays set after the last frame, so this holds
    // once the outro has ended too.
    return GetAnimationName() == "outro";
}

void Menu::Close()
{
    // Set before the callback, so the owner already sees the menu as closed.
    closed = true;
    if (onCloseCallback) {
        // The owner may drop the menu from its callback.
        const std::shared_ptr<MenuItem> self = weak_from_this().lock();
        onCloseCallback();
    }
}

} // namespace qrn
