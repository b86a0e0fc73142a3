/*
 * Checks the records a Visualizer builds when entities appear in its World, and how those records
 * follow their entities afterwards. A test prepares an entity, passes it to Add, which registers
 * it under an id and raises the event the renderer listens to, and then looks the record up by
 * that id. Much of a record is settled during that registration, so definitions, positions and
 * switches have to be in place before Add. Later changes are driven by direct calls to the update
 * methods with a chosen time step. SpawnedVisuals extends the plain fixture with a temporary
 * content folder for the tests that need real characters and particles.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Framework/Code/Common/Effects/AnimationPlayer.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"
#include "Game/Definitions/Mission/WorldTextDefinition.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Presentation/IngameEffects/IngameEffects.h"
#include "Game/Presentation/Visualizer/WorldTextVisuals.h"
#include "Game/World/Effect.h"
#include "Game/World/GameObject.h"
#include "Game/World/Ladder.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/Projectile.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/WorldText.h"
#include "tests/Framework/Effects/Particles/ParticleXml.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Game/Presentation/Visualizer/VisualizerStepSupport.h"
#include "tests/Support/CharacterContent.h"

namespace qrn {
namespace visualizer_entities_test {

using VisualizerEntitiesTest = test::HeadlessVisualizer;

// Hit points go into both the definition and the object, so the object starts at full health. The
// bounds are split up: x and y become the offset, width and height the size.
std::unique_ptr<GameObject> MakeObject(std::int32_t hitPoints, const fpRect& bounds)
{
    auto definition = std::make_shared<GameObjectDefinition>();
    definition->HitPoints = hitPoints;
    auto object = std::make_unique<GameObject>(0, definition);
    object->hitPoints = hitPoints;
    object->boundsOffset = fpVector2(bounds.x, bounds.y);
    object->boundsSize = fpVector2(bounds.width, bounds.height);
    return object;
}

// How many records of each kind the renderer holds.
struct VisualCounts
{
    std::size_t objects = 0;
    std::size_t physical = 0;
    std::size_t projectiles = 0;
    std::size_t effects = 0;
    std::size_t texts = 0;

    // Lets one EXPECT_EQ compare all five counts, so a record that turns up under the wrong kind
    // fails as well as a missing one.
    bool operator==(const VisualCounts&) const = default;
};

// Fills VisualCounts by position, so the order here has to match the order of its fields.
VisualCounts Count(const Visualizer& v)
{
    return {v.objectVisuals.size(), v.physicalVisuals.size(), v.projectileVisuals.size(), v.effectVisuals.size(),
            v.worldTextVisuals->Visuals().size()};
}

// Records pile up over the loop, so each case is judged by the difference between the counts
// before and after its own Add.
TEST_F(VisualizerEntitiesTest, EachKindOfEntityGetsItsOwnRecordAndLaddersAndShapesNone)
{
    struct Case
    {
        const char* kind;
        // The factories return a base pointer, so Add is called with a plain Entity and the kind
        // of record has to be chosen from the object itself at run time.
        std::function<std::unique_ptr<Entity>()> make;
        VisualCounts expected;
    };
    // An empty expected value stands for five zeros: ladders and shape objects are registered like
    // the rest but leave no record.
    const Case cases[] = {
        {"game object", [] { return MakeObject(3, fpRect()); }, {1, 0, 0, 0, 0}},
        {"physical object",
         [] { return std::make_unique<PhysicalObject>(std::make_shared<PhysicalObjectDefinition>()); },
         {0, 1, 0, 0, 0}},
        {"projectile",
         [] { return std::make_unique<Projectile>(std::make_shared<ProjectileDefinition>()); },
         {0, 0, 1, 0, 0}},
        {"effect", [] { return std::make_unique<Effect>(std::make_shared<EffectDefinition>()); }, {0, 0, 0, 1, 0}},
        {"world text",
         [] { return std::make_unique<WorldText>(std::make_shared<WorldTextDefinition>()); },
         {0, 0, 0, 0, 1}},
        {"ladder", [] { return std::make_unique<Ladder>(); }, {}},
        {"shape object", [] { return std::make_unique<ShapeObject>(0); }, {}},
    };
    std::uint32_t id = 10;
    VisualCounts total;
    for (const Case& c : cases) {
        const VisualCounts before = Count(*visualizer);
        Add(c.make(), ++id);
        const VisualCounts after = Count(*visualizer);
        // The counts are unsigned. Nothing is removed here, so the differences cannot wrap below
        // zero.
        const VisualCounts added{after.objects - before.objects, after.physical - before.physical,
                                 after.projectiles - before.projectiles, after.effects - before.effects,
                                 after.texts - before.texts};
        EXPECT_EQ(added, c.expected) << c.kind;
    }
    // Stored under their entity ids.
    EXPECT_TRUE(visualizer->objectVisuals.contains(11));
    // The id is raised before each Add, starting from 10, so the order of the cases gives the ids:
    // 11 for the game object, 12 for the physical object, 13 for the projectile and 14 for the
    // effect.
    EXPECT_TRUE(visualizer->physicalVisuals.contains(12));
    EXPECT_TRUE(visualizer->projectileVisuals.contains(13));
    EXPECT_TRUE(visualizer->effectVisuals.contains(14));
}

TEST_F(VisualizerEntitiesTest, AnObjectStartsWithItsHitPointsShownAndNoBar)
{
    GameObject& object = Add(MakeObject(35, fpRect(-10.0f, -10.0f, 20.0f, 20.0f)), 5);
    object.hitPoints = 35;
    // No update has run yet, so these are the values set at registration. The shown hit points
    // start at the real 35 rather than counting up from 0, and the object is not visible until an
    // update decides so.
    const GameObjectVisual& visual = *visualizer->objectVisuals.at(5);
    EXPECT_EQ(visual.object, &object);
    EXPECT_FLOAT_EQ(visual.shownHitPoints, 35.0f);
    EXPECT_FLOAT_EQ(visual.barTimer, 0.0f);
    EXPECT_FALSE(visual.visible);
    EXPECT_TRUE(visual.slotTextures.empty());
}

// Offset and width are taken over from the bounds, while the height grows by 40 plus the small
// font's line height. With line height 20 a height of 120 becomes 120 + 40 + 20 = 180; with line
// height 0 it becomes 160. An object of height 0 still gets 40 + 12 = 52.
TEST_F(VisualizerEntitiesTest, TheVisualRectangleMakesRoomForTheHealthBarBelowTheObject)
{
    struct Case
    {
        fpRect bounds;
        float lineHeight;
        fpRect expected;
    };
    const Case cases[] = {
        {{-60.0f, -120.0f, 120.0f, 120.0f}, 20.0f, {-60.0f, -120.0f, 120.0f, 180.0f}},
        {{-60.0f, -120.0f, 120.0f, 120.0f}, 0.0f, {-60.0f, -120.0f, 120.0f, 160.0f}},
        {{5.0f, 10.0f, 30.0f, 0.0f}, 12.0f, {5.0f, 10.0f, 30.0f, 52.0f}},
    };
    std::uint32_t id = 20;
    for (const Case& c : cases) {
        // Has to be set before Add, because the rectangle is worked out when the object is
        // registered. That is also why each case needs a new object under a new id.
        visualizer->smallLineHeight = c.lineHeight;
        Add(MakeObject(1, c.bounds), ++id);
        const GameObjectVisual& visual = *visualizer->objectVisuals.at(id);
        EXPECT_EQ(fpRect(visual.offset.x, visual.offset.y, visual.size.x, visual.size.y), c.expected)
            << "line height " << c.lineHeight;
    }
}

TEST_F(VisualizerEntitiesTest, AProjectileWhoseVisualNamesNoCharacterHasNoEffect)
{
    std::uint32_t id = 30;
    // Covers both ways to end up without a character: no name at all, and a name that leads
    // nowhere. The record itself is made in either case and points back at its projectile.
    for (const char* name : {"", "missing_bullet"}) {
        auto definition = std::make_shared<ProjectileDefinition>();
        definition->Visuals.RigidCharacter = mapped_const_string_ref::Intern(name);
        Projectile& projectile = Add(std::make_unique<Projectile>(definition), ++id);
        const VisualProjectile& visual = *visualizer->projectileVisuals.at(id);
        EXPECT_EQ(visual.projectile, &projectile);
        // A name that no character answers to (no effects here) leaves the visual without one too.
        EXPECT_EQ(visual.effect, nullptr) << '"' << name << '"';
        EXPECT_TRUE(visual.trails.empty());
        EXPECT_FALSE(visual.trailsStarted);
    }
}

// Registration already runs the first update of an effect: that update clears the restart request,
// may mark the effect finished and remembers whether it was on. An effect that is switched off is
// not finished, it only waits.
TEST_F(VisualizerEntitiesTest, AnEffectStartsAtItsPositionAndIsUpdatedOnce)
{
    struct Case
    {
        bool on;
        const char* constantSound;
        bool finished;
    };
    // Without particle entries an effect is done at once unless it keeps a sound going.
    const Case cases[] = {{true, "", true}, {true, "engine_hum", false}, {false, "", false}};
    std::uint32_t id = 40;
    for (const Case& c : cases) {
        auto definition = std::make_shared<EffectDefinition>();
        definition->ConstantSound = mapped_const_string_ref::Intern(c.constantSound);
        auto made = std::make_unique<Effect>(definition);
        // Switches and position are set while the test still owns the effect, because Add triggers
        // the update that reads them.
        made->on = c.on;
        made->restart = true;
        made->SetPosition(fpVector2(300.0f, -40.0f));
        Effect& effect = Add(std::move(made), ++id);
        const EffectVisual& visual = *visualizer->effectVisuals.at(id);
        EXPECT_EQ(visual.position, fpVector2(300.0f, -40.0f));
        EXPECT_EQ(effect.finished, c.finished) << c.on << " " << c.constantSound;
        EXPECT_FALSE(effect.restart);
        // Remembering the last state of the switch lets a later update notice that it has changed.
        EXPECT_EQ(visual.wasActive, c.on);
        EXPECT_EQ(visual.bounds, fpRect(0.0f, 0.0f, 0.0f, 0.0f));
    }
}

// Follows one text through its whole life: waiting, laid out, moved, changed and removed.
TEST_F(VisualizerEntitiesTest, AWorldTextIsLaidOutOnItsFirstStepAndThenFollowsItsEntity)
{
    auto made = std::make_unique<WorldText>(std::make_shared<WorldTextDefinition>());
    made->text = "+12";
    // Update takes no time step, so the delay does not run down by itself here; the test sets it
    // to 0 when the wait should be over.
    made->startDelay = 0.5f;
    made->SetPosition(fpVector2(10.0f, 20.0f));
    WorldText& text = Add(std::move(made), 50);
    WorldTextVisuals& texts = *visualizer->worldTextVisuals;
    ASSERT_EQ(texts.Visuals().size(), 1u);
    // Refers to the record itself, not to its place in the list. It is valid until Remove below
    // and must not be read after that.
    const WorldTextVisual& visual = *texts.Visuals().front();
    EXPECT_EQ(visual.text, &text);
    EXPECT_EQ(visual.layout, nullptr);

    // Still waiting: nothing is laid out.
    texts.Update();
    EXPECT_EQ(visual.layout, nullptr);

    text.startDelay = 0.0f;
    texts.Update();
    ASSERT_NE(visual.layout, nullptr);
    EXPECT_EQ(visual.laidOutText, "+12");
    // On the first layout both positions are the entity's own, so the text does not slide in from
    // somewhere else.
    EXPECT_EQ(visual.previousPosition, fpVector2(10.0f, 20.0f));
    EXPECT_EQ(visual.position, fpVector2(10.0f, 20.0f));

    // Kept only to compare addresses: the same address after the next update means the layout was
    // reused.
    const TextLayout* first = visual.layout.get();
    text.SetPosition(fpVector2(10.0f, 0.0f));
    texts.Update();
    EXPECT_EQ(visual.layout.get(), first) << "the same text is not laid out again";
    // An update moves the old position into previousPosition before it reads the entity's new one,
    // which gives Interpolate its two ends.
    EXPECT_EQ(visual.previousPosition, fpVector2(10.0f, 20.0f));
    EXPECT_EQ(visual.position, fpVector2(10.0f, 0.0f));
    // A quarter of the way from y 20 to y 0 is 20 - 0.25 * 20 = 15. Only drawnPosition takes the
    // blended value.
    texts.Interpolate(0.25f);
    EXPECT_EQ(visual.drawnPosition, fpVector2(10.0f, 15.0f));

    text.text = "+13";
    texts.Update();
    // A changed string is noticed by comparing it with laidOutText, so the entity does not have to
    // announce the change.
    EXPECT_EQ(visual.laidOutText, "+13");

    texts.Remove(50);
    EXPECT_TRUE(texts.Visuals().empty());
}

// Characters from a content folder: "Characters/bolt.irc" with the animations "Spin" and "Idle".
class SpawnedVisuals : public VisualizerEntitiesTest
{
protected:
    // The base fixture built its renderer without assets, so an IngameEffects over this fixture's
    // own assets is put in afterwards. The asset types are registered and the files written before
    // FileHandler starts on the folder.
    SpawnedVisuals()
    {
        AssetHandler::RegisterAssetType<RigidCharacterDefinition>("Character");
        AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
        IrcDescription bolt;
        bolt.bones = {{"Root", 0}};
        bolt.animations = {test::HeldAnimation("Idle", 2, test::Pose({{}})),
                           test::HeldAnimation("Spin", 2, test::Pose({{}}))};
        test::WriteCharacterFile(env_.ContentDir(), "Characters/bolt.irc", bolt);
        test::WriteContentFile(env_.ContentDir(), IngameEffects::kParticleFile,
                               test::File(test::Effect("spark", test::Param("EmitterLoop", "1"))));
        FileHandler::Initialize(env_.ContentDir());
        visualizer->ingameEffects = std::make_unique<IngameEffects>(assets_);
    }
    // The renderer belongs to the base class and would outlive assets_, which its effects were
    // built on. Resetting it here lets go of them while the assets still exist; the reset in the
    // base destructor then finds nothing left to do.
    ~SpawnedVisuals() override
    {
        visualizer.reset();
        FileHandler::Shutdown();
        AssetHandler::ClearAssetTypes();
    }

    TempEnvironment env_;
    AssetHandler assets_;
};

// The animation name decides whether there is a track at all, and PlayOnce decides its mode: Loop
// when false, OnceStop when true. The mode is not looked at in the cases without an animation or
// without a character.
TEST_F(SpawnedVisuals, AProjectileGetsItsCharacterScaledAndPlayingItsAnimation)
{
    struct Case
    {
        const char* character;
        const char* animation;
        bool playOnce;
        bool spawned;
        PlayMode mode;
    };
    const Case cases[] = {
        {"Characters/bolt.irc", "", false, true, PlayMode::OnceStop},
        {"Characters/bolt.irc", "Spin", false, true, PlayMode::Loop},
        {"Characters/bolt.irc", "Spin", true, true, PlayMode::OnceStop},
        // A character that does not load: no effect, and nothing else is touched.
        {"Characters/missing.irc", "Spin", false, false, PlayMode::OnceStop},
    };
    std::uint32_t id = 70;
    for (const Case& c : cases) {
        auto definition = std::make_shared<ProjectileDefinition>();
        definition->Visuals.RigidCharacter = mapped_const_string_ref::Intern(c.character);
        definition->Visuals.SimpleAnimation = mapped_const_string_ref::Intern(c.animation);
        definition->Visuals.PlayOnce = c.playOnce;
        // The negative y shows that a mirroring scale reaches the character unchanged.
        definition->Visuals.Scale = fpVector2(2.0f, -1.0f);
        Add(std::make_unique<Projectile>(definition), ++id);
        const VisualProjectile& visual = *visualizer->projectileVisuals.at(id);
        // Stops the test if the effect is unexpectedly missing, since the lines below read through
        // the pointer.
        ASSERT_EQ(visual.effect != nullptr, c.spawned) << c.character;
        if (!c.spawned)
            continue;
        EXPECT_EQ(visual.effect->scale, fpVector2(2.0f, -1.0f));
        const std::vector<AnimationPlayer::Track>& tracks = visual.effect->player.tracks;
        if (*c.animation == 0) {
            EXPECT_TRUE(tracks.empty());
            continue;
        }
        ASSERT_EQ(tracks.size(), 1u) << c.animation;
        EXPECT_EQ(tracks[0].mode, c.mode) << c.playOnce;
    }
}

TEST_F(SpawnedVisuals, AnOverrideNameWinsOverTheVisualsOwn)
{
    VisualInfo info;
    std::shared_ptr<HandledRigidCharacter> out;
    // With an empty override the name in info would count, but that is empty too, so nothing is
    // made.
    visualizer->SpawnVisualEffect(info, std::string(), out);
    EXPECT_EQ(out, nullptr) << "neither names a character";

    // The visual's own name leads to no character, so a result can only have come from the
    // override.
    info.RigidCharacter = mapped_const_string_ref::Intern("Characters/missing.irc");
    visualizer->SpawnVisualEffect(info, "Characters/bolt.irc", out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetDefinitionPtr()->GetName(), "Characters/bolt.irc");
}

TEST_F(SpawnedVisuals, AnEffectRunsItsParticlesWhileOnAndReleasesThemWhenSwitchedOff)
{
    // Needed before Add, because the effect's particles are made during registration. The file is
    // the one the fixture wrote with the looping "spark".
    visualizer->particles = std::make_unique<ParticleManager>(&assets_, IngameEffects::kParticleFile);
    auto definition = std::make_shared<EffectDefinition>();
    EffectParticle entry;
    entry.Name = mapped_const_string_ref::Intern("spark");
    EffectParticle unnamed;
    definition->ParticleEffects = {entry, unnamed};
    auto made = std::make_unique<Effect>(definition);
    made->SetPosition(fpVector2(50.0f, 60.0f));
    Effect& effect = Add(std::move(made), 80);
    EffectVisual& visual = *visualizer->effectVisuals.at(80);

    // Slots run parallel to the definition's particle entries, so the unnamed entry keeps an empty
    // slot instead of shifting the others.
    ASSERT_EQ(visual.slots.size(), 2u);
    ASSERT_NE(visual.slots[0], nullptr);
    EXPECT_EQ(visual.slots[1], nullptr) << "an entry without a name makes nothing";
    EXPECT_EQ(visual.slots[0]->GetPosition(), fpVector2(50.0f, 60.0f));
    EXPECT_FALSE(effect.finished) << "its looping particles still run";
    const ParticleEffect* first = visual.slots[0].get();

    visualizer->UpdateEffectVisual(visual, 0.1f);
    EXPECT_EQ(visual.slots[0].get(), first) << "a running effect is kept";

    effect.on = false;
    visualizer->UpdateEffectVisual(visual, 0.1f);
    EXPECT_EQ(visual.slots[0], nullptr);
    EXPECT_FALSE(visual.wasActive);

    // Switched on again: a new one is made.
    effect.on = true;
    visualizer->UpdateEffectVisual(visual, 0.1f);
    // Only its presence is checked, not its address: the first effect has been released, and its
    // memory may be used again for the new one.
    ASSERT_NE(visual.slots[0], nullptr);
    EXPECT_TRUE(visual.wasActive);
}

// The definition names neither a sprite nor a rope, so the test puts a texture and one piece into
// the record by hand and checks only what the update makes of them.
TEST_F(VisualizerEntitiesTest, RopePiecesSpanTheirSegmentAndTheSpriteFollowsTheObject)
{
    auto definition = std::make_shared<PhysicalObjectDefinition>();
    auto made = std::make_unique<PhysicalObject>(definition);
    made->SetPosition(fpVector2(100.0f, 200.0f));
    made->angle = static_cast<float>(M_PI) * 0.5f;
    // Own transform: identity axes, moved 10 along x.
    made->partTransform = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 10.0f, 0.0f, 0.0f};
    // One segment, 64 long, straight down from the origin. Segments and pieces are matched by
    // index.
    made->ropeSegments = {{fpVector2(0.0f, 0.0f), fpVector2(0.0f, -64.0f)}};
    PhysicalObject& object = Add(std::move(made), 90);
    PhysicalObjectVisual& visual = *visualizer->physicalVisuals.at(90);
    EXPECT_FALSE(visual.visible);
    EXPECT_TRUE(visual.pieces.empty()) << "the definition names no rope";

    auto picture = std::make_shared<PhysicalTexture>();
    picture->width = 8.0f;
    picture->height = 32.0f;
    visual.spriteTexture = Texture::FromPhysical(picture);
    PhysicalObjectVisual::SegmentPiece piece;
    piece.texture = Texture::FromPhysical(picture);
    piece.width = 8.0f;
    piece.hasQuad = true;
    visual.pieces.push_back(piece);

    visualizer->UpdatePhysicalVisuals(0.1f);
    EXPECT_TRUE(visual.visible);
    // Turned a quarter: the own 10 along x lands 10 along y.
    EXPECT_NEAR(visual.worldMatrix.m[12], 100.0f, 1e-4f);
    // The object stands at y 200 and the turned offset adds 10. Element 1 below is the y part of
    // the turned x axis, the sine of a quarter turn.
    EXPECT_NEAR(visual.worldMatrix.m[13], 210.0f, 1e-4f);
    EXPECT_NEAR(visual.worldMatrix.m[1], 1.0f, 1e-6f);

    const PhysicalObjectVisual::SegmentPiece& rope = visual.pieces[0];
    // The piece is 8 wide and centred on the segment, so it starts at 0 - 8 / 2 = -4. In y it
    // covers the segment from -64 up to 0.
    EXPECT_EQ(rope.bounds, fpRect(-4.0f, -64.0f, 8.0f, 64.0f));
    // 64 units of a picture 32 high: it repeats twice along the rope.
    float minV = 1.0f;
    float maxU = 0.0f;
    for (const LightOverlayVertex& v : rope.quad) {
        minV = std::min(minV, v.v);
        maxU = std::max(maxU, v.u);
    }
    // Two repeats that end at v 1 begin at 1 - 2 = -1. Across the rope the picture is used once,
    // so u goes no higher than 1.
    EXPECT_FLOAT_EQ(minV, -1.0f);
    EXPECT_FLOAT_EQ(maxU, 1.0f);

    object.ropeSegments.clear();
    // Blanked first, so that an update which still wrote to the piece would show up.
    visual.pieces[0].bounds = fpRect();
    visualizer->UpdatePhysicalVisuals(0.1f);
    EXPECT_EQ(visual.pieces[0].bounds, fpRect()) << "a piece without its segment is left alone";
}

} // namespace visualizer_entities_test
} // namespace qrn
