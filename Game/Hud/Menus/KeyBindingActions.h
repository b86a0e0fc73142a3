#pragma once
// The actions the player may rebind, in the order of the options menu's input rows, each with the
// switch of the "default" menu definition that must be set for its row to exist.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Vocabulary.h"

namespace qrn {

class MenuDefinition;

#define QRN_BINDABLE_ACTION_CONDITION_WORDS(X)                                                                         \
    X(Always, 0, "always")                                                                                             \
    X(PreviousActions, 1, "InputShowPreviousActions")                                                                  \
    X(QuickActions, 2, "InputShowQuickActions")                                                                        \
    X(MiniMapToggle, 3, "MiniMapToggleInput")                                                                          \
    X(Zoom, 4, "EnableZoom")
QRN_VOCABULARY(BindableActionCondition, int32_t, QRN_BINDABLE_ACTION_CONDITION_WORDS)

struct BindableAction
{
    const char* action;
    BindableActionCondition condition;
};

// All of them, in row order.
std::span<const BindableAction> GetBindableActions();
bool IsBindableActionShown(BindableActionCondition condition, const MenuDefinition& menus);
// The actions whose rows exist under these switches, in row order.
std::vector<std::string> GetShownBindableActions(const MenuDefinition& menus);
// "menu_options_input_<action>" and that followed by "_desc".
std::string GetBindableActionTextKey(const std::string& action);
std::string GetBindableActionDescriptionKey(const std::string& action);

} // namespace qrn
