/*
 * Checks how particle files in a content folder become the effects that a manager hands out: which
 * files join a set, which definition wins a repeated name, and what a broken file leaves behind. A
 * test that needs files writes them first, then starts the file layer, and only then builds a
 * manager or asks the asset cache for a table directly. The cache belongs to the fixture, so
 * managers built in one test work on the same tables. The file layer and the asset type registry
 * are static and are torn down after each test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "tests/Framework/Effects/Particles/ParticleXml.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/TextureContent.h"
#include "tests/Support/XmlText.h"

namespace qrn {
namespace {

using test::Effect;
using test::ErrorOf;
using test::File;
using test::Param;

// A particle file set in a content folder of its own, loaded through an asset cache.
class ParticleManagerTest : public ::testing::Test
{
protected:
    ParticleManagerTest() { AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet"); }
    ~ParticleManagerTest() override
    {
        // The cache goes first, while the file layer and the registered asset types it works with
        // are still up. The other two are process-wide and would otherwise carry over into the
        // next test.
        assets_.reset();
        FileHandler::Shutdown();
        AssetHandler::ClearAssetTypes();
    }
    void Write(const std::string& path, const std::string& text)
    {
        test::WriteContentFile(env_.ContentDir(), path, text);
    }
    // The file layer lists the content folder as it stands when it starts.
    void Start() { FileHandler::Initialize(env_.ContentDir()); }
    // An effect whose emitter life tells which file it came from.
    static std::string Tagged(const std::string& name, const std::string& life)
    {
        return Effect(name, Param("EmitterLife", life));
    }

    // Destroyed after the destructor body has run, so the file layer is shut down before this
    // member goes.
    TempEnvironment env_;
    std::unique_ptr<AssetHandler> assets_ = std::make_unique<AssetHandler>();
};

TEST_F(ParticleManagerTest, SiblingNames)
{
    // The pattern is the file's stem, then "_*", then its extension; the folder is not part of it
    // and comes from FolderOf.
    EXPECT_EQ(ParticleManager::SiblingPattern("Effects/ui.pe"), "ui_*.pe");
    EXPECT_EQ(ParticleManager::FolderOf("Effects/ui.pe"), "Effects");
    EXPECT_EQ(ParticleManager::SiblingPattern("Effects/Backdrops/backdrops.pe"), "backdrops_*.pe");
    EXPECT_EQ(ParticleManager::FolderOf("Effects/Backdrops/backdrops.pe"), "Effects/Backdrops");
    EXPECT_EQ(ParticleManager::FolderOf("top.pe"), "");
    // Only the last dot of the file name splits off the extension, so the stem here is "top.x";
    // the dot in the folder name plays no part.
    EXPECT_EQ(ParticleManager::SiblingPattern("a.b/top.x.pe"), "top.x_*.pe");
}

TEST_F(ParticleManagerTest, LastSiblingWins)
{
    // "glow" stands in all three files with lives 1, 2 and 3, so the life of the created effect
    // names the winner. The other two names occur once each and must survive the merge.
    Write("Effects/ui.pe", File(Tagged("glow", "1") + Tagged("base_only", "5")));
    Write("Effects/ui_a.pe", File(Tagged("glow", "2") + Tagged("in_a", "6")));
    Write("Effects/ui_b.pe", File(Tagged("glow", "3")));
    // Not siblings: another stem, no underscore, another extension.
    Write("Effects/other.pe", File(Tagged("glow", "8") + Tagged("foreign", "8")));
    Write("Effects/uix.pe", File(Tagged("glow", "9")));
    Write("Effects/ui_c.xml", File(Tagged("glow", "10")));
    Start();
    ParticleManager manager(assets_.get(), "Effects/ui.pe");
    ASSERT_EQ(manager.GetTables().size(), 3u);
    // The base file comes first in the list, which is what lets its siblings override it.
    EXPECT_EQ(manager.GetTables()[0]->GetName(), "Effects/ui.pe");
    const std::pair<const char*, float> found[] = {{"glow", 3.0f}, {"base_only", 5.0f}, {"in_a", 6.0f}};
    for (const auto& [name, life] : found) {
        const std::shared_ptr<ParticleEffect> effect = manager.CreateEffect(name);
        ASSERT_NE(effect, nullptr) << name;
        EXPECT_EQ(effect->GetDefinition().emitterLife, life) << name;
        EXPECT_EQ(effect->particleBudget, 0);
        EXPECT_TRUE(effect->GetParticles().empty());
        EXPECT_TRUE(effect->bounds.IsEmpty());
    }
    // An unknown name gives null here, whereas Find on a table raises an error.
    EXPECT_EQ(manager.CreateEffect("foreign"), nullptr);
    EXPECT_EQ(manager.CreateEffect("missing"), nullptr);
    // A second manager shares the cached tables.
    ParticleManager again(assets_.get(), "Effects/ui.pe");
    // Compares pointers, so a second load with equal contents would fail.
    EXPECT_EQ(again.GetTables()[1], manager.GetTables()[1]);
}

TEST_F(ParticleManagerTest, QualityLevelReachesEveryEffect)
{
    // With a spawn rate of 0 the whole count is emitted at once, so a single update that is let
    // through shows all 3 particles.
    Write("Effects/q.pe",
          File(Effect("fx", Param("QualityLevel", "2") + Param("EmitterSpawnRate", "0") + Param("EmitterCount", "3"))));
    Start();
    std::int32_t level = 1;
    // The manager gets the address of the level, so the later assignment reaches an effect that
    // already exists. The variable has to outlive both.
    ParticleManager manager(assets_.get(), "Effects/q.pe", &level);
    const auto effect = manager.CreateEffect("fx");
    effect->Update(0.1f);
    EXPECT_TRUE(effect->GetParticles().empty());
    // A level equal to the effect's own is enough. The update skipped at level 1 did not use up
    // the budget.
    level = 2;
    effect->Update(0.1f);
    EXPECT_EQ(effect->GetParticles().size(), 3u);
}

TEST_F(ParticleManagerTest, BrokenTableIsSkippedByTheNextManager)
{
    Write("Effects/fx.pe", File(Tagged("good", "1")));
    // "first" is complete and is read before "second" fails for want of a Declaration, so the
    // table breaks half way.
    Write("Effects/fx_broken.pe", File(Tagged("first", "2") + "<ParticleEffect><Name>second</Name></ParticleEffect>"));
    Start();
    EXPECT_EQ(ErrorOf([&] { ParticleManager manager(assets_.get(), "Effects/fx.pe"); }),
              "Missing node: /ParticleEffects/ParticleEffect/Declaration");
    // The failed load stays in the cache, marked as missing. Asking for it again returns that
    // entry and does not raise the error a second time.
    const auto broken = assets_->Get<ParticleDefinitionTable>(mapped_const_string_ref::Intern("Effects/fx_broken.pe"));
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->GetState(), AssetMissing);
    // The half-read table is left out: "first" is not found, the rest of the set works.
    ParticleManager manager(assets_.get(), "Effects/fx.pe");
    EXPECT_EQ(manager.GetTables().size(), 1u);
    EXPECT_EQ(manager.CreateEffect("first"), nullptr);
    EXPECT_NE(manager.CreateEffect("good"), nullptr);
}

TEST_F(ParticleManagerTest, FileErrors)
{
    Write("Effects/bad.pe", "<ParticleEffects><ParticleEffect>");
    Write("Effects/dup.pe", File(Tagged("a", "1") + Tagged("a", "2")));
    Write("Effects/deep.pe", File(Effect("x", "", Effect("y", "", Effect("z", "")))));
    Start();
    const std::string bad =
        ErrorOf([&] { assets_->Get<ParticleDefinitionTable>(mapped_const_string_ref::Intern("Effects/bad.pe")); });
    // Only the start is compared, because the rest of the message is the XML parser's own wording.
    EXPECT_EQ(bad.rfind("Could not parse 'Effects/bad.pe': ", 0), 0u) << bad;
    EXPECT_EQ(
        ErrorOf([&] { assets_->Get<ParticleDefinitionTable>(mapped_const_string_ref::Intern("Effects/none.pe")); }),
        "Could not read file Effects/none.pe");
    EXPECT_EQ(
        ErrorOf([&] { assets_->Get<ParticleDefinitionTable>(mapped_const_string_ref::Intern("Effects/dup.pe")); }),
        "Duplicate particle definition: a");
    const auto deep = assets_->Get<ParticleDefinitionTable>(mapped_const_string_ref::Intern("Effects/deep.pe"));
    EXPECT_EQ(deep->GetState(), AssetLoaded);
    EXPECT_EQ(deep->Find("x").children.at(0).children.at(0).name, "z");
}

} // namespace
} // namespace qrn
