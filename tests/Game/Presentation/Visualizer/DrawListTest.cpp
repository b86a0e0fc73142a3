/*
 * Checks what a build of the visualizer's draw list contains, in which order, and what goes to the
 * separate light lists instead. The sort rule is tried first on hand-made items. The other tests
 * fill a world through the fixture, mostly build the list from it, and look items up by kind and
 * by the address they refer to. Items sort by depth, largest first, then by key, kind, a state
 * that depends on the kind, and last by sequence. A built list is a snapshot, so a test that flips
 * a switch or changes an object must build again before it looks.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>

#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"
#include "Game/Definitions/Mission/WorldTextDefinition.h"
#include "Game/Navigation/LinkKind.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Presentation/Visualizer/WorldTextVisuals.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/Projectile.h"
#include "Game/World/WorldText.h"
#include "tests/Game/Presentation/Visualizer/DrawListTestSupport.h"

namespace qrn {
namespace draw_list_test {

using test::DrawListWorld;

// The world, the visualizer and the helpers that add ships, objects, effects and trails come from
// DrawListWorld. GoogleTest constructs a new fixture for each test, so switches and objects set in
// one test do not reach the next.
class DrawListTest : public ::testing::Test, public DrawListWorld
{
protected:
    Visualizer& viz() { return *visualizer; }
    // The character's address is what a Character item carries as its reference, so the tests pass
    // this result to IndexOf to find the item of an object.
    RigidCharacter* CharacterOf(const Entity& entity) { return world.rigidCharacters->FindCharacter(entity.id); }

    // The unit on a ladder link until the test ends.
    void PutOnLadder(Actor& unit)
    {
        // Room for four links up front, so that a second call does not move the link whose handle
        // the first unit was given. The units test puts two units on the ladder.
        ladderFrom_.links.reserve(4);
        ladderFrom_.links.push_back({&ladderFrom_, &ladderTo_, TypeNumber(LinkType::Ladder), 0});
        // The unit gets both the node it stands on and the link it follows. The node is a member
        // of the fixture, so the pointer holds after this method returns.
        unit.locomotion.node = &ladderFrom_;
        unit.locomotion.link = Graph::GetLinkHandle(ladderFrom_.links.back());
    }
    void MakeActive(const Actor& unit)
    {
        // The turn order holds entity ids, not pointers. With a single entry and index 0 this unit
        // is the one whose turn it is, and whatever order was set before is replaced.
        world.turnOrder = {static_cast<std::int32_t>(unit.id.value)};
        world.turnIndex = 0;
    }

private:
    GraphNode ladderFrom_;
    GraphNode ladderTo_;
};

// Sets just the fields the sort rule is tested on and leaves the rest at their defaults. The
// arguments run depth, key, sequence, while the rule compares the kind between key and sequence.
// Reference and flags matter only in the cases whose kind has a state of its own.
DrawItem Item(DrawItemKind kind, float depth, std::int32_t key, std::int32_t sequence, const void* reference = nullptr,
              std::uint32_t flags = 0)
{
    DrawItem item;
    item.kind = kind;
    item.depth = depth;
    item.key = key;
    item.sequence = sequence;
    item.reference = reference;
    item.flags = flags;
    return item;
}

TEST(DrawItemLessTest, DepthThenKeyThenKindThenKindStateThenSequence)
{
    // Piece A and its twin are two pieces with one texture, while B has a texture of its own. This
    // separates a comparison by texture from one by the address of the piece.
    PhysicalObjectVisual::SegmentPiece pieceA;
    PhysicalObjectVisual::SegmentPiece pieceB;
    PhysicalObjectVisual::SegmentPiece pieceSameAsA;
    pieceA.texture.physical = std::make_shared<PhysicalTexture>();
    pieceB.texture.physical = std::make_shared<PhysicalTexture>();
    pieceSameAsA.texture = pieceA.texture;
    // Which of the two textures has the lower address differs from run to run, so the expected
    // result is computed instead of written down. std::less orders unrelated pointers
    // consistently, which the built-in < does not promise.
    const bool aBeforeB =
        std::less<const PhysicalTexture*>()(pieceA.texture.physical.get(), pieceB.texture.physical.get());

    // Three alpha trails, two of them with one texture, test the texture and the sequence within a
    // blend mode. The additive trail needs no texture, because the blend mode decides before
    // textures are compared.
    TrailDefinition alphaDefinition;
    alphaDefinition.BlendMode = BlendMode::Alpha;
    TrailDefinition additiveDefinition;
    additiveDefinition.BlendMode = BlendMode::Additive;
    VisualTrail alphaTrail;
    alphaTrail.definition = &alphaDefinition;
    alphaTrail.texture = pieceA.texture;
    VisualTrail additiveTrail;
    additiveTrail.definition = &additiveDefinition;
    VisualTrail alphaTrailOtherTexture;
    alphaTrailOtherTexture.definition = &alphaDefinition;
    alphaTrailOtherTexture.texture = pieceB.texture;
    VisualTrail alphaTrailSameTexture;
    alphaTrailSameTexture.definition = &alphaDefinition;
    alphaTrailSameTexture.texture = pieceA.texture;

    struct Case
    {
        const char* what;
        DrawItem a;
        DrawItem b;
        bool less;
    };
    using K = DrawItemKind;
    // Where a rule ranks above the sequence, the item expected first usually has the larger
    // sequence, 9 against 0. If the rule were skipped, the sequence would decide and give the
    // opposite answer. The swapped rows check that the order is strict: when a is before b, b must
    // not be before a.
    const Case cases[] = {
        {"further back first", Item(K::FogOfWar, 10.0f, 999, 9), Item(K::TileLayer, 0.0f, -5, 0), true},
        {"nearer later", Item(K::TileLayer, 0.0f, -5, 0), Item(K::FogOfWar, 10.0f, 999, 9), false},
        {"smaller key first", Item(K::Trail, 0.0f, -5, 9), Item(K::TileLayer, 0.0f, 3, 0), true},
        {"larger key later", Item(K::TileLayer, 0.0f, 3, 0), Item(K::Trail, 0.0f, -5, 9), false},
        {"smaller kind first", Item(K::TileLayer, 0.0f, 1, 9), Item(K::Decal, 0.0f, 1, 0), true},
        {"larger kind later", Item(K::Decal, 0.0f, 1, 0), Item(K::TileLayer, 0.0f, 1, 9), false},
        {"sequence breaks a tie", Item(K::Beam, 0.0f, 1, 1), Item(K::Beam, 0.0f, 1, 2), true},
        {"later sequence after", Item(K::Beam, 0.0f, 1, 2), Item(K::Beam, 0.0f, 1, 1), false},
        {"an item is not before itself", Item(K::Beam, 0.0f, 1, 1), Item(K::Beam, 0.0f, 1, 1), false},
        {"overlay parts after the others", Item(K::EffectPart, 0.0f, 1, 9, nullptr, 0x000),
         Item(K::EffectPart, 0.0f, 1, 0, nullptr, 0x001), true},
        {"overlay part not before a plain one", Item(K::EffectPart, 0.0f, 1, 0, nullptr, 0x001),
         Item(K::EffectPart, 0.0f, 1, 9, nullptr, 0x000), false},
        {"the lit byte does not sort", Item(K::EffectPart, 0.0f, 1, 9, nullptr, 0x100),
         Item(K::EffectPart, 0.0f, 1, 0, nullptr, 0x000), false},
        {"quad runs by texture", Item(K::QuadRange, 0.0f, 1, 9, &pieceA), Item(K::QuadRange, 0.0f, 1, 0, &pieceB),
         aBeforeB},
        {"quad runs by texture, swapped", Item(K::QuadRange, 0.0f, 1, 0, &pieceB),
         Item(K::QuadRange, 0.0f, 1, 9, &pieceA), !aBeforeB},
        {"quad runs of one texture by sequence", Item(K::QuadRange, 0.0f, 1, 9, &pieceA),
         Item(K::QuadRange, 0.0f, 1, 0, &pieceSameAsA), false},
        {"trails by blend mode", Item(K::Trail, 0.0f, 1, 9, &alphaTrail), Item(K::Trail, 0.0f, 1, 0, &additiveTrail),
         true},
        {"trails by blend mode, swapped", Item(K::Trail, 0.0f, 1, 0, &additiveTrail),
         Item(K::Trail, 0.0f, 1, 9, &alphaTrail), false},
        {"trails of one blend by texture", Item(K::Trail, 0.0f, 1, 9, &alphaTrail),
         Item(K::Trail, 0.0f, 1, 0, &alphaTrailOtherTexture), aBeforeB},
        {"trails of one blend and texture by sequence", Item(K::Trail, 0.0f, 1, 9, &alphaTrail),
         Item(K::Trail, 0.0f, 1, 0, &alphaTrailSameTexture), false},
    };
    // The row's text is added to a failure, as the line number is the same for all rows.
    for (const Case& c : cases)
        EXPECT_EQ(DrawItem::Less(c.a, c.b), c.less) << c.what;
}

// The fog is listed even without a ship or an object, so later tests have to reckon with it in
// every full list.
TEST_F(DrawListTest, AnEmptyWorldListsOnlyTheFogOfWar)
{
    const std::vector<DrawItem> items = Build();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, DrawItemKind::FogOfWar);
    // This key lets the fog cover the tile layers near -1000 at the same depth, while the hull of
    // another ship at 999999 and effect parts in front at 1000000 are still drawn over it.
    EXPECT_EQ(items[0].key, 999997);
    EXPECT_EQ(items[0].depth, 0.0f);
    EXPECT_TRUE(viz().lightParts.empty());
    EXPECT_TRUE(viz().visibleObjects.empty());

    // The fog was the only item, so with it switched off the list must be completely empty.
    viz().switches.disableFow = true;
    EXPECT_TRUE(Build().empty());
}

TEST_F(DrawListTest, ShipLayersAndHullsSortAroundTheFog)
{
    // The player's ship: four layers, layer 1 active, layer 3 a light layer.
    TileMapVisual& player = AddShip({0.0f, 0.0f}, 4, 3, cell::kRevealed, 1, 4, true);
    // A light layer gets no TileLayer item. That is checked below by the index -1.
    player.tileMap->Layers[3]->Light = true;
    world.playerShipId = player.tileMap->id;
    // Another ship whose second layer has no cells.
    TileMapVisual& other = AddShip({600.0f, 0.0f}, 4, 3, cell::kRevealed, 0, 2, true);
    // A newly made layer has no cells, so the ship keeps two layer visuals but lists only the
    // first.
    other.tileMap->Layers[1] = std::make_shared<TileMapLayer>();

    const std::vector<DrawItem> items = Build();
    // A missing layer yields 0, which is none of the keys expected below, so a layer that was
    // dropped fails the comparison instead of indexing the list with -1.
    const auto layerKey = [&](const TileMapVisual& ship, std::size_t layer) {
        const int at = IndexOf(items, &ship.layers[layer], DrawItemKind::TileLayer);
        return at < 0 ? 0 : items[static_cast<std::size_t>(at)].key;
    };
    // At equal depth the player's active layer at -1002 comes before the other ship's at -1000.
    // The gap leaves room for the player's hull at -1001.
    EXPECT_EQ(layerKey(player, 1), -1002);
    EXPECT_EQ(layerKey(other, 0), -1000);
    // A layer behind the active one draws later among equals, one further step 20000 more.
    EXPECT_EQ(layerKey(player, 0), -1002 + 20000);
    // Layer 2 lies one step in front of the active one and has the smallest key of all, yet it is
    // drawn last, because its depth of -100 is compared before the key.
    EXPECT_EQ(layerKey(player, 2), -1002 - 20000);
    EXPECT_EQ(IndexOf(items, &player.layers[3], DrawItemKind::TileLayer), -1);
    EXPECT_EQ(IndexOf(items, &other.layers[1], DrawItemKind::TileLayer), -1);
    // Layer 0 is one step behind active layer 1 and gets depth 100. That puts it first in the list
    // although its key, 18998, is larger than the key of the active layer.
    EXPECT_EQ(items[static_cast<std::size_t>(IndexOf(items, &player.layers[0], DrawItemKind::TileLayer))].depth,
              100.0f);

    // Depth 100 first, depth -100 last; at depth 0 the keys order the rest.
    std::vector<std::pair<DrawItemKind, std::int32_t>> order;
    // Kind and key are enough to compare the whole order at once, and a mismatch shows every pair.
    for (const DrawItem& item : items)
        order.emplace_back(item.kind, item.key);
    const std::vector<std::pair<DrawItemKind, std::int32_t>> expected = {
        {DrawItemKind::TileLayer, 18998},  {DrawItemKind::TileLayer, -1002}, {DrawItemKind::Hull, -1001},
        {DrawItemKind::TileLayer, -1000},  {DrawItemKind::FogOfWar, 999997}, {DrawItemKind::Hull, 999999},
        {DrawItemKind::TileLayer, -21002},
    };
    EXPECT_EQ(order, expected);
    // The pairs above do not tell whose hull is whose. The player's, at -1001, comes before the
    // fog, and the other ship's, at 999999, comes after it.
    EXPECT_EQ(IndexOf(items, &player, DrawItemKind::Hull), 2);
    EXPECT_EQ(IndexOf(items, &other, DrawItemKind::Hull), 5);
}

TEST_F(DrawListTest, UnitsSortByLadderAndTurnAndDeadObjectsAreLeftOut)
{
    // The active and the idle unit share this definition, so the idle one shows that 777 counts
    // only for the unit whose turn it is.
    auto current = std::make_shared<ActorDefinition>();
    current->RenderPriorityWhenCurrent = 777;
    GameObject& plain = AddObject(0, {100.0f, 100.0f}, 40);
    // A first argument of 1 makes an Actor, which is what allows the cast. With 0 the object is
    // not counted among the actors below.
    auto& climber = static_cast<Actor&>(AddObject(1, {200.0f, 100.0f}, 50));
    auto& active = static_cast<Actor&>(AddObject(1, {300.0f, 100.0f}, 60, true, current));
    auto& idle = static_cast<Actor&>(AddObject(1, {400.0f, 100.0f}, 70, true, current));
    GameObject& dead = AddObject(0, {500.0f, 100.0f}, 80);
    // Without hit points an object is left out. The next object has none either, but is
    // invulnerable and therefore stays.
    dead.hitPoints = 0;
    GameObject& indestructible = AddObject(0, {600.0f, 100.0f}, 90);
    indestructible.hitPoints = 0;
    indestructible.invulnerable = true;
    GameObject& hidden = AddObject(0, {700.0f, 100.0f}, 100);
    // Visibility is a flag of the visual, not of the object, and the visuals are found by the
    // object's id.
    viz().objectVisuals.at(hidden.id.value)->visible = false;
    // Made without a character, this object gets no Character item but still counts as a visible
    // object.
    GameObject& bare = AddObject(0, {800.0f, 100.0f}, 110, false);
    PutOnLadder(climber);
    MakeActive(active);

    const std::vector<DrawItem> items = Build();
    // An empty optional stands for a missing item, since any integer could be a real key.
    const auto keyOf = [&](const Entity& entity) -> std::optional<std::int32_t> {
        const int at = IndexOf(items, CharacterOf(entity), DrawItemKind::Character);
        if (at < 0)
            return std::nullopt;
        return items[static_cast<std::size_t>(at)].key;
    };
    EXPECT_EQ(keyOf(plain), 40);
    // The ladder's key replaces the priority 50. At -1030 it is below the key -1002 of the
    // player's active layer, so at equal depth the climber is drawn before that layer.
    EXPECT_EQ(keyOf(climber), -1030);
    EXPECT_EQ(keyOf(active), 777);
    EXPECT_EQ(keyOf(idle), 70);
    EXPECT_EQ(keyOf(dead), std::nullopt);
    EXPECT_EQ(keyOf(indestructible), 90);
    EXPECT_EQ(keyOf(hidden), std::nullopt);
    // Five characters against six visible objects: the difference is the object that has no
    // character.
    EXPECT_EQ(OfKind(items, DrawItemKind::Character).size(), 5u);

    std::vector<const GameObject*> listed;
    for (const GameObjectVisual* visual : viz().visibleObjects)
        listed.push_back(visual->object);
    // Visible objects stay in the order they were added and are not sorted by key. The climber is
    // second here although its key is the smallest.
    EXPECT_EQ(listed, (std::vector<const GameObject*>{&plain, &climber, &active, &idle, &indestructible, &bare}));
    std::vector<const GameObject*> actors;
    for (const GameObjectVisual* visual : viz().visibleActors)
        actors.push_back(visual->object);
    EXPECT_EQ(actors, (std::vector<const GameObject*>{&climber, &active, &idle}));

    // On a ladder the active unit takes the ladder's key too.
    PutOnLadder(active);
    // The unit was put on the ladder after the last build, so its key changes only with a new one.
    const std::vector<DrawItem> again = Build();
    const int at = IndexOf(again, CharacterOf(active), DrawItemKind::Character);
    ASSERT_GE(at, 0);
    EXPECT_EQ(again[static_cast<std::size_t>(at)].key, -1030);

    // "hide" leaves the objects out altogether.
    viz().switches.hide = true;
    EXPECT_TRUE(OfKind(Build(), DrawItemKind::Character).empty());
    // Earlier builds left six objects in this list, so it has to be emptied even when no object is
    // listed.
    EXPECT_TRUE(viz().visibleObjects.empty());
}

TEST_F(DrawListTest, TheEnvironmentIsTheRoomUnderThePointOfTheFirstCoveringMap)
{
    // 4 x 3 cells at (240, 120), all in room 1 but one cell whose room index is past the rooms.
    TileMapVisual& ship = AddShip({240.0f, 120.0f}, 4, 3, cell::kRevealed | 1u << 11);
    // The bits from 11 up in a cell hold its room index, so this ship's cells point to room 1 and
    // need a second room. Room 0 keeps its default environment.
    ship.tileMap->Rooms.resize(2);
    ship.tileMap->Rooms[1].EnvironmentIndex = 3;
    // Room 7 does not exist among two rooms. The lookup must answer 0 for this cell and not read
    // past the end.
    ship.tileMap->GetActiveLayer().CellAt(2, 1) = 7u << 11;
    // A second map over the same place comes later and loses.
    TileMapVisual& later = AddShip({240.0f, 120.0f}, 4, 3, 0u);
    // Its cells are 0 and so lie in room 0. If this map were asked, the answer would be 5, a value
    // that appears in no case below.
    later.tileMap->Rooms.resize(1);
    later.tileMap->Rooms[0].EnvironmentIndex = 5;

    struct Case
    {
        fpVector2 point;
        std::int32_t environment;
    };
    // Cells are 120 wide and 60 high, so the map covers x from 240 up to 720 and y from 120 up to
    // 300. The point (540, 190) is 300 right and 70 down from the corner, which is column 2, row
    // 1. It gives 0 and not 5: the first map that covers a point settles the answer, even when its
    // room is invalid.
    const Case cases[] = {
        {{240.0f, 120.0f}, 3},  // the map's corner is inside
        {{719.9f, 299.9f}, 3},  // the last cell
        {{720.0f, 200.0f}, 0},  // the right edge is outside
        {{239.9f, 200.0f}, 0},  // left of the map
        {{540.0f, 190.0f}, 0},  // cell (2, 1): room 7 of 2
        {{-500.0f, -500.0f}, 0} // no map
    };
    for (const Case& c : cases)
        EXPECT_EQ(viz().GetEnvironmentAt(c.point), c.environment) << c.point.x << "," << c.point.y;
    // A ship first in the walk whose active layer has no cells lights nothing, though its room 0 has
    // an environment.
    TileMapVisual& bare = AddShip({-2000.0f, 0.0f}, 2, 2, 0u);
    // The map still covers (-1900, 30), being 240 wide from x -2000, but there is no cell to read
    // a room from. The result is 0, not the 6 of room 0.
    bare.tileMap->Layers[0] = std::make_shared<TileMapLayer>();
    bare.tileMap->Rooms.resize(1);
    bare.tileMap->Rooms[0].EnvironmentIndex = 6;
    EXPECT_EQ(viz().GetEnvironmentAt({-1900.0f, 30.0f}), 0);

    // An object's character takes the environment at its bounds' centre.
    GameObject& object = AddObject(0, {300.0f, 140.0f}, 0);
    const std::vector<DrawItem> items = Build();
    const int at = IndexOf(items, CharacterOf(object), DrawItemKind::Character);
    ASSERT_GE(at, 0);
    EXPECT_EQ(items[static_cast<std::size_t>(at)].environment, 3);
}

TEST_F(DrawListTest, EffectPartsAreHiddenInTheFogUnlessBehindDeepOrExempt)
{
    // Revealed cells at the origin, room 0 lit by environment 2; nothing covers (900, 500).
    TileMapVisual& ship = AddShip({0.0f, 0.0f}, 5, 4, cell::kRevealed);
    // The cells carry no room bits, so they all belong to room 0 and one room is enough.
    ship.tileMap->Rooms.resize(1);
    ship.tileMap->Rooms[0].EnvironmentIndex = 2;
    using F = EffectParticleFlags;
    const EffectParticle inFront{{}, ParticleOrdering::InFront, F::None};
    // The map is 5 x 120 = 600 wide and 4 x 60 = 240 high. The first point falls into cell (2, 1).
    // The second is beyond the map but within the view, so only the fog can hide what is there.
    const fpVector2 seen{300.0f, 90.0f};
    const fpVector2 fogged{900.0f, 500.0f};

    Effect& visible = AddEffect({inFront}, seen);
    Effect& hidden = AddEffect({inFront}, fogged);
    // The third argument is the depth. At 50 the part is listed although its place is fogged.
    Effect& deep = AddEffect({inFront}, fogged, 50.0f);
    Effect& behind = AddEffect({{{}, ParticleOrdering::Behind, F::None}}, fogged);
    Effect& behindTiles = AddEffect({{{}, ParticleOrdering::BehindTiles, F::None}}, fogged);
    Effect& exempt = AddEffect({inFront}, fogged);
    // This flag of the effect lifts the fog test for its parts. Otherwise the effect is the same
    // as the hidden one.
    exempt.lootDetection = true;
    Effect& light = AddEffect({{{}, ParticleOrdering::InFront, F::IsLight}}, seen);
    // Depth 50 already exempts it from the fog, so its absence can come only from lying outside
    // the view.
    Effect& offscreen = AddEffect({inFront}, {5000.0f, 5000.0f}, 50.0f);
    Effect& styled = AddEffect({{{}, ParticleOrdering::InFront, F::IsLit | F::UseSmokeOverlay | F::ScaleToParent},
                                {{}, ParticleOrdering::InFront, F::None}},
                               seen);
    styled.scale = {2.0f, 3.0f};

    const std::vector<DrawItem> items = Build();
    // Finds the item by the address of the part in the given slot, and gives null when the part is
    // not listed. The pointer goes into the list built above and does not follow later builds.
    const auto partItem = [&](const Effect& effect, std::size_t slot) -> const DrawItem* {
        const ParticleEffect* part = viz().effectVisuals.at(effect.id.value)->slots[slot].get();
        const int at = IndexOf(items, part, DrawItemKind::EffectPart);
        return at < 0 ? nullptr : &items[static_cast<std::size_t>(at)];
    };
    ASSERT_NE(partItem(visible, 0), nullptr);
    EXPECT_EQ(partItem(visible, 0)->key, 1000000);
    // The room here has environment 2, but only a part flagged as lit takes it over.
    EXPECT_EQ(partItem(visible, 0)->environment, 0) << "not lit";
    EXPECT_EQ(partItem(hidden, 0), nullptr);
    ASSERT_NE(partItem(deep, 0), nullptr);
    EXPECT_EQ(partItem(deep, 0)->depth, 50.0f);
    ASSERT_NE(partItem(behind, 0), nullptr);
    // The key -1000000 puts the part before the tile layers of equal depth. BehindTiles, at -1003,
    // lands directly before the player's active layer at -1002.
    EXPECT_EQ(partItem(behind, 0)->key, -1000000);
    ASSERT_NE(partItem(behindTiles, 0), nullptr);
    EXPECT_EQ(partItem(behindTiles, 0)->key, -1003);
    EXPECT_NE(partItem(exempt, 0), nullptr);
    EXPECT_EQ(partItem(offscreen, 0), nullptr);

    // A light goes to the light list only.
    EXPECT_EQ(partItem(light, 0), nullptr);
    const ParticleEffect* lightPart = viz().effectVisuals.at(light.id.value)->slots[0].get();
    // The whole list is compared, so no other part may have slipped in. The cast is needed because
    // the list holds non-const pointers.
    EXPECT_EQ(viz().lightParts, std::vector<ParticleEffect*>{const_cast<ParticleEffect*>(lightPart)});

    // Scale only with ScaleToParent; byte 0 the overlay bit, byte 1 the lit bit; lit parts take
    // the room's environment.
    const DrawItem* scaled = partItem(styled, 0);
    ASSERT_NE(scaled, nullptr);
    // The two extra fields are integers and carry the bits of the scale as floats, so they are cut
    // to 32 bits and reinterpreted, not converted.
    EXPECT_EQ(std::bit_cast<float>(static_cast<std::uint32_t>(scaled->extraA)), 2.0f);
    EXPECT_EQ(std::bit_cast<float>(static_cast<std::uint32_t>(scaled->extraB)), 3.0f);
    EXPECT_EQ(scaled->flags, 0x0101u);
    EXPECT_EQ(scaled->environment, 2);
    const DrawItem* unscaled = partItem(styled, 1);
    ASSERT_NE(unscaled, nullptr);
    // The effect's scale is 2 by 3 for this slot as well, but without ScaleToParent the part is
    // drawn at 1.
    EXPECT_EQ(std::bit_cast<float>(static_cast<std::uint32_t>(unscaled->extraA)), 1.0f);
    EXPECT_EQ(std::bit_cast<float>(static_cast<std::uint32_t>(unscaled->extraB)), 1.0f);
    EXPECT_EQ(unscaled->flags, 0u);
    // The overlay part sorts after the plain one of the same effect.
    EXPECT_GT(IndexOf(items, viz().effectVisuals.at(styled.id.value)->slots[0].get(), DrawItemKind::EffectPart),
              IndexOf(items, viz().effectVisuals.at(styled.id.value)->slots[1].get(), DrawItemKind::EffectPart));

    // A null slot is skipped; "hideParticles" drops every part and light.
    viz().effectVisuals.at(visible.id.value)->slots[0].reset();
    // Seven parts were listed: one each from visible, deep, behind, behindTiles and exempt, and
    // two from styled. Without the emptied slot six are left.
    EXPECT_EQ(OfKind(Build(), DrawItemKind::EffectPart).size(), 6u);
    viz().switches.hideParticles = true;
    EXPECT_TRUE(OfKind(Build(), DrawItemKind::EffectPart).empty());
    EXPECT_TRUE(viz().lightParts.empty());
}

TEST_F(DrawListTest, EqualItemsKeepTheirAppendOrderAndBeamsOutsideTheViewAreLeftOut)
{
    // Half the beam texture's height (20) widens the box by 10 on each side.
    viz().beams.resize(4);
    // The first beam lies well inside the view, whose right edge is at x 1280. The second starts
    // at 1289, and 1289 - 10 = 1279 still overlaps.
    viz().beams[0].from = {100.0f, 100.0f};
    viz().beams[0].to = {200.0f, 300.0f};
    viz().beams[1].from = {1289.0f, 100.0f};
    viz().beams[1].to = {1400.0f, 100.0f};
    // One unit further right, 1290 - 10 = 1280 merely touches the edge, which does not count as
    // overlapping.
    viz().beams[2].from = {1290.0f, 100.0f};
    viz().beams[2].to = {1400.0f, 100.0f};
    // This beam runs from right to left. Its box must be built from the smaller and the larger x,
    // or it would have a negative width and could be missed.
    viz().beams[3].from = {400.0f, 100.0f};
    viz().beams[3].to = {300.0f, 100.0f};

    const std::vector<DrawItem> beams = OfKind(Build(), DrawItemKind::Beam);
    ASSERT_EQ(beams.size(), 3u);
    EXPECT_EQ(beams[0].reference, &viz().beams[0]);
    EXPECT_EQ(beams[1].reference, &viz().beams[1]);
    EXPECT_EQ(beams[2].reference, &viz().beams[3]);
    // With equal kind, depth and key, only the sequence is left to keep the beams in the order of
    // the array.
    for (const DrawItem& beam : beams)
        EXPECT_EQ(beam.key, -1003);
    EXPECT_LT(beams[0].sequence, beams[1].sequence);
    EXPECT_LT(beams[1].sequence, beams[2].sequence);
}

TEST_F(DrawListTest, LightTrailsGoToTheLightListAndOthersSortByTheirPriority)
{
    VisualTrail& light = AddTrail(true, 5, BlendMode::Additive);
    VisualTrail& smoke = AddTrail(false, 300, BlendMode::Alpha);
    VisualTrail& glow = AddTrail(false, 300, BlendMode::Additive);
    // The trail made with a last argument of 1 shows up nowhere: two trails are expected in the
    // draw list and one among the lights.
    AddTrail(false, 10, BlendMode::Alpha, 1);

    const std::vector<DrawItem> trails = OfKind(Build(), DrawItemKind::Trail);
    ASSERT_EQ(trails.size(), 2u);
    // Both have priority 300, so the blend mode decides, and alpha comes before additive.
    EXPECT_EQ(trails[0].reference, &smoke);
    EXPECT_EQ(trails[1].reference, &glow);
    EXPECT_EQ(trails[0].key, 300);
    EXPECT_EQ(viz().lightTrails, std::vector<const VisualTrail*>{&light});
}

TEST_F(DrawListTest, PhysicalObjectsListTexturedRunsTheirCharacterAndAFadingSprite)
{
    auto object = std::make_unique<PhysicalObject>(std::make_shared<PhysicalObjectDefinition>());
    object->id = world.TakeEntityId();
    object->SetPosition({100.0f, 100.0f});
    object->renderPriority = 25;
    auto visual = std::make_unique<PhysicalObjectVisual>();
    visual->object = object.get();
    visual->visible = true;
    // A run needs both a quad and a texture. The first piece has both, and the other two lack one
    // each.
    visual->pieces.resize(3);
    visual->pieces[0].hasQuad = true;
    visual->pieces[0].texture.physical = std::make_shared<PhysicalTexture>();
    visual->pieces[1].hasQuad = true;                                        // no texture
    visual->pieces[2].texture.physical = visual->pieces[0].texture.physical; // no quad
    visual->spriteTexture.physical = std::make_shared<PhysicalTexture>();
    visual->appearance.duration = 2.0f;
    visual->appearance.elapsed = 1.0f;
    // The visual is moved into the map next. The move passes on ownership but not the object
    // itself, so this reference stays valid for the changes below.
    PhysicalObjectVisual& made = *visual;
    viz().physicalVisuals[object->id.value] = std::move(visual);

    std::vector<DrawItem> items = Build();
    const std::vector<DrawItem> runs = OfKind(items, DrawItemKind::QuadRange);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].reference, &made.pieces[0]);
    EXPECT_EQ(runs[0].key, 25);
    const std::vector<DrawItem> sprites = OfKind(items, DrawItemKind::MatrixSprite);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].reference, &made.spriteTexture);
    // The item carries the address of the visual's matrix, not a copy, so it must not be used
    // after the visual is gone.
    EXPECT_EQ(sprites[0].extraA, reinterpret_cast<std::uintptr_t>(&made.worldMatrix));
    // Half faded in, premultiplied: 127 in every byte.
    EXPECT_EQ(sprites[0].extraB, 0x7f7f7f7fu);

    // A duration of 0 means fully shown, and the fraction elapsed / duration must not be computed.
    // It also keeps the fade out of the tints that follow.
    made.appearance.duration = 0.0f;
    EXPECT_EQ(OfKind(Build(), DrawItemKind::MatrixSprite)[0].extraB, 0xffffffffu);
    // An aim-preview mark tints towards red by a / b, red in the low byte.
    struct Tint
    {
        float a;
        float b;
        std::uint32_t packed;
    };
    // Green and blue are scaled by 1 - a / b while red and alpha stay full. 1 / 2 leaves 0x7f in
    // both, 3 / 1 is capped at 1 and leaves 0, and a b of 0 gives no tint at all.
    for (const Tint& t :
         {Tint{1.0f, 2.0f, 0xff7f7fffu}, Tint{3.0f, 1.0f, 0xff0000ffu}, Tint{1.0f, 0.0f, 0xffffffffu}}) {
        world.aimPreviews = {{object->id, t.a, t.b}};
        EXPECT_EQ(OfKind(Build(), DrawItemKind::MatrixSprite)[0].extraB, t.packed) << t.a << "/" << t.b;
    }
    world.aimPreviews.clear();
    // A sprite that has faded out completely stays in the list with a packed colour of 0. The
    // lookup of the first item relies on that.
    made.appearance = {false, 5.0f, 2.0f, EasingType::InvLinear};
    EXPECT_EQ(OfKind(Build(), DrawItemKind::MatrixSprite)[0].extraB, 0u);

    // Unlike a fade to nothing, an invisible visual lists neither its runs nor its sprite.
    made.visible = false;
    items = Build();
    EXPECT_TRUE(OfKind(items, DrawItemKind::QuadRange).empty());
    EXPECT_TRUE(OfKind(items, DrawItemKind::MatrixSprite).empty());
}

TEST_F(DrawListTest, ProjectilesShowTheirCharacterUnlessPreviewed)
{
    auto definition = std::make_shared<ProjectileDefinition>();
    // The sort key comes from the definition, while the depth is taken from the spawned character
    // further down.
    definition->Visuals.RenderPriority = 55;
    Projectile projectile(definition);
    auto visual = std::make_shared<VisualProjectile>();
    visual->projectile = &projectile;
    test::CharacterSketch sketch;
    sketch.AddQuad("Shell", sketch.AddBone("Root", 0));
    sketch.AddAnimation("Fly", 1.0f);
    visual->effect = world.rigidCharacters->GetEffects()->Spawn(WriteCharacter(sketch.Build(), "shell") + ".irc");
    ASSERT_NE(visual->effect, nullptr);
    visual->effect->depth = 12.0f;
    viz().projectileVisuals[1] = visual;

    // The world has no objects with characters, so the one Character item must be the
    // projectile's.
    std::vector<DrawItem> characters = OfKind(Build(), DrawItemKind::Character);
    ASSERT_EQ(characters.size(), 1u);
    // The item's reference is an untyped pointer, so the effect is converted to its base class
    // first. The address of the base part need not be the address of the whole object.
    EXPECT_EQ(characters[0].reference, static_cast<const RigidCharacter*>(visual->effect.get()));
    EXPECT_EQ(characters[0].key, 55);
    EXPECT_EQ(characters[0].depth, 12.0f);

    projectile.mode = ProjectileMode::Preview;
    EXPECT_TRUE(OfKind(Build(), DrawItemKind::Character).empty());
}

TEST_F(DrawListTest, LayerDecorationsInTheViewAreListedAfterTheLayerKey)
{
    TileMapVisual& ship = AddShip({1000.0f, 0.0f}, 4, 3, cell::kRevealed);
    // As the player's ship its active layer gets the key -1002, from which the keys below are
    // counted.
    world.playerShipId = ship.tileMap->id;
    TileLayerVisual& layer = ship.layers[0];
    // Two decals in the map's frame: one at x 100 (world 1100, in view), one at x 2000 (out).
    layer.decorations.resize(2);
    layer.decorations[0].bounds = {100.0f, 50.0f, 64.0f, 64.0f};
    layer.decorations[1].bounds = {2000.0f, 50.0f, 64.0f, 64.0f};
    // A decal has no depth field of its own here. The 30 expected below comes from the z of its
    // quad's corners.
    for (LightOverlayVertex& vertex : layer.decorations[0].quad)
        vertex.z = 30.0f;
    test::CharacterSketch sketch;
    sketch.AddQuad("Crate", sketch.AddBone("Root", 0));
    sketch.AddAnimation("Idle", 1.0f);
    const std::string crate = WriteCharacter(sketch.Build(), "crate") + ".irc";
    layer.props.resize(1);
    layer.props[0].effect = world.rigidCharacters->GetEffects()->Spawn(crate);
    ASSERT_NE(layer.props[0].effect, nullptr);
    layer.props[0].effect->depth = 8.0f;
    layer.props[0].bounds = {150.0f, 40.0f, 50.0f, 50.0f};
    // The prop brings its own environment, and its item must carry this 4 although no room of the
    // ship was given one.
    layer.props[0].environment = 4;
    // The trees work in units of 120 on both axes, with a margin of 0.1 around the bounds. For the
    // first decal, x from 100 to 164 becomes about 0.73 to 1.47, and y from 50 to 114 becomes
    // about 0.32 to 1.05.
    const auto box = [](const fpRect& r) {
        b2AABB aabb;
        aabb.lowerBound.Set(r.x / 120.0f - 0.1f, r.y / 120.0f - 0.1f);
        aabb.upperBound.Set(r.Right() / 120.0f + 0.1f, r.Bottom() / 120.0f + 0.1f);
        return aabb;
    };
    layer.decorationTree = std::make_shared<b2DynamicTree>();
    layer.propTree = std::make_shared<b2DynamicTree>();
    // A proxy's user data is the index of the record cast to a pointer. Index 0 is therefore a
    // null pointer and still means a valid record.
    for (std::intptr_t i = 0; i < 2; ++i)
        layer.decorationTree->CreateProxy(box(layer.decorations[static_cast<std::size_t>(i)].bounds),
                                          reinterpret_cast<void*>(i));
    layer.propTree->CreateProxy(box(layer.props[0].bounds), reinterpret_cast<void*>(std::intptr_t{0}));

    // Base key = the layer's key (-1002) + 3 records.
    std::vector<DrawItem> items = Build();
    const std::vector<DrawItem> decals = OfKind(items, DrawItemKind::Decal);
    ASSERT_EQ(decals.size(), 1u);
    EXPECT_EQ(decals[0].reference, &layer.decorations[0]);
    EXPECT_EQ(decals[0].key, -1002 + 3 + 0);
    EXPECT_EQ(decals[0].depth, 30.0f);
    const int prop =
        IndexOf(items, static_cast<const RigidCharacter*>(layer.props[0].effect.get()), DrawItemKind::Character);
    ASSERT_GE(prop, 0);
    // This is -997. The offset 2 lies past the indices 0 and 1 of the two decorations, so at equal
    // depth the prop would follow them.
    EXPECT_EQ(items[static_cast<std::size_t>(prop)].key, -1002 + 3 + 2);
    EXPECT_EQ(items[static_cast<std::size_t>(prop)].environment, 4);
    EXPECT_EQ(items[static_cast<std::size_t>(prop)].depth, 8.0f);

    // "hide" keeps the decals and drops the props; "disableDecals" drops both.
    viz().switches.hide = true;
    items = Build();
    EXPECT_EQ(OfKind(items, DrawItemKind::Decal).size(), 1u);
    EXPECT_TRUE(OfKind(items, DrawItemKind::Character).empty());
    // Reset, so that the props missing below are due to "disableDecals" alone.
    viz().switches.hide = false;
    viz().switches.disableDecals = true;
    items = Build();
    EXPECT_TRUE(OfKind(items, DrawItemKind::Decal).empty());
    EXPECT_TRUE(OfKind(items, DrawItemKind::Character).empty());
}

TEST_F(DrawListTest, TheDrawRectangleGrowsWithAmbientOcclusion)
{
    EXPECT_EQ(viz().GetDrawRect(), test::kDrawListView);
    viz().aoEnabled = true;
    // The rectangle grows by a twentieth on each side: 64 of 1280 in width and 36 of 720 in
    // height, which makes 1408 by 792.
    EXPECT_EQ(viz().GetDrawRect(), fpRect(-64.0f, -36.0f, 1408.0f, 792.0f));
    viz().behindMenu = true;
    EXPECT_EQ(viz().GetDrawRect(), test::kDrawListView);
    // Each condition is lifted before the next is tried, so each one is seen to cancel the growth
    // by itself.
    viz().behindMenu = false;
    viz().switches.disableAO = true;
    EXPECT_EQ(viz().GetDrawRect(), test::kDrawListView);
}

TEST_F(DrawListTest, TheOffscreenPassBuildsTheListUnlessTheCampaignMapIsShown)
{
    RenderContext context;
    context.viewIndex = -1;
    // Three blank items serve as a marker. They stay if the pass does nothing, and an actual build
    // of this empty world replaces them with the fog alone.
    viz().drawList.assign(3, DrawItem{});

    session.mapOpen = true;
    viz().RenderOffscreen(context);
    EXPECT_EQ(viz().drawList.size(), 3u) << "nothing is rendered under the campaign map";

    session.mapOpen = false;
    viz().RenderOffscreen(context);
    ASSERT_EQ(viz().drawList.size(), 1u);
    EXPECT_EQ(viz().drawList[0].kind, DrawItemKind::FogOfWar);

    // With ambient occlusion the depth map is due too; without GL both maps are left alone.
    viz().aoEnabled = true;
    // The previous pass left one item, so an empty list shows that this pass built it anew.
    viz().switches.disableFow = true;
    viz().RenderOffscreen(context);
    EXPECT_TRUE(viz().drawList.empty());
}

TEST_F(DrawListTest, WorldTextsAreDrawnBetweenTheirLastTwoStepsUnlessStillWaiting)
{
    WorldText moving(std::make_shared<WorldTextDefinition>());
    WorldText waiting(std::make_shared<WorldTextDefinition>());
    waiting.startDelay = 0.5f;
    for (WorldText* text : {&moving, &waiting}) {
        viz().worldTextVisuals->Add(*text);
        WorldTextVisual& visual = *viz().worldTextVisuals->Visuals().back();
        visual.previousPosition = {100.0f, 200.0f};
        visual.position = {140.0f, 100.0f};
        visual.previousScale = 1.0f;
        visual.scale = 3.0f;
        // Values the interpolation cannot produce here, so a text that was not updated can be
        // recognised.
        visual.drawnPosition = {-1.0f, -1.0f};
        visual.drawnScale = -1.0f;
    }
    RenderContext context;
    context.interpolation = 0.25f;
    viz().RenderOffscreen(context);

    const WorldTextVisual& drawn = *viz().worldTextVisuals->Visuals()[0];
    // A quarter of the way from the previous step: 100 + 0.25 x 40 = 110, 200 - 0.25 x 100 = 175,
    // and the scale 1 + 0.25 x 2 = 1.5.
    EXPECT_EQ(drawn.drawnPosition, fpVector2(110.0f, 175.0f));
    EXPECT_EQ(drawn.drawnScale, 1.5f);
    const WorldTextVisual& kept = *viz().worldTextVisuals->Visuals()[1];
    // While its delay runs the text is skipped, and the marker values remain.
    EXPECT_EQ(kept.drawnPosition, fpVector2(-1.0f, -1.0f));
    EXPECT_EQ(kept.drawnScale, -1.0f);
    // The texts are locals of this test, while the visualizer belongs to the fixture and outlives
    // them, so their visuals are taken out first.
    viz().worldTextVisuals->Remove(moving.id.value);
    viz().worldTextVisuals->Remove(waiting.id.value);
}

TEST_F(DrawListTest, ACharactersPartsFollowItsItemIntoTheListOrTheLights)
{
    using F = EffectParticleFlags;
    // No map covers the objects: every cell counts as unseen.
    GameObject& shallow = AddObject(0, {100.0f, 100.0f}, 7);
    GameObject& deep = AddObject(0, {300.0f, 100.0f}, 8);
    const EffectParticle entries[] = {
        {{}, ParticleOrdering::InFront, F::None},
        {{}, ParticleOrdering::Behind, F::ScaleToParent | F::IsLit},
        {{}, ParticleOrdering::InFront, F::IsLight},
    };
    // Holds the parts in the order they are made: 0 to 2 belong to the shallow character and 3 to
    // 5 to the deep one, each time in front, behind, light.
    std::vector<std::shared_ptr<ParticleEffect>> made;
    for (GameObject* object : {&shallow, &deep}) {
        RigidCharacter* character = CharacterOf(*object);
        ASSERT_NE(character, nullptr);
        // The cast below is unchecked, so the kind has to confirm the concrete class first.
        ASSERT_EQ(character->kind, HandledRigidCharacter::kKind);
        auto& handled = static_cast<HandledRigidCharacter&>(*character);
        // By reference, because the part keeps the address of its entry. That address must be the
        // one in the array, which lasts until the end of the test.
        for (const EffectParticle& entry : entries) {
            auto part = std::make_shared<ParticleEffect>(particleDefinition, nullptr, nullptr,
                                                         std::make_shared<ParticleCommon>());
            part->SetPosition(object->GetPosition());
            handled.parts.push_back({part, 0, &entry});
            made.push_back(part);
        }
    }
    CharacterOf(deep)->depth = 5.0f;

    const std::vector<DrawItem> items = Build();
    const auto find = [&](std::size_t i) { return IndexOf(items, made[i].get(), DrawItemKind::EffectPart); };
    // The shallow character: its in-front part is fogged, its behind part listed with the
    // character's depth and environment and no scale of its own.
    EXPECT_EQ(find(0), -1);
    ASSERT_GE(find(1), 0);
    const DrawItem& behind = items[static_cast<std::size_t>(find(1))];
    EXPECT_EQ(behind.key, -1000000);
    EXPECT_EQ(behind.depth, 0.0f);
    // The entry asks for the parent's scale, yet the item has 1.
    EXPECT_EQ(std::bit_cast<float>(static_cast<std::uint32_t>(behind.extraA)), 1.0f);
    EXPECT_EQ(behind.flags, 0x100u);
    EXPECT_EQ(find(2), -1);
    // The deep character's parts are all listed at its depth, the light aside.
    ASSERT_GE(find(3), 0);
    EXPECT_EQ(items[static_cast<std::size_t>(find(3))].depth, 5.0f);
    // Any depth above 0 lifts the fog test, as it does for effects, so the deep character's
    // in-front part at index 3 is listed as well as this one.
    EXPECT_GE(find(4), 0);
    EXPECT_EQ(find(5), -1);
    // The shallow character's light is in the list too, although its place is unseen: the fog does
    // not hold back lights. They follow the order of the objects.
    EXPECT_EQ(viz().lightParts, (std::vector<ParticleEffect*>{made[2].get(), made[5].get()}));

    viz().switches.hideParticles = true;
    EXPECT_TRUE(OfKind(Build(), DrawItemKind::EffectPart).empty());
    EXPECT_TRUE(viz().lightParts.empty());
    // Hiding particles removes the parts but leaves the characters that carry them.
    EXPECT_EQ(OfKind(Build(), DrawItemKind::Character).size(), 2u);
}

} // namespace draw_list_test
} // namespace qrn
