/*
 * Fills the indicator bar with three entries whose lambdas forward to the owner's callbacks, and
 * hides it from Update while the session reports a conversation. Input goes to the base menu
 * first; a cancel press that is still there afterwards runs the same cancel callback, so going
 * back does not depend on the bar.
 */
#include "Game/Hud/Menus/MissionObjectivesPrompts.h"

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Game/Persistence/GameSession.h"

namespace qrn {

MissionObjectivesPrompts::MissionObjectivesPrompts(MenuComponents* components_, GameSession* session_)
    : Menu(components_, kLayout, kRoot), session(session_)
{
    bar = dynamic_cast<IndicatorBar*>(FindChild(kBar));
    // The cast also gives null when the child has another type; cancel then still works through
    // HandleInput.
    if (bar == nullptr)
        return;
    bar->entries.clear();
    // The callbacks are looked up when a prompt fires: the owner sets them after construction.
    bar->entries.push_back(IndicatorBarEntry::MakeCancel([this] {
        if (cancelCallback)
            cancelCallback();
    }));
    bar->entries.emplace_back("menu_info", "menu_mission_difficulty_set", [this] {
        if (infoCallback)
            infoCallback();
    });
    IndicatorBarEntry& accept = bar->entries.emplace_back("menu_accept", "loadout_title", [this] {
        if (acceptCallback)
            acceptCallback();
    });
    accept.toggled = true;
    bar->dirty = true;
    bar->RebuildButtons();
}

MissionObjectivesPrompts::~MissionObjectivesPrompts() = default;

bool MissionObjectivesPrompts::ConversationActive() const
{
    return session != nullptr && session->conversationActive;
}

bool MissionObjectivesPrompts::HandleInput(UserInput& input)
{
    if (ConversationActive())
        return false;
    // A callback may drop the last outside reference to this menu, so this one keeps it alive
    // until the function returns.
    const std::shared_ptr<MenuItem> self = shared_from_this();
    const bool taken = Menu::HandleInput(input);
    // The back prompt consumes the key when it takes it; a key still down went past the strip.
    if (input.IsPressed("menu_cancel") && cancelCallback) {
        // Consumed before the callback, so the press is already spent when the owner reacts.
        input.ConsumePressed("menu_cancel");
        cancelCallback();
        return true;
    }
    return taken;
}

void MissionObjectivesPrompts::Update(const FrameParams& params)
{
    if (bar != nullptr)
        bar->hidden = ConversationActive();
    Menu::Update(params);
}

} // namespace qrn
