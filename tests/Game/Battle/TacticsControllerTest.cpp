/*
 * Checks which unit or cover holds a tile and which enemies count as adjacent to one. The fixture
 * builds a small tile map once per test, and the tests then place units and objects on it by
 * column and row. GetActorAtTile is asked about the same tile while the state of its occupant
 * changes: standing, walking, lowered or being destroyed. The adjacency test runs one table of
 * candidates through both the static collector, which sees just the list it is handed, and
 * HasAdjacentEnemies, which takes no list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/Game/Battle/MoveRangeTestSupport.h"

namespace qrn {
namespace tactics_controller_test {

class TacticsControllerTest : public ::testing::Test, public test::TacticsFixture
{
protected:
    TacticsControllerTest()
    {
        // Row 2, where the tests put most units and covers, lies directly above the '#' row.
        AddMap({"..........", "..........", "..........", "##########"});
        Build();
    }

    // Gives the unit a one-link path whose first point is the cell.
    void WalkTowards(Actor& unit, int x, int y)
    {
        // The link is simply the first one leaving the unit's own node, so that node must have at
        // least one; it need not lead to the cell, since the tile held is read from the path's
        // first point.
        GraphNode& from = NodeAt(unit.GetTilePosition().x, unit.GetTilePosition().y);
        unit.locomotion.path.links.push_back(Graph::GetLinkHandle(from.links.front()));
        unit.locomotion.path.points.push_back({&NodeAt(x, y)});
    }
};

TEST_F(TacticsControllerTest, AUnitStandingOnATileOccupiesItUnlessIgnoredOrWalking)
{
    Actor& unit = AddWalker(2, 2, "crew");
    Actor& other = AddWalker(6, 2, "crew");
    EXPECT_EQ(tactics->GetActorAtTile({2, 2}, nullptr, false), &unit);
    // Ignoring a different unit must not hide the one standing there.
    EXPECT_EQ(tactics->GetActorAtTile({2, 2}, &other, false), &unit);
    EXPECT_EQ(tactics->GetActorAtTile({2, 2}, &unit, false), nullptr);
    // The cell above the unit overlaps its body but is not its tile.
    EXPECT_EQ(tactics->GetActorAtTile({2, 1}, nullptr, true), nullptr);
    EXPECT_EQ(tactics->GetActorAtTile({3, 2}, nullptr, false), nullptr);

    // Walking, it holds the first point of its path instead.
    WalkTowards(unit, 4, 2);
    EXPECT_EQ(tactics->GetActorAtTile({2, 2}, nullptr, false), nullptr);
    EXPECT_EQ(tactics->GetActorAtTile({4, 2}, nullptr, false), &unit);
    EXPECT_EQ(tactics->GetActorAtTile({4, 2}, &unit, false), nullptr);
    // Someone standing there comes first.
    Actor& standing = AddWalker(4, 2, "cowbots");
    EXPECT_EQ(tactics->GetActorAtTile({4, 2}, nullptr, false), &standing);

    // Both claims on {4, 2} go at once, the standing unit's and the one made through the path, so
    // a set destroyState has to rule out either kind.
    unit.destroyState = 1;
    standing.destroyState = 1;
    EXPECT_EQ(tactics->GetActorAtTile({4, 2}, nullptr, false), nullptr);
}

TEST_F(TacticsControllerTest, CoversOccupyTheirTileUntilLoweredAndByBoundsWhenAsked)
{
    GameObject& cover = AddObject(SmartObjectType::CoverPopup, 3, 2, CollisionType::CoverHard);
    // Doors and other kinds are not in the way.
    AddObject(SmartObjectType::Door, 5, 2, CollisionType::Door | CollisionType::Interactable);
    EXPECT_EQ(tactics->GetActorAtTile({3, 2}, nullptr, false), &cover);
    EXPECT_EQ(tactics->GetActorAtTile({5, 2}, nullptr, false), nullptr);
    // State 1 still blocks the tile; 2 and 3 free it.
    for (std::int32_t state : {1, 2, 3}) {
        cover.objectState = state;
        EXPECT_EQ(tactics->GetActorAtTile({3, 2}, nullptr, false) != nullptr, state < 2) << state;
    }
    cover.objectState = 0;

    // A tall cover reaches into the cell above its own: found there only by its bounds.
    GameObject& tall = AddObject(SmartObjectType::Cover, 7, 2, CollisionType::CoverSoft, false, false,
                                 {-50.0f, -100.0f, 100.0f, 100.0f});
    EXPECT_EQ(tactics->GetActorAtTile({7, 1}, nullptr, false), nullptr);
    // The last argument turns on the search by bounds. The box starts 100 units above the object's
    // position, which takes it into row 1.
    EXPECT_EQ(tactics->GetActorAtTile({7, 1}, nullptr, true), &tall);
    EXPECT_EQ(tactics->GetActorAtTile({7, 2}, nullptr, true), &tall);
}

TEST_F(TacticsControllerTest, AdjacentEnemiesStandOneColumnAwayAtMostOneRowOff)
{
    Actor& unit = AddWalker(4, 2, "crew");
    struct Case
    {
        int x, y;
        const char* faction;
        bool flying;
        bool adjacent;
    };
    // Measured from {4, 2}: {4, 1} fails because it shares the column, {6, 2} is two columns off
    // and {5, 0} two rows off. The last two rows stand on a good tile but fail for their own
    // faction and for flying.
    const Case cases[] = {
        {5, 2, "cowbots", false, true},  {3, 2, "cowbots", false, true},  {5, 1, "cowbots", false, true},
        {3, 3, "cowbots", false, true},  {4, 1, "cowbots", false, false}, {6, 2, "cowbots", false, false},
        {5, 0, "cowbots", false, false}, {5, 2, "crew", false, false},    {5, 2, "cowbots", true, false},
    };
    std::vector<Actor*> source;
    std::vector<Entity::ID> expected;
    for (const Case& c : cases) {
        // One definition per candidate keeps IsFlying from reaching the other rows.
        auto definition = std::make_shared<ActorDefinition>();
        definition->IsFlying = c.flying;
        auto candidate = std::make_unique<Actor>(definition);
        candidate->SetPosition(test::CellFoot(c.x, c.y));
        candidate->faction = mapped_const_string_ref::Intern(c.faction);
        Actor& added = Add(std::move(candidate));
        source.push_back(&added);
        if (c.adjacent)
            expected.push_back(added.id);
    }
    // The 99 already in the list shows that the collector appends in source order and does not
    // clear what it is given.
    std::vector<Entity::ID> found{Entity::ID(99)};
    TacticsController::CollectAdjacentEnemies(source, unit, {4, 2}, found);
    expected.insert(expected.begin(), Entity::ID(99));
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(tactics->HasAdjacentEnemies({4, 2}, unit));

    // Only the units of the source list count, and only live ones.
    found.clear();
    // These are the {4, 1} and {6, 2} rows; the four adjacent enemies still stand in the world but
    // are not in this list.
    TacticsController::CollectAdjacentEnemies(std::vector<Actor*>{source[4], source[5]}, unit, {4, 2}, found);
    EXPECT_TRUE(found.empty());
    // With the four adjacent enemies marked destroyed, just the near misses remain, and none of
    // them may count.
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (cases[i].adjacent)
            source[i]->destroyState = 1;
    }
    EXPECT_FALSE(tactics->HasAdjacentEnemies({4, 2}, unit));
}

} // namespace tactics_controller_test
} // namespace qrn
