/*
 * Ties a fixed table of channels to the layout's buttons. The constructor walks the table once,
 * finds each button by name and gives it a handler holding its own copy of the address. At
 * activation the handler passes that copy to openLink. Input goes to the bar, then the top, then
 * the cancel check, and only then to the base menu.
 */
#include "Game/Hud/Menus/ContactMenu.h"

#include <iterator>
#include <tuple>

#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/Menus/ContactMenuTop.h"
#include "Game/Hud/Menus/MenuColumn.h"

namespace qrn {

namespace {

struct ContactMenuChannel
{
    const char* button;
    mapped_const_string_ref MenuDefinition::*address;
};

const ContactMenuChannel kContactMenuChannels[] = {
    {"button_twitter", &MenuDefinition::URLTwitter}, {"button_facebook", &MenuDefinition::URLFacebook},
    {"button_youtube", &MenuDefinition::URLYoutube}, {"button_website", &MenuDefinition::URLWebsite},
    {"button_email", &MenuDefinition::URLEmail},
};

} // namespace

void OpenPlatformLink(const std::string& /*address*/) {}

ContactMenu::ContactMenu(MenuComponents* components_) : Menu(components_, kLayoutSet, kLayout)
{
    top = std::make_shared<ContactMenuTop>(components_);
    bar = dynamic_cast<IndicatorBar*>(FindChild("indicatorbar_bot"));
    if (bar != nullptr)
        SetBackEntryOnly(*bar, [this] { Back(); });
    const MenuDefinition& definition = MenuDefinition::GetDefault();
    // Both arrays are walked with the same index, so a channel added to the table needs a larger
    // buttons array; otherwise the build stops here.
    static_assert(std::size(kContactMenuChannels) == std::tuple_size_v<decltype(buttons)>);
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i] = dynamic_cast<Button*>(FindChild(kContactMenuChannels[i].button));
        if (buttons[i] == nullptr)
            continue;
        std::string address((definition.*kContactMenuChannels[i].address).c_str());
        // The address is fixed at construction, while openLink is read at activation, so a
        // replacement opener set later takes effect.
        buttons[i]->onActivate = [this, address = std::move(address)] {
            if (openLink)
                openLink(address);
        };
    }
}

ContactMenu::~ContactMenu() = default;

void ContactMenu::Back()
{
    PlayMenuCancelCue(components);
    if (onBack)
        onBack();
}

bool ContactMenu::HandleInput(UserInput& input)
{
    if (IsClosing())
        return true;
    // A handler called below may release the last outside reference; this one keeps the menu alive
    // until the function returns.
    const std::shared_ptr<MenuItem> self = shared_from_this();
    if (bar != nullptr)
        bar->HandleInput(input);
    top->HandleInput(input);
    if (input.IsPressed("menu_cancel")) {
        Back();
        return true;
    }
    return Menu::HandleInput(input);
}

void ContactMenu::Update(const FrameParams& params)
{
    top->Update(params);
    Menu::Update(params);
}

void ContactMenu::Draw(RenderContext& context)
{
    // Two separate tests, so when the menu's own view is also view 0, both are drawn there, the
    // top first.
    if (context.viewIndex == 0)
        top->Draw(context);
    if (context.viewIndex == viewIndex) {
        LayoutToView();
        MenuItem::Draw(context);
    }
}

} // namespace qrn
