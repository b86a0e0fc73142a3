/*
 * Loads the bundle's particle files through the asset handler and checks that the effects the game
 * asks for can be created from them. The fixture registers the particle table type and a global
 * random source first, because loading and running effects depend on both, and takes them away
 * again afterwards. One test goes through all particle files and looks for the picture of each
 * emitter; the others create effects by name through a ParticleManager for the ingame file. The
 * last one also looks for definitions that use particular features and runs one effect until it
 * finishes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/Files/XmlFileInput.h"
#include "Game/Space/SpaceVisualizer.h"
#include "tests/Content/BundleContent.h"

namespace qrn {
namespace {

class ParticleContent : public test::BundleContent
{
protected:
    ParticleContent()
    {
        // The registered types are shared by all asset handlers, so the destructor clears them for
        // the tests that follow. Without this step the table could not be requested by its type.
        AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
        SetGlobalRandom(&random_);
    }
    ~ParticleContent() override
    {
        // Done before the random member is destroyed, so the global pointer never refers to a dead
        // object.
        SetGlobalRandom(nullptr);
        AssetHandler::ClearAssetTypes();
    }

    // Calls f for the definition itself and then for its children at any depth, so nested emitters
    // are checked like top-level ones.
    static void Visit(const ParticleEffectDefinition& d, const std::function<void(const ParticleEffectDefinition&)>& f)
    {
        f(d);
        for (const ParticleEffectDefinition& child : d.children)
            Visit(child, f);
    }

    Random random_;
    AssetHandler assets_;
};

TEST_F(ParticleContent, EveryParticleFileLoadsAndNamesPicturesThatExist)
{
    std::vector<std::string> files;
    FileHandler::ListFiles(FileHandler::ContentRoot, files, "", "*.pe", 0);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_GE(files.size(), 2u);
    for (const std::string& file : files) {
        std::shared_ptr<ParticleDefinitionTable> table;
        // If loading throws, the assignment does not happen and the table stays null. The failure
        // is then reported with the file name and the next check ends the test.
        EXPECT_NO_THROW(table = assets_.Get<ParticleDefinitionTable>(mapped_const_string_ref::InternString(file)))
            << file;
        ASSERT_NE(table, nullptr) << file;
        EXPECT_EQ(table->GetState(), AssetLoaded) << file;
        EXPECT_GT(table->GetCount(), 0u) << file;
        // Pictures are named relative to the particle file's folder and without extension: texture
        // "t" of a file in folder "F" is looked for as "F/t.png".
        const std::string folder = ParticleManager::FolderOf(file);
        for (const auto& [name, definition] : table->GetDefinitions()) {
            Visit(definition, [&](const ParticleEffectDefinition& d) {
                // A group is skipped because only the emitters below it need a picture; Visit
                // reaches those on its own.
                if (!d.isGroup)
                    EXPECT_TRUE(FileHandler::FileExists(FileHandler::ContentRoot, folder + "/" + d.texture + ".png"))
                        << file << ": " << d.name.c_str() << " names " << d.texture;
            });
        }
    }
}

TEST_F(ParticleContent, TheSpaceMapsEffectsExistAmongTheIngameFiles)
{
    ParticleManager manager(&assets_, "Effects/ingame.pe");
    // The names are the visualizer's own constants, so renaming an effect on one side only shows
    // up here.
    for (const char* name : {SpaceVisualizer::kNodeGlow, SpaceVisualizer::kHostileNodeGlow, SpaceVisualizer::kMapPing,
                             SpaceVisualizer::kDirectionLine})
        EXPECT_NE(manager.CreateEffect(name), nullptr) << name;
}

TEST_F(ParticleContent, TheBattleEffectsExistAndUseTheFeatures)
{
    ParticleManager manager(&assets_, "Effects/ingame.pe");
    // The effect definitions name these.
    Xml::FileDocument effects("Definitions/effects.xml", FileHandler::ContentRoot);
    // The trail is put in by hand, as it is wanted whatever the effect definitions name; the rest
    // is read from them.
    std::vector<std::string> named = {"speed_trail"};
    for (pugi::xml_node effect : effects.Root().children("Effect"))
        for (pugi::xml_node particle : effect.children("ParticleEffect"))
            named.push_back(particle.text().get());
    // One name was put in above, so at least two must have come from the definitions.
    ASSERT_GE(named.size(), 3u);
    // Each name has to pass twice: an effect definition must refer to it, and the particle file
    // must be able to create it.
    for (const std::string& name : {std::string("explosion_flash"), std::string("explosion_smoke")}) {
        EXPECT_NE(std::find(named.begin(), named.end(), name), named.end()) << name;
        EXPECT_NE(manager.CreateEffect(name), nullptr) << name;
    }
    EXPECT_NE(manager.CreateEffect("speed_trail"), nullptr);

    // Each flag is set once any definition uses its feature. The features may be spread over
    // different effects, and a flag once true stays true.
    bool qualityChild = false, sheet = false, bezier = false, gradient = false, sort1 = false, sort2 = false;
    bool turbulence = false, relative = false, infiniteCount = false;
    // The manager was given a single file, so table 0 is the one for ingame.pe.
    for (const auto& [name, definition] : manager.GetTables()[0]->GetDefinitions()) {
        Visit(definition, [&](const ParticleEffectDefinition& d) {
            // The level is read from the child but counts only when the parent is a group, so the
            // parent has to look at its children here.
            for (const ParticleEffectDefinition& child : d.children)
                qualityChild = qualityChild || (d.isGroup && child.qualityLevel == 3);
            sheet = sheet || (d.textureCellsX == 4 && d.textureCellsY == 2);
            // Only the scale and the spawn rate are searched. Either of their two curves may be
            // absent, and one point with handles is enough.
            for (const ParticleParameter* p : {&d.particleScale, &d.emitterSpawnRate})
                for (const auto& curve : {p->graphEmitter, p->graphParticle})
                    if (curve)
                        for (const CurvePoint& point : curve->GetPoints())
                            bezier = bezier || point.kind == CurvePointKind::Handles;
            gradient = gradient || d.particleColor.size() > 2;
            sort1 = sort1 || d.sortMode == 1;
            sort2 = sort2 || d.sortMode == 2;
            turbulence = turbulence || d.particleTurbulenceStrength.value != 0.0f;
            relative = relative || d.particleRelativeToParent;
            infiniteCount = infiniteCount || (d.particleInfinite && d.emitterCount > 0);
        });
    }
    EXPECT_TRUE(qualityChild);
    EXPECT_TRUE(sheet);
    EXPECT_TRUE(bezier);
    EXPECT_TRUE(gradient);
    EXPECT_TRUE(sort1);
    EXPECT_TRUE(sort2);
    EXPECT_TRUE(turbulence);
    EXPECT_TRUE(relative);
    EXPECT_TRUE(infiniteCount);

    // The one-shot explosion finishes at the default quality, its quality-3 sparks left out.
    const auto flash = manager.CreateEffect("explosion_flash");
    // Runs for at most 120 steps of 1/60 second, that is 2 seconds, and stops early once the
    // effect is done. The limit keeps an effect that never ends from hanging the test.
    for (int i = 0; i < 120 && !flash->IsFinished(); ++i)
        flash->Update(1.0f / 60.0f);
    EXPECT_TRUE(flash->IsFinished());
}

} // namespace
} // namespace qrn
