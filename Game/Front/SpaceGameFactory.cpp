/*
 * Builds a closure that makes one space map per call. It captures just the two pointers, so the
 * components' fields and the record's debug drawing are read when a map is made, not when the
 * factory is.
 */
#include "Game/Front/SpaceGameFactory.h"

#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Game/Battle/GameContext.h"
#include "Game/Front/GameServices.h"
#include "Game/Front/GameStartup.h"
#include "Game/Space/SpaceMapGame.h"

namespace qrn {

SpaceGameFactory MakeSpaceGameFactory(SystemComponents* components, GameServices* record)
{
    return [components, record](GameContext& context, GameSession& session) -> std::unique_ptr<SpaceGame> {
        SpaceMapGameServices services;
        // One missing part leaves assets, fonts, particle quality, input, sound and textures all
        // at their defaults, so a map gets the full set or none of it. The debug services below
        // are filled in either case.
        if (components != nullptr && components->assetHandler != nullptr && components->fontSet != nullptr &&
            components->assetHandler->GetTextureCache() != nullptr) {
            services.visuals.assets = components->assetHandler;
            services.visuals.fonts = components->fontSet;
            services.visuals.particleQualityLevel = components->particleQualityLevel;
            services.input = components->inputHandler;
            services.sound = components->soundPlayer;
            services.textures = context.textures;
        }
        services.debugKeys = context.debugKeys;
        services.debugDraw = GetSpaceMapDebugDraw(record);
        return std::make_unique<SpaceMapGame>(context, session, services);
    };
}

} // namespace qrn
