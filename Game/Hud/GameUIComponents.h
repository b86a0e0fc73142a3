#pragma once
// The menu services of the running game's UI: every HUD piece and in-battle menu is built with
// them and reaches the battle through them.

#include <array>

#include "Framework/Code/Common/UI/MenuComponents.h"

namespace qrn {

class RenderTarget;
class Simulator;
class UserInterface;
class World;

// The cues of the game UI's accept and cancel.
inline constexpr const char* kGameAcceptSound = "menu_ok";
inline constexpr const char* kGameCancelSound = "menu_cancel";

class GameUIComponents : public MenuComponents
{
public:
    GameUIComponents(AssetHandler* assets, InputHandler* input, ISoundPlayer* sound, FontSet* fonts, World* world,
                     Simulator* simulator, UserInterface* userInterface)
        : MenuComponents(assets, input, sound, fonts, kGameAcceptSound, kGameCancelSound), world(world),
          simulator(simulator), userInterface(userInterface)
    {}
    ~GameUIComponents() override = default;

    World* world;                 // not owned
    Simulator* simulator;         // not owned
    UserInterface* userInterface; // not owned: the owner of these components
    // Action icons toggle: a second click on the chosen one puts it down. Switched on by the first
    // action bar built under "ToggleActionsButtons" and never off again.
    bool actionToggleMode = false;
    // The minimap's two ship picture targets, made at start-up; null where there are none.
    std::array<RenderTarget*, 2> minimapTargets{};
};

} // namespace qrn
