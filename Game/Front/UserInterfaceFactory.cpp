/*
 * Builds the function that later creates the battle's HUD root. The checks run once, when the
 * factory is made; the services are filled in afresh on each call from the captured components,
 * the targets and the battle's context.
 */
#include "Game/Front/UserInterfaceFactory.h"

#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Game/Battle/GameContext.h"
#include "Game/Front/GameRenderTargets.h"
#include "Game/Front/LoadingMenuIndicator.h"
#include "Game/Front/VersionText.h"
#include "Game/Hud/UserInterface.h"

namespace qrn {

UserInterfaceFactory MakeUserInterfaceFactory(SystemComponents* components, const GameRenderTargets* targets,
                                              std::shared_ptr<LanguageSwitchState> languageSwitch)
{
    // An empty std::function tells the caller that no real interface can be made, so it must be
    // tested before it is called.
    if (components == nullptr || components->assetHandler == nullptr || components->fontSet == nullptr)
        return {};
    // The two pointers are captured raw, while the shared pointer is copied and keeps the language
    // state alive as long as the factory.
    return
        [components, targets, languageSwitch](World& world, GameContext& context) -> std::unique_ptr<IUserInterface> {
            UserInterfaceServices services;
            services.assets = components->assetHandler;
            services.input = components->inputHandler;
            services.sound = components->soundPlayer;
            services.fonts = components->fontSet;
            services.textures = context.textures;
            services.optionsHooks.versionText = GetVersionDisplayText();
            services.optionsLanguage.state = languageSwitch;
            services.optionsLanguage.makeIndicator = MakeLoadingIndicatorFactory(*components);
            if (targets != nullptr) {
                // The services' array sets the bound, so the targets must hold at least as many
                // minimap entries.
                for (size_t i = 0; i < services.minimapTargets.size(); ++i)
                    services.minimapTargets[i] = targets->minimapTargets[i].get();
            }
            return std::make_unique<UserInterface>(world, services);
        };
}

} // namespace qrn
