/*
 * Routes input, time and drawing to the space map behind one shared test, MapOpen.
 */
#include "Game/Hud/Menus/SpaceMenu.h"

#include "Framework/Code/Common/Services/FrameParams.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Persistence/GameSession.h"

namespace qrn {

SpaceMenu::SpaceMenu(MenuComponents* components, GameSession* session_, SpaceGame* spaceGame_)
    : Menu(components, kLayout, kRoot), session(session_), spaceGame(spaceGame_), panel(FindChild("panel_main"))
{}

bool SpaceMenu::MapOpen() const
{
    // A missing session or space map counts as closed, so callers may use spaceGame unchecked once
    // this is true.
    return session != nullptr && spaceGame != nullptr && session->mapOpen;
}

bool SpaceMenu::HandleInput(UserInput& input)
{
    if (!MapOpen())
        return false;
    spaceGame->HandleInput(input);
    return true;
}

void SpaceMenu::Update(const FrameParams& params)
{
    if (MapOpen())
        spaceGame->Update(params.step);
    // The base menu is updated whether the map is open or not.
    Menu::Update(params);
}

void SpaceMenu::Draw(RenderContext& context)
{
    if (MapOpen())
        spaceGame->Draw(context);
}

} // namespace qrn
