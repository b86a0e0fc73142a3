// The actor pass without a window: health bars (which objects get one, where, in what colour, with
// which strips and number), the slot icons, the aim-blocked icon and the target icons, read back
// from the quads the shared batch queued.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/BehaviorMachine.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Game/Actions/ActionMelee.h"
#include "Game/Definitions/Base/FactionDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/GameObject.h"
#include "Game/World/TileMap.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/Presentation/Visualizer/DrawListTestSupport.h"
#include "tests/Game/Presentation/Visualizer/VisualizerStepSupport.h"
#include "tests/Game/World/WorldTestSupport.h"
#include "tests/Support/SpriteSetRecords.h"
#include "tests/Support/TestFont.h"

namespace qrn {
namespace actor_pass_test {

constexpr const char* kFaction = "actor_pass_testers";

// Makes a texture that needs no graphics device: a named page of 256 by 256 with no pixels behind
// it. The size of the drawn picture comes from the rect, so width and height are what the expected
// boxes are computed from.
Texture FakeTexture(const char* name, float width, float height)
{
    auto page = std::make_shared<PhysicalTexture>();
    page->name = name;
    page->width = page->height = 256.0f;
    page->textureWidth = page->textureHeight = 256;
    page->uScale = page->vScale = 1.0f / 256.0f;
    Texture texture = Texture::FromPhysical(page);
    texture.rect = fpRect(0.0f, 0.0f, width, height);
    texture.name = mapped_const_string_ref::Intern(name);
    return texture;
}

// One queued quad: its box in world units and its colour.
struct Drawn
{
    fpRect box;
    PackedColor color;
};

// Gives each test a small world in turns, with the player's faction as the only one in the order.
// A test adds objects, names the visible ones with Show, adjusts their visuals and calls Frame,
// which runs the pass and returns its quads in drawing order. The visibility lists are set by
// hand, so nothing is drawn as an object unless Show named it.
class ActorPassTest : public test::HeadlessVisualizer
{
protected:
    ActorPassTest() : font_(20, FakeTexture("font page", 1024.0f, 1024.0f)), quads_(2047)
    {
        // The faction table outlives a single test, so the entry is loaded by the first test that
        // needs it and found by the later ones.
        if (!TableOf<FactionDefinition>().Contains(kFaction))
            test::LoadElements<FactionDefinition>(test::Element<FactionDefinition>(
                kFaction, "<HealthTexture Empty=\"faction_empty\" Filled=\"faction_filled\"/>"
                          "<HealthTextColor>1, 0.5, 0.25, 1</HealthTextColor>"));
        session.SetGameState(GameState::Tactics);
        // One faction in the order with index 0 makes it the player's turn. Tests hand the turn to
        // others by replacing the order.
        world.playerFactionName = kFaction;
        world.factionOrder = {kFaction};
        world.factionIndex = 0;
        // Six by four cells, all seen but the last column.
        map_ = test::MakeMap(6, 4, [](int column, int) { return column < 5 ? cell::kRevealed | 1u : 1u; });
        // The map needs its id before it is registered, and the destructor takes it out again
        // because the world lives in the base class and outlasts map_.
        map_->id = world.TakeEntityId();
        world.registry.Register(*map_);

        Visualizer& v = *visualizer;
        // The visualizer holds a plain pointer to a font owned by this fixture.
        v.smallFont = font_.font.get();
        v.smallLineHeight = 20.0f;
        v.healthDamageTexture = FakeTexture("damage", 4.0f, 4.0f);
        v.aimBlockedTexture = FakeTexture("aim_blocked", 32.0f, 32.0f);
        // The strips have different sizes on purpose, so a box tells which picture was drawn. They
        // are filed under their names, which is how the names in a definition find them.
        for (const Texture& t : {FakeTexture("own_empty", 100.0f, 12.0f), FakeTexture("own_damaged", 90.0f, 8.0f),
                                 FakeTexture("own_filled", 80.0f, 6.0f), FakeTexture("faction_empty", 60.0f, 10.0f),
                                 FakeTexture("faction_filled", 50.0f, 6.0f), FakeTexture("slot", 40.0f, 40.0f)})
            v.texturesByName[t.name.str()] = t;
        context_.quadBatch = &quads_;
    }
    ~ActorPassTest() override { world.registry.Unregister(*map_); }

    // A plain object at full health with its own bar pictures, standing on a seen tile.
    GameObject& AddObject(std::uint32_t id, std::int32_t hitPoints = 10, bool ownPictures = true)
    {
        auto definition = std::make_shared<GameObjectDefinition>();
        definition->HitPoints = 10;
        // Without names of its own the definition leaves the pictures to the faction.
        if (ownPictures) {
            definition->HealthTextureEmpty = mapped_const_string_ref::Intern("own_empty");
            definition->HealthTextureDamaged = mapped_const_string_ref::Intern("own_damaged");
            definition->HealthTextureFilled = mapped_const_string_ref::Intern("own_filled");
        }
        // Kept so that a test can change the definition of the object it just added through the
        // back of the list; the object shares it and sees the change.
        definitions_.push_back(definition);
        GameObject& object = Add(std::make_unique<GameObject>(0, definition), id);
        // Comes after Add, because placing also sets up the object's visual, which has to exist
        // under its id by then.
        Place(object, hitPoints);
        return object;
    }

    // An actor at full health without pictures of its own, so its bar uses the faction's 60 by 10
    // empty and 50 by 6 filled strip. The seen flag matters for units that are not on the player's
    // side.
    Actor& AddActor(std::uint32_t id, bool seen = true)
    {
        auto definition = std::make_shared<ActorDefinition>();
        definition->HitPoints = 10;
        actorDefinitions_.push_back(definition);
        Actor& actor = Add(std::make_unique<Actor>(definition), id);
        actor.seenByPlayer = seen;
        Place(actor, 10);
        return actor;
    }

    // Resets an object to the state the expected numbers start from. With the bounds' offset and
    // size it covers x from 230 to 270 and y from 30 to 130. A test that wants another position
    // has to set it after this call.
    void Place(GameObject& object, std::int32_t hitPoints)
    {
        object.faction = mapped_const_string_ref::Intern(kFaction);
        object.hitPoints = hitPoints;
        object.SetPosition({250.0f, 130.0f}); // tile (2, 2)
        object.boundsOffset = {-20.0f, -100.0f};
        object.boundsSize = {40.0f, 100.0f};
        GameObjectVisual& visual = Visual(object);
        // The shown value equals the real one and the timer is at rest, so a freshly placed object
        // has neither a damaged strip nor a number.
        visual.shownHitPoints = static_cast<float>(hitPoints);
        visual.barTimer = 0.0f;
    }

    // Visuals are filed by entity id; at() throws for an object that was never added, so a mistake
    // in a test does not pass unnoticed.
    GameObjectVisual& Visual(const GameObject& object) { return *visualizer->objectVisuals.at(object.id.value); }

    // Replaces what was visible before and keeps the given order, which is also the order of the
    // bars. An actor goes into both lists, since bars are drawn from the objects and slot icons
    // from the actors.
    void Show(std::initializer_list<const GameObject*> objects)
    {
        visualizer->visibleObjects.clear();
        visualizer->visibleActors.clear();
        for (const GameObject* object : objects) {
            visualizer->visibleObjects.push_back(&Visual(*object));
            if (object->IsActor())
                visualizer->visibleActors.push_back(&Visual(*object));
        }
    }

    // Makes the actor the only one in the turn order; an index past that single entry then means
    // that no unit is active.
    void MakeActive(Actor& actor)
    {
        world.turnOrder = {static_cast<std::int32_t>(actor.id.value)};
        world.turnIndex = 0;
    }

    // The quads of one actor pass.
    std::vector<Drawn> Frame()
    {
        // Cleared first, so a pass that draws nothing counts zero quads and not those of the frame
        // before.
        quads_.lastFlushDraws.clear();
        visualizer->DrawActors(context_);
        // Each entry is the number of quads in one draw of the last flush, so the sum is the
        // number of quads at the front of the vertex array. This covers the whole pass only while
        // it fits into one flush, which the large batch ensures here.
        const unsigned count = std::accumulate(quads_.lastFlushDraws.begin(), quads_.lastFlushDraws.end(), 0u);
        std::vector<Drawn> drawn;
        for (unsigned i = 0; i < count; ++i) {
            const auto& q = quads_.vertices[i];
            // The box is taken over all four corners, because a mirrored picture has its first
            // corner on the right.
            float x0 = q.v[0].x, y0 = q.v[0].y, x1 = q.v[0].x, y1 = q.v[0].y;
            for (const auto& v : q.v) {
                x0 = std::min(x0, v.x);
                y0 = std::min(y0, v.y);
                x1 = std::max(x1, v.x);
                y1 = std::max(y1, v.y);
            }
            // One corner stands for the colour of the whole quad.
            drawn.push_back({fpRect(x0, y0, x1 - x0, y1 - y0), PackedColor(q.v[0].color)});
        }
        return drawn;
    }

    testing::TestFont font_;
    QuadBatch quads_;
    RenderContext context_;
    std::unique_ptr<TileMap> map_;
    // The lists hold the definitions in the order in which objects were added; back() is the
    // latest.
    std::vector<std::shared_ptr<GameObjectDefinition>> definitions_;
    std::vector<std::shared_ptr<ActorDefinition>> actorDefinitions_;
};

void ExpectBox(const fpRect& box, float x, float y, float width, float height)
{
    EXPECT_NEAR(box.x, x, 1e-3f);
    EXPECT_NEAR(box.y, y, 1e-3f);
    EXPECT_NEAR(box.width, width, 1e-3f);
    EXPECT_NEAR(box.height, height, 1e-3f);
}

// Each strip is centred on the empty picture by its full size and then cut from the right. The
// damaged one starts (100 - 90) / 2 = 5 to the right and (12 - 8) / 2 = 2 down, and is 90 * 8 / 10
// = 72 wide.
TEST_F(ActorPassTest, TheBarIsCentredTwentyUnitsUnderTheBoundsWithItsStripsCentredOnIt)
{
    GameObject& object = AddObject(10, 6);
    // The shown value still runs down from 8 to the real 6.
    Visual(object).shownHitPoints = 8.0f;
    Show({&object});
    const std::vector<Drawn> drawn = Frame();
    ASSERT_EQ(drawn.size(), 3u);
    // Centre x = 250 - 20 + 20 = 250; bottom of the bounds = 130 - 100 + 100 = 130.
    ExpectBox(drawn[0].box, 250.0f - 50.0f, 150.0f, 100.0f, 12.0f);
    // The damaged strip shows what is still being lost, the filled one what is left.
    ExpectBox(drawn[1].box, 200.0f + 5.0f, 152.0f, 90.0f * 0.8f, 8.0f);
    // Inset by (100 - 80) / 2 = 10 and (12 - 6) / 2 = 3, and cut to 80 * 6 / 10 = 48 by the real
    // hit points, not the shown ones.
    ExpectBox(drawn[2].box, 200.0f + 10.0f, 153.0f, 80.0f * 0.6f, 6.0f);
    for (const Drawn& d : drawn)
        EXPECT_EQ(d.color.value, PackedColor(255, 255, 255, 255).value);

    // Once the shown value has caught up there is no damaged strip; the offset moves the bar.
    Visual(object).shownHitPoints = 6.0f;
    // A copy of the definition on a second object, so that the offset is all that differs from the
    // first one.
    auto moved = std::make_shared<GameObjectDefinition>(object.GetDefinition());
    moved->HealthTextureOffset = {3.0f, -2.0f};
    definitions_.push_back(moved);
    auto& replaced = Add(std::make_unique<GameObject>(0, moved), 11);
    Place(replaced, 6);
    Show({&replaced});
    const std::vector<Drawn> again = Frame();
    ASSERT_EQ(again.size(), 2u);
    // The offset (3, -2) moves the empty bar from (200, 150) to (203, 148), and the filled strip
    // moves with it.
    ExpectBox(again[0].box, 203.0f, 148.0f, 100.0f, 12.0f);
    ExpectBox(again[1].box, 213.0f, 151.0f, 48.0f, 6.0f);
}

// Plain objects show a bar when they are damaged or always show one, but not at zero hit points,
// in state 3 or on an unseen tile. Units show one at full health too if they are seen, alerted or
// on the player's side, and an unseen enemy does once it is hurt.
TEST_F(ActorPassTest, WhichObjectsShowABar)
{
    struct Case
    {
        const char* name;
        bool actor;
        bool seen;
        std::int32_t hitPoints;
        bool always;
        std::int32_t state;
        bool turret;
        fpVector2 position;
        bool shown;
        // A unit of the player's own side; an enemy that has been alerted.
        bool crew = false;
        bool alerted = false;
    };
    const fpVector2 seenTile(250.0f, 130.0f);
    // With cells 120 wide, x = 610 falls into column 5, the one column of the map that is not
    // revealed.
    const fpVector2 fogged(5.0f * 120.0f + 10.0f, 130.0f);
    const Case cases[] = {
        {"object at full health", false, false, 10, false, 0, false, seenTile, false},
        {"object one point down", false, false, 9, false, 0, false, seenTile, true},
        {"object that always shows", false, false, 10, true, 0, false, seenTile, true},
        {"destroyed object", false, false, 0, true, 0, false, seenTile, false},
        {"object in state 3", false, false, 5, false, 3, false, seenTile, false},
        {"object on an unseen tile", false, false, 5, false, 0, false, fogged, false},
        {"unit not yet seen", true, false, 10, false, 0, false, seenTile, false},
        {"seen unit", true, true, 10, false, 0, false, seenTile, true},
        {"seen unit at zero", true, true, 0, false, 0, false, seenTile, false},
        {"turret without animation", true, true, 10, false, 0, true, seenTile, false},
        {"crew unit never marked seen", true, false, 10, false, 0, false, seenTile, true, true},
        {"alerted enemy not yet seen", true, false, 10, false, 0, false, seenTile, true, false, true},
        {"hurt enemy not yet seen", true, false, 9, false, 0, false, seenTile, true},
    };
    // Objects of earlier cases stay in the world, so each case needs an id of its own.
    std::uint32_t id = 100;
    for (const Case& c : cases) {
        GameObject* object = nullptr;
        GameObjectDefinition* definition = nullptr;
        if (c.actor) {
            object = &AddActor(id++, c.seen);
            definition = actorDefinitions_.back().get();
        } else {
            object = &AddObject(id++);
            definition = definitions_.back().get();
        }
        // The definition is changed after the object was made, which works because the object
        // shares it.
        definition->ShowHealthAlways = c.always;
        definition->SpecialType = c.turret ? SmartObjectType::Turret : SmartObjectType::None;
        Place(*object, c.hitPoints);
        // The object always belongs to kFaction. Making the player "boarders" turns it into a
        // stranger, and the crew case makes both sides the same.
        world.playerFactionName = c.crew ? kFaction : "boarders";
        if (c.actor)
            static_cast<Actor*>(object)->alerted = c.alerted;
        object->objectState = c.state;
        object->SetPosition(c.position);
        Show({object});
        // A bar has at least its empty and filled pictures, so two quads or more mean that it is
        // shown.
        EXPECT_EQ(Frame().size() >= 2u, c.shown) << c.name;
    }
}

// All four channels carry the same byte, because a white picture is faded in premultiplied form.
// The byte is 255 * (1 - fade) * overlay with the fraction cut off: for 0.25 and 0.5 that is 95.6,
// so 95. Even at 0 both quads are still queued.
TEST_F(ActorPassTest, BarColourFollowsFadeAndOverlayAlpha)
{
    struct Case
    {
        float fade;
        float overlay;
        std::uint8_t byte;
    };
    const Case cases[] = {{0.0f, 1.0f, 255}, {0.0f, 0.5f, 127}, {0.5f, 1.0f, 127}, {0.25f, 0.5f, 95}, {1.0f, 1.0f, 0}};
    GameObject& object = AddObject(10, 5);
    Show({&object});
    for (const Case& c : cases) {
        object.fadeOutLevel = c.fade;
        visualizer->overlayAlpha = c.overlay;
        const std::vector<Drawn> drawn = Frame();
        ASSERT_EQ(drawn.size(), 2u);
        for (const Drawn& d : drawn)
            EXPECT_EQ(d.color.value, PackedColor(c.byte, c.byte, c.byte, c.byte).value) << c.fade << " " << c.overlay;
    }
}

TEST_F(ActorPassTest, TheNumberShowsWhileTheTimerRunsOverEveryBarInTheFactionsColour)
{
    GameObject& object = AddObject(10, 7);
    Actor& faked = AddActor(11);
    actorDefinitions_.back()->VisualFakeHitPoints = true;
    actorDefinitions_.back()->VisualFakeHitPointsValue = 999;
    // One cell to the right of the first object, so the two bars and their numbers do not overlap.
    faked.SetPosition({370.0f, 130.0f});
    Show({&object, &faked});

    // No timer: bars only, no text.
    std::vector<Drawn> drawn = Frame();
    EXPECT_EQ(drawn.size(), 4u);

    struct Case
    {
        float timer;
        float fraction;
    };
    // With 2 seconds left the number has its full colour, and with 0.25 it is down to half, so it
    // fades out only near the end.
    for (const Case& c : {Case{2.0f, 1.0f}, Case{0.25f, 0.5f}}) {
        Visual(object).barTimer = c.timer;
        Visual(faked).barTimer = c.timer;
        drawn = Frame();
        ASSERT_NE(Visual(object).label, nullptr);
        ASSERT_NE(Visual(faked).label, nullptr);
        EXPECT_EQ(Visual(object).label->text, "7");
        EXPECT_EQ(Visual(faked).label->text, "999") << "the definition's value whatever the hit points";
        // Two bars of two quads each, then one glyph and three glyphs.
        ASSERT_EQ(drawn.size(), 8u);
        // The faction's text colour (1, 0.5, 0.25, 1) times the fraction, alpha included. At half
        // strength the bytes are 127, 63, 31 and 127.
        const PackedColor colour(
            static_cast<std::uint8_t>(255.0f * c.fraction), static_cast<std::uint8_t>(127.5f * c.fraction),
            static_cast<std::uint8_t>(63.75f * c.fraction), static_cast<std::uint8_t>(255.0f * c.fraction));
        // The first four quads are the two bars; the glyphs follow all of them, so a number cannot
        // end up under a neighbour's bar.
        for (std::size_t i = 4; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].color.value, colour.value) << c.timer << " quad " << i;
            // Under the bars: the lower empty bar ends at 160, the numbers start 5 below.
            EXPECT_GE(drawn[i].box.y, 150.0f + 10.0f + 5.0f - 1e-3f);
        }
        // The bar itself keeps its full colour while the number fades.
        EXPECT_EQ(drawn[0].color.value, PackedColor(255, 255, 255, 255).value);
    }
}

TEST_F(ActorPassTest, ObjectsWithoutTheirOwnPicturesUseTheFactionsAndTheDamageStrip)
{
    GameObject& object = AddObject(10, 5, false);
    // The shown value is held at full while the real one is 5, which is what brings the damaged
    // strip into the bar.
    Visual(object).shownHitPoints = 10.0f;
    Show({&object});
    const std::vector<Drawn> drawn = Frame();
    ASSERT_EQ(drawn.size(), 3u);
    // The faction's empty picture is 60 wide, so it starts at 250 - 30 = 220.
    ExpectBox(drawn[0].box, 220.0f, 150.0f, 60.0f, 10.0f);
    // The shared damage picture is 4 by 4 and is centred at its own size: (60 - 4) / 2 = 28 to the
    // right and (10 - 4) / 2 = 3 down. At a shown value of 10 out of 10 it keeps its full width.
    ExpectBox(drawn[1].box, 220.0f + 28.0f, 153.0f, 4.0f, 4.0f);
    // Half of the 50 wide strip, inset by 5 and 2.
    ExpectBox(drawn[2].box, 225.0f, 152.0f, 25.0f, 6.0f);
    // Both faction pictures are kept for the next frame.
    EXPECT_EQ(visualizer->texturesByDefinition.size(), 2u);
    Texture empty, damaged, filled;
    // Starts at a value other than zero, to show that the call writes the offset even when the
    // definition has none.
    fpVector2 offset(9.0f, 9.0f);
    visualizer->GetHealthBarTextures(object, empty, damaged, filled, offset);
    EXPECT_EQ(empty.name.str(), "faction_empty");
    EXPECT_EQ(filled.name.str(), "faction_filled");
    EXPECT_EQ(damaged.name.str(), "damage");
    EXPECT_EQ(offset, fpVector2());
}

TEST_F(ActorPassTest, SlotIconsSitInSixtyUnitCellsAboveTheBounds)
{
    Actor& actor = AddActor(10);
    GameObjectVisual& visual = Visual(actor);
    const Texture slot = visualizer->texturesByName.at("slot");
    // The middle slot has a name but no picture. It draws nothing and still takes up its cell, so
    // "c" stays in the third one.
    visual.slotTextures = {{"a", slot}, {"b", Texture{}}, {"c", slot}};
    // With the bars off, the quads that remain are the icons alone.
    visualizer->switches.hideHealthBars = true;
    Show({&actor});
    const std::vector<Drawn> drawn = Frame();
    ASSERT_EQ(drawn.size(), 2u) << "the empty slot adds nothing";
    // Left of the bounds is 230, their top 30.
    ExpectBox(drawn[0].box, 230.0f - 60.0f, 30.0f - 60.0f, 40.0f, 40.0f);
    // The cells start at 230 - 60 = 170, 230 and 290, so the third icon is at 290 and not moved up
    // to 230.
    ExpectBox(drawn[1].box, 230.0f + 60.0f, 30.0f - 60.0f, 40.0f, 40.0f);

    // None over an unseen tile.
    actor.SetPosition({610.0f, 130.0f});
    EXPECT_TRUE(Frame().empty());
}

TEST_F(ActorPassTest, TheAimBlockedIconBreathesAroundTheMuzzle)
{
    Actor& actor = AddActor(10);
    MakeActive(actor);
    visualizer->switches.hideHealthBars = true;
    visualizer->aimIconColor = 0xFFFFFFFFu;
    struct Case
    {
        float time;
        float pop;
        float scale;
    };
    const Case cases[] = {{0.5f, 0.0f, 0.875f}, {1.5f, 0.0f, 0.875f}, {0.0f, 0.0f, 0.85f},
                          {1.0f, 0.0f, 0.9f},   {2.5f, 0.0f, 0.875f}, {0.5f, 0.25f, 1.125f}};
    // Read once before the loop, since the actor does not move between the cases.
    const fpVector2 muzzle = actor.GetMuzzlePosition();
    for (const Case& c : cases) {
        visualizer->aimIconTime = c.time;
        visualizer->aimIconPop = c.pop;
        const std::vector<Drawn> drawn = Frame();
        ASSERT_EQ(drawn.size(), 1u);
        const float side = 32.0f * c.scale;
        ExpectBox(drawn[0].box, muzzle.x - side * 0.5f, muzzle.y - side * 0.5f, side, side);
    }
    // Hidden while its alpha is 0, and without an active unit.
    visualizer->aimIconColor = 0x00FFFFFFu;
    EXPECT_TRUE(Frame().empty());
    visualizer->aimIconColor = 0xFFFFFFFFu;
    // One past the single entry of the turn order, which leaves no active unit.
    world.turnIndex = 1;
    EXPECT_TRUE(Frame().empty());
}

// Adds a target sprite and an attacker with a selected melee action. Health bars are off, so apart
// from the tests that switch something on, each quad in a frame is a target icon.
class TargetIconTest : public ActorPassTest
{
protected:
    TargetIconTest()
    {
        keyframe_ = test::MakeSpriteKeyframe(0, 0);
        SpritePtr icon(new Sprite());
        // The sprite points straight at a member of the fixture and does not own the keyframe, so
        // it must not be used after the fixture is gone.
        icon->keyframes = &keyframe_;
        icon->keyframeCount = 1;
        icon->texture = FakeTexture("target", 20.0f, 10.0f);
        visualizer->targetIcon = icon;
        visualizer->switches.hideHealthBars = true;
    }
    // The visualizer belongs to the base class and outlives keyframe_, so its sprite is released
    // before the keyframe goes away.
    ~TargetIconTest() override { visualizer->targetIcon.reset(); }

    // The active unit with a melee action selected over the targets.
    Actor& Attacker(std::uint32_t id, const std::vector<std::int32_t>& targets, bool surround)
    {
        Actor& attacker = AddActor(id);
        MakeActive(attacker);
        auto action = boost::intrusive_ptr<ActionMelee>(new ActionMelee(std::make_shared<ActionDefinition>()));
        action->targets = targets;
        action->surround = surround;
        // The current target is the first in the list. It is the one that gets the icon when the
        // action does not surround; with no targets it stays unset.
        if (!targets.empty())
            action->current = Entity::ID(static_cast<std::uint32_t>(targets.front()));
        attacker.currentAction = action;
        // Phase 1 is an action that has been selected but not started; in phase 2 it is being
        // performed and the icons are gone.
        attacker.actionPhase = 1;
        return attacker;
    }

    SpriteKeyframe keyframe_;
};

// The list is 21, 99, 20, so the first icon belongs to the unit at x = 400. A surrounding attack
// marks both live targets, any other just the current one.
TEST_F(TargetIconTest, OneIconPerLiveTargetMirroredTowardTheFacing)
{
    Actor& a = AddActor(20);
    Actor& b = AddActor(21);
    a.SetPosition({100.0f, 130.0f});
    b.SetPosition({400.0f, 130.0f});
    struct Case
    {
        bool surround;
        float facing;
        std::size_t icons;
    };
    const Case cases[] = {{true, 1.0f, 2}, {true, -1.0f, 2}, {false, 1.0f, 1}, {false, -1.0f, 1}};
    // The attackers of earlier cases stay in the world; each new one becomes the active unit under
    // a new id.
    std::uint32_t id = 50;
    for (const Case& c : cases) {
        // The missing id 99 names no object and is skipped.
        Actor& attacker = Attacker(id++, {21, 99, 20}, c.surround);
        attacker.direction = {c.facing, 0.0f};
        const std::vector<Drawn> drawn = Frame();
        ASSERT_EQ(drawn.size(), c.icons) << c.surround << " " << c.facing;
        // The first icon is on the first target's centre, the picture flipped by the facing.
        const fpVector2 centre = b.GetCenter();
        // Flipping happens about the sprite's origin, so a picture 20 wide lies to the left of the
        // centre when the attacker faces left.
        const float x = c.facing < 0.0f ? centre.x - 20.0f : centre.x;
        ExpectBox(drawn[0].box, x, centre.y, 20.0f, 10.0f);
        // All icons share one sprite, and its scale remains as the last draw set it.
        EXPECT_EQ(visualizer->targetIcon->scale, fpVector2(c.facing < 0.0f ? -1.0f : 1.0f, 1.0f));
    }
}

// Starts from a state that does show an icon and then breaks one condition at a time. The phase
// and the freeze are put back before the next check, so each empty frame has a single cause.
TEST_F(TargetIconTest, NoIconsUnlessTheSelectedActionIsThePlayersAndInputIsFree)
{
    AddActor(20);
    Actor& attacker = Attacker(50, {20}, false);
    ASSERT_EQ(Frame().size(), 1u);
    attacker.actionPhase = 2;
    EXPECT_TRUE(Frame().empty()) << "performing";
    attacker.actionPhase = 1;
    world.inputFreeze = 1;
    EXPECT_TRUE(Frame().empty()) << "input frozen";
    world.inputFreeze = 0;
    world.factionOrder = {"others"};
    EXPECT_TRUE(Frame().empty()) << "another faction's turn";
}

TEST_F(TargetIconTest, RoamingDrawsNoBarsOrSlotIconsButStillTheAimAndTargetIcons)
{
    AddActor(20);
    Actor& attacker = Attacker(50, {20}, false);
    // The fixture switched the bars off; here they must be able to appear, so that roaming is what
    // removes them.
    visualizer->switches.hideHealthBars = false;
    GameObject& damaged = AddObject(30, 5);
    Visual(attacker).slotTextures = {{"a", visualizer->texturesByName.at("slot")}};
    // A colour with full alpha makes the aim icon visible for the active attacker.
    visualizer->aimIconColor = 0xFFFFFFFFu;
    Show({&damaged, &attacker});
    // Turns: the object's bar and the attacker's (two quads each), its slot icon, the aim icon
    // and the target icon.
    EXPECT_EQ(Frame().size(), 7u);
    session.SetGameState(GameState::Roaming);
    const std::vector<Drawn> roaming = Frame();
    // Of the seven quads the two bars and the slot icon fall away, which is five. The aim icon
    // comes before the target icon.
    ASSERT_EQ(roaming.size(), 2u);
    // The icon's time is still at its start, so the scale is the lowest one, 0.85, plus whatever
    // pop there is.
    EXPECT_NEAR(roaming[0].box.width, 32.0f * (0.85f + visualizer->aimIconPop), 1e-3f) << "the aim icon";
    EXPECT_NEAR(roaming[1].box.width, 20.0f, 1e-3f) << "the target icon";
}

// A turret is a unit whose bar shows only while its character plays "Aim".
class TurretBarTest : public ::testing::Test, public test::DrawListWorld
{
protected:
    // Uses the world with real rigid characters, because what a turret plays decides about its
    // bar. Every cell is revealed, so a missing bar cannot come from the tile.
    TurretBarTest() : quads_(2047)
    {
        session.SetGameState(GameState::Tactics);
        AddShip({0.0f, 0.0f}, 8, 4, cell::kRevealed | 1u);
        for (const Texture& t : {FakeTexture("own_empty", 100.0f, 12.0f), FakeTexture("own_damaged", 90.0f, 8.0f),
                                 FakeTexture("own_filled", 80.0f, 6.0f)})
            visualizer->texturesByName[t.name.str()] = t;
        context_.quadBatch = &quads_;
    }

    // Counts the quads of one pass without reading their boxes, which is enough to tell a shown
    // bar from a missing one.
    unsigned Quads()
    {
        quads_.lastFlushDraws.clear();
        visualizer->DrawActors(context_);
        return std::accumulate(quads_.lastFlushDraws.begin(), quads_.lastFlushDraws.end(), 0u);
    }

    QuadBatch quads_;
    RenderContext context_;
};

TEST_F(TurretBarTest, OnlyWhileAiming)
{
    auto definition = std::make_shared<ActorDefinition>();
    definition->HitPoints = 10;
    definition->SpecialType = SmartObjectType::Turret;
    definition->HealthTextureEmpty = mapped_const_string_ref::Intern("own_empty");
    definition->HealthTextureDamaged = mapped_const_string_ref::Intern("own_damaged");
    definition->HealthTextureFilled = mapped_const_string_ref::Intern("own_filled");
    // The cast relies on AddObject having made an actor.
    auto& turret = static_cast<Actor&>(AddObject(1, {250.0f, 130.0f}, 0, true, definition));
    turret.seenByPlayer = true;
    GameObjectVisual& visual = *visualizer->objectVisuals.at(turret.id.value);
    // Equal to the full hit points, so a visible bar has two quads and no damaged strip.
    visual.shownHitPoints = 10.0f;
    visualizer->visibleObjects = {&visual};
    // The character has to exist, or the first count of zero below would be down to its absence
    // and not to the missing machine.
    ASSERT_NE(world.rigidCharacters->FindCharacter(turret.id), nullptr);

    // A character without a machine plays nothing.
    EXPECT_EQ(Quads(), 0u);

    // Built from animation records, as the animation definitions build them.
    AnimationStateRecord shape;
    // A parent record with two child states that starts in "Idle". The child's name is what the
    // bar's rule depends on.
    shape.name = "turret";
    shape.initialState = "Idle";
    for (const char* name : {"Idle", "Aim"}) {
        auto state = std::make_shared<AnimationStateRecord>();
        state->name = name;
        shape.children.push_back(state);
    }
    auto machine = std::make_shared<BehaviorMachine>(shape);
    machine->Enter();
    turret.animationMachine = machine;
    EXPECT_EQ(Quads(), 0u) << "idle";
    // The machine is stepped once after the switch, before the pass looks at the state it is in.
    machine->SwitchState("Aim");
    machine->Update();
    EXPECT_EQ(Quads(), 2u) << "aiming: the empty and the filled bar";

    // Any other unit shows its bar whatever it plays.
    definition->SpecialType = SmartObjectType::None;
    // Back in the state in which the turret had no bar; now that the definition is no longer a
    // turret, the bar stays.
    machine->SwitchState("Idle");
    machine->Update();
    EXPECT_EQ(Quads(), 2u);
    turret.animationMachine.reset();
}

TEST_F(TurretBarTest, SlotIconsTakeTheCharactersColourPremultiplied)
{
    auto& unit = static_cast<Actor&>(AddObject(1, {250.0f, 130.0f}, 0, true));
    GameObjectVisual& visual = *visualizer->objectVisuals.at(unit.id.value);
    visual.slotTextures = {{"a", FakeTexture("slot", 40.0f, 40.0f)}};
    // Put on the actors' list alone, so the unit gets its slot icon but no bar, and the single
    // quad is the icon.
    visualizer->visibleActors = {&visual};
    RigidCharacter* character = world.rigidCharacters->FindCharacter(unit.id);
    ASSERT_NE(character, nullptr);
    // Half transparent and coloured, so premultiplying changes the bytes: red falls to about half
    // and green to about a quarter.
    character->tint = Color4(1.0f, 0.5f, 0.0f, 0.5f);
    ASSERT_EQ(Quads(), 1u);
    EXPECT_EQ(PackedColor(quads_.vertices[0].v[0].color).value, character->tint.ToPremultipliedRGBA8().value);
    // Guards the check above: if the tint came out as plain white, an icon that ignored it would
    // pass too.
    EXPECT_NE(character->tint.ToPremultipliedRGBA8().value, PackedColor(255, 255, 255, 255).value);
}

// A shared batch that fills up draws what it holds and takes the rest of the bar; nothing is lost.
TEST_F(ActorPassTest, AFullBatchIsDrawnBeforeTheNextBar)
{
    // Room for one bar of three quads but not for two, since 3 + 3 is more than 5.
    QuadBatch small(5);
    context_.quadBatch = &small;
    GameObject& first = AddObject(10, 6);
    GameObject& second = AddObject(11, 6);
    second.SetPosition({370.0f, 130.0f});
    // Shown values above the real ones give both bars all three strips.
    Visual(first).shownHitPoints = 8.0f;
    Visual(second).shownHitPoints = 8.0f;
    Show({&first, &second});
    const std::uint64_t flushes = small.flushCount;
    visualizer->DrawActors(context_);
    // One flush when the second bar finds too little room, and one at the end of the pass. The
    // second bar is not split: the last flush holds exactly its three quads.
    EXPECT_EQ(small.flushCount, flushes + 2);
    // One draw per picture: the empty, damaged and filled strips.
    ASSERT_EQ(std::accumulate(small.lastFlushDraws.begin(), small.lastFlushDraws.end(), 0u), 3u);
    // The last flush drew the whole second bar: its empty bar is centred on x = 370.
    const auto& quad = small.vertices[0];
    const float left = std::min({quad.v[0].x, quad.v[1].x, quad.v[2].x, quad.v[3].x});
    // The empty picture is 100 wide, so its left edge is at 370 - 50 = 320.
    EXPECT_NEAR(left, 320.0f, 1e-3f);
}

// The bar over the active unit shows in turns only while the player may act.
TEST_F(TargetIconTest, TheActorBarNeedsThePlayersTurnAndFreeInput)
{
    // Shares the fixture's keyframe with the target icon, which is why the visualizer has to let
    // go of it at the end of the test.
    SpritePtr bar(new Sprite());
    bar->keyframes = &keyframe_;
    bar->keyframeCount = 1;
    bar->texture = FakeTexture("actor_bar", 30.0f, 30.0f);
    bar->Update(0.0f, false, true);
    visualizer->actorBar = bar;
    struct Case
    {
        const char* name;
        bool disabled;
        const char* faction;
        std::int32_t freeze;
        GameState mode;
        std::size_t quads;
    };
    const Case cases[] = {
        {"player's turn", false, kFaction, 0, GameState::Tactics, 1},
        {"switched off", true, kFaction, 0, GameState::Tactics, 0},
        {"other faction", false, "others", 0, GameState::Tactics, 0},
        {"input frozen", false, kFaction, 2, GameState::Tactics, 0},
        {"roaming", false, kFaction, 0, GameState::Roaming, 0},
    };
    // Every case sets all four conditions anew, so none depends on the one before. No unit is
    // added and the health bars are off, so a quad can only be the actor bar.
    for (const Case& c : cases) {
        visualizer->switches.disableActorBar = c.disabled;
        world.factionOrder = {c.faction};
        world.inputFreeze = c.freeze;
        session.SetGameState(c.mode);
        EXPECT_EQ(Frame().size(), c.quads) << c.name;
    }
    visualizer->actorBar.reset();
}

} // namespace actor_pass_test
} // namespace qrn
