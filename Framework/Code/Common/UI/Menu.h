#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/UI/FocusNavigator.h"
#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class Menu;

// Hides the pointer's gestures from a menu on another view than the one the pointer is over,
// and gives them back afterwards for the next listener. Keys and buttons still get through.
class InputLayerGuard
{
public:
    InputLayerGuard() = default;
    ~InputLayerGuard() { End(); }
    InputLayerGuard(const InputLayerGuard&) = delete;
    InputLayerGuard& operator=(const InputLayerGuard&) = delete;

    void Begin(UserInput& input, const Menu& menu);
    // Restores what Begin cleared; does nothing when it cleared nothing.
    void End();

private:
    struct Gestures
    {
        bool present = false;
        bool pressed = false;
        bool released = false;
        bool tapped = false;
        bool doubleTapped = false;
        bool dragging = false;
    };

    UserInput* masked_ = nullptr;
    Gestures saved_;
};

// The root item of one screen of UI. It is sized to the visible part of its view less the safe
// area, owns the focus of its children, and plays "intro" once, then "idle" looping; a close
// request plays "outro" and the menu is closed when that ends. The owner destroys it once
// closed; the menu never destroys itself.
class Menu : public MenuItem
{
public:
    // Builds the item tree from the root sprite of a layout (a sprite set by folder name).
    Menu(MenuComponents* components, std::string_view layoutName, std::string_view rootSpriteName);
    // No sprite and no layout: the owner adds the children.
    Menu(MenuComponents* components, int32_t viewIndex);
    static std::shared_ptr<Menu> Menu_Empty(MenuComponents* components, int32_t viewIndex);
    ~Menu() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;
    bool IsFocused() const override;
    void OnFocus() override;
    void OnUnfocus() override;
    void OnActivate() override;
    void OnAction(const std::string& name) override;
    // Plays "outro" when the layout has one, else closes at once; repeated calls do nothing.
    virtual void RequestClose();
    // The outro plays or has played.
    virtual bool IsClosing() const;
    // Fits the menu to its view's visible area less the safe-area margins.
    virtual void LayoutToView();
    virtual void Close();

    FocusNavigator& GetNavigator() { return *navigator; }
    // Moves the focus to a direct child (its OnFocus runs); false, with nothing focused, when
    // the item is not one of the menu's children.
    bool SetFocus(const std::shared_ptr<MenuItem>& item) { return navigator->SetFocus(item); }

    std::function<void()> onCloseCallback;
    bool closed = false;
    int32_t viewIndex = 0;
    float safeAreaScale = 0.0f; // share of the visible size kept free, half on each side
    std::unique_ptr<FocusNavigator> navigator;
    std::vector<EventConnection> connections;

private:
    struct LayoutSource
    {
        fpRect rect;
        SpritePtr root;
        int32_t viewIndex = 0;
    };
    static LayoutSource LoadLayout(MenuComponents* components, std::string_view layoutName,
                                   std::string_view rootSpriteName);
    Menu(MenuComponents* components, LayoutSource source);

    // The common tail of both constructors.
    void Setup();
};

} // namespace qrn
