// The bundle's backdrops: the menu's default names a definition whose pictures exist, whose effects
// start from the backdrop particle set, and which shows moving by default; the shade behind the
// menus exists too. The territories show scenery of their own behind their encounters' battles.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <set>
#include <string>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Mission/BackdropDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Presentation/IngameEffects/IngameEffects.h"
#include "Game/Presentation/Visualizer/DynamicBackdrop.h"
#include "tests/Content/BundleContent.h"

namespace qrn {
namespace {

// Builds DynamicBackdrop objects from the bundle's definitions and compares what they hold with
// the definitions and the picture files. SetBackdrop picks a definition by name and fills the
// layers, bodies and effects. The tests then set layerSize and layerScale by hand, and only after
// that does Update place the effects and let them emit, so that order matters. The fixture
// supplies the asset types and the global random source this needs and takes both away again
// afterwards.
class BackdropContent : public test::BundleContent
{
protected:
    // The asset types are registered on the class, not on assets_, and must be known before a test
    // loads a particle set or a character through it.
    BackdropContent()
    {
        AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
        AssetHandler::RegisterAssetType<RigidCharacterDefinition>("Character");
        SetGlobalRandom(&random_);
    }
    // Runs while random_ and assets_ still exist, so the global pointer is cleared before the
    // object behind it goes, and the registrations do not carry over into the next test.
    ~BackdropContent() override
    {
        SetGlobalRandom(nullptr);
        AssetHandler::ClearAssetTypes();
    }

    // Lent out by pointer as the global random source, so it has to live as long as the fixture.
    Random random_;
    AssetHandler assets_;
};

TEST_F(BackdropContent, TheDefaultBackdropHasItsPicturesAndItsEffects)
{
    SettingsHandler settings;
    // Only the declarations are loaded and no stored choices, so GetBool below answers with the
    // declared default.
    settings.LoadDeclarations("Definitions/settings.xml");
    EXPECT_TRUE(settings.GetBool(kDynamicBackdropSetting)) << "declared on";

    const MenuDefinition& menu = MenuDefinition::GetDefault();
    EXPECT_TRUE(menu.BackdropParticles);
    EXPECT_GT(menu.BackdropDepth, 0.0f);
    EXPECT_GT(menu.BackdropParallax, 0.0f);

    // No IngameEffects is passed because this test looks at pictures and particle effects only.
    // The territories' test passes one for the bodies its backdrops place.
    DynamicBackdrop backdrop(&assets_, nullptr);
    EXPECT_FALSE(backdrop.disabled);
    ASSERT_NE(backdrop.particles, nullptr);
    backdrop.SetBackdrop(menu.DefaultBackdrop.str());
    ASSERT_NE(backdrop.definition, nullptr) << menu.DefaultBackdrop.c_str();
    const BackdropDefinition& definition = *backdrop.definition;

    ASSERT_FALSE(definition.Backgrounds.empty());
    EXPECT_TRUE(definition.Backgrounds.front().Tile) << "the star field repeats";
    ASSERT_FALSE(definition.StaticBackground.AssetName.empty());
    // Asset names carry no extension, so ".png" is added to reach the file.
    EXPECT_TRUE(FileHandler::FileExists(FileHandler::ContentRoot, menu.BackgroundBottom.str() + ".png"))
        << "the shade behind the menus: " << menu.BackgroundBottom.c_str();
    for (const std::string& picture : {definition.Backgrounds.front().AssetName, definition.StaticBackground.AssetName})
        EXPECT_TRUE(FileHandler::FileExists(FileHandler::ContentRoot, picture + ".png")) << picture;

    ASSERT_FALSE(backdrop.effects.empty());
    for (const DynamicBackdrop::BackdropEffect& entry : backdrop.effects) {
        ASSERT_NE(entry.effect, nullptr);
        // The depth comes from the menu definition, so one value there moves every backdrop effect
        // together.
        EXPECT_EQ(entry.effect->GetCommon().depth, menu.BackdropDepth);
    }
    // Placed like a picture of the screen's size: the motes' emitter sits at its centre.
    backdrop.layerSize = fpVector2(1920.0f, 1080.0f);
    // At scale 1 a picture unit is a screen unit, so the centre of 1920 by 1080 is 960, 540.
    backdrop.layerScale = fpVector2(1.0f, 1.0f);
    // One whole second in a single step, enough for the emitter to be placed and to have particles
    // when it is read below.
    backdrop.Update(1.0f);
    // Reads the last effect in the list, so the order of the default backdrop's effects matters
    // here: the centred emitter has to stay last.
    EXPECT_EQ(backdrop.effects.back().effect->GetPosition(), fpVector2(960.0f, 540.0f));
    EXPECT_FALSE(backdrop.effects.back().effect->GetParticles().empty()) << "the motes are emitted";
}

// Each territory's encounters are fought before that territory's scenery: at least three
// different ones, each built whole, and between them every kind of layer, blend, body and effect
// placement the definitions can hold.
TEST_F(BackdropContent, TheTerritoriesShowTheirOwnBackdropsBehindTheirEncounters)
{
    SettingsHandler settings;
    settings.LoadDeclarations("Definitions/settings.xml");
    const DefinitionTable<TerritoryDefinition>& territories = TableOf<TerritoryDefinition>();
    // Maps a backdrop's name to the encounters fought before it. An entry appears only once an
    // encounter is inserted, so a territory whose map has none adds no backdrop.
    std::map<std::string, std::set<std::string>> encountersByBackdrop;
    for (std::size_t i = 0; i < territories.size(); ++i) {
        const TerritoryDefinition& territory = territories.At(i);
        ASSERT_NE(territory.Backdrop, "") << territory.Name.c_str();
        SharedBytes bytes;
        const std::string map = "SpaceMaps/" + territory.Map.str() + ".ge";
        const std::size_t size = FileHandler::ReadFile(map, bytes, FileHandler::ContentRoot, false);
        pugi::xml_document document;
        // The size is tested first, so the parser is not run on a file that gave no bytes.
        ASSERT_TRUE(size > 0 && document.load_buffer(bytes.get(), size)) << map;
        // pugixml hands back empty nodes and empty values for whatever is missing. A map without
        // "Nodes" yields no passes, and a node without an "Encounter" is skipped.
        for (const pugi::xml_node node : document.document_element().child("Nodes").children("Node"))
            if (const std::string encounter = node.child_value("Encounter"); !encounter.empty())
                encountersByBackdrop[territory.Backdrop.str()].insert(encounter);
    }
    // Counts distinct backdrops, not territories: four territories that shared two backdrops would
    // give 2 and fail.
    EXPECT_GE(encountersByBackdrop.size(), 3u);
    EXPECT_FALSE(encountersByBackdrop.contains(MenuDefinition::GetDefault().DefaultBackdrop.str()))
        << "the menus' scenery stays the menus'";

    // These three sets gather over all the backdrops and are compared after the loop, so no single
    // backdrop has to show every variant.
    std::set<BackdropBlendMode> blends;
    std::set<bool> tiled;
    std::set<bool> depthless;
    // Declared before the backdrop, which is given its address, so it is destroyed after it.
    IngameEffects characters(assets_);
    // One object shows every backdrop in turn, so each SetBackdrop must drop the scenery before
    // it. Layers or bodies left over would break the size checks below.
    DynamicBackdrop backdrop(&assets_, &characters);
    ASSERT_NE(backdrop.particles, nullptr);
    for (const auto& [name, encounters] : encountersByBackdrop) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(encounters.empty());
        backdrop.SetBackdrop(name);
        ASSERT_NE(backdrop.definition, nullptr);
        const BackdropDefinition& definition = *backdrop.definition;
        ASSERT_FALSE(definition.Backgrounds.empty());
        ASSERT_EQ(backdrop.layers.size(), definition.Backgrounds.size());
        for (const BackdropLayer& layer : definition.Backgrounds) {
            EXPECT_TRUE(FileHandler::FileExists(FileHandler::ContentRoot, layer.AssetName + ".png")) << layer.AssetName;
            blends.insert(layer.BlendMode);
            tiled.insert(layer.Tile);
        }
        const BackdropLayer& still = definition.StaticBackground;
        EXPECT_TRUE(FileHandler::FileExists(FileHandler::ContentRoot, still.AssetName + ".png")) << still.AssetName;
        blends.insert(still.BlendMode);
        tiled.insert(still.Tile);
        EXPECT_FALSE(definition.BodyTransforms.empty());
        for (const auto& [body, transform] : definition.BodyTransforms) {
            // A transform refers to its body by name only, so a misspelt name shows up here as a
            // failed lookup.
            const BackdropBodyDefinition* found = TableOf<BackdropBodyDefinition>().Find(body);
            ASSERT_NE(found, nullptr) << body;
            depthless.insert(found->Depthless);
        }
        // Every body it places has its character, loaded as the program loads it.
        EXPECT_EQ(backdrop.backBodies.size(), definition.BodyTransforms.size());
        for (const DynamicBackdrop::BackdropBodyState* body : backdrop.backBodies)
            EXPECT_FALSE(body->character->GetDefinition().quads.empty()) << body->definition->AssetName;
        // Every named effect runs: placed on a screen-sized picture, each emits.
        ASSERT_FALSE(backdrop.effects.empty());
        backdrop.layerSize = fpVector2(1920.0f, 1080.0f);
        backdrop.layerScale = fpVector2(1.0f, 1.0f);
        backdrop.Update(1.0f);
        for (const DynamicBackdrop::BackdropEffect& entry : backdrop.effects) {
            ASSERT_NE(entry.effect, nullptr);
            // Offsets are fractions of the picture. An offset of 0.3, 0.4 on 1920 by 1080 lands at
            // 576, 432.
            EXPECT_EQ(entry.effect->GetPosition(), fpVector2(entry.offsetX * 1920.0f, entry.offsetY * 1080.0f));
            EXPECT_FALSE(entry.effect->GetParticles().empty());
        }
    }
    // Compared as whole sets, so a blend mode that no backdrop uses any more fails, and so does
    // one this list does not know.
    EXPECT_EQ(blends, (std::set<BackdropBlendMode>{BackdropBlendMode::Opaque, BackdropBlendMode::Alpha,
                                                   BackdropBlendMode::Additive}));
    // Both values must occur: at least one layer that repeats and one that does not, counting the
    // static backgrounds too.
    EXPECT_EQ(tiled, (std::set<bool>{false, true}));
    EXPECT_EQ(depthless, (std::set<bool>{false, true}));
}

// A backdrop made from the default one keeps its star field under a layer of its own, adds a
// body, and replaces the effects it names none of.
TEST_F(BackdropContent, TheReachsHazeIsTheDefaultStarFieldUnderAHazeWithItsOwnMotes)
{
    const BackdropDefinition* base = TableOf<BackdropDefinition>().Find("default");
    const BackdropDefinition* haze = TableOf<BackdropDefinition>().Find("reach_haze");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(haze, nullptr);
    // Exactly one layer more than the base. The front entry is still the base's, so the added
    // layer comes later in the list.
    ASSERT_EQ(haze->Backgrounds.size(), base->Backgrounds.size() + 1);
    EXPECT_EQ(haze->Backgrounds.front().AssetName, base->Backgrounds.front().AssetName);
    EXPECT_EQ(haze->StaticBackground.AssetName, base->StaticBackground.AssetName);
    // The bodies of the base are kept and one is added, so the count grows by one.
    EXPECT_EQ(haze->BodyTransforms.size(), base->BodyTransforms.size() + 1);
    // Effects follow another rule than layers and bodies: naming one drops the inherited list, so
    // the size is 1 however many the base has.
    ASSERT_EQ(haze->Effects.size(), 1u);
    EXPECT_EQ(haze->Effects.front().Name, "backdrop_drift");
    EXPECT_EQ(haze->Effects.front().Offset, fpVector2(0.3f, 0.4f));
}

} // namespace
} // namespace qrn
