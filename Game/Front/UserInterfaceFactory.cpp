#include "Game/Front/UserInterfaceFactory.h"

#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Game/Battle/GameContext.h"
#include "Game/Hud/UserInterface.h"

namespace qrn {

UserInterfaceFactory MakeUserInterfaceFactory(SystemComponents* components)
{
    if (components == nullptr || components->assetHandler == nullptr || components->fontSet == nullptr)
        return {};
    return [components](World& world, GameContext& context) -> std::unique_ptr<IUserInterface> {
        UserInterfaceServices services;
        services.assets = components->assetHandler;
        services.input = components->inputHandler;
        services.sound = components->soundPlayer;
        services.fonts = components->fontSet;
        services.textures = context.textures;
        return std::make_unique<UserInterface>(world, services);
    };
}

} // namespace qrn
