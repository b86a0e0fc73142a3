// The renderer's life: what construction reads and connects, what removing an entity drops, the
// settings it follows and what is left connected once it is gone. No GL here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Graphics/Font.h"
#include "Framework/Code/Common/Graphics/FontFormat.h"
#include "Framework/Code/Common/Graphics/FontInternal.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/SpriteSetFormat.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Base/TrailDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"
#include "Game/Definitions/Mission/WorldTextDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Presentation/Visualizer/DynamicBackdrop.h"
#include "Game/Presentation/Visualizer/TacticsOverlay.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/Presentation/Visualizer/WorldTextVisuals.h"
#include "Game/World/Effect.h"
#include "Game/World/GameObject.h"
#include "Game/World/Ladder.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/Projectile.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "Game/World/WorldText.h"
#include "tests/Framework/Effects/Particles/ParticleXml.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/FontContent.h"
#include "tests/Support/SpriteSetRecords.h"
#include "tests/Support/TextureContent.h"

namespace qrn {
namespace visualizer_structure_test {

using test::Param;

// Shared by Entities and FillVisuals, so that a removal event finds the record made for it.
constexpr std::uint32_t kId = 7;

// The parameters are joined into the body of one effect. Looping keeps the emitter from running
// out on its own.
std::string LoopingEffect(const std::string& name)
{
    return test::Effect(name, Param("EmitterLoop", "1") + Param("ParticleLife", "1") + Param("EmitterSpawnRate", "5"));
}

// Builds renderers over a World that gets no registered entities. Tests adjust services_ or the
// content files first and then call Make, since construction is when the renderer reads them.
// Records and events are supplied by hand, which lets a test raise a single event and see just
// what it changes.
class VisualizerStructureTest : public ::testing::Test
{
protected:
    VisualizerStructureTest()
    {
        // The global generator is swapped for one with a fixed seed before a renderer is made, and
        // the old one is kept for the destructor to put back.
        saved_ = GetGlobalRandom();
        SetGlobalRandom(&random_);
        AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
        AssetHandler::RegisterAssetType<RigidCharacterDefinition>("Character");
        WriteParticles(true);
        // These three values differ from the letterbox's start values of 1, 2.1 and 1, so a test
        // can tell a setting that was read from one that was not.
        settings_.Declare(kLetterBoxingAspectRatio, "", Variant(2.35f), SettingPersistence::Temporary,
                          SettingVisibility::Internal);
        settings_.Declare(kLetterBoxingAspectRatioThick, "", Variant(2.6f), SettingPersistence::Temporary,
                          SettingVisibility::Internal);
        settings_.Declare(kLetterBoxingEaseTime, "", Variant(0.5f), SettingPersistence::Temporary,
                          SettingVisibility::Internal);
        settings_.Declare(kEnableAO, "", Variant(1), SettingPersistence::Persistent, SettingVisibility::Public);
        services_.assets = &assets_;
    }
    ~VisualizerStructureTest() override
    {
        // The file handler stops before env_ goes away with the members. The global generator has
        // to be put back as well, or it would point at the destroyed random_.
        FileHandler::Shutdown();
        AssetHandler::ClearAssetTypes();
        SetGlobalRandom(saved_);
    }

    // The in-game particle file, with or without "speed_trail"; the content is read again.
    void WriteParticles(bool withSpeedTrail)
    {
        // The handler is started again after the write so that it sees the new content. Tests also
        // call this after writing other files, for that same restart. The first call comes from
        // the constructor, before this fixture has started a handler.
        FileHandler::Shutdown();
        const std::string effects = LoopingEffect("spark") + (withSpeedTrail ? LoopingEffect("speed_trail") : "");
        test::WriteContentFile(env_.ContentDir(), "Effects/ingame.pe", test::File(effects));
        FileHandler::Initialize(env_.ContentDir());
    }

    // Uses services_ as it is at the moment of the call; a change made to it afterwards is not
    // passed on by this helper.
    std::unique_ptr<Visualizer> Make(World& world) { return std::make_unique<Visualizer>(services_, world); }

    // Members are destroyed from the bottom up, so world_ goes before the session it points to,
    // and the settings and assets outlast both.
    TempEnvironment env_;
    SettingsHandler settings_;
    AssetHandler assets_;
    VisualizerServices services_;
    GameSession session_;
    World world_{&session_};
    Random random_{3, 5};
    Random* saved_ = nullptr;
};

// One entity of each kind the removal dispatches on, all with the same id.
struct Entities
{
    // The entities are never entered in the World's registry. They only serve as arguments for its
    // events, so setting the id by hand is enough.
    explicit Entities(std::uint32_t id = kId)
        : object(1, std::make_shared<GameObjectDefinition>()), physical(std::make_shared<PhysicalObjectDefinition>()),
          projectile(std::make_shared<ProjectileDefinition>()), text(std::make_shared<WorldTextDefinition>()), shape(0),
          effect(std::make_shared<EffectDefinition>())
    {
        for (Entity* entity : All())
            entity->id = Entity::ID(id);
    }
    // The pointers lead into this struct, so they are valid only as long as it lives.
    std::vector<Entity*> All() { return {&map, &object, &physical, &ladder, &projectile, &text, &shape, &effect}; }

    TileMap map;
    GameObject object;
    PhysicalObject physical;
    Ladder ladder;
    Projectile projectile;
    WorldText text;
    ShapeObject shape;
    Effect effect;
};

// A record of every kind under the same id, as if each entity had been registered.
void FillVisuals(Visualizer& visualizer, Entities& entities)
{
    // The records are put straight into the renderer's containers, without an event. Their key is
    // kId whatever id the entities have, so a removal finds them only for entities made with the
    // default id.
    visualizer.tileMapVisuals[kId] = std::make_unique<TileMapVisual>();
    visualizer.objectVisuals[kId] = std::make_unique<GameObjectVisual>();
    visualizer.physicalVisuals[kId] = std::make_unique<PhysicalObjectVisual>();
    visualizer.effectVisuals[kId] = std::make_unique<EffectVisual>();
    auto projectile = std::make_shared<VisualProjectile>();
    // The record needs its way back to the projectile, because a removal may still take a last
    // step for it.
    projectile->projectile = &entities.projectile;
    visualizer.projectileVisuals[kId] = projectile;
    auto text = std::make_unique<WorldTextVisual>();
    // Texts are kept in a list without a key, so the pointer to the entity is what ties this
    // record to an id.
    text->text = &entities.text;
    visualizer.worldTextVisuals->Visuals().push_back(std::move(text));
}

// How many records each kind holds: tile maps, objects, physical, effects, projectiles, texts.
std::vector<std::size_t> Counts(Visualizer& visualizer)
{
    // The order is the one the expected lists in the removal test are written in; change both
    // together.
    return {visualizer.tileMapVisuals.size(),    visualizer.objectVisuals.size(),
            visualizer.physicalVisuals.size(),   visualizer.effectVisuals.size(),
            visualizer.projectileVisuals.size(), visualizer.worldTextVisuals->Visuals().size()};
}

// Pins down the state straight after construction: which parts exist, which wait for
// CreateRenderResources, and which lookups stay empty because services_ offers neither fonts nor
// textures.
TEST_F(VisualizerStructureTest, AWorldWithoutEntitiesLeavesEveryMapEmptyAndConnectsFiveEvents)
{
    auto visualizer = Make(world_);
    EXPECT_EQ(Counts(*visualizer), (std::vector<std::size_t>{0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(visualizer->trails.empty());
    EXPECT_TRUE(visualizer->beams.empty());
    // The setting's change event, the three World events and the session's backdrop event.
    EXPECT_EQ(visualizer->connections.size(), 5u);
    // Room is reserved up front while the list is still empty, so the first 64 entries need no new
    // allocation.
    EXPECT_GE(visualizer->drawList.capacity(), 64u);
    EXPECT_TRUE(visualizer->drawList.empty());
    EXPECT_EQ(visualizer->time, 0.0);
    EXPECT_EQ(visualizer->overlayAlpha, 1.0f);
    EXPECT_EQ(visualizer->textureHandler, nullptr);
    EXPECT_EQ(visualizer->world, &world_);
    ASSERT_NE(visualizer->particles, nullptr);
    ASSERT_NE(visualizer->ingameEffects, nullptr);
    ASSERT_NE(visualizer->tacticsOverlay, nullptr);
    ASSERT_NE(visualizer->backdrop, nullptr);
    // The backdrop works with the renderer's own effects instead of a second set, so the two share
    // one lifetime.
    EXPECT_EQ(visualizer->backdrop->ingameEffects, visualizer->ingameEffects.get());
    // GL-free: nothing of the render resources exists before CreateRenderResources.
    EXPECT_EQ(visualizer->lightBatch, nullptr);
    EXPECT_EQ(visualizer->depthTarget, nullptr);
    EXPECT_EQ(visualizer->aoRotationTexture, nullptr);
    EXPECT_EQ(visualizer->tacticsOverlay->overlayEffect, nullptr);
    // Without sprite set, fonts or textures every lookup stays empty.
    EXPECT_EQ(visualizer->targetIcon, nullptr);
    EXPECT_EQ(visualizer->actorBar, nullptr);
    EXPECT_EQ(visualizer->smallFont, nullptr);
    EXPECT_EQ(visualizer->smallLineHeight, 0.0f);
    EXPECT_EQ(visualizer->laserSmokeTexture.physical, nullptr);
    EXPECT_TRUE(visualizer->darknessTextures.empty());
    // A weak pointer watches the effect without keeping it alive, so it shows whether the renderer
    // was the last holder. That the trail exists with this particle file is checked in the next
    // test.
    const std::weak_ptr<ParticleEffect> speedTrail = visualizer->speedTrail;
    visualizer.reset();
    EXPECT_TRUE(speedTrail.expired());
}

TEST_F(VisualizerStructureTest, ASpeedTrailMissingFromTheParticlesLeavesItEmpty)
{
    for (const bool present : {true, false}) {
        WriteParticles(present);
        // Each round gets a new handler, because one that had already loaded the particle table
        // could hide the changed file. The renderer is declared after it and so is destroyed
        // first.
        AssetHandler assets;
        services_.assets = &assets;
        Visualizer visualizer(services_, world_);
        EXPECT_EQ(visualizer.speedTrail != nullptr, present) << present;
    }
}

TEST_F(VisualizerStructureTest, TheLetterboxTakesItsSettingsOrKeepsItsStartValues)
{
    {
        // The block ends this renderer before the second handler is created, so it is never alive
        // next to the wrong settings.
        auto visualizer = Make(world_);
        const Letterbox& box = visualizer->letterbox;
        EXPECT_EQ(box.mode, 0u);
        EXPECT_EQ(box.progress, 0.0f);
        EXPECT_EQ(box.currentRatio, 1.0f);
        EXPECT_FLOAT_EQ(box.ratio, 2.35f);
        EXPECT_FLOAT_EQ(box.thickRatio, 2.6f);
        EXPECT_FLOAT_EQ(box.easeTime, 0.5f);
        EXPECT_TRUE(visualizer->aoEnabled);
    }
    // A handler without the declarations: the start values stay, nothing turns into 0.
    SettingsHandler bare;
    // The bare handler is not passed to Make; creating it was enough to make it the one the
    // renderer asks. The expected values below are therefore the letterbox's own, and AO is off
    // without its setting.
    auto visualizer = Make(world_);
    const Letterbox& box = visualizer->letterbox;
    EXPECT_EQ(box.ratio, 1.0f);
    EXPECT_EQ(box.thickRatio, 2.1f);
    EXPECT_EQ(box.easeTime, 1.0f);
    EXPECT_FALSE(visualizer->aoEnabled);
}

// Integers count as on when they are not 0, so -3 is on. Text is on for "1" and "true", and the
// "True" case shows that capitals do not matter. Other kinds are off, even a float of 1.
TEST_F(VisualizerStructureTest, TheAOSettingsChangeEventSetsTheFlagByTheValuesKind)
{
    struct Case
    {
        Variant value;
        bool enabled;
    };
    const Case cases[] = {
        {Variant(0), false},
        {Variant(1), true},
        {Variant(-3), true},
        {Variant(std::string("1")), true},
        {Variant(std::string("true")), true},
        {Variant(std::string("0")), false},
        {Variant(std::string("false")), false},
        {Variant::FromTextPointer("True"), true},
        {Variant::FromTextPointer("no"), false},
        {Variant(1.0f), false},
        {Variant(fpVector2(1.0f, 1.0f)), false},
    };
    auto visualizer = Make(world_);
    for (const Case& c : cases) {
        // From the opposite value, so each case changes the flag.
        visualizer->aoEnabled = !c.enabled;
        // Raising the event directly gets kinds of value to the listener that differ from the
        // integer the setting was declared with.
        settings_.GetChangeEvent(kEnableAO).Raise(c.value);
        EXPECT_EQ(visualizer->aoEnabled, c.enabled) << c.value.ToString();
    }
    // A real assignment reaches it too.
    settings_.SetValue(kEnableAO, Variant(0));
    EXPECT_FALSE(visualizer->aoEnabled);
    // Going back to 1 shows that the flag follows in both directions, not just when AO is turned
    // off.
    settings_.SetValue(kEnableAO, Variant(1));
    EXPECT_TRUE(visualizer->aoEnabled);
}

TEST_F(VisualizerStructureTest, AOIsActiveOnlyWhenEnabledNotSwitchedOffAndNoMenuInFront)
{
    auto visualizer = Make(world_);
    // The three low bits run through all eight combinations: bit 0 is the setting, bit 1 the
    // switch that disables AO, bit 2 the menu. Only the value 1, enabled with neither of the
    // others, may be active.
    for (int bits = 0; bits < 8; ++bits) {
        visualizer->aoEnabled = (bits & 1) != 0;
        visualizer->switches.disableAO = (bits & 2) != 0;
        visualizer->behindMenu = (bits & 4) != 0;
        EXPECT_EQ(visualizer->IsAOActive(), bits == 1) << bits;
    }
}

// All the entities share one id, so a removal that went by id alone would drop records of other
// kinds too. Each expected list has a single 0 at the place of its kind; ladders and shape objects
// have no records and leave six ones.
TEST_F(VisualizerStructureTest, RemovingAnEntityDropsOnlyTheRecordOfItsKind)
{
    struct Case
    {
        EntityType type;
        // Tile maps, objects, physical, effects, projectiles, texts.
        std::vector<std::size_t> left;
    };
    const Case cases[] = {
        {EntityType::TileMap, {0, 1, 1, 1, 1, 1}},        {EntityType::GameObject, {1, 0, 1, 1, 1, 1}},
        {EntityType::PhysicalObject, {1, 1, 0, 1, 1, 1}}, {EntityType::Projectile, {1, 1, 1, 1, 0, 1}},
        {EntityType::WorldText, {1, 1, 1, 1, 1, 0}},      {EntityType::Effect, {1, 1, 1, 0, 1, 1}},
        {EntityType::Ladder, {1, 1, 1, 1, 1, 1}},         {EntityType::ShapeObject, {1, 1, 1, 1, 1, 1}},
    };
    Entities entities;
    // One of each kind again, under id 8, where no record exists.
    Entities others(kId + 1);
    for (const Case& c : cases) {
        // A removal uses up its record, so each case starts with a new, filled renderer. The one
        // from the round before is already gone and no longer listens.
        auto visualizer = Make(world_);
        FillVisuals(*visualizer, entities);
        for (Entity* entity : entities.All()) {
            // Picks the one entity of the wanted type out of the eight and raises the event for it
            // alone.
            if (entity->type == c.type)
                world_.onEntityUnregistered.Raise(*entity);
        }
        EXPECT_EQ(Counts(*visualizer), c.left) << static_cast<int>(c.type);
        // Nothing is registered under another id: those removals find nothing and change nothing.
        for (Entity* entity : others.All())
            world_.onEntityUnregistered.Raise(*entity);
        EXPECT_EQ(Counts(*visualizer), c.left) << static_cast<int>(c.type);
    }
}

// Runs the same removal for a live shot and for a preview. Only the live one moves its character
// to the final position and adds a point there.
TEST_F(VisualizerStructureTest, ARemovedProjectileTakesItsLastTrailStepUnlessItIsAPreview)
{
    // A trail already under way, still without points, on a 64 wide picture.
    TrailDefinition definition;
    // A texture record filled in by hand, with no file and no GL, so that the trail has a picture
    // with a width.
    auto picture = std::make_shared<PhysicalTexture>();
    picture->width = 64.0f;
    picture->height = 8.0f;
    picture->textureWidth = 64;
    picture->textureHeight = 8;
    for (const ProjectileMode mode : {ProjectileMode::Live, ProjectileMode::Preview}) {
        auto visualizer = Make(world_);
        Projectile projectile(std::make_shared<ProjectileDefinition>());
        projectile.id = Entity::ID(kId);
        projectile.mode = mode;
        projectile.SetPosition({300.0f, 140.0f});
        auto visual = std::make_shared<VisualProjectile>();
        visual->projectile = &projectile;
        visual->effect = std::make_shared<HandledRigidCharacter>(std::make_shared<RigidCharacterDefinition>());
        // Deliberately away from the projectile's 300, 140, so the last step is visible as a jump
        // and a skipped step as an unchanged position.
        visual->effect->position = {10.0f, 20.0f};
        // Marks the trails as already made, so the last step continues the trail below instead of
        // starting new ones.
        visual->trailsStarted = true;
        auto trail = std::make_shared<VisualTrail>();
        trail->definition = &definition;
        trail->texture = Texture::FromPhysical(picture);
        visual->trails.push_back(trail);
        // The trail is held by the projectile's record and by the renderer's list at once.
        // Dropping the record therefore does not end it.
        visualizer->trails.push_back(trail);
        visualizer->projectileVisuals[kId] = visual;

        world_.onEntityUnregistered.Raise(projectile);

        // The local pointer keeps the removed record readable, so its character's position can
        // still be checked after the map has let go of it.
        const bool live = mode == ProjectileMode::Live;
        EXPECT_TRUE(visualizer->projectileVisuals.empty());
        // The trail outlives its projectile until its points expire.
        ASSERT_EQ(visualizer->trails.size(), 1u);
        EXPECT_EQ(visualizer->trails[0], trail);
        EXPECT_EQ(visual->effect->position, live ? fpVector2(300.0f, 140.0f) : fpVector2(10.0f, 20.0f));
        // The last trail step put the shot's final position on the live trail, nothing on the preview's.
        if (live) {
            // Exactly one point: the trail started empty and the removal took one step.
            ASSERT_EQ(trail->points.size(), 1u);
            EXPECT_EQ(trail->points[0].x, 300.0f);
            EXPECT_EQ(trail->points[0].y, 140.0f);
        } else {
            EXPECT_TRUE(trail->points.empty());
        }
    }
}

TEST_F(VisualizerStructureTest, TheBackdropFollowsTheSessionsBackdropName)
{
    auto visualizer = Make(world_);
    // The event carries no name, so the session's field has to be set first; the listener reads it
    // from there.
    session_.backdropName = "nebula";
    session_.backdropChanged.Raise();
    EXPECT_EQ(visualizer->backdrop->backdropName, "nebula");
    session_.backdropName = "default";
    // Calls the handler itself, without the event, to show that it takes the name from the session
    // on each call.
    visualizer->OnBackdropChanged();
    EXPECT_EQ(visualizer->backdrop->backdropName, "default");

    // A World without a session has nothing to follow.
    World alone(nullptr);
    auto other = Make(alone);
    // One fewer than with a session: the setting and the three World events remain, and there is
    // no backdrop event to connect to.
    EXPECT_EQ(other->connections.size(), 4u);
    // Must do nothing without a session, and the backdrop keeps its empty name.
    other->OnBackdropChanged();
    EXPECT_EQ(other->backdrop->backdropName, "");
}

// Listeners still linked to each event the renderer follows, dead ones swept first.
std::vector<std::size_t> Listeners(World& world, GameSession& session, SettingsHandler& settings)
{
    // A dropped connection can leave its node in the event until it is swept. Without these calls
    // the counts taken after a renderer's end could still include it.
    world.onEntityRegistered.RemoveDeadNodes();
    world.onTileMapReady.RemoveDeadNodes();
    world.onEntityUnregistered.RemoveDeadNodes();
    session.backdropChanged.RemoveDeadNodes();
    settings.GetChangeEvent(kEnableAO).RemoveDeadNodes();
    return {world.onEntityRegistered.NodeCount(), world.onTileMapReady.NodeCount(),
            world.onEntityUnregistered.NodeCount(), session.backdropChanged.NodeCount(),
            settings.GetChangeEvent(kEnableAO).NodeCount()};
}

// Counts the listeners before, during and after a renderer's life. It must add one to each of the
// five events and take exactly that one away again.
TEST_F(VisualizerStructureTest, OnceDestroyedNoEventReachesIt)
{
    // Taken as the base line instead of assuming 0, so listeners that belong to the World or the
    // session do not matter.
    const std::vector<std::size_t> before = Listeners(world_, session_, settings_);
    Entities entities;
    auto visualizer = Make(world_);
    // Records under the entities' id give the removal events something to act on if they still
    // reached the renderer.
    FillVisuals(*visualizer, entities);
    std::vector<std::size_t> connected = before;
    for (std::size_t& count : connected)
        ++count;
    EXPECT_EQ(Listeners(world_, session_, settings_), connected);
    visualizer.reset();
    EXPECT_EQ(Listeners(world_, session_, settings_), before);
    // Raising them now reaches nothing (a call into the freed renderer would fail under the
    // address sanitizer).
    for (Entity* entity : entities.All()) {
        world_.onEntityRegistered.Raise(*entity);
        world_.onEntityUnregistered.Raise(*entity);
    }
    world_.onTileMapReady.Raise(entities.map);
    session_.backdropChanged.Raise();
    settings_.SetValue(kEnableAO, Variant(0));
}

TEST_F(VisualizerStructureTest, CreateReplacesTheRendererInTheSlot)
{
    // The slot holds the interface, so the casts below are needed to reach the fields of the
    // concrete class.
    std::unique_ptr<IVisualizer> slot;
    Visualizer::Create(slot, services_, world_);
    auto* first = dynamic_cast<Visualizer*>(slot.get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->world, &world_);
    // The slot owns the renderer, so from here on first points to a destroyed object and must not
    // be used.
    Visualizer::Create(slot, services_, world_);
    auto* second = dynamic_cast<Visualizer*>(slot.get());
    ASSERT_NE(second, nullptr);
    // The first one is gone with its connections: the AO event reaches only the second.
    second->aoEnabled = true;
    settings_.SetValue(kEnableAO, Variant(0));
    // The setting was declared as 1, so assigning 0 is a real change and the flag set by hand
    // above has to follow it.
    EXPECT_FALSE(second->aoEnabled);
}

// The renderer treats its pictures in two ways: single icons are only looked up in the cache,
// while the darkness pictures are there even though the test did not load them.
TEST_F(VisualizerStructureTest, TexturesComeFromTheCacheAndTheDarknessCornersMirrorTheDiagonal)
{
    // Every name has a rule; no file exists, so each load is the transparent placeholder.
    test::WriteTextureContent(env_.ContentDir());
    // Called for its restart of the file handler, so that the texture content written just above
    // is seen.
    WriteParticles(true);
    TextureHandler textures;
    services_.textures = &textures;
    // As if the asset set had loaded this one picture before the battle was built.
    const Texture loaded = textures.GetTexture("Textures/IngameMisc/laser_smoke");
    ASSERT_NE(loaded.physical, nullptr);

    auto visualizer = Make(world_);
    EXPECT_EQ(visualizer->textureHandler, &textures);
    EXPECT_EQ(visualizer->laserSmokeTexture.physical, loaded.physical);
    // Not loaded yet: empty, and the renderer does not load them itself.
    for (const Texture* texture :
         {&visualizer->aimBlockedTexture, &visualizer->objectiveDoorTexture, &visualizer->blobTexture,
          &visualizer->explosionRadiusTexture, &visualizer->beamTexture, &visualizer->healthDamageTexture})
        EXPECT_EQ(texture->physical, nullptr);
    // Asks the cache itself, to show that building the renderer did not load the picture and
    // merely leave its own field empty.
    EXPECT_EQ(textures.FindTexture("Icons/Symbols/aim_blocked").physical, nullptr);

    const std::vector<Texture>& dark = visualizer->darknessTextures;
    // Three different pictures, then three more entries that reuse the third with its rectangle
    // mirrored.
    ASSERT_EQ(dark.size(), 6u);
    for (const Texture& texture : dark)
        ASSERT_NE(texture.physical, nullptr);
    EXPECT_NE(dark[0].physical, dark[1].physical);
    EXPECT_NE(dark[1].physical, dark[2].physical);
    const fpRect diagonal = dark[2].rect;
    // With a width or height of 0 a mirrored rectangle would equal its original and the comparison
    // below would prove nothing.
    ASSERT_GT(diagonal.width, 0.0f);
    ASSERT_GT(diagonal.height, 0.0f);
    struct Case
    {
        std::size_t index;
        fpRect rect;
    };
    // A mirrored rectangle starts at the far edge and has a negative size. For example, x 0 and
    // width 32 become x 32 and width -32, which covers the same texels backwards. Entry 3 is
    // mirrored in x, entry 4 in y and entry 5 in both.
    const Case cases[] = {
        {3, {diagonal.x + diagonal.width, diagonal.y, -diagonal.width, diagonal.height}},
        {4, {diagonal.x, diagonal.y + diagonal.height, diagonal.width, -diagonal.height}},
        {5, {diagonal.x + diagonal.width, diagonal.y + diagonal.height, -diagonal.width, -diagonal.height}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dark[c.index].physical, dark[2].physical) << c.index;
        EXPECT_EQ(dark[c.index].rect, c.rect) << c.index;
    }

    // The renderer lets go of its handles; the picture the test holds stays.
    visualizer.reset();
    EXPECT_NE(loaded.physical, nullptr);
    EXPECT_EQ(textures.FindTexture("Textures/IngameMisc/laser_smoke").physical, loaded.physical);
    // The corners nobody else held go with the next flush.
    const std::weak_ptr<PhysicalTexture> corner = textures.FindTexture("Tiles/special/black_soft").physical;
    textures.FlushUnused();
    EXPECT_TRUE(corner.expired());
}

// The "UI/ui" sprite set with a "target_icon" of four frames and, when asked, an "actor_bar_main" whose
// label "active" starts at frame 3.
void WriteUISprites(const std::string& contentDir, bool withActorBar)
{
    // The set is built in memory and saved through the game's own writer, so the files have the
    // form its loader expects.
    SpriteSet set;
    set.framesPerSecond = 10;
    // A child over every frame gives each timeline its length.
    test::AddSpriteDefinition(set, "dot");
    // The child covers frames 0 to 3, which makes the four frames passed as the length.
    test::AddSpriteDefinition(set, "target_icon", {test::SpriteChild("glow", "dot", 0, 3)}, 4);
    if (withActorBar) {
        SpriteDefinition& bar =
            test::AddSpriteDefinition(set, "actor_bar_main", {test::SpriteChild("fill", "dot", 0, 5)}, 6);
        // The first label sits at frame 0 and the wanted one at 3, so a bar that was never sent to
        // "active" would be noticed.
        bar.labelRecords = {{0, "idle"}, {3, "active"}};
    }
    const std::vector<std::uint8_t> bytes = WriteSpriteSetData(set, "UI/ui");
    // Built from a pair of iterators, so the string keeps zero bytes inside the binary data
    // instead of ending at the first.
    test::WriteContentFile(contentDir, "UI/ui/spriteset.dat", std::string(bytes.begin(), bytes.end()));
    // The list has its heading but names no atlas, as these sprites need no pictures.
    test::WriteContentFile(contentDir, "UI/ui/atlas.lst", "atlases:\n");
}

// The name is used for both the font data and the file, and the line height is what the renderer
// is later expected to report.
void WriteFont(const std::string& contentDir, const std::string& name, std::int32_t lineHeight)
{
    const std::vector<std::uint8_t> bytes = WriteFontData(test::SmallFontData(lineHeight, ""), name);
    test::WriteContentFile(contentDir, "Fonts/" + name + ".fnt", std::string(bytes.begin(), bytes.end()));
}

TEST_F(VisualizerStructureTest, SpritesAndFontsAreFoundByNameAndAMissingSpriteStaysEmpty)
{
    // Both types are needed only by this test, so they are added to the fixture's own; its
    // destructor clears them with the rest.
    AssetHandler::RegisterAssetType<SpriteManager>("SpriteSet");
    AssetHandler::RegisterAssetType<FontInternal>("Font");
    test::WriteTextureContent(env_.ContentDir());
    WriteFont(env_.ContentDir(), "ingame_small", 18);
    WriteFont(env_.ContentDir(), "header_medium", 30);
    // The second round writes the same sprite set without the actor bar, to show that one missing
    // sprite leaves only its own field empty.
    for (const bool withActorBar : {true, false}) {
        WriteUISprites(env_.ContentDir(), withActorBar);
        // Restarts the file handler after the sprite files have changed. It has to follow the
        // write and come before the loads below.
        WriteParticles(true);
        // A new handler for each round, because the old one would still have the previous sprite
        // set loaded. The fonts are loaded through it too.
        AssetHandler assets(std::make_unique<TextureHandler>());
        FontSet fonts(&assets);
        fonts.LoadFont("Fonts/ingame_small", mapped_const_string_ref::Intern("ingame_small"));
        fonts.LoadFont("Fonts/header_medium", mapped_const_string_ref::Intern("header_medium"));
        services_.assets = &assets;
        services_.fonts = &fonts;
        {
            // Not loaded yet: the renderer never loads the set itself.
            {
                // Looks for the sprite before anything has loaded the set. It ends with its block,
                // so the second renderer starts on its own.
                Visualizer early(services_, world_);
                EXPECT_EQ(early.targetIcon, nullptr);
            }
            // The asset sets load it before the battle's renderer is made.
            ASSERT_NE(assets.Get<SpriteManager>(mapped_const_string_ref::Intern("UI/ui")), nullptr);
            Visualizer visualizer(services_, world_);
            // The icon starts at its first frame, playing once.
            ASSERT_NE(visualizer.targetIcon, nullptr);
            EXPECT_EQ(visualizer.targetIcon->frame, 0u);
            EXPECT_TRUE(visualizer.targetIcon->playing);
            EXPECT_TRUE(visualizer.targetIcon->playOnce);
            if (withActorBar) {
                ASSERT_NE(visualizer.actorBar, nullptr);
                // Frame 3 is where the label "active" begins, so the bar has been sent to that
                // label during construction.
                EXPECT_EQ(visualizer.actorBar->frame, 3u);
            } else {
                EXPECT_EQ(visualizer.actorBar, nullptr);
            }
            ASSERT_NE(visualizer.smallFont, nullptr);
            EXPECT_EQ(visualizer.smallFont, fonts.FindFont("ingame_small"));
            // Both small font fields share one font; only the header uses another.
            EXPECT_EQ(visualizer.smallFont2, visualizer.smallFont);
            EXPECT_EQ(visualizer.headerFont, fonts.FindFont("header_medium"));
            // This is the 18 passed to WriteFont for the small font, not the header's 30.
            EXPECT_EQ(visualizer.smallLineHeight, 18.0f);
        }
        // The handler and the fonts belong to this round and are about to be destroyed, so
        // services_ must not keep pointing at them. The renderers have already ended with the
        // inner block.
        services_.fonts = nullptr;
        services_.assets = &assets_;
    }
}

// Works on the free function that makes the texels, so it needs neither a renderer nor the
// fixture. It checks the exact first values, then the rule that all texels obey, then their
// spread.
TEST(VisualizerAORotationTest, TheRotationTexelsAreFixedQuarterTurnUnitVectors)
{
    const std::vector<std::uint8_t> texels = MakeAORotationTexels();
    ASSERT_EQ(texels.size(), static_cast<std::size_t>(kAORotationSide * kAORotationSide * 4));
    // Fixes the first two texels exactly. Taking 127.5 from 249 and 165 leaves 121.5 and 37.5, a
    // vector about 127.2 long, so it lies on the circle within the tolerance used below.
    EXPECT_EQ(std::vector<std::uint8_t>(texels.begin(), texels.begin() + 8),
              (std::vector<std::uint8_t>{249, 165, 0, 0, 211, 223, 0, 0}));
    // A second call gives the same bytes, so the result does not depend on how far a random
    // generator has been used.
    EXPECT_EQ(MakeAORotationTexels(), texels);
    for (std::size_t i = 0; i < texels.size(); i += 4) {
        // cos and sin of an angle in 0..pi/2, scaled to bytes: both at least the middle, on the circle.
        const float red = static_cast<float>(texels[i]) - 127.5f;
        const float green = static_cast<float>(texels[i + 1]) - 127.5f;
        // A cosine or sine of 0 lands on 127.5, which a byte can only hold as 127 or 128. After
        // the subtraction 127 gives -0.5, hence the small allowance below zero.
        ASSERT_GE(red, -0.5f) << i / 4;
        ASSERT_GE(green, -0.5f) << i / 4;
        // Cutting both parts to whole bytes shortens or lengthens the vector a little, and 1.5
        // leaves room for that.
        ASSERT_NEAR(std::sqrt(red * red + green * green), 127.5f, 1.5f) << i / 4;
        ASSERT_EQ(texels[i + 2], 0) << i / 4;
        ASSERT_EQ(texels[i + 3], 0) << i / 4;
    }
    // Not one value over and over: the angles spread over the quarter turn.
    std::vector<bool> seen(256, false);
    // Marks the red values that occur. They lie between 127 and 255, which makes 129 at most, so
    // more than 100 different ones means the quarter turn is well covered.
    for (std::size_t i = 0; i < texels.size(); i += 4)
        seen[texels[i]] = true;
    EXPECT_GT(std::count(seen.begin(), seen.end(), true), 100);
}

} // namespace visualizer_structure_test
} // namespace qrn
