// The backdrop without a window: how a layer covers or tiles the visible area, where the effects
// are placed, what a switch keeps and rebuilds, and the setting that freezes the scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Mission/BackdropDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Presentation/Visualizer/DynamicBackdrop.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/World.h"
#include "tests/Framework/Effects/Particles/ParticleXml.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Support/TextureContent.h"

namespace qrn {
namespace dynamic_backdrop_test {

// A picture of the given size that needs no GL: the batch only reads its sizes.
Texture FakePicture(float w, float h, const char* name = "Backdrop/fake")
{
    auto physical = std::make_shared<PhysicalTexture>();
    physical->name = name;
    physical->width = w;
    physical->height = h;
    // The factors turn a picture's pixel sizes into 0 to 1 texture coordinates. A size of zero
    // gives a factor of 0 in place of a division by zero, so an empty picture can be built too.
    physical->uScale = w > 0.0f ? 1.0f / w : 0.0f;
    physical->vScale = h > 0.0f ? 1.0f / h : 0.0f;
    return Texture::FromPhysical(physical);
}

// Gives each test the backdrop setting switched on, one 1920 x 1080 screen view and a batch whose
// queued quads can be read back. Backdrops are built as locals in the test bodies, so they are
// gone before the setting, the batch and the definition tables they work with.
class DynamicBackdropTest : public ::testing::Test
{
protected:
    DynamicBackdropTest() : quads_(2047)
    {
        // The setting must exist before a backdrop is built, because the constructor reads its
        // value and subscribes to its changes. No test hands settings_ to a backdrop.
        settings_.Declare(kDynamicBackdropSetting, "", Variant(1), SettingPersistence::Temporary,
                          SettingVisibility::Internal);
        InitScreenViews();
        ScreenView& view = GetScreenViews()[0];
        view.windowWidth = view.width = 1920;
        view.windowHeight = view.height = 1080;
        view.virtualWidth = 1920.0f;
        view.virtualHeight = 1080.0f;
        view.scaleMode = 1;
        // Runs after the sizes are filled in, since it works from them. Window and virtual size
        // are equal, and the expected values below rely on a visible area of 1920 x 1080 that
        // starts at (0, 0).
        ScreenView::UpdateScale(view);
        context_.quadBatch = &quads_;
    }
    ~DynamicBackdropTest() override
    {
        // The definition tables are global and outlive the fixture. Left filled, a "default" menu
        // or a "nebula" scene from one test would change what the next one sees.
        TableOf<MenuDefinition>().Clear();
        TableOf<BackdropDefinition>().Clear();
        TableOf<EffectDefinition>().Clear();
    }

    // Copies just the first count entries, because the vertex storage can be longer than what is
    // queued. It has to be called before a flush, and the copy stays valid when the batch changes
    // later.
    std::vector<Quad<CommonBatchVertexFormat>> Queued() const
    {
        return {quads_.vertices.begin(), quads_.vertices.begin() + quads_.count};
    }

    SettingsHandler settings_;
    QuadBatch quads_;
    RenderContext context_;
};

// The axis ratios are 1920 / 1024 = 1.875 and 1080 / 512 = 2.109375. The larger one scales both
// axes, so the picture covers the area without distortion: it becomes 2160 x 1080 and loses 120
// units on the left and on the right.
TEST_F(DynamicBackdropTest, AnUntiledLayerCoversTheVisibleAreaCentredAndCroppedOnTheLongerSide)
{
    DynamicBackdrop backdrop(nullptr, nullptr);
    backdrop.backdropDepth = 750.0f;
    DynamicBackdrop::BackdropLayer layer;
    layer.texture = FakePicture(1024.0f, 512.0f);
    backdrop.DrawLayer(context_, layer);

    // Both axis ratios are stored, not just the larger one the quad was drawn with. Update later
    // places the effects from this pair and from layerSize.
    EXPECT_EQ(backdrop.layerScale, fpVector2(1.875f, 2.109375f));
    EXPECT_EQ(backdrop.layerSize, fpVector2(1024.0f, 512.0f));
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    // Scale 2.109375 about the picture's centre, placed on the area's centre (960, 540).
    const float halfW = 512.0f * 2.109375f;
    const float halfH = 256.0f * 2.109375f;
    const Quad<CommonBatchVertexFormat>& q = queued[0];
    // v[0] is the top left corner and v[3] the bottom right one, so these two fix the whole
    // rectangle: x runs from -120 to 2040 and y from 0 to 1080.
    EXPECT_FLOAT_EQ(q.v[0].x, 960.0f - halfW);
    EXPECT_FLOAT_EQ(q.v[0].y, 540.0f - halfH);
    EXPECT_FLOAT_EQ(q.v[3].x, 960.0f + halfW);
    EXPECT_FLOAT_EQ(q.v[3].y, 540.0f + halfH);
    EXPECT_FLOAT_EQ(q.v[0].y, 0.0f) << "the height fits exactly";
    EXPECT_LT(q.v[0].x, 0.0f) << "the width is cropped";
    for (const CommonBatchVertexFormat& v : q.v) {
        EXPECT_EQ(v.z, 750.0f);
        EXPECT_EQ(v.color, PackedColor(255, 255, 255, 255).value);
    }
}

TEST_F(DynamicBackdropTest, ATiledLayerRepeatsFromTheTopLeftAtItsOwnSizeAndKeepsTheCoverScale)
{
    DynamicBackdrop backdrop(nullptr, nullptr);
    // Preset to values that no ratio of these sizes gives, so any write to the scale by the tiled
    // path would show. The layer size, in contrast, is still taken from the picture.
    backdrop.layerScale = fpVector2(3.0f, 4.0f);
    DynamicBackdrop::BackdropLayer layer;
    layer.texture = FakePicture(1024.0f, 512.0f);
    layer.tiled = 1;
    backdrop.DrawLayer(context_, layer);

    EXPECT_EQ(backdrop.layerScale, fpVector2(3.0f, 4.0f));
    EXPECT_EQ(backdrop.layerSize, fpVector2(1024.0f, 512.0f));
    const auto queued = Queued();
    // ceil(1920 / 1024) = 2 columns, ceil(1080 / 512) = 3 rows, row by row.
    ASSERT_EQ(queued.size(), 6u);
    // Index 3, for example, is column 1 of row 1 and starts at (1024, 512). The tiles are not cut
    // at the area's edge: the last row starts at 1024 and ends at 1536, past the 1080 visible
    // units.
    for (std::size_t i = 0; i < queued.size(); ++i) {
        const float x = 1024.0f * static_cast<float>(i % 2);
        const float y = 512.0f * static_cast<float>(i / 2);
        EXPECT_EQ(queued[i].v[0].x, x) << i;
        EXPECT_EQ(queued[i].v[0].y, y) << i;
        EXPECT_EQ(queued[i].v[3].x, x + 1024.0f) << i;
        EXPECT_EQ(queued[i].v[3].y, y + 512.0f) << i;
    }
}

// Without a picture or with an empty rectangle there is nothing to scale by: no quad, and the
// sizes the effects are placed by stay as they were.
TEST_F(DynamicBackdropTest, ALayerWithoutAPictureOrAreaDrawsNothing)
{
    struct Case
    {
        const char* what;
        Texture texture;
    };
    // The physical texture keeps its full size here and just the rectangle is empty, so testing
    // for a missing picture alone would not catch this case.
    Texture noRect = FakePicture(1024.0f, 512.0f);
    noRect.rect = fpRect(0.0f, 0.0f, 0.0f, 0.0f);
    // One zero side is enough to matter: the width still gives a usable ratio, but the height
    // would be a divisor of zero, both for the cover scale and for the number of rows.
    Texture flat = FakePicture(1024.0f, 512.0f);
    flat.rect.height = 0.0f;
    const Case cases[] = {
        {"no picture", Texture{}},
        {"zero-size rectangle", noRect},
        {"no height", flat},
    };
    for (const Case& c : cases) {
        for (const std::int32_t tiled : {0, 1}) {
            DynamicBackdrop backdrop(nullptr, nullptr);
            backdrop.layerScale = fpVector2(1.5f, 2.0f);
            backdrop.layerSize = fpVector2(640.0f, 480.0f);
            DynamicBackdrop::BackdropLayer layer;
            layer.texture = c.texture;
            layer.tiled = tiled;
            backdrop.DrawLayer(context_, layer);
            // The batch is not flushed between the rounds, so a quad queued by an earlier case
            // would also fail every later check.
            EXPECT_EQ(quads_.count, 0u) << c.what << " tiled " << tiled;
            EXPECT_EQ(backdrop.layerScale, fpVector2(1.5f, 2.0f)) << c.what;
            EXPECT_EQ(backdrop.layerSize, fpVector2(640.0f, 480.0f)) << c.what;
        }
    }
}

TEST_F(DynamicBackdropTest, TheMenuGivesTheDepthAndTheSettingTheStartingPath)
{
    MenuDefinition& menu = test::Define<MenuDefinition>("default");
    // Set before the backdrop is built, because the constructor is what reads the depth from the
    // "default" menu.
    menu.BackdropDepth = 250.0f;
    {
        DynamicBackdrop backdrop(nullptr, nullptr);
        EXPECT_EQ(backdrop.backdropDepth, 250.0f);
        EXPECT_FALSE(backdrop.disabled);
        EXPECT_TRUE(backdrop.prepareBoth);
        EXPECT_EQ(backdrop.particles, nullptr) << "no asset handler to load the particle set from";
    }
    // Changed while no backdrop exists, so the next constructor has to pick the value up by
    // itself. The change back to 1 below happens during the backdrop's life and reaches it through
    // the subscription.
    settings_.SetValue(kDynamicBackdropSetting, Variant(0));
    DynamicBackdrop backdrop(nullptr, nullptr);
    EXPECT_TRUE(backdrop.disabled);
    settings_.SetValue(kDynamicBackdropSetting, Variant(1));
    EXPECT_FALSE(backdrop.disabled);
}

TEST_F(DynamicBackdropTest, TheSubscriptionEndsWithTheBackdrop)
{
    auto backdrop = std::make_unique<DynamicBackdrop>(nullptr, nullptr);
    SettingsHandler::ChangeEvent& changed = settings_.GetChangeEvent(kDynamicBackdropSetting);
    // Dead nodes are removed before each count so that NodeCount reports live subscriptions alone.
    changed.RemoveDeadNodes();
    EXPECT_EQ(changed.NodeCount(), 1u);
    backdrop.reset();
    changed.RemoveDeadNodes();
    EXPECT_EQ(changed.NodeCount(), 0u);
    // Raises the change once more after the backdrop is destroyed. A handler still registered
    // would now run on a deleted object.
    settings_.SetValue(kDynamicBackdropSetting, Variant(0));
}

// The battle view starts on the session's scenery, the default one when the session names none.
TEST_F(DynamicBackdropTest, TheBattleViewOpensOnTheSessionsSceneryOrTheDefault)
{
    test::Define<BackdropDefinition>(kDefaultBackdropName);
    test::Define<BackdropDefinition>("nebula");
    struct Case
    {
        const char* sessionName;
        const char* shown;
    };
    const Case cases[] = {{"", kDefaultBackdropName}, {"nebula", "nebula"}};
    for (const Case& c : cases) {
        // The world holds a pointer to the session and the visualizer uses the world, so the order
        // of these three locals matters: they are destroyed in reverse, the session last.
        GameSession session;
        session.backdropName = c.sessionName;
        World world(&session);
        Visualizer visualizer(VisualizerServices{}, world);
        // Checked directly after construction, with no Update or Draw in between: the visualizer
        // picks its first scene while it is being built.
        ASSERT_NE(visualizer.backdrop->definition, nullptr) << c.sessionName;
        EXPECT_EQ(visualizer.backdrop->definition->Name.str(), c.shown);
        // Named and unnamed again through the session's event.
        session.backdropName = "nebula";
        // The test raises the event itself after each write to the name. In the second case
        // "nebula" is already showing, so this first raise asks for the current scene and must
        // leave it in place.
        session.backdropChanged.Raise();
        EXPECT_EQ(visualizer.backdrop->definition->Name.str(), "nebula");
        session.backdropName.clear();
        session.backdropChanged.Raise();
        EXPECT_EQ(visualizer.backdrop->definition->Name.str(), kDefaultBackdropName);
    }
}

// A particle set in a content folder, and the definitions that name its effects.
class BackdropSwitchTest : public DynamicBackdropTest
{
protected:
    BackdropSwitchTest()
    {
        // The global generator is replaced by one the fixture owns. The old pointer is kept
        // because random_ dies with the fixture and must not stay registered.
        saved_ = GetGlobalRandom();
        SetGlobalRandom(&random_);
        AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
        // A looping emitter with a particle life of 1 and a spawn rate of 20: an update of 0.5
        // yields about ten particles, none of them expired yet. The tests that look for live
        // particles depend on this.
        const std::string drift =
            test::Param("EmitterLoop", "1") + test::Param("ParticleLife", "1") + test::Param("EmitterSpawnRate", "20");
        // The file is written before the file handler starts on the folder. The test that removes
        // the set keeps the same order by shutting the handler down first.
        test::WriteContentFile(env_.ContentDir(), kBackdropParticleFile,
                               test::File(test::Effect("dust", drift) + test::Effect("glow", drift)));
        FileHandler::Initialize(env_.ContentDir());

        EffectDefinition& stars = test::Define<EffectDefinition>("fx_stars");
        stars.ParticleEffects = {Particle("dust"), Particle("glow")};
        EffectDefinition& broken = test::Define<EffectDefinition>("fx_broken");
        broken.ParticleEffects = {Particle("no_such_particles")};

        BackdropDefinition& nebula = test::Define<BackdropDefinition>("nebula");
        // The order of the entries is part of the tests: indices 0 and 1 come from fx_stars and
        // index 2 from fx_broken. No definition is ever made for fx_missing.
        nebula.Effects = {Entry("fx_stars", 0.5f, 0.5f), Entry("fx_missing", 0.1f, 0.1f),
                          Entry("fx_broken", 0.25f, 1.0f)};
        nebula.BodyTransforms["moon"] = TransformInfo{};
        // Uses the same effect definition as "nebula", so a switch between the two shows whether
        // effects are restarted even when their definition is shared.
        BackdropDefinition& calm = test::Define<BackdropDefinition>("calm");
        calm.Effects = {Entry("fx_stars", 0.25f, 1.0f)};
    }
    // The body runs before any member is destroyed, so the file handler stops while the content
    // folder still exists, and the global generator is restored while random_ is still alive. The
    // base destructor clears the definition tables afterwards.
    ~BackdropSwitchTest() override
    {
        FileHandler::Shutdown();
        AssetHandler::ClearAssetTypes();
        SetGlobalRandom(saved_);
    }

    static EffectParticle Particle(const char* name)
    {
        EffectParticle particle;
        particle.Name = mapped_const_string_ref::Intern(name);
        return particle;
    }
    // The qualified type is the entry of a scene definition; DynamicBackdrop::BackdropEffect is
    // its running counterpart. The offset is a fraction of the picture, so (0.5, 0.5) is the
    // centre and a y of 1 the bottom edge.
    static qrn::BackdropEffect Entry(const char* name, float x, float y)
    {
        qrn::BackdropEffect entry;
        entry.Name = mapped_const_string_ref::Intern(name);
        entry.Offset = fpVector2(x, y);
        return entry;
    }

    Random random_;
    Random* saved_ = nullptr;
    TempEnvironment env_;
    AssetHandler assets_;
};

TEST_F(BackdropSwitchTest, ASwitchStartsEachParticleEntryOfEachKnownEffectInOrder)
{
    // Must come before the constructor, which takes over the depth; each effect then receives it
    // when the switch creates it.
    test::Define<MenuDefinition>("default").BackdropDepth = 640.0f;
    DynamicBackdrop backdrop(&assets_, nullptr);
    ASSERT_NE(backdrop.particles, nullptr);
    backdrop.SetBackdrop("nebula");
    ASSERT_NE(backdrop.definition, nullptr);
    EXPECT_EQ(backdrop.definition->Name.str(), "nebula");
    // fx_stars gives two, fx_missing nothing, fx_broken one without an effect.
    ASSERT_EQ(backdrop.effects.size(), 3u);
    const char* names[] = {"dust", "glow"};
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(backdrop.effects[i].effect, nullptr) << i;
        EXPECT_EQ(backdrop.effects[i].effect->GetDefinition().name.str(), names[i]);
        EXPECT_EQ(backdrop.effects[i].offsetX, 0.5f);
        EXPECT_EQ(backdrop.effects[i].effect->GetCommon().depth, 640.0f);
    }
    // An entry whose particles cannot be found keeps its slot and its offsets but has a null
    // effect, so every loop over effects has to test the pointer.
    EXPECT_EQ(backdrop.effects[2].effect, nullptr);
    EXPECT_EQ(backdrop.effects[2].offsetY, 1.0f);
}

TEST_F(BackdropSwitchTest, TheSameNameKeepsTheRunningEffectsAnotherRestartsThem)
{
    DynamicBackdrop backdrop(&assets_, nullptr);
    backdrop.SetBackdrop("nebula");
    // Holding a reference keeps the old effect alive after the switch. That makes the comparison
    // of pointers reliable, as a new effect cannot reuse the address, and lets the use count at
    // the end show that the backdrop let go.
    const std::shared_ptr<ParticleEffect> first = backdrop.effects[0].effect;
    // Set by hand because no layer is drawn in this test; with a size or scale of zero, Update
    // would leave the effects untouched.
    backdrop.layerSize = fpVector2(1920.0f, 1080.0f);
    backdrop.layerScale = fpVector2(1.0f, 1.0f);
    backdrop.Update(0.5f);
    EXPECT_FALSE(first->GetParticles().empty());

    backdrop.SetBackdrop("nebula");
    ASSERT_EQ(backdrop.effects.size(), 3u);
    EXPECT_EQ(backdrop.effects[0].effect, first);
    EXPECT_FALSE(first->GetParticles().empty());

    backdrop.SetBackdrop("calm");
    ASSERT_EQ(backdrop.effects.size(), 2u);
    EXPECT_NE(backdrop.effects[0].effect, first);
    EXPECT_TRUE(backdrop.effects[0].effect->GetParticles().empty()) << "a new effect starts empty";
    EXPECT_EQ(first.use_count(), 1) << "the old effects were released";
}

TEST_F(BackdropSwitchTest, AnUnknownNameEmptiesTheSceneAndKeepsTheStaticPicture)
{
    DynamicBackdrop backdrop(&assets_, nullptr);
    backdrop.SetBackdrop("nebula");
    // This scene has no layers of its own here, so one is added to make their removal visible.
    backdrop.layers.emplace_back().texture = FakePicture(64.0f, 64.0f);
    backdrop.staticBackground = FakePicture(32.0f, 32.0f, "Backdrop/still");
    backdrop.SetBackdrop("nowhere");
    EXPECT_EQ(backdrop.definition, nullptr);
    EXPECT_TRUE(backdrop.effects.empty());
    EXPECT_TRUE(backdrop.layers.empty());
    EXPECT_EQ(backdrop.staticBackground.name.str(), "Backdrop/still");
    // The requested name is remembered even though it has no definition. It differs from "nebula",
    // so asking for that scene again is a real switch and not a repeat.
    EXPECT_EQ(backdrop.backdropName, "nowhere");
    // Known again: rebuilt.
    backdrop.SetBackdrop("nebula");
    EXPECT_EQ(backdrop.effects.size(), 3u);
}

// The position is size / 2 + (offset - 0.5) * size * s, where s is the larger of the two scales
// and serves both axes. In the third case s is 2, so x = 500 - 0.5 * 1000 * 2 = -500 and y = 500 +
// 0.5 * 1000 * 2 = 1500; with the y scale of 1.5 it would be 1250.
TEST_F(BackdropSwitchTest, EffectsArePlacedByTheLastPictureScaledAboutItsCentre)
{
    struct Case
    {
        fpVector2 size, scale;
        float offsetX, offsetY;
        fpVector2 position;
        float effectScale;
    };
    const Case cases[] = {
        {{1024.0f, 512.0f}, {1.875f, 2.109375f}, 0.5f, 0.5f, {512.0f, 256.0f}, 2.109375f},
        {{1920.0f, 1080.0f}, {1.0f, 1.0f}, 0.25f, 1.0f, {480.0f, 1080.0f}, 1.0f},
        {{1000.0f, 1000.0f}, {2.0f, 1.5f}, 0.0f, 1.0f, {-500.0f, 1500.0f}, 2.0f},
    };
    for (const Case& c : cases) {
        DynamicBackdrop backdrop(&assets_, nullptr);
        backdrop.SetBackdrop("calm");
        ASSERT_EQ(backdrop.effects.size(), 2u);
        // The offsets are overwritten in the running entries, which shows that Update reads them
        // from there on each call and not from the definition.
        for (DynamicBackdrop::BackdropEffect& entry : backdrop.effects) {
            entry.offsetX = c.offsetX;
            entry.offsetY = c.offsetY;
        }
        backdrop.layerSize = c.size;
        backdrop.layerScale = c.scale;
        backdrop.Update(0.1f);
        for (const DynamicBackdrop::BackdropEffect& entry : backdrop.effects) {
            EXPECT_FLOAT_EQ(entry.effect->GetPosition().x, c.position.x) << c.offsetX;
            EXPECT_FLOAT_EQ(entry.effect->GetPosition().y, c.position.y) << c.offsetY;
            EXPECT_EQ(entry.effect->GetCommon().scale, c.effectScale);
            EXPECT_GT(entry.effect->elapsedTime, 0.0) << "updated";
        }
    }
}

// Nothing moves before the first picture was drawn, for a step that is not forward, or while the
// setting is off; an entry without an effect is passed over.
TEST_F(BackdropSwitchTest, EffectsStayPutUntilThereIsAPictureAndWhileTheSceneIsOff)
{
    struct Case
    {
        const char* what;
        fpVector2 size, scale;
        float dt;
        int settingValue;
    };
    // Each row breaks a single condition and keeps the others valid, so a failure points to the
    // one check that is gone.
    const Case cases[] = {
        {"no picture drawn", {0.0f, 0.0f}, {1.0f, 1.0f}, 0.1f, 1},
        {"no scale", {1024.0f, 512.0f}, {0.0f, 0.0f}, 0.1f, 1},
        {"no time", {1024.0f, 512.0f}, {1.0f, 1.0f}, 0.0f, 1},
        {"backwards", {1024.0f, 512.0f}, {1.0f, 1.0f}, -0.1f, 1},
        {"setting off", {1024.0f, 512.0f}, {1.0f, 1.0f}, 0.1f, 0},
    };
    for (const Case& c : cases) {
        // Switched on again before each backdrop is built, so every case starts from the same
        // state. The case's own value is applied after the scene is ready and arrives as a change.
        settings_.SetValue(kDynamicBackdropSetting, Variant(1));
        DynamicBackdrop backdrop(&assets_, nullptr);
        backdrop.SetBackdrop("nebula");
        backdrop.layerSize = c.size;
        backdrop.layerScale = c.scale;
        settings_.SetValue(kDynamicBackdropSetting, Variant(c.settingValue));
        backdrop.Update(c.dt);
        for (const DynamicBackdrop::BackdropEffect& entry : backdrop.effects) {
            if (entry.effect == nullptr)
                continue;
            EXPECT_EQ(entry.effect->elapsedTime, 0.0) << c.what;
            EXPECT_EQ(entry.effect->GetPosition(), fpVector2(0.0f, 0.0f)) << c.what;
        }
    }
    // On again: the prepared scene runs at once, without a switch.
    settings_.SetValue(kDynamicBackdropSetting, Variant(0));
    DynamicBackdrop backdrop(&assets_, nullptr);
    backdrop.SetBackdrop("nebula");
    // The setting is off here and the effect exists all the same: SetBackdrop builds the scene
    // regardless, and only Update holds it still.
    const std::shared_ptr<ParticleEffect> first = backdrop.effects[0].effect;
    backdrop.layerSize = fpVector2(1920.0f, 1080.0f);
    backdrop.layerScale = fpVector2(1.0f, 1.0f);
    backdrop.Update(0.1f);
    EXPECT_EQ(first->elapsedTime, 0.0);
    settings_.SetValue(kDynamicBackdropSetting, Variant(1));
    backdrop.Update(0.1f);
    EXPECT_EQ(backdrop.effects[0].effect, first);
    EXPECT_GT(first->elapsedTime, 0.0);
}

TEST_F(BackdropSwitchTest, WithoutMenuParticlesNoEffectIsEverMade)
{
    // The asset handler and the particle file are both present, so the menu's flag alone keeps the
    // set from loading. It has to be set before the constructor runs.
    test::Define<MenuDefinition>("default").BackdropParticles = false;
    DynamicBackdrop backdrop(&assets_, nullptr);
    EXPECT_EQ(backdrop.particles, nullptr);
    backdrop.SetBackdrop("nebula");
    EXPECT_NE(backdrop.definition, nullptr);
    EXPECT_TRUE(backdrop.effects.empty());
}

// Content without the backdrop's particle set still gets its pictures; only the effects are gone.
TEST_F(BackdropSwitchTest, AMissingParticleSetLeavesTheSceneWithoutEffects)
{
    // The fixture has already written the file and started the handler, so the handler is stopped
    // and started again around the removal and begins on a folder without the set.
    FileHandler::Shutdown();
    std::filesystem::remove(std::filesystem::path(env_.ContentDir()) / kBackdropParticleFile);
    FileHandler::Initialize(env_.ContentDir());
    DynamicBackdrop backdrop(&assets_, nullptr);
    // A set that fails to load ends as a null pointer and not as an error out of the constructor.
    // SetBackdrop then still finds the definition and just skips making effects.
    EXPECT_EQ(backdrop.particles, nullptr);
    backdrop.SetBackdrop("nebula");
    EXPECT_NE(backdrop.definition, nullptr);
    EXPECT_TRUE(backdrop.effects.empty());
}

} // namespace dynamic_backdrop_test
} // namespace qrn
