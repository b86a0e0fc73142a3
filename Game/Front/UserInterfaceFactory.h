#pragma once
// How the in-game state makes the battle's HUD root: the real user interface when the program
// has assets and fonts to build its menus from.
#include <functional>
#include <memory>

#include "Game/Battle/GamePresentation.h"

namespace qrn {

struct GameContext;
struct GameRenderTargets;
struct LanguageSwitchState;
class SystemComponents;
class World;

using UserInterfaceFactory = std::function<std::unique_ptr<IUserInterface>(World&, GameContext&)>;

// Empty without an asset handler or a font set (headless runs keep the null interface then). The
// components and the targets (may be null) must outlive every user interface it makes.
// The options menu's change of language uses the run's `languageSwitch` (none without it).
UserInterfaceFactory MakeUserInterfaceFactory(SystemComponents* components, const GameRenderTargets* targets = nullptr,
                                              std::shared_ptr<LanguageSwitchState> languageSwitch = nullptr);

} // namespace qrn
