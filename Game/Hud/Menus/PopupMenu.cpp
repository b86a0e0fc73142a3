#include "Game/Hud/Menus/PopupMenu.h"

#include <string>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Hud/Menus/BattleMenuStub.h"

namespace qrn {

PopupMenu::PopupMenu(MenuComponents* components, PopupQueue* queue) : Menu(components, 0), queue(queue) {}

PopupMenu::~PopupMenu() = default;

void PopupMenu::TakeOldest()
{
    if (shown != nullptr || queue == nullptr)
        return;
    std::shared_ptr<AbstractPopup> oldest = queue->GetOldest();
    if (oldest == nullptr || oldest->kind != 0)
        return;
    shown = std::move(oldest);
    focus = 0;
    message = std::make_shared<Menu>(components, BattleMenuStub::kLayout, BattleMenuStub::kRoot);
    auto* basic = dynamic_cast<BasicPopup*>(shown.get());
    if (basic == nullptr)
        return;
    focus = basic->defaultFocus == 0 && basic->buttons.size() == 2 ? 1 : 0;
    if (auto* label = dynamic_cast<Label*>(message->FindChild(BattleMenuStub::kKindLabel))) {
        std::string line = basic->title.empty() ? basic->text : basic->title + ": " + basic->text;
        for (const std::string& button : basic->buttons)
            line += " [" + button + "]";
        label->SetText(line);
    }
}

void PopupMenu::Draw(RenderContext& context)
{
    if (shown != nullptr && message != nullptr)
        message->Draw(context);
}

bool PopupMenu::HandleInput(UserInput& input)
{
    TakeOldest();
    if (shown == nullptr)
        return false;
    auto* basic = dynamic_cast<BasicPopup*>(shown.get());
    if (basic != nullptr && basic->buttons.size() == 2) {
        if (input.ConsumePressed("menu_left"))
            focus = 0;
        if (input.ConsumePressed("menu_right"))
            focus = 1;
    }
    if (input.ConsumePressed("menu_accept") && basic != nullptr)
        basic->Choose(focus);
    return true;
}

void PopupMenu::Update(const FrameParams& params)
{
    Menu::Update(params);
    TakeOldest();
    if (shown == nullptr)
        return;
    if (shown->closed && shown->delay <= 0.0f) {
        if (queue != nullptr)
            queue->RemovePopup(shown);
        shown.reset();
        message.reset();
        return;
    }
    if (message != nullptr)
        message->Update(params);
    if (shown->delay > 0.0f)
        shown->delay -= params.step;
}

} // namespace qrn
