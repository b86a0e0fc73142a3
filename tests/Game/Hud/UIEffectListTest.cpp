/*
 * Checks a list of named particle effects that a HUD widget spawns, updates and draws over itself.
 * The fixture writes a small particle set to a temporary content folder, loads it through a real
 * asset handler and particle manager, and hands that manager to the list. The tests then spawn by
 * name, step time in slices of 0.05 s and read back which effects remain and in what order. For
 * drawing, a quad batch that records instead of queueing stands in for the renderer, so blend
 * mode, transform and flush count can be compared before and after.
 */
#include "Game/Hud/UIEffectList.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"

#include "tests/Framework/Effects/Particles/ParticleXml.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/TextureContent.h"

namespace qrn {
namespace ui_effect_list_test {

using test::Effect;
using test::File;
using test::Param;

// Keeps what each quad was added under instead of queueing it, so flushing never reaches GL.
class RecordingQuads : public QuadBatch
{
public:
    // The batch's state at the moment a quad arrives; the final state alone would not show what
    // the quads were drawn with.
    struct Record
    {
        int32_t blend;
        bool identity;
        // Translation taken from the quad's own matrix, without the batch's transform.
        fpVector2 at;
    };
    // Left as the owner drew itself: shifted, additive.
    RecordingQuads() : QuadBatch(64)
    {
        Matrix4 shifted = Matrix4::Identity();
        shifted.m[12] = kOwnerShift;
        Begin(shifted, ToNumber(BlendMode::Additive));
        // The context points back at this very object, so a copy would still draw into the
        // original.
        context.quadBatch = this;
    }
    // The base version is not called, so nothing is queued and the batch's own flushes have no
    // quads to send.
    void AddQuad(const QuadDescription& d) override
    {
        records.push_back(Record{blendMode, transform.IsIdentity(), fpVector2(d.matrix.m[12], d.matrix.m[13])});
    }
    static constexpr float kOwnerShift = 50.0f;
    RenderContext context;
    std::vector<Record> records;
};

// "Effects/ui.pe" with a one-shot burst, a looping glow and a second one-shot, all drawing a
// white dot, at particle quality 1.
class UIEffectListTest : public ::testing::Test
{
protected:
    UIEffectListTest()
    {
        // The global generator is swapped for a member of the fixture, so the old pointer must be
        // put back before the fixture goes away.
        saved_ = GetGlobalRandom();
        SetGlobalRandom(&random_);
        AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
        const std::string dir = env_.ContentDir();
        test::WriteTextureContent(dir);
        const std::vector<uint8_t> pixels(4 * 4 * 4, 255);
        const std::vector<uint8_t> png = EncodePngImage(pixels.data(), 4, 4, {});
        test::WriteContentFile(dir, "Effects/dot.png", std::string(png.begin(), png.end()));
        // Still: every particle stays where it was emitted.
        const std::string still = Param("Texture", "dot") + Param("EmitterInitialSpeed", "0");
        // Four particles over the first 0.1 s, each living 0.2 s.
        const std::string once =
            still + Param("EmitterCount", "4") + Param("EmitterSpawnRate", "40") + Param("ParticleLife", "0.2");
        // Loops instead of stopping after a count, so it outlasts the 0.3 s of a one-shot and
        // serves as the survivor in the tests.
        const std::string loop =
            still + Param("EmitterLoop", "1") + Param("EmitterSpawnRate", "40") + Param("ParticleLife", "0.5");
        test::WriteContentFile(dir, "Effects/ui.pe",
                               File(Effect("burst", once) + Effect("glow", loop) + Effect("spark", once)));
        // Comes after the content is written and before the manager is built, which takes its
        // effects from this folder.
        FileHandler::Initialize(dir);
        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        manager_ = std::make_unique<ParticleManager>(assets_.get(), "Effects/ui.pe");
        list_.manager = manager_.get();
    }
    // Tears down in the reverse order of setup: effects first, then the manager, then the assets
    // it was given a raw pointer to, and only then the file and type registries.
    ~UIEffectListTest() override
    {
        list_.effects.clear();
        manager_.reset();
        assets_.reset();
        FileHandler::Shutdown();
        AssetHandler::ClearAssetTypes();
        SetGlobalRandom(saved_);
    }

    // Names in list order, so a comparison checks both membership and order.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& effect : list_.effects)
            names.push_back(effect->GetDefinition().name.str());
        return names;
    }

    Random random_;
    Random* saved_ = nullptr;
    TempEnvironment env_;
    std::unique_ptr<AssetHandler> assets_;
    std::unique_ptr<ParticleManager> manager_;
    UIEffectList list_;
};

TEST_F(UIEffectListTest, ARunningNameIsSpawnedAgainOnlyWhenDuplicatesAreAllowed)
{
    EXPECT_TRUE(list_.Spawn("burst", false));
    EXPECT_TRUE(list_.Spawn("glow", false));
    const std::shared_ptr<ParticleEffect> first = list_.effects.front();

    EXPECT_FALSE(list_.Spawn("burst", false));
    EXPECT_EQ(Names(), (std::vector<std::string>{"burst", "glow"}));
    // The same object, so the refused spawn neither replaced nor restarted the running effect.
    EXPECT_EQ(list_.effects.front(), first);

    EXPECT_TRUE(list_.Spawn("burst", true));
    EXPECT_EQ(Names(), (std::vector<std::string>{"burst", "glow", "burst"}));
    EXPECT_NE(list_.effects.back(), first);
    // The name is compared whole, not as a prefix.
    EXPECT_TRUE(list_.Spawn("bur", false));
    EXPECT_TRUE(list_.Contains("burst"));
    // No effect of that name is defined, so the spawn above was accepted but added nothing.
    EXPECT_FALSE(list_.Contains("bur"));
}

// The result of Spawn says only that the name was not refused as a running duplicate; callers
// can't take true to mean that an effect exists.
TEST_F(UIEffectListTest, AnUnknownNameOrNoManagerAddsNothingYetCountsAsSpawned)
{
    EXPECT_TRUE(list_.Spawn("no_such_effect", false));
    EXPECT_TRUE(list_.IsEmpty());
    UIEffectList bare;
    EXPECT_TRUE(bare.Spawn("burst", false));
    EXPECT_TRUE(bare.IsEmpty());
}

TEST_F(UIEffectListTest, FinishedEffectsAreDroppedAndTheRestKeepTheirOrder)
{
    list_.Spawn("burst", false);
    list_.Spawn("glow", false);
    list_.Spawn("spark", false);
    list_.Update(0.05f);
    EXPECT_EQ(Names(), (std::vector<std::string>{"burst", "glow", "spark"}));
    // Emission ends at 0.1 s and the last particles live 0.2 s more.
    for (int i = 0; i < 10; ++i)
        list_.Update(0.05f);
    // 0.05 s plus ten steps makes 0.55 s, well past 0.3 s. Both one-shots have gone, one from each
    // side of the glow, which covers removal at the front and at the back of the list.
    EXPECT_EQ(Names(), (std::vector<std::string>{"glow"}));

    // A burst spawned later ends on its own while the glow goes on.
    list_.Spawn("burst", false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"glow", "burst"}));
    for (int i = 0; i < 10; ++i)
        list_.Update(0.05f);
    EXPECT_EQ(Names(), (std::vector<std::string>{"glow"}));
    // Once gone, its name may be spawned again without duplicates.
    EXPECT_TRUE(list_.Spawn("burst", false));
}

TEST_F(UIEffectListTest, PositionAndScaleReachEveryEffect)
{
    list_.Spawn("burst", false);
    list_.Spawn("glow", false);
    // Set after spawning, so the values have to be passed on to effects already running.
    list_.SetPosition(fpVector2(320.0f, 180.0f));
    list_.SetScale(2.5f);
    for (const auto& effect : list_.effects) {
        EXPECT_FLOAT_EQ(effect->GetPosition().x, 320.0f);
        EXPECT_FLOAT_EQ(effect->GetPosition().y, 180.0f);
        EXPECT_FLOAT_EQ(effect->GetCommon().scale, 2.5f);
    }
}

TEST_F(UIEffectListTest, EffectsDrawPremultipliedAtTheirPositionAndLeaveAlphaBlending)
{
    list_.Spawn("burst", false);
    list_.Spawn("glow", false);
    list_.SetPosition(fpVector2(320.0f, 180.0f));
    list_.Update(0.05f);
    // Without live particles the loop over the records would pass without checking anything. At 40
    // a second, 0.05 s yields about two per effect.
    ASSERT_FALSE(list_.effects[0]->GetParticles().empty());
    ASSERT_FALSE(list_.effects[1]->GetParticles().empty());

    RecordingQuads quads;
    // Read after the constructor's Begin, so that only flushes made by the list's Draw are
    // counted.
    const uint64_t flushesBefore = quads.flushCount;
    list_.Draw(quads.context);

    const size_t particles = list_.effects[0]->GetParticles().size() + list_.effects[1]->GetParticles().size();
    ASSERT_EQ(quads.records.size(), particles);
    for (const RecordingQuads::Record& record : quads.records) {
        EXPECT_EQ(record.blend, ToNumber(BlendMode::Premultiplied));
        // The owner's shift must not apply to the effects: with it still in place, a particle at x
        // 320 would land at 320 + 50 = 370.
        EXPECT_TRUE(record.identity);
        EXPECT_FLOAT_EQ(record.at.x, 320.0f);
        EXPECT_FLOAT_EQ(record.at.y, 180.0f);
    }
    // What the owner queued went out before, the effects after.
    EXPECT_EQ(quads.flushCount, flushesBefore + 2);
    // The batch is left open but not as the owner had it: additive blending and the shift are
    // gone, so an owner that goes on drawing must set its own state again.
    EXPECT_TRUE(quads.active);
    EXPECT_EQ(quads.blendMode, ToNumber(BlendMode::Alpha));
    EXPECT_TRUE(quads.transform.IsIdentity());
}

// With nothing to draw there is no flush and no state change, unlike a draw with effects, which
// ends in alpha blending with an identity transform.
TEST_F(UIEffectListTest, AnEmptyListLeavesTheBatchAsItWas)
{
    RecordingQuads quads;
    const uint64_t flushesBefore = quads.flushCount;
    list_.Draw(quads.context);
    EXPECT_EQ(quads.flushCount, flushesBefore);
    EXPECT_EQ(quads.blendMode, ToNumber(BlendMode::Additive));
    EXPECT_FLOAT_EQ(quads.transform.m[12], RecordingQuads::kOwnerShift);
    // The same after the last effect has finished.
    list_.Spawn("burst", false);
    // Ten steps make 0.5 s, enough for the burst's 0.3 s to run out.
    for (int i = 0; i < 10; ++i)
        list_.Update(0.05f);
    ASSERT_TRUE(list_.IsEmpty());
    list_.Draw(quads.context);
    EXPECT_EQ(quads.flushCount, flushesBefore);
    EXPECT_EQ(quads.blendMode, ToNumber(BlendMode::Additive));
}

} // namespace ui_effect_list_test
} // namespace qrn
