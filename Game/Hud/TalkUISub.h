#pragma once
// The dialogue box's bottom panel: a prompt bar whose one entry offers "continue". The box reads
// continuePressed after the panel's input pass.

#include <memory>

#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class IndicatorBar;

class TalkUISub : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/game_menus";
    static constexpr const char* kRootSprite = "menu_talk_bottom";
    static constexpr const char* kContinueAction = "menu_accept";
    static constexpr const char* kContinueTextKey = "continue";

    explicit TalkUISub(MenuComponents* components);
    ~TalkUISub() override;

    // The panel, or null when the content has no layout for it (the box then continues on
    // "menu_accept" itself).
    static std::shared_ptr<TalkUISub> Create(MenuComponents* components);

    // Clears continuePressed, then the bar's input and the menu's.
    bool HandleInput(UserInput& input) override;
    void OnContinue() { continuePressed = true; }

    bool continuePressed = false;
    IndicatorBar* bar = nullptr; // child, not owned
};

} // namespace qrn
