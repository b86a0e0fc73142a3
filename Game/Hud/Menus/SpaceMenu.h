#pragma once
// The map mode's menu. The space map draws itself; this menu only stands in its place in the
// HUD's order and is hidden outside map mode.
#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class GameSession;
class SpaceGame;

class SpaceMenu : public Menu
{
public:
    SpaceMenu(MenuComponents* components, GameSession* session, SpaceGame* spaceGame)
        : Menu(components, 0), session(session), spaceGame(spaceGame)
    {}

    bool HandleInput(UserInput& input) override
    {
        (void)input;
        return false;
    }
    void Draw(RenderContext& context) override { (void)context; }

    GameSession* session; // not owned
    SpaceGame* spaceGame; // not owned
};

} // namespace qrn
