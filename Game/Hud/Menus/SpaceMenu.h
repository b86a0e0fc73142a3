#pragma once
// The map mode's menu: while the session's map is open it hands every input, update and draw of its
// frame to the Game's space map; otherwise it takes nothing and the map's time stands still. Its
// own layout draws nothing.
#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class GameSession;
class SpaceGame;

class SpaceMenu : public Menu
{
public:
    static constexpr const char* kLayout = "UI/ui";
    static constexpr const char* kRoot = "ui_space_main";

    SpaceMenu(MenuComponents* components, GameSession* session, SpaceGame* spaceGame);

    // The open map swallows all input that reaches the menu, whatever it used.
    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;
    bool IsFocused() const override { return false; }
    void OnFocus() override {}
    void OnUnfocus() override {}
    void OnActivate() override {}

    bool MapOpen() const;

    GameSession* session; // not owned
    SpaceGame* spaceGame; // not owned
    MenuItem* panel = nullptr;
};

} // namespace qrn
