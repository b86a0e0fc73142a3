// The bundle's backdrop: the menu's default names a definition whose pictures exist, whose effects
// start from the backdrop particle set, and which shows moving by default; the shade behind the
// menus exists too.
#include <gtest/gtest.h>

#include <string>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Definitions/Mission/BackdropDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Presentation/Visualizer/DynamicBackdrop.h"
#include "tests/Content/BundleContent.h"

namespace qrn {
namespace {

class BackdropContent : public test::BundleContent
{
protected:
    BackdropContent()
    {
        AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
        SetGlobalRandom(&random_);
    }
    ~BackdropContent() override
    {
        SetGlobalRandom(nullptr);
        AssetHandler::ClearAssetTypes();
    }

    Random random_;
    AssetHandler assets_;
};

TEST_F(BackdropContent, TheDefaultBackdropHasItsPicturesAndItsEffects)
{
    SettingsHandler settings;
    settings.LoadDeclarations("Definitions/settings.xml");
    EXPECT_TRUE(settings.GetBool(kDynamicBackdropSetting)) << "declared on";

    const MenuDefinition& menu = MenuDefinition::GetDefault();
    EXPECT_TRUE(menu.BackdropParticles);
    EXPECT_GT(menu.BackdropDepth, 0.0f);
    EXPECT_GT(menu.BackdropParallax, 0.0f);

    DynamicBackdrop backdrop(&assets_, nullptr);
    EXPECT_FALSE(backdrop.disabled);
    ASSERT_NE(backdrop.particles, nullptr);
    backdrop.SetBackdrop(menu.DefaultBackdrop.str());
    ASSERT_NE(backdrop.definition, nullptr) << menu.DefaultBackdrop.c_str();
    const BackdropDefinition& definition = *backdrop.definition;

    ASSERT_FALSE(definition.Backgrounds.empty());
    EXPECT_TRUE(definition.Backgrounds.front().Tile) << "the star field repeats";
    ASSERT_FALSE(definition.StaticBackground.AssetName.empty());
    EXPECT_TRUE(FileHandler::FileExists(FileHandler::ContentRoot, menu.BackgroundBottom.str() + ".png"))
        << "the shade behind the menus: " << menu.BackgroundBottom.c_str();
    for (const std::string& picture : {definition.Backgrounds.front().AssetName, definition.StaticBackground.AssetName})
        EXPECT_TRUE(FileHandler::FileExists(FileHandler::ContentRoot, picture + ".png")) << picture;

    ASSERT_FALSE(backdrop.effects.empty());
    for (const DynamicBackdrop::BackdropEffect& entry : backdrop.effects) {
        ASSERT_NE(entry.effect, nullptr);
        EXPECT_EQ(entry.effect->GetCommon().depth, menu.BackdropDepth);
    }
    // Placed like a picture of the screen's size: the motes' emitter sits at its centre.
    backdrop.layerSize = fpVector2(1920.0f, 1080.0f);
    backdrop.layerScale = fpVector2(1.0f, 1.0f);
    backdrop.Update(1.0f);
    EXPECT_EQ(backdrop.effects.back().effect->GetPosition(), fpVector2(960.0f, 540.0f));
    EXPECT_FALSE(backdrop.effects.back().effect->GetParticles().empty()) << "the motes are emitted";
}

} // namespace
} // namespace qrn
