/*
 * Builds the function that later creates the battle's renderer. The components are checked once,
 * when the factory is made; each call then gathers the services from the components, the context
 * and the optional targets and hands them to Visualizer::Create.
 */
#include "Game/Front/VisualizerFactory.h"

#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Game/Battle/GameContext.h"
#include "Game/Front/GameRenderTargets.h"
#include "Game/Generation/HullGenerator.h"
#include "Game/Presentation/Visualizer/Visualizer.h"

namespace qrn {

namespace {

// A plain function without captures, so that its address can serve as the screenArea callback.
fpRect FirstViewArea()
{
    const ScreenView* view = FindScreenView(0);
    return view != nullptr ? view->visibleArea : fpRect{};
}

} // namespace

VisualizerFactory MakeVisualizerFactory(SystemComponents* components, const GameRenderTargets* targets)
{
    // The texture cache is tested last, because reading it needs an asset handler that is not
    // null.
    if (components == nullptr || components->assetHandler == nullptr || components->fontSet == nullptr ||
        components->assetHandler->GetTextureCache() == nullptr)
        return {};
    return [components, targets](GameContext& context, World& world) -> std::unique_ptr<IVisualizer> {
        VisualizerServices services;
        services.assets = components->assetHandler;
        services.textures = &GetTextureHandler(*components->assetHandler);
        services.fonts = components->fontSet;
        services.particleQualityLevel = components->particleQualityLevel;
        services.debugDraw = context.debugDraw;
        if (targets != nullptr) {
            // Only a raw pointer is passed on, so ownership of the target stays with the targets
            // structure.
            services.lightTarget = targets->visualizerTarget.get();
            services.lightSettingLut = targets->environmentRamp;
        }
        // Passing the function instead of a rectangle lets the area be looked up when it is asked
        // for, so a view that changes later is followed.
        services.screenArea = &FirstViewArea;
        services.generateHull = &HullGenerator::Generate;
        std::unique_ptr<IVisualizer> visualizer;
        Visualizer::Create(visualizer, services, world);
        return visualizer;
    };
}

} // namespace qrn
