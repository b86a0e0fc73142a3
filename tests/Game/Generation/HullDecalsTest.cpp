/*
 * Checks how wall decals are chosen and placed along hull outlines, working up from parts to
 * whole. Plain tests cover the priority and direction lookup and the splitting of outlines into
 * spots. The fixture tests then place decals on a square ring, and the last one runs the full
 * generator twice. Expectations cover both the decals and the exact number of random steps used,
 * because an extra or missing draw would shift every later result from the same seed. Definitions
 * live in shared tables, so each placement first reloads them and points the map at the fresh
 * hull.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Generation/HullDecals.h"
#include "Game/Generation/HullGenerator.h"
#include "tests/Game/Generation/GenerationTestSupport.h"
#include "tests/Game/Generation/HullTestSupport.h"

namespace qrn {
namespace hull_decals_test {

using test::Element;
using test::HullTextureNames;

// Clearance of a spot whose outward ray meets no line at all, such as the floor of a slot that is
// open at the top.
constexpr float kNoCrossing = std::numeric_limits<float>::max();

// Builds an outline from bare points. The metrics are updated last because they must match the
// points just assigned. The caller repeats the first point at the end when the line should be a
// closed ring.
Polyline Line(const std::vector<fpVector2>& points)
{
    Polyline line;
    line.points = points;
    line.UpdateMetrics();
    return line;
}

// A square ring 1200 on a side, area on the right: spots top (n, runs +x), right (e, runs +y),
// bottom (s) and left (w).
Polyline Square()
{
    return Line({{0, 0}, {1200, 0}, {1200, 1200}, {0, 1200}, {0, 0}});
}

// The body comes after the texture element, so a test spells out only the settings it is about.
// The default texture is the one the fixture registers as 20 x 40.
std::string Decal(const std::string& name, const std::string& body, const std::string& texture = "Hull/vent")
{
    return Element<HullDecalDefinition>(name, "<Texture>" + texture + "</Texture>" + body);
}

TEST(HullDecalTable, ListsDefinitionsByDirectionAndPriorityHighestFirst)
{
    test::LoadHull(HullTextureNames{},
                   Decal("a", "<AllowedDirections>n;e</AllowedDirections><Priority>1</Priority>") +
                       Decal("b", "<AllowedDirections>e</AllowedDirections><Priority>5</Priority>") +
                       Decal("c", "<AllowedDirections>sw,n</AllowedDirections><Priority>1</Priority>") +
                       Decal("d", "<AllowedDirections>s</AllowedDirections><Priority>-2</Priority>"));
    const auto& table = TableOf<HullDecalDefinition>();
    const HullDecalTable decals(table);
    const auto* a = table.Find("a");
    const auto* b = table.Find("b");
    const auto* c = table.Find("c");
    using List = std::vector<const HullDecalDefinition*>;
    // Each priority is listed once: a and c share 1, so four definitions give three entries.
    EXPECT_EQ(decals.Priorities(), (std::vector<std::int32_t>{5, 1, -2}));
    EXPECT_EQ(decals.WithPriority(1), (List{a, c}));
    EXPECT_EQ(decals.WithPriority(5), (List{b}));
    EXPECT_EQ(decals.WithPriority(3), List{});
    EXPECT_EQ(decals.WithDirection(HullDirection::N), (List{a, c}));
    // Within a direction the order is that of the definitions, not of priority: a (1) comes before
    // b (5).
    EXPECT_EQ(decals.WithDirection(HullDirection::E), (List{a, b}));
    EXPECT_EQ(decals.WithDirection(HullDirection::SW), (List{c}));
    EXPECT_EQ(decals.WithDirection(HullDirection::W), List{});
    // The lookup takes a single direction. The combined mask finds nothing, although a allows both
    // n and e.
    EXPECT_EQ(decals.WithDirection(HullDirection::N | HullDirection::E), List{});

    // The shared table is built once; tests that reload the definitions start it again.
    const HullDecalTable& shared = HullDecalTable::Get();
    // The same address shows that the second call reuses the table instead of building another.
    EXPECT_EQ(&HullDecalTable::Get(), &shared);
    EXPECT_EQ(shared.Priorities(), decals.Priorities());
    test::LoadHull(HullTextureNames{}, Decal("e", "<AllowedDirections>w</AllowedDirections><Priority>9</Priority>"));
    EXPECT_EQ(HullDecalTable::Get().Priorities(), (std::vector<std::int32_t>{9}));
    // Leaves no shared table behind that was built from this test's definitions.
    HullDecalTable::ResetForTests();
}

// Cuts a slot into the top edge and varies its width around the limit of 120. The outline has
// eight segments; when the two slot walls face each other too closely they drop out and six spots
// remain. The slot's floor stays a spot at each width, since nothing lies opposite it.
TEST(DecalSpots, SegmentsFacingTheLineWithin120AreNoSpots)
{
    struct Case
    {
        float SlotWidth;
        bool WallsAreSpots;
    };
    const Case cases[] = {{100, false}, {120, false}, {121, true}};
    auto map = test::HullMap({"...."});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.SlotWidth);
        const float right = 400 + c.SlotWidth;
        // A slot 600 deep cut down from the top edge.
        const Polyline line =
            Line({{0, 0}, {400, 0}, {400, 600}, {right, 600}, {right, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}});
        const std::vector<DecalSpot> spots = FindDecalSpots(*map, {line});
        ASSERT_EQ(spots.size(), c.WallsAreSpots ? 8u : 6u);
        // Spots keep the order of the segments. The floor is the third segment, so it has index 2
        // with the left wall present and index 1 once that wall is dropped.
        const DecalSpot& bottom = spots[c.WallsAreSpots ? 2 : 1];
        EXPECT_EQ(bottom.start, (fpVector2{400, 600}));
        EXPECT_EQ(bottom.end, (fpVector2{right, 600}));
        EXPECT_EQ(bottom.normal, (fpVector2{0, -1}));
        EXPECT_EQ(bottom.direction, HullDirection::N);
        // A spot taken straight from an outline segment is generation 1. Hugging decals depend on
        // this, as they take no piece left over from an earlier placement.
        EXPECT_EQ(bottom.generation, 1);
        EXPECT_EQ(bottom.clearance, kNoCrossing);
        if (c.WallsAreSpots) {
            // The ray from 0.01 off the wall meets the other wall.
            EXPECT_NEAR(spots[1].clearance, c.SlotWidth - 0.01f, 0.001f);
            EXPECT_EQ(spots[1].direction, HullDirection::E);
            EXPECT_EQ(spots[3].direction, HullDirection::W);
        }
        // Counting from the back finds the ring's left and bottom edges whether or not the slot
        // walls were kept.
        const DecalSpot& last = spots.back();
        EXPECT_EQ(last.direction, HullDirection::W);
        EXPECT_EQ(spots[spots.size() - 2].direction, HullDirection::S);
    }
}

// Each spot takes the environment of the closest room that is not "default". For the ne edge,
// whose middle is (900, 300), the engine room is about 1519 away and the cargo room about 1691, so
// engine wins. The other three edges lie closer to cargo.
TEST(DecalSpots, DirectionOfDiagonalsAndEnvironmentOfTheNearestRoom)
{
    auto map = test::HullMap({"...."});
    RoomInfo plain;
    plain.Environment = "default";
    plain.Cells = {0, 0, 2, 2};
    RoomInfo far;
    far.Environment = "engine";
    far.Cells = {20, 0, 1, 1}; // x 2400-2520
    RoomInfo near;
    near.Environment = "cargo";
    near.Cells = {0, 30, 1, 1}; // y 1800-1860
    map->Rooms = {plain, far, near};
    // A diamond: its edges face ne, se, sw and nw.
    const Polyline line = Line({{0, 600}, {600, 0}, {1200, 600}, {600, 1200}, {0, 600}});
    const std::vector<DecalSpot> spots = FindDecalSpots(*map, {line});
    ASSERT_EQ(spots.size(), 4u);
    EXPECT_EQ(spots[0].direction, HullDirection::NW);
    EXPECT_EQ(spots[1].direction, HullDirection::NE);
    EXPECT_EQ(spots[2].direction, HullDirection::SE);
    EXPECT_EQ(spots[3].direction, HullDirection::SW);
    // The "default" room is passed over although it is nearest.
    EXPECT_EQ(spots[0].environment, "cargo");
    EXPECT_EQ(spots[1].environment, "engine");
    EXPECT_EQ(spots[2].environment, "cargo");
    EXPECT_EQ(spots[3].environment, "cargo");

    // With no other room to choose, "default" is used after all; with no rooms the environment
    // stays empty.
    map->Rooms = {plain};
    EXPECT_EQ(FindDecalSpots(*map, {line})[0].environment, "default");
    map->Rooms.clear();
    EXPECT_EQ(FindDecalSpots(*map, {line})[0].environment, "");
}

// Places decals on the square ring and keeps the results in visual_. Tests that loop over cases
// assign a new HullVisual first, so that each case counts only its own decals.
class HullDecalsTest : public test::HullTextureFixture
{
protected:
    void SetUp() override
    {
        // 20 wide (pointing out of the hull), 40 high (along it).
        AddTexture("Hull/vent", 20, 40);
        map_ = test::HullMap({"............"});
        // Keeps the exit away from the ring: by the formula in the exit test its Y is 30 * 60 - 90
        // = 1710, well below the square's bottom at 1200, so no wall is left bare by accident.
        map_->ExitTile = {1, 30};
    }

    // The decals of the definitions on the square, all of them listed on the hull.
    void Place(const std::string& elements, const std::vector<std::string>& listed, Random& random)
    {
        // The map holds a plain pointer to the hull definition, so it is set again after each
        // reload and before placement reads it.
        map_->Hull = &test::LoadHull(HullTextureNames{}, elements, listed);
        PlaceHullDecals(*map_, {Square()}, visual_, Textures(), fractions_, random);
    }

    // Joins both layers, back ones first, so the order is not the order of placement.
    std::vector<HullDecal> AllDecals() const
    {
        std::vector<HullDecal> all = visual_.backDecals;
        all.insert(all.end(), visual_.frontDecals.begin(), visual_.frontDecals.end());
        return all;
    }

    std::unique_ptr<TileMap> map_;
    HullVisual visual_;
    HullCellFractions fractions_; // empty: every spot reads (1, 1)
};

TEST_F(HullDecalsTest, NoListedDecalsPlacesNothingAndDrawsNothing)
{
    Random random(11, 13);
    Place(Decal("vent", "<AllowedDirections>n;e;s;w</AllowedDirections>"), {}, random);
    EXPECT_TRUE(AllDecals().empty());
    // Comparing generator states catches any draw, even one whose value was thrown away.
    EXPECT_EQ(random, Random(11, 13));
}

// Replays the expected draws on a copy of the starting generator and derives the decal from them
// by hand. The order scale, rotation, position is fixed by this replay; the fourth step is the
// choice among candidates, made even when there is only one.
TEST_F(HullDecalsTest, OneDecalDrawsScaleRotationPositionThenTheChoice)
{
    const Random start(3, 5);
    Random random = start;
    Place(Decal("vent", "<AllowedDirections>n</AllowedDirections><Scale Min=\"1\" Max=\"2\"/>"
                        "<Rotation Min=\"-10\" Max=\"10\"/><MaxAllowed>1</MaxAllowed><SortBack>1</SortBack>"
                        "<Color>1 2 3 4</Color><Origin>0.25 0.5</Origin>"),
          {"vent"}, random);
    // SortBack sends the decal to the back list, so the front list must stay empty.
    ASSERT_EQ(visual_.backDecals.size(), 1u);
    EXPECT_TRUE(visual_.frontDecals.empty());
    // Only the top spot faces north; once placed, MaxAllowed stops the leftover pieces before any draw.
    EXPECT_EQ(random, test::Advanced(start, 4));

    Random replay = start;
    const float scale = replay.NextRange(1, 2);
    const float turn = replay.NextRange(-10, 10) * (kPi / 180.0f);
    const float t = replay.NextFloat();
    const HullDecal& decal = visual_.backDecals[0];
    EXPECT_FLOAT_EQ(decal.scaleX, scale);
    EXPECT_FLOAT_EQ(decal.scaleY, scale);
    // 1.5 pi is the angle of straight up, the outward direction of the top edge with y growing
    // downwards; the drawn turn is added to it.
    EXPECT_NEAR(decal.rotation, 1.5f * kPi + turn, 0.0001f);
    // Usable range along the top: from 0.25 of the extent after its start to 0.75 before its end.
    const float extent = 40 * scale;
    // At scale 1.5, for example, the extent is 60 and the position runs from 15 to 1155, which
    // keeps the decal's whole length on the 1200 edge.
    EXPECT_NEAR(decal.position.x, 0.25f * extent + t * (1200 - extent), 0.01f);
    EXPECT_NEAR(decal.position.y, 0.0f, 0.0001f);
    // The definition gives the origin as along the line, then outwards, while the texture has its
    // width outwards. The two components therefore swap: 0.5 of width 20 and 0.25 of height 40.
    // The offset is in texture units, without the scale.
    EXPECT_EQ(decal.originOffset, (fpVector2{0.5f * 20, 0.25f * 40}));
    // The first colour component ends up in the lowest byte.
    EXPECT_EQ(decal.color.value, 0x04030201u);
    EXPECT_STREQ(decal.texture.name.c_str(), "Hull/vent");
    EXPECT_STREQ(decal.definition->Name.c_str(), "vent");
    // The texture's width points outwards (up), its height runs along the line.
    EXPECT_NEAR(decal.visualBounds.height, 20 * scale * std::cos(turn) + 40 * scale * std::fabs(std::sin(turn)), 0.01f);
    // Without CollisionBounds in the definition, the whole visual rectangle collides.
    EXPECT_EQ(decal.collisionBounds, decal.visualBounds);
}

// A limit of 0 means unlimited. The square has four sides, so more than four decals also proves
// that the space beside a placed decal is used again.
TEST_F(HullDecalsTest, MaxAllowedLimitsPlacementsPerHull)
{
    struct Case
    {
        const char* MaxAllowed;
        bool Many;
    };
    const Case cases[] = {{"0", true}, {"1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.MaxAllowed);
        visual_ = HullVisual();
        Random random(21, 23);
        Place(Decal("vent", std::string("<AllowedDirections>n;e;s;w</AllowedDirections><MaxAllowed>") + c.MaxAllowed +
                                "</MaxAllowed>"),
              {"vent"}, random);
        const std::vector<HullDecal> all = AllDecals();
        if (c.Many)
            EXPECT_GT(all.size(), 4u);
        else
            EXPECT_EQ(all.size(), 1u);
        // Placed decals never overlap.
        for (std::size_t i = 0; i < all.size(); ++i) {
            for (std::size_t j = i + 1; j < all.size(); ++j) {
                fpRect overlap = all[i].collisionBounds;
                EXPECT_FALSE(overlap.Intersect(all[j].collisionBounds)) << i << " and " << j;
            }
        }
    }
}

TEST_F(HullDecalsTest, HuggingDecalSitsAtTheEndOfItsSpotAndLeavesThePiecesAlone)
{
    struct Case
    {
        const char* Allowed;
        const char* Hug;
        fpVector2 Position;
    };
    // At the default scale the extent is 40, so the centre sits 20 from the end: 1200 - 20 = 1180
    // at one end and 20 at the other.
    const Case cases[] = {
        // The top spot runs +x: "e" takes its far end, less half the extent.
        {"n", "e", {1180, 0}},
        {"n", "w", {20, 0}},
        // The right spot runs +y: "n" takes t = 1 there, "s" t = 0.
        {"e", "n", {1200, 1180}},
        {"e", "s", {1200, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Allowed) + " hug " + c.Hug);
        visual_ = HullVisual();
        const Random start(5, 8);
        Random random = start;
        Place(Decal("vent", std::string("<AllowedDirections>") + c.Allowed + "</AllowedDirections><HugDirection>" +
                                c.Hug + "</HugDirection>"),
              {"vent"}, random);
        // One decal: the piece left beside it is no first-generation spot.
        ASSERT_EQ(AllDecals().size(), 1u);
        EXPECT_NEAR(AllDecals()[0].position.x, c.Position.x, 0.001f);
        EXPECT_NEAR(AllDecals()[0].position.y, c.Position.y, 0.001f);
        // Scale and rotation, no position draw, then the choice.
        EXPECT_EQ(random, test::Advanced(start, 3));
    }
}

TEST_F(HullDecalsTest, PiecesBesideAPlacedDecalAreDecoratedInTheSamePriority)
{
    Random random(31, 37);
    // A hugging decal five times the size and a small one compete for the top.
    Place(Decal("vent", "<AllowedDirections>n</AllowedDirections><Scale Min=\"1\" Max=\"5\"/><FillEdge>1</FillEdge>"
                        "<HugDirection>e</HugDirection>") +
              Decal("bolt", "<AllowedDirections>n</AllowedDirections>"),
          {"vent", "bolt"}, random);
    const std::vector<HullDecal> all = AllDecals();
    // The top edge is the only spot facing north, so more than one decal on it can come only from
    // filling the leftover pieces.
    ASSERT_GT(all.size(), 2u);
    // Either definition may win the first choice. If bolt does, the edge is already split and vent
    // finds no whole segment, so only an upper limit can be checked.
    std::size_t vents = 0;
    for (const HullDecal& decal : all)
        vents += decal.definition->Name == "vent" ? 1 : 0;
    // The hugging decal only takes a whole segment; the pieces go to the other one.
    EXPECT_LE(vents, 1u);
    for (const HullDecal& decal : all)
        EXPECT_NEAR(decal.position.y, 0.0f, 0.001f);
}

// A wall is left bare when it faces the exit side and the exit lies within reach along it. In the
// first case Y = 510 falls inside the wall's 0 to 1200. In the second Y = 25 * 60 - 90 = 1410,
// which is 210 past its lower end. In the third the exit is on the left half, so its side is -x
// and the right wall faces the other way.
TEST_F(HullDecalsTest, WallFacingTheExitBesideItStaysBare)
{
    struct Case
    {
        const char* Name;
        iVector2 Exit;
        std::size_t Decals;
    };
    // The layer is 12 cells wide; the right wall (x 1200) faces +x.
    const Case cases[] = {
        // Right half: the exit side is +x, X = 9 * 120 + 120 = 1200, Y = 10 * 60 - 90 = 510.
        {"exit beside the wall", {9, 10}, 0},
        {"exit below, out of reach", {9, 25}, 1},
        {"exit on the left half", {3, 10}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        visual_ = HullVisual();
        map_->ExitTile = c.Exit;
        const Random start(41, 43);
        Random random = start;
        Place(Decal("vent", "<AllowedDirections>e</AllowedDirections><MaxAllowed>1</MaxAllowed>"), {"vent"}, random);
        EXPECT_EQ(AllDecals().size(), c.Decals);
        // The bare wall is ruled out before any candidate is tried, so the generator must not have
        // moved.
        if (c.Decals == 0) {
            EXPECT_EQ(random, start);
        }
    }
}

TEST_F(HullDecalsTest, EmptyCollisionSideFailsBeforeTheScaleDraw)
{
    // In these bounds x runs along the line and y outwards, the same order as for the origin.
    // Either side being zero is enough to reject the definition.
    const char* bounds[] = {
        "<CollisionBounds Min=\"0 0.5\" Max=\"1 0.5\"/>", // no extent outwards
        "<CollisionBounds Min=\"0.5 0\" Max=\"0.5 1\"/>", // no extent along the line
    };
    for (const char* b : bounds) {
        SCOPED_TRACE(b);
        visual_ = HullVisual();
        const Random start(51, 53);
        Random random = start;
        Place(Decal("vent", std::string("<AllowedDirections>n;e;s;w</AllowedDirections>") + b), {"vent"}, random);
        EXPECT_TRUE(AllDecals().empty());
        EXPECT_EQ(random, start);
    }
}

// Each case breaks one condition that is tested before the first draw, so a rejected definition
// cannot change the decals of those after it. The fixture's empty fractions read as (1, 1), which
// is above both the 0.5 and the 0.9 maximum.
TEST_F(HullDecalsTest, DefinitionsOutOfPlaceOrTooBigGetNoDrawAndNoDecal)
{
    struct Case
    {
        const char* Name;
        std::string Body;
        // The default lets a case name a texture only when the texture is what it tests.
        std::string Texture = "Hull/vent";
    };
    const Case cases[] = {
        {"horizontal range below the spot's fraction", "<HorizontalRange Max=\"0.5\"/>"},
        {"vertical range below the spot's fraction", "<VerticalRange Max=\"0.9\"/>"},
        {"other environment", "<Environment>engine</Environment>"},
        {"texture not found", "", "Missing/vent"},
        // 40 x 31 = 1240 along the 1200 spot.
        {"longer than the spot at minimum scale", "<Scale Min=\"31\" Max=\"40\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        visual_ = HullVisual();
        const Random start(61, 67);
        Random random = start;
        Place(Decal("vent", "<AllowedDirections>n;e;s;w</AllowedDirections>" + c.Body, c.Texture), {"vent"}, random);
        EXPECT_TRUE(AllDecals().empty());
        EXPECT_EQ(random, start);
    }
}

TEST_F(HullDecalsTest, GenerateWithTheSameSeedPlacesTheSameDecals)
{
    AddHullTextures();
    // All eight directions are allowed because the generated outer line also has diagonal segments
    // where it cuts the corners.
    const std::string decals = Decal("vent", "<AllowedDirections>n;e;s;w;ne;nw;se;sw</AllowedDirections>"
                                             "<Scale Min=\"0.5\" Max=\"1.5\"/><Rotation Min=\"-20\" Max=\"20\"/>");
    auto map = test::HullMap({
        "..........", //
        "..######..", //
        "..######..", //
        "..######..", //
        "..........",
    });
    std::vector<std::vector<fpVector2>> runs;
    for (int run = 0; run < 2; ++run) {
        // Reloading for each run makes both start from freshly loaded definitions as well as the
        // same seed.
        map->Hull = &test::LoadHull(HullTextureNames{}, decals, {"vent"});
        HullVisual visual;
        Random random(71, 73);
        ASSERT_TRUE(HullGenerator::Generate(*map, visual, Textures(), random));
        // Guards the comparison below: without draws or decals, two empty runs would match and
        // prove nothing.
        EXPECT_NE(random, Random(71, 73));
        ASSERT_FALSE(visual.frontDecals.empty());
        // The reference is used only within this pass, as the next emplace_back may move the
        // vector's elements.
        std::vector<fpVector2>& positions = runs.emplace_back();
        for (const HullDecal& decal : visual.frontDecals)
            positions.push_back(decal.position);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

} // namespace hull_decals_test
} // namespace qrn
