// The in-game state's renderer factory: the real Visualizer over the program's textures and the
// start hook's render targets, and none (the null renderer stays) without textures or fonts.
#include "Game/Front/VisualizerFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Battle/GameContext.h"
#include "Game/Front/GameRenderTargets.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/World.h"

namespace qrn {
namespace {

// The texture handler reads the bundle's texture rules.
class VisualizerFactoryTest : public ::testing::Test
{
protected:
    // Runs once before the suite's first test, so FileHandler is up by the time either test
    // constructs a TextureHandler.
    static void SetUpTestSuite() { FileHandler::Initialize(std::string(QRN_BINARY_DIR) + "/Bundle"); }
    static void TearDownTestSuite() { FileHandler::Shutdown(); }
};

TEST_F(VisualizerFactoryTest, WithoutTexturesOrFontsThereIsNoFactory)
{
    // Only this handler owns a TextureHandler. The font set is built over it for all the cases, so
    // the second case lacks textures and nothing else.
    AssetHandler withTextures(std::make_unique<TextureHandler>());
    AssetHandler withoutTextures;
    FontSet fonts(&withTextures);
    struct Case
    {
        const char* what;
        AssetHandler* assets;
        FontSet* fonts;
    };
    const Case cases[] = {
        {"no asset handler", nullptr, &fonts},
        {"an asset handler without textures", &withoutTextures, &fonts},
        {"no font set", &withTextures, nullptr},
    };
    for (const Case& test : cases) {
        // Fresh components for each case keep a pointer set by one case from filling the gap that
        // the next one checks.
        SystemComponents components;
        components.assetHandler = test.assets;
        components.fontSet = test.fonts;
        EXPECT_FALSE(MakeVisualizerFactory(&components, nullptr)) << test.what;
    }
    // Missing components count like missing members: the result is again an empty factory.
    EXPECT_FALSE(MakeVisualizerFactory(nullptr, nullptr));
}

TEST_F(VisualizerFactoryTest, TheRendererGetsTheProgramsTexturesAndTheStartHooksTargets)
{
    AssetHandler assets(std::make_unique<TextureHandler>());
    FontSet fonts(&assets);
    // The renderer is expected to hold this variable's address, not a copy of its value, so the
    // variable has to outlive the renderers made below.
    std::int32_t quality = 1;
    SystemComponents components;
    components.assetHandler = &assets;
    components.fontSet = &fonts;
    components.particleQualityLevel = &quality;
    GameRenderTargets targets;
    // The targets must be created before the checks below compare the renderer's light target and
    // lookup texture with them.
    CreateGameRenderTargets(targets);

    const VisualizerFactory factory = MakeVisualizerFactory(&components, &targets);
    ASSERT_TRUE(factory);
    GameContext context;
    World world(nullptr);
    // The factory only captures what the program provides. The battle's context and world arrive
    // with this call, and both are declared earlier so that they outlive the renderer.
    std::unique_ptr<IVisualizer> made = factory(context, world);
    auto* visualizer = dynamic_cast<Visualizer*>(made.get());
    ASSERT_NE(visualizer, nullptr);
    EXPECT_EQ(visualizer->world, &world);
    // Compares addresses: the renderer has to share the handler inside the assets and not make one
    // of its own.
    EXPECT_EQ(visualizer->textureHandler, &GetTextureHandler(assets));
    EXPECT_EQ(visualizer->services.assets, &assets);
    EXPECT_EQ(visualizer->services.fonts, &fonts);
    EXPECT_EQ(visualizer->services.particleQualityLevel, &quality);
    EXPECT_EQ(visualizer->lightTarget, targets.visualizerTarget.get());
    EXPECT_EQ(visualizer->lightSettingLut.physical, targets.environmentRamp.physical);
    EXPECT_TRUE(visualizer->services.generateHull);
    ASSERT_TRUE(visualizer->services.screenArea);
    // Destroys the first renderer before a second one is built over the same context and world.
    made.reset();

    // Without the start hook's targets (no engine) the renderer has no light target.
    const std::unique_ptr<IVisualizer> bare = MakeVisualizerFactory(&components, nullptr)(context, world);
    // Stopping here on a failed cast is what makes the unchecked static_cast on the next line
    // valid.
    ASSERT_NE(dynamic_cast<Visualizer*>(bare.get()), nullptr);
    EXPECT_EQ(static_cast<Visualizer*>(bare.get())->lightTarget, nullptr);
}

} // namespace
} // namespace qrn
