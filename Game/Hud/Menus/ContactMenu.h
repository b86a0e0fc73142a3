#pragma once
// The contact channels of the extras: one button per channel whose address comes from the
// "default" menu definition and goes to the link opener, and a back prompt. Activating a channel
// leaves the menu as it is.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class Button;
class ContactMenuTop;
class IndicatorBar;

// Opens an address from the definitions. This platform opens nothing: data never reaches a shell.
void OpenPlatformLink(const std::string& address);

class ContactMenu : public Menu
{
public:
    explicit ContactMenu(MenuComponents* components);
    ~ContactMenu() override;

    // Taken while closing; the bar and the top see the input first, "menu_cancel" goes back.
    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    // The top in view 0, the menu in its own view.
    void Draw(RenderContext& context) override;
    // The cancel cue, then the back callback.
    void Back();

    std::function<void()> onBack;
    // Gets a channel's address when its button is activated.
    std::function<void(const std::string&)> openLink = OpenPlatformLink;
    std::shared_ptr<ContactMenuTop> top; // the only owner; shared because menus hand themselves out
    IndicatorBar* bar = nullptr;
    // "button_twitter", "button_facebook", "button_youtube", "button_website", "button_email"; each
    // null when the layout lacks it.
    std::array<Button*, 5> buttons{};

    static constexpr const char* kLayoutSet = "Menus/main_menus";
    static constexpr const char* kLayout = "menu_contact";
};

} // namespace qrn
