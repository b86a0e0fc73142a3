/*
 * Hosts one in-battle menu, either as the placeholder layout or as a wrapper around the screen set
 * in its place. When a screen is set, input, updates and drawing go to it, and its closing is
 * carried over to the host after each input or update. Without one, accept and cancel run the
 * wired callbacks and then request the close. Callbacks can drop the last outside reference to the
 * menu, so a local shared pointer holds it until the call is over.
 */
#include "Game/Hud/Menus/BattleMenuStub.h"

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/UI/Label.h"

namespace qrn {

const char* BattleMenuKindName(BattleMenuKind kind)
{
    switch (kind) {
    case BattleMenuKind::Pause:
        return "pause";
    case BattleMenuKind::Items:
        return "items";
    case BattleMenuKind::Inventory:
        return "inventory";
    case BattleMenuKind::Options:
        return "options";
    case BattleMenuKind::Difficulty:
        return "difficulty";
    case BattleMenuKind::Loot:
        return "loot";
    case BattleMenuKind::Loadout:
        return "loadout";
    case BattleMenuKind::Objectives:
        return "objectives";
    case BattleMenuKind::Buy:
        return "buy";
    case BattleMenuKind::MissionSummary:
        return "mission_summary";
    case BattleMenuKind::Experience:
        return "experience";
    }
    // Reached only by a value outside the enumeration, as each kind returns above.
    return "unknown";
}

BattleMenuStub::BattleMenuStub(MenuComponents* components, BattleMenuKind kind)
    : Menu(components, kLayout, kRoot), kind(kind)
{
    if (auto* label = dynamic_cast<Label*>(FindChild(kKindLabel)))
        label->SetText(BattleMenuKindName(kind));
}

BattleMenuStub::~BattleMenuStub() = default;

bool BattleMenuStub::HandleInput(UserInput& input)
{
    // The local copy keeps the screen alive even if its own handler clears or replaces the member.
    if (const std::shared_ptr<Menu> own = screen) {
        const std::shared_ptr<MenuItem> self = shared_from_this();
        own->HandleInput(input);
        // A screen that closed at once takes its host along, as the placeholder would have gone.
        if (own->closed && !closed)
            Close();
        return true;
    }
    // The callback is tested first, so without one the accept press is not consumed and goes on to
    // the base menu.
    if (confirmCallback && input.ConsumePressed("menu_accept")) {
        const std::shared_ptr<MenuItem> self = shared_from_this();
        confirmCallback();
        RequestClose();
        return true;
    }
    if (input.ConsumePressed("menu_cancel")) {
        const std::shared_ptr<MenuItem> self = shared_from_this();
        if (cancelCallback)
            cancelCallback();
        RequestClose();
        return true;
    }
    Menu::HandleInput(input);
    return true;
}

void BattleMenuStub::Update(const FrameParams& params)
{
    const std::shared_ptr<Menu> own = screen;
    if (own == nullptr) {
        Menu::Update(params);
        return;
    }
    const std::shared_ptr<MenuItem> self = shared_from_this();
    own->Update(params);
    // The host may have been closed during the update, so it is closed here only if still open.
    if (own->closed && !closed)
        Close();
}

void BattleMenuStub::Draw(RenderContext& context)
{
    if (drawBeside)
        drawBeside(context);
    if (screen != nullptr)
        screen->Draw(context);
    else
        Menu::Draw(context);
}

void BattleMenuStub::ReplayIntro()
{
    // Counts every request, whether or not an intro plays.
    ++introReplays;
    if (replayIntro) {
        replayIntro();
        return;
    }
    MenuItem& shown = screen != nullptr ? static_cast<MenuItem&>(*screen) : *this;
    if (shown.HasAnimation("intro"))
        shown.PlaySegment(false, "intro");
}

bool BattleMenuStub::PressButton(const std::string& name)
{
    const auto found = buttonCallbacks.find(name);
    // A name present with an empty function counts as unwired, since calling it would throw.
    if (found == buttonCallbacks.end() || !found->second)
        return false;
    // The callback may replace this menu in its slot.
    const std::shared_ptr<MenuItem> self = shared_from_this();
    found->second();
    return true;
}

} // namespace qrn
