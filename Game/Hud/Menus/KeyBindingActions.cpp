/*
 * Holds the table of rebindable actions and filters it by the switches of a menu definition. Each
 * entry's condition names one switch, and the entries that pass keep their table order. The text
 * keys are built from the action name alone, without checking that the name is in the table.
 */
#include "Game/Hud/Menus/KeyBindingActions.h"

#include "Game/Definitions/Mission/MenuDefinition.h"

namespace qrn {

namespace {

using enum BindableActionCondition;

// Moving an entry moves its menu row. With only EnableZoom set, the 14 Always entries are shown,
// followed by the three zoom ones.
constexpr BindableAction kBindableActions[] = {
    {"move_up", Always},
    {"move_down", Always},
    {"move_left", Always},
    {"move_right", Always},
    {"camera_up", Always},
    {"camera_down", Always},
    {"camera_left", Always},
    {"camera_right", Always},
    {"activate", Always},
    {"cancel", Always},
    {"skip", Always},
    {"end_turn", Always},
    {"next_action", Always},
    {"prev_action", PreviousActions},
    {"select_action_1", QuickActions},
    {"select_action_2", QuickActions},
    {"select_action_3", QuickActions},
    {"select_action_4", QuickActions},
    {"select_action_5", QuickActions},
    {"next_character", Always},
    {"prev_character", PreviousActions},
    {"select_character_1", QuickActions},
    {"select_character_2", QuickActions},
    {"select_character_3", QuickActions},
    {"select_character_4", QuickActions},
    {"minimap", MiniMapToggle},
    {"camera_zoom_in", Zoom},
    {"camera_zoom_out", Zoom},
    {"camera_zoom_reset", Zoom},
};

constexpr char kTextKeyPrefix[] = "menu_options_input_";

} // namespace

std::span<const BindableAction> GetBindableActions()
{
    return kBindableActions;
}

bool IsBindableActionShown(BindableActionCondition condition, const MenuDefinition& menus)
{
    // There is no default case: Always, like a value outside the enumeration, ends at the final
    // return and is shown.
    switch (condition) {
    case PreviousActions:
        return menus.InputShowPreviousActions;
    case QuickActions:
        return menus.InputShowQuickActions;
    case MiniMapToggle:
        return menus.MiniMapToggleInput;
    case Zoom:
        return menus.EnableZoom;
    case Always:
        break;
    }
    return true;
}

std::vector<std::string> GetShownBindableActions(const MenuDefinition& menus)
{
    std::vector<std::string> shown;
    for (const BindableAction& entry : kBindableActions) {
        if (IsBindableActionShown(entry.condition, menus))
            shown.emplace_back(entry.action);
    }
    return shown;
}

std::string GetBindableActionTextKey(const std::string& action)
{
    return kTextKeyPrefix + action;
}

std::string GetBindableActionDescriptionKey(const std::string& action)
{
    // Built on the text key so the two cannot drift apart: "skip" gives
    // "menu_options_input_skip_desc".
    return GetBindableActionTextKey(action) + "_desc";
}

} // namespace qrn
