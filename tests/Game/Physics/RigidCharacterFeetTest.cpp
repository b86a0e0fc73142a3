/*
 * Tests how a character's feet meet the ground: finding the ground height and normal under a foot,
 * taking rest positions from the "Idle" animation, lifting the unit, and bending the legs so that
 * the ankles reach the floor. Most tests build graph nodes by hand, pose a two-legged character
 * with Stand, run one simulator call and compare bone transforms or the plant weight. Stand must
 * come first in the planting tests, because it poses the bones and records the rest feet that the
 * planting uses. Planting rewrites the posed bones in place, so a test copies them beforehand when
 * it needs the old pose.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Navigation/LinkKind.h"
#include "tests/Game/Physics/CharacterTestSupport.h"

namespace qrn {
namespace rigid_character_feet_test {

using test::At;
using test::ExpectNear;

// The ground height that stands for no ground at all: y grows downwards, so this is infinitely far
// below.
constexpr float kInf = std::numeric_limits<float>::infinity();

// A root at the origin with two legs (see test::AddLegs) and an "Idle" that leaves the bones at rest.
test::CharacterSketch LegSketch()
{
    // Kept apart from Legs so that a test can add an "Idle" of its own, or none, before building.
    test::CharacterSketch sketch;
    test::AddLegs(sketch, sketch.AddBone("Root", 0));
    return sketch;
}

// The usual legs: each hip is 90 above the unit's origin and each ankle 10 above it, with the left
// leg 20 to the right of the right one.
IrcDescription Legs()
{
    test::CharacterSketch sketch = LegSketch();
    sketch.AddAnimation("Idle", 1.0f);
    return sketch.Build();
}

// Places units on hand-made nodes and reads their posed bones in world coordinates.
class FeetTest : public test::CharacterFixture
{
protected:
    FeetTest() { MakeSimulator(); }

    // A unit standing on the node with the legs posed at the position, foot planting on.
    CharacterEntry& Stand(Actor& unit, GraphNode& node, const fpVector2& position,
                          const IrcDescription& definition = Legs(), const fpVector2& scale = {1.0f, 1.0f},
                          const std::string& name = "unit")
    {
        // The unit keeps the node's address, so the node must stay in place during the simulator
        // calls that follow.
        unit.locomotion.node = &node;
        unit.SetPosition(position);
        CharacterEntry& entry = AddUnitCharacter(unit, definition, position, name);
        // The scale is set before the zero-time update, so the pose already holds the mirrored
        // legs when planting starts.
        entry.character->scale = scale;
        entry.character->Update(0.0f);
        simulator->InitFootPlanting(entry);
        entry.unit->flags |= UnitCharacterState::kFootPlantingEnabled;
        return entry;
    }

    // The check is not fatal: an unknown name is reported, but the caller still receives kNotFound
    // as its index.
    static std::size_t BoneIndex(const CharacterEntry& entry, const char* name)
    {
        const std::uint32_t index = RigidCharacterDefinition::Find(entry.character->GetDefinition().boneIndex, name);
        EXPECT_NE(index, RigidCharacterDefinition::kNotFound) << name;
        return index;
    }
    // Returns a reference into the live pose, so its value changes with the next planting or
    // character update.
    static const fpMatrix43& Bone(const CharacterEntry& entry, const char* name)
    {
        return entry.character->boneTransforms.at(BoneIndex(entry, name));
    }

    // Rotation read from the first row, from -pi to pi, with positive angles turning x towards y,
    // clockwise on a screen whose y grows downwards.
    static float Angle(const fpMatrix43& transform) { return std::atan2(transform.m[0][1], transform.m[0][0]); }
};

// Floor is tried before a falling slope, and a falling slope before a rising one. Slopes run
// across the whole 120 by 60 cell, and an x outside the cell is held at its nearer edge.
TEST_F(FeetTest, GroundOfACellFollowsItsFloorOrSlope)
{
    struct Case
    {
        const char* name;
        std::int32_t flags;
        float x;
        float y;
        // A unit vector pointing out of the ground, so its y is negative. A slope drops 60 over
        // 120, which gives (60, -120) divided by its length, or (0.447, -0.894).
        fpVector2 normal;
    };
    // The cell (2, 3) spans x 240..360 and y 180..240.
    const std::vector<Case> cases = {
        {"floor", GraphNode::kFloor, 300.0f, 240.0f, {0.0f, -1.0f}},
        {"floor wins over a slope", GraphNode::kFloor | GraphNode::kFallingSlope, 270.0f, 240.0f, {0.0f, -1.0f}},
        {"falling slope a quarter in", GraphNode::kFallingSlope, 270.0f, 195.0f, {0.4472136f, -0.8944272f}},
        {"falling slope wins over rising",
         GraphNode::kFallingSlope | GraphNode::kRisingSlope,
         270.0f,
         195.0f,
         {0.4472136f, -0.8944272f}},
        {"rising slope a quarter in", GraphNode::kRisingSlope, 270.0f, 225.0f, {-0.4472136f, -0.8944272f}},
        {"falling slope left of the cell clamps", GraphNode::kFallingSlope, 100.0f, 180.0f, {0.4472136f, -0.8944272f}},
        {"rising slope right of the cell clamps", GraphNode::kRisingSlope, 500.0f, 180.0f, {-0.4472136f, -0.8944272f}},
    };
    // The node carries no flags of its own; the kind of ground comes from the argument. At x 270 a
    // quarter of the cell is passed: falling gives 180 + 60 * 0.25 = 195, rising gives 240 - 15 =
    // 225.
    const GraphNode cell = Node(2, 3, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GroundSample ground = RigidCharacterSimulator::GroundAtCell(cell, c.flags, c.x);
        EXPECT_NEAR(ground.y, c.y, 1e-4f);
        ExpectNear(ground.normal, c.normal, 1e-6f);
    }
    // Air has no ground, which is reported as infinity and not as the cell's bottom edge.
    EXPECT_EQ(RigidCharacterSimulator::GroundAtCell(cell, GraphNode::kAir, 300.0f).y, kInf);
}

// A foot may be over a neighbour of the unit's node while it walks. Candidates are tried in a
// fixed order and the first column containing x wins; if none contains it, the closest column edge
// decides.
TEST_F(FeetTest, GroundUnderFootAsksTheUnitsNodesInOrderThenTheNearestEdge)
{
    // Node, link target, previous node, next path link's node: columns 240, 360, 120 and 600.
    GraphNode node = Node(2, 3, GraphNode::kFloor);     // ground 240
    GraphNode target = Node(3, 2, GraphNode::kFloor);   // ground 180
    GraphNode previous = Node(1, 4, GraphNode::kFloor); // ground 300
    GraphNode next = Node(5, 1, GraphNode::kFloor);     // ground 120
    // The links hold addresses of these local nodes, and the unit names a link by its source node
    // and index, so {&node, 0} leads to target.
    node.links.push_back({&node, &target, TypeNumber(LinkType::Walk), 0});
    previous.links.push_back({&previous, &node, TypeNumber(LinkType::Walk), 0});
    next.links.push_back({&next, &node, TypeNumber(LinkType::Walk), 0});
    Actor& unit = AddUnit();
    unit.locomotion.node = &node;
    unit.locomotion.link = {&node, 0};
    unit.locomotion.previousNode = &previous;
    unit.locomotion.path.links.push_back({&next, 0});

    struct Case
    {
        const char* name;
        float x;
        float y;
    };
    // x 570 is 90 from the target's edge at 480 but 30 from the next node's at 600, so 120 wins. x
    // 540 is 60 from both, and the target, asked earlier, keeps it.
    const std::vector<Case> cases = {
        {"the node's own column", 300.0f, 240.0f},
        {"a shared edge belongs to the earlier candidate", 360.0f, 240.0f},
        {"the link target's column", 400.0f, 180.0f},
        {"the previous node's column", 200.0f, 300.0f},
        {"the next link's node", 650.0f, 120.0f},
        {"between columns: the nearest edge", 570.0f, 120.0f},
        {"an equal distance keeps the earlier candidate", 540.0f, 180.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(simulator->GroundUnderFoot(unit, c.x).y, c.y);
    }

    // Dropped from the previous ledge: its floor is no longer under the unit.
    previous.links[0].type = TypeNumber(LinkType::Drop);
    // With the previous node left out no column contains 200, and the nearest edge is the node's
    // own at 240.
    EXPECT_FLOAT_EQ(simulator->GroundUnderFoot(unit, 200.0f).y, 240.0f);

    Actor& floating = AddUnit();
    // A unit with no node has no candidates, so there is no ground.
    EXPECT_EQ(simulator->GroundUnderFoot(floating, 300.0f).y, kInf);
}

// Rest positions are found by chaining the local transforms of the first frame from root to foot.
// The frame here differs from the rest pose, so using the wrong one would give other numbers.
TEST_F(FeetTest, RestFeetComeFromTheFirstFrameOfIdleComposedUpTheBones)
{
    test::CharacterSketch withIdle = LegSketch();
    // The first frame moves the root by (7, -2) and turns the right thigh a quarter turn.
    std::vector<fpMatrix43> frame = withIdle.GetRest();
    // Moves both legs, since both hang from the root: the left foot goes from (20, -10) to (27,
    // -12).
    frame[0] = At(7.0f, -2.0f);
    fpMatrix43 turned = RotationTransform(kPi / 2.0f);
    // The rotation alone would put the hip at the root, so the thigh's own offset is set again.
    turned.SetTranslation({0.0f, -90.0f});
    frame[withIdle.FindBone("Thigh.R")] = turned;
    // A first animation that is not "Idle" does not count.
    withIdle.AddAnimation("Walk", 1.0f);
    withIdle.AddAnimation("Idle", 1.0f, frame);

    Actor& unit = AddUnit();
    CharacterEntry& entry = AddUnitCharacter(unit, withIdle.Build(), {0.0f, 0.0f});
    simulator->InitFootPlanting(entry);
    // Right: the knee-to-foot chain (0, 80) turned a quarter becomes (-80, 0) below the thigh.
    EXPECT_NEAR(entry.unit->restRightFootX, 7.0f - 80.0f, 1e-3f);
    // The right hip is at (7, -92) and its foot at the same height, so the lift is 92; the left
    // foot on its own would give 12.
    EXPECT_NEAR(entry.unit->restFootLift, 92.0f, 1e-3f);
    EXPECT_NEAR(entry.unit->restLeftFootX, 27.0f, 1e-3f);

    Actor& plain = AddUnit();
    test::CharacterSketch noIdle = LegSketch();
    noIdle.AddAnimation("Walk", 1.0f);
    CharacterEntry& bare = AddUnitCharacter(plain, noIdle.Build(), {0.0f, 0.0f}, "bare");
    simulator->InitFootPlanting(bare);
    // Without an "Idle" the rest values stay zero instead of coming from "Walk".
    EXPECT_EQ(bare.unit->restFootLift, 0.0f);
    EXPECT_EQ(bare.unit->restRightFootX, 0.0f);
    EXPECT_EQ(bare.unit->restLeftFootX, 0.0f);
}

// The lift is the ground height minus the unit's y, taken for both feet. The smaller raise is
// used, and a result that would push the unit down becomes 0. The last argument selects the rest
// feet when true and the posed feet when false.
TEST_F(FeetTest, FootLiftRaisesByTheShallowerFootAndNeverLowers)
{
    GraphNode low = Node(2, 3, GraphNode::kFloor);  // x 240..360, ground 240
    GraphNode high = Node(3, 2, GraphNode::kFloor); // x 360..480, ground 180
    low.links.push_back({&low, &high, TypeNumber(LinkType::Walk), 0});
    Actor& unit = AddUnit();
    // The right foot (x + 0) and the left (x + 20) both over the high cell.
    Stand(unit, low, {365.0f, 245.0f});
    unit.locomotion.link = {&low, 0};

    // Both feet are over ground 180, and 180 - 245 = -65; negative is up.
    EXPECT_NEAR(simulator->GetFootLift(unit, {365.0f, 245.0f}, true), -65.0f, 1e-3f);
    EXPECT_NEAR(simulator->GetFootLift(unit, {365.0f, 245.0f}, false), -65.0f, 1e-3f);
    // Facing against the character's scale mirrors the posed feet: the left one lands on the low cell.
    unit.direction = {-1.0f, 0.0f};
    // The left foot is now at 365 - 20 = 345, over ground 240. Its raise of 240 - 245 = -5 is
    // smaller than the right foot's 65, so it decides.
    EXPECT_NEAR(simulator->GetFootLift(unit, {365.0f, 245.0f}, false), -5.0f, 1e-3f);
    // The rest feet do not follow the facing.
    EXPECT_NEAR(simulator->GetFootLift(unit, {365.0f, 245.0f}, true), -65.0f, 1e-3f);
    // Above the ground: no lift, never a push down.
    EXPECT_EQ(simulator->GetFootLift(unit, {365.0f, 170.0f}, true), 0.0f);
    // At y 170 even the higher ground is 10 below the unit, which would be a push down.
    EXPECT_EQ(simulator->GetFootLift(unit, {365.0f, 170.0f}, false), 0.0f);

    // No ground anywhere, and no character at all.
    Actor& floating = AddUnit();
    AddUnitCharacter(floating, Legs(), {300.0f, 250.0f}, "floating");
    // Infinite ground must not leak into the result; it counts as no lift.
    EXPECT_EQ(simulator->GetFootLift(floating, {300.0f, 250.0f}, false), 0.0f);
    EXPECT_EQ(simulator->GetFootLift(floating, {300.0f, 250.0f}, true), 0.0f);
    Actor& bare = AddUnit();
    bare.locomotion.node = &low;
    EXPECT_EQ(simulator->GetFootLift(bare, {300.0f, 250.0f}, true), 0.0f);
}

// E in these tests is the distance from hip to ground. The hip is 90 above the unit's origin, so E
// = ground - (y - 90), and 90 leaves the ankle at its rest height.
TEST_F(FeetTest, AFootAtRestHeightStaysAndOneAUnitHigherIsPlanted)
{
    GraphNode floor = Node(2, 3, GraphNode::kFloor); // ground 240
    // E = 90: the ankle is exactly at its rest height above the floor.
    Actor& resting = AddUnit();
    CharacterEntry& rest = Stand(resting, floor, {290.0f, 240.0f});
    // A copy, because planting changes these transforms in place.
    const std::vector<fpMatrix43> before = rest.character->boneTransforms;
    // The weight rises by 5 per second, so 0.2 s takes it from 0 to exactly full planting.
    simulator->UpdateFootPlanting(rest, resting, 0.2f);
    EXPECT_FLOAT_EQ(rest.unit->footPlantWeight, 1.0f);
    const std::vector<fpMatrix43>& after = rest.character->boneTransforms;
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectNear(after[i].GetTranslation(), before[i].GetTranslation(), 1e-4f);
        EXPECT_NEAR(Angle(after[i]), 0.0f, 1e-6f);
    }

    // E = 89: the unit stands one unit low, so each foot is pulled up onto the floor.
    Actor& sunk = AddUnit();
    CharacterEntry& entry = Stand(sunk, floor, {290.0f, 241.0f}, Legs());
    simulator->UpdateFootPlanting(entry, sunk, 0.2f);
    for (const char* side : {"R", "L"}) {
        SCOPED_TRACE(side);
        const fpVector2 foot = Bone(entry, (std::string("Foot.") + side).c_str()).GetTranslation();
        const fpVector2 knee = Bone(entry, (std::string("Shin.") + side).c_str()).GetTranslation();
        const fpVector2 hip = Bone(entry, (std::string("Thigh.") + side).c_str()).GetTranslation();
        // The ankle rests 10 above the ground: 240 - 10 = 230. The animated pose had it at 231,
        // while the hip stays at 241 - 90 = 151.
        EXPECT_NEAR(foot.y, 230.0f, 1e-3f);
        EXPECT_NEAR(hip.y, 151.0f, 1e-3f);
        // The leg keeps its lengths and bends the knee forward.
        EXPECT_NEAR((knee - hip).Length(), std::sqrt(1625.0f), 1e-2f);
        EXPECT_NEAR((foot - knee).Length(), std::sqrt(1625.0f), 1e-2f);
        // Thigh and shin are both sqrt(1625), about 40.3 long. Shortening the hip-to-ankle
        // distance from 80 to 79 pushes the knee from 5 to about sqrt(1625 - 39.5 * 39.5) = 8 in
        // front of the hip.
        EXPECT_GT(knee.x, hip.x + 5.0f);
    }
}

// Tilt and height are handled apart: a foot above the ground is not pulled down to it, but it
// still turns towards the slope, less so the higher it is.
TEST_F(FeetTest, OnAFallingSlopeTheFootTiltsWithTheGround)
{
    GraphNode slope = Node(2, 3, GraphNode::kFallingSlope); // ground 180 + 60 t over x 240..360
    Actor& unit = AddUnit();
    // The right foot at x 300 (ground 210) with E = 90; the left at x 320 (ground 220), E = 100.
    CharacterEntry& entry = Stand(unit, slope, {300.0f, 210.0f});
    simulator->UpdateFootPlanting(entry, unit, 0.2f);
    const float tilt = std::atan2(0.4472136f, 0.8944272f); // 26.57 degrees
    EXPECT_NEAR(Angle(Bone(entry, "Foot.R")), tilt, 1e-4f);
    // The left foot is 10 beyond its rest distance, and the tilt fades out over 60, so 5/6 of it
    // remains, about 22 degrees.
    EXPECT_NEAR(Angle(Bone(entry, "Foot.L")), tilt * (1.0f - 10.0f / 60.0f), 1e-4f);
    // Neither foot is below E = 90, so neither moves.
    ExpectNear(Bone(entry, "Foot.R").GetTranslation(), {300.0f, 200.0f});
    ExpectNear(Bone(entry, "Foot.L").GetTranslation(), {320.0f, 200.0f});
}

// Covers both ends of the range: ground above the hip (E below 0) and ground 60 or more beyond the
// rest distance. The leg then keeps its animated pose exactly.
TEST_F(FeetTest, GroundAboveTheReachOrTooFarBelowLeavesTheLegAlone)
{
    GraphNode floor = Node(2, 3, GraphNode::kFloor); // ground 240
    struct Case
    {
        const char* name;
        float y;
    };
    // E = ground - (unit y - 90).
    const std::vector<Case> cases = {{"E = -10", 340.0f}, {"E = 150", 180.0f}, {"E = 400", -70.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor& unit = AddUnit();
        CharacterEntry& entry = Stand(unit, floor, {290.0f, c.y}, Legs(), {1.0f, 1.0f});
        const std::vector<fpMatrix43> before = entry.character->boneTransforms;
        simulator->UpdateFootPlanting(entry, unit, 0.2f);
        // The weight still reaches 1, which shows that the distance, and not a faded weight, left
        // the leg alone.
        EXPECT_FLOAT_EQ(entry.unit->footPlantWeight, 1.0f);
        const std::vector<fpMatrix43>& after = entry.character->boneTransforms;
        for (std::size_t i = 0; i < before.size(); ++i) {
            // A tolerance of 0 demands that the bones are not even recalculated with rounding.
            ExpectNear(after[i].GetTranslation(), before[i].GetTranslation(), 0.0f);
            EXPECT_EQ(after[i].m[0][0], before[i].m[0][0]);
            EXPECT_EQ(after[i].m[0][1], before[i].m[0][1]);
        }
    }
}

// While a unit drops, its feet must not cling to the ledge. The weight fades out early in the link
// and returns from 0.7 of its duration, so the feet are ready to land.
TEST_F(FeetTest, ADropFadesThePlantingOutUntilSevenTenthsOfTheLink)
{
    GraphNode ledge = Node(2, 3, GraphNode::kFloor);
    GraphNode landing = Node(2, 8, GraphNode::kFloor);
    ledge.links.push_back({&ledge, &landing, TypeNumber(LinkType::Drop), 0});
    Actor& unit = AddUnit();
    CharacterEntry& entry = Stand(unit, ledge, {290.0f, 241.0f});
    simulator->UpdateFootPlanting(entry, unit, 0.2f);
    ASSERT_FLOAT_EQ(entry.unit->footPlantWeight, 1.0f);

    unit.locomotion.link = {&ledge, 0};
    unit.locomotion.linkDuration = 1.0f;
    // Half of the link's duration is still below 0.7, so the weight falls by 0.1 * 5.
    unit.locomotion.linkTime = 0.5f;
    simulator->UpdateFootPlanting(entry, unit, 0.1f);
    EXPECT_FLOAT_EQ(entry.unit->footPlantWeight, 0.5f);
    // Faded out: the pose is the animation's.
    entry.character->Update(0.0f);
    // Taken after a fresh pose, since the call before left the feet half planted; otherwise that
    // mixture would pass for the animation.
    const std::vector<fpMatrix43> animated = entry.character->boneTransforms;
    simulator->UpdateFootPlanting(entry, unit, 0.1f);
    EXPECT_FLOAT_EQ(entry.unit->footPlantWeight, 0.0f);
    ExpectNear(Bone(entry, "Foot.R").GetTranslation(), animated[BoneIndex(entry, "Foot.R")].GetTranslation(), 0.0f);

    // Exactly 0.7 already counts as the landing part, so the weight climbs again from 0 to 0.5.
    unit.locomotion.linkTime = 0.7f;
    simulator->UpdateFootPlanting(entry, unit, 0.1f);
    EXPECT_FLOAT_EQ(entry.unit->footPlantWeight, 0.5f);
    // Half weight: half of the one unit the foot is pulled up.
    EXPECT_NEAR(Bone(entry, "Foot.R").GetTranslation().y, 230.5f, 1e-3f);

    // Switched off, the weight fades the same way.
    unit.locomotion.ClearLink();
    // Clears the planting flag after the link is gone, so the flag alone causes this fade: 0.5 -
    // 0.05 * 5 = 0.25.
    entry.unit->flags = 0;
    simulator->UpdateFootPlanting(entry, unit, 0.05f);
    EXPECT_FLOAT_EQ(entry.unit->footPlantWeight, 0.25f);
}

// A leg of fixed lengths can bend to either side of the line from hip to ankle. The sign of the x
// scale picks the side, so the knee always points the way the character is drawn.
TEST_F(FeetTest, AMirroredCharacterBendsItsKneeTheOtherWay)
{
    GraphNode floor = Node(2, 3, GraphNode::kFloor);
    for (const float scaleX : {1.0f, -1.0f}) {
        SCOPED_TRACE(scaleX);
        Actor& unit = AddUnit();
        CharacterEntry& entry = Stand(unit, floor, {290.0f, 241.0f}, Legs(), {scaleX, 1.0f});
        simulator->UpdateFootPlanting(entry, unit, 0.2f);
        const fpVector2 knee = Bone(entry, "Shin.R").GetTranslation();
        const fpVector2 hip = Bone(entry, "Thigh.R").GetTranslation();
        // Multiplying by the scale turns both cases into the same test of how far the knee is in
        // front.
        EXPECT_GT((knee.x - hip.x) * scaleX, 5.0f);
        EXPECT_NEAR(Bone(entry, "Foot.R").GetTranslation().y, 230.0f, 1e-3f);
    }
}

// Planting needs a hip, a knee and a foot with real distances between them. Both cases stand one
// unit low, where a whole leg would be pulled up, so an unchanged pose means the leg was skipped.
TEST_F(FeetTest, AFootWithoutAWholeLegIsLeftAsAnimated)
{
    GraphNode floor = Node(2, 3, GraphNode::kFloor);
    struct Case
    {
        const char* name;
        IrcDescription definition;
    };
    std::vector<Case> cases;
    {
        // The right foot hangs from the root (no grandparent), the left foot too.
        test::CharacterSketch sketch;
        const std::uint32_t root = sketch.AddBone("Root", 0);
        sketch.AddBone("Foot.R", root, At(0.0f, -10.0f));
        sketch.AddBone("Foot.L", root, At(20.0f, -10.0f));
        sketch.AddAnimation("Idle", 1.0f);
        cases.push_back({"no_grandparent", sketch.Build()});
    }
    {
        // The knee sits on the hip: a thigh of length 0.
        test::CharacterSketch sketch;
        const std::uint32_t root = sketch.AddBone("Root", 0);
        const std::uint32_t hip = sketch.AddBone("Thigh.R", root, At(0.0f, -90.0f));
        // Hip and knee share one point, so the thigh gives no length or direction to bend with.
        const std::uint32_t knee = sketch.AddBone("Shin.R", hip, At(0.0f, 0.0f));
        sketch.AddBone("Foot.R", knee, At(0.0f, 80.0f));
        sketch.AddAnimation("Idle", 1.0f);
        cases.push_back({"zero_thigh", sketch.Build()});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor& unit = AddUnit();
        CharacterEntry& entry = Stand(unit, floor, {290.0f, 241.0f}, c.definition, {1.0f, 1.0f}, c.name);
        const std::vector<fpMatrix43> before = entry.character->boneTransforms;
        simulator->UpdateFootPlanting(entry, unit, 0.2f);
        const std::vector<fpMatrix43>& after = entry.character->boneTransforms;
        for (std::size_t i = 0; i < before.size(); ++i) {
            // Compares rotation and translation exactly, element by element; a NaN from a zero
            // length would fail here too, as it equals nothing.
            for (int row = 0; row < 3; ++row) {
                for (int col = 0; col < 3; ++col)
                    EXPECT_EQ(after[i].m[row][col], before[i].m[row][col]);
                EXPECT_EQ(after[i].t[row], before[i].t[row]);
            }
        }
    }
}

} // namespace rigid_character_feet_test
} // namespace qrn
